/*
 * Answers position and height questions from the sector and wall arrays. Slopes hinge on the line
 * of a sector's first wall: slope_frame measures that wall, slope_distance places a point relative
 * to it and sloped_height turns the result into z, while align_surface solves the same relation
 * for the slope. Point location counts wall crossings and tries the caller's previous sector
 * before searching wider. Only the align functions change the world, and outside point location
 * the sector and wall numbers passed in must already be valid.
 */
#include "geometry.h"

#include "engine_math.h"
#include "world.h"

namespace tolmar {

namespace {

// The first wall's direction and length, shared by every slope of a sector.
struct SlopeFrame {
  int32_t wx, wy, dx, dy;
  uint32_t length;
};

// A sector without walls has no first wall to slope along: its length 0
// keeps every surface at its stored height.
SlopeFrame slope_frame(const Sector& sec) {
  if (sec.wall_count <= 0) return {0, 0, 0, 0, 0};
  const Wall& w1 = walls[sec.first_wall];
  const Wall& w2 = walls[w1.next_point];
  SlopeFrame f{w1.x, w1.y, w2.x - w1.x, w2.y - w1.y, 0};
  // Unsigned, so that squares too large for 32 bits wrap instead of overflowing a signed type.
  uint32_t ux = static_cast<uint32_t>(f.dx), uy = static_cast<uint32_t>(f.dy);
  f.length = table_sqrt(ux * ux + uy * uy);
  return f;
}

// The point's distance across the first wall's line, in the slope's units.
int32_t slope_distance(const SlopeFrame& f, int32_t x, int32_t y) {
  // The cross product is the perpendicular distance times the wall's length, its sign telling the
  // side; 64 bits hold the large products.
  int64_t cross = int64_t{f.dx} * (y - f.wy) - int64_t{f.dy} * (x - f.wx);
  return static_cast<int32_t>(cross >> 3);
}

int32_t sloped_height(int32_t height, int16_t slope, const SlopeFrame& f, int32_t distance) {
  // The 8 already divided out in slope_distance and the 32 here make 256, so z changes by slope /
  // 256 per map unit. Wall (0,0)-(1024,0), point (0,512), slope 4096: the distance is 65536 and
  // the rise 4096 * 65536 / 32768 = 8192. Callers rule out length 0 first, as it would divide by
  // zero.
  int64_t rise = (int64_t{slope} * distance) / (int64_t{f.length} * 32);
  return height + static_cast<int32_t>(rise);
}

int32_t surface_z_at(const Sector& sec, int32_t height, uint16_t flags, int16_t slope, int32_t x,
                     int32_t y) {
  if (!(flags & SURFACE_SLOPED)) return height;
  SlopeFrame f = slope_frame(sec);
  if (f.length == 0) return height;
  return sloped_height(height, slope, f, slope_distance(f, x, y));
}

void align_surface(const Sector& sec, int32_t height, int16_t& slope, uint16_t& flags, int32_t x,
                   int32_t y, int32_t z) {
  SlopeFrame f = slope_frame(sec);
  int32_t i = (y - f.wy) * f.dx - (x - f.wx) * f.dy;
  // A point on the hinge line keeps its height under every slope, so none can be solved for and
  // the surface stays as it was. A sector without walls ends here too.
  if (i == 0) return;
  int64_t lifted = int64_t{(z - height) << 8};
  slope = static_cast<int16_t>((int64_t{f.length} * lifted) / i);
  // The flag follows the stored slope: a lift so small that the division gives 0 makes the surface
  // flat again.
  if (slope != 0) {
    flags |= SURFACE_SLOPED;
  } else {
    flags &= static_cast<uint16_t>(~SURFACE_SLOPED);
  }
}

bool sector_in_range(int32_t s) { return s >= 0 && s < sector_count; }

}  // namespace

// Counts, in the sign bit of c, the walls that cross the point's row to its left; an odd count
// means inside. For the square (0,0)-(4,4) and the point (1,1) only the left side flips the bit,
// giving 1.
int32_t point_in_sector(int32_t x, int32_t y, int16_t sector) {
  if (!sector_in_range(sector)) return -1;
  const Sector& sec = sectors[sector];
  // Maps from other editors hold sectors without walls; they hold no point.
  if (sec.wall_count <= 0) return 0;
  int32_t c = 0;
  int32_t w = sec.first_wall;
  int32_t end = sec.first_wall + sec.wall_count;
  do {
    const Wall& a = walls[w];
    const Wall& b = walls[a.next_point];
    int32_t y1 = a.y - y, y2 = b.y - y;
    // The signs differ only when the wall spans the row. Zero counts as positive, so a corner
    // exactly on the row is not counted twice where the outline passes through it.
    if ((y1 ^ y2) < 0) {
      int32_t x1 = a.x - x, x2 = b.x - x;
      if ((x1 ^ x2) >= 0) {
        c ^= x1;
      } else {
        // The ends lie on different sides of the point's column, so the sign of the cross product,
        // corrected by the wall's direction through y2, tells whether the crossing is to the left.
        c ^= (x1 * y2 - x2 * y1) ^ y2;
      }
    }
  } while (++w < end);
  return static_cast<int32_t>(static_cast<uint32_t>(c) >> 31);
}

void find_sector_of_point(int32_t x, int32_t y, int16_t* sector) {
  int16_t s = *sector;
  // A starting value of -1 skips straight to the full search.
  if (sector_in_range(s)) {
    if (point_in_sector(x, y, s) == 1) return;
    const Sector& sec = sectors[s];
    for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
      int16_t n = walls[w].other_sector;
      if (sector_in_range(n) && point_in_sector(x, y, n) == 1) {
        *sector = n;
        return;
      }
    }
  }
  for (int32_t n = sector_count - 1; n >= 0; --n) {
    if (point_in_sector(x, y, static_cast<int16_t>(n)) == 1) {
      *sector = static_cast<int16_t>(n);
      return;
    }
  }
  *sector = -1;
}

int32_t ceiling_z_at(int16_t sector, int32_t x, int32_t y) {
  const Sector& sec = sectors[sector];
  return surface_z_at(sec, sec.ceiling_height, sec.ceiling_flags, sec.ceiling_slope, x, y);
}

int32_t floor_z_at(int16_t sector, int32_t x, int32_t y) {
  const Sector& sec = sectors[sector];
  return surface_z_at(sec, sec.floor_height, sec.floor_flags, sec.floor_slope, x, y);
}

void ceiling_and_floor_z_at(int16_t sector, int32_t x, int32_t y, int32_t* ceiling_z,
                            int32_t* floor_z) {
  const Sector& sec = sectors[sector];
  *ceiling_z = sec.ceiling_height;
  *floor_z = sec.floor_height;
  bool ceiling_sloped = sec.ceiling_flags & SURFACE_SLOPED;
  bool floor_sloped = sec.floor_flags & SURFACE_SLOPED;
  if (!ceiling_sloped && !floor_sloped) return;
  // One frame and one distance serve both surfaces; the outputs already hold the stored heights
  // for the early returns.
  SlopeFrame f = slope_frame(sec);
  if (f.length == 0) return;
  int32_t distance = slope_distance(f, x, y);
  if (ceiling_sloped) *ceiling_z = sloped_height(sec.ceiling_height, sec.ceiling_slope, f, distance);
  if (floor_sloped) *floor_z = sloped_height(sec.floor_height, sec.floor_slope, f, distance);
}

void align_ceiling_to_point(int16_t sector, int32_t x, int32_t y, int32_t z) {
  Sector& sec = sectors[sector];
  align_surface(sec, sec.ceiling_height, sec.ceiling_slope, sec.ceiling_flags, x, y, z);
}

void align_floor_to_point(int16_t sector, int32_t x, int32_t y, int32_t z) {
  Sector& sec = sectors[sector];
  align_surface(sec, sec.floor_height, sec.floor_slope, sec.floor_flags, x, y, z);
}

// Compares stored heights and ignores slopes. For next_below with z 100 and neighbours at 300, 200
// and 80, 300 is taken first, 200 replaces it and 80 fails; among equal heights the first wall's
// neighbour stays.
int16_t find_neighbour_sector_by_height(int16_t sector, int32_t z, HeightOf which,
                                        HeightDirection direction) {
  const Sector& sec = sectors[sector];
  int16_t best = -1;
  int32_t best_z = 0;
  for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
    int16_t n = walls[w].other_sector;
    if (n < 0) continue;
    int32_t h = which == HeightOf::floors ? sectors[n].floor_height : sectors[n].ceiling_height;
    bool qualifies = direction == HeightDirection::next_below ? h > z && (best < 0 || h < best_z)
                                                              : h < z && (best < 0 || h > best_z);
    if (qualifies) {
      best = n;
      best_z = h;
    }
  }
  return best;
}

// A wall stores only its start, so its end comes through next_point.
int32_t point_near_wall(int32_t x, int32_t y, int16_t wall, int32_t distance) {
  const Wall& a = walls[wall];
  const Wall& b = walls[a.next_point];
  return point_near_segment(x, y, a.x, a.y, b.x, b.y, distance);
}

}  // namespace tolmar
