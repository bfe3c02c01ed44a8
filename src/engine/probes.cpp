/*
 * Answers four spatial queries by growing a shared list of sectors while looping over it. A query
 * seeds the list with start_clip_sectors, and each wall that lets it through appends the sector
 * behind, so the loops reread clip_sector_count on every pass. Apart from the sight test, which
 * returns its answer, results go through the caller's pointers or a shortened end point; these
 * hold the best find so far and have to be set before the walk. The list is shared, so one query
 * must finish before another starts. Heights grow downward: a ceiling has the smaller z.
 */
#include "probes.h"

#include <cstdint>
#include <initializer_list>

#include "clip_move.h"
#include "engine_math.h"
#include "geometry.h"
#include "sprite_shape.h"
#include "tiles.h"
#include "world.h"

namespace tolmar {

namespace {

// One more than PROBE_INNER, so taking the inner margin off the outer box leaves walldist + 1 on
// each side.
constexpr int32_t PROBE_MARGIN = 1025;
constexpr int32_t PROBE_INNER = 1024;
// The vertical gap a point must exceed from a neighbour's ceiling and from its floor before the
// probe passes into it.
constexpr int32_t PROBE_HEADROOM = 768;
// Stored in a Point3's x to say that the ray met nothing.
constexpr int32_t NO_POINT = 0x7FFFFFFF;

struct WallEnds {
  int32_t x1, y1, x2, y2;
};

// A wall stores only its start; its end is the start of the wall at next_point.
WallEnds ends_of(int32_t w) {
  const Wall& a = walls[w];
  const Wall& b = walls[a.next_point];
  return {a.x, a.y, b.x, b.y};
}

int32_t manhattan(int32_t px, int32_t py, int32_t x, int32_t y) { return wrap_abs(px - x) + wrap_abs(py - y); }

// Whether the wall's start lies behind the point as seen along the wall.
bool start_behind(const WallEnds& e, int32_t x, int32_t y) {
  // The sign of a cross product. For a wall from (0, 0) to (10, 0), point (5, 5) gives 25 < -25,
  // false, so it is in front; (5, -5) gives -25 < 25, true, so it is behind.
  return (e.x1 - x) * (e.y2 - y) < (e.x2 - x) * (e.y1 - y);
}

// The half-width of a face sprite's picture, squared, over 128.
int32_t face_reach(const SpriteRecord& sp) {
  // A tile 64 wide with xrepeat 64 gives w = 4096 and a result of 131072, so offsets of up to 362
  // units count as touching.
  int32_t w = tile_width[sprite_tile(sp)] * sp.xrepeat;
  return (w * w) >> 7;
}

// Offset of sprite (sx, sy) across a direction (vx, vy) of length squared bot,
// tested against the face sprite's width.
bool beside_face(const SpriteRecord& sp, int32_t vx, int32_t vy, int32_t bot, int32_t topu) {
  // Scaling the direction by topu / bot gives an offset as long as the sprite's distance from the
  // line. The products are 64-bit because they can pass 32 bits, and bot must not be zero, which
  // both callers rule out first.
  int32_t ox = static_cast<int32_t>(int64_t{vx} * topu / bot);
  int32_t oy = static_cast<int32_t>(int64_t{vy} * topu / bot);
  return ox * ox + oy * oy > face_reach(sp);
}

// ---- floor and ceiling probe ----

struct Probe {
  int32_t x, y, z, walldist;
  int32_t xmin, ymin, xmax, ymax;
  uint16_t wall_mask, sprite_mask;
  // The caller's own variables, read as the best so far and only ever tightened: the ceiling moves
  // down, the floor up.
  int32_t *ceiling_z, *ceiling_hit, *floor_z, *floor_hit;
};

bool outside(const WallEnds& e, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
  return segment_outside_box(e.x1, e.y1, e.x2, e.y2, xmin, ymin, xmax, ymax);
}

// Whether a point at z fits through into sector n (its surfaces leave room).
bool room_in(const Sector& n, int32_t z) {
  // The base heights are used, without slope, and a parallax surface never blocks. With a ceiling
  // at 0 and a floor at 8192, z has to lie from 769 to 7423.
  if (!(n.ceiling_flags & SURFACE_PARALLAX) && z <= n.ceiling_height + PROBE_HEADROOM) return false;
  return (n.floor_flags & SURFACE_PARALLAX) || z < n.floor_height - PROBE_HEADROOM;
}

// Works in two stages: a wide test decides whether the neighbour joins the walk, a narrow one
// whether its own heights count.
void probe_wall(const Probe& p, int32_t w) {
  const Wall& wall = walls[w];
  int16_t n = wall.other_sector;
  if (n < 0) return;
  WallEnds e = ends_of(w);
  int32_t dx = e.x2 - e.x1, dy = e.y2 - e.y1;
  if (outside(e, p.xmin, p.ymin, p.xmax, p.ymax)) return;
  if (dx * (p.y - e.y1) < (p.x - e.x1) * dy) return;  // behind it
  // a - b is the lowest value the side test above takes over the box. If that is not negative, the
  // whole box is in front and the wall's line does not cut it.
  int32_t a = dx * ((dx > 0 ? p.ymin : p.ymax) - e.y1);
  int32_t b = dy * ((dy > 0 ? p.xmax : p.xmin) - e.x1);
  if (a >= b) return;
  // A portal whose flags match the mask acts as solid, so the neighbour is neither walked nor
  // measured.
  if (wall.cstat & p.wall_mask) return;
  if (!room_in(sectors[n], p.z)) return;
  // Added before the narrow test, because a sector slightly out of reach may still lead to walls
  // and sprites that are within it.
  add_clip_sector(n);
  // Only a wall within walldist + 1 lets the neighbour's heights count.
  if (outside(e, p.xmin + PROBE_INNER, p.ymin + PROBE_INNER, p.xmax - PROBE_INNER, p.ymax - PROBE_INNER)) return;
  // Shifts a and b to the corners of the inner box instead of computing them again.
  int32_t a2 = dx > 0 ? a + dx * PROBE_INNER : a - dx * PROBE_INNER;
  int32_t b2 = dy > 0 ? b - dy * PROBE_INNER : b + dy * PROBE_INNER;
  if (a2 >= b2) return;
  int32_t c = 0, f = 0;
  ceiling_and_floor_z_at(n, p.x, p.y, &c, &f);
  // The comparison is strict, so on equal heights the earlier find keeps the hit.
  if (c > *p.ceiling_z) {
    *p.ceiling_z = c;
    *p.ceiling_hit = HIT_SECTOR + n;
  }
  if (f < *p.floor_z) {
    *p.floor_z = f;
    *p.floor_hit = HIT_SECTOR + n;
  }
}

// Whether the point stands on or under a floor sprite, its corners grown by walldist + 4.
bool over_floor_sprite(const Probe& p, const SpriteRecord& sp) {
  if (!floor_sprite_faces(sp, p.z)) return false;
  Quad q = floor_sprite_corners(sp);
  int32_t ex = (sine_at(sp.ang + 256) * (p.walldist + 4)) >> 14;
  int32_t ey = (sine_at(sp.ang - 256) * (p.walldist + 4)) >> 14;
  // Each corner gets the same push turned a quarter turn further than the one before, which grows
  // the quad on all sides.
  const int32_t grow_x[4] = {ex, -ey, -ex, ey};
  const int32_t grow_y[4] = {ey, ex, -ey, -ex};
  for (int32_t i = 0; i < 4; ++i) {
    // Corners are made relative to the point, so the point becomes the origin that
    // origin_inside_quad tests.
    q.x[i] = q.x[i] - p.x + grow_x[i];
    q.y[i] = q.y[i] - p.y + grow_y[i];
  }
  return origin_inside_quad(q);
}

// The sprite's bottom and top when the point is over or under it.
bool sprite_under_or_over(const Probe& p, const SpriteRecord& sp, SpriteExtent* e) {
  switch (sp.cstat & SPRITE_ALIGN_MASK) {
    case SPRITE_ALIGN_FACE: {
      // Half the side of a square around the sprite. With walldist 128 and clipdist 32 it is 128 +
      // 128 + 1 = 257.
      int32_t k = p.walldist + 4 * sp.clipdist + 1;
      if (wrap_abs(sp.x - p.x) > k || wrap_abs(sp.y - p.y) > k) return false;
      *e = sprite_vertical_extent(sp);
      return true;
    }
    case SPRITE_ALIGN_WALL: {
      Segment g = wall_sprite_segment(sp);
      if (point_near_segment(p.x, p.y, g.x1, g.y1, g.x2, g.y2, p.walldist + 1) == 0) return false;
      *e = sprite_vertical_extent(sp);
      return true;
    }
    case SPRITE_ALIGN_FLOOR:
      // A floor sprite is a plate without thickness, so its bottom and top are the same z.
      if (!over_floor_sprite(p, sp)) return false;
      *e = {sp.z, sp.z};
      return true;
    default: return false;
  }
}

void probe_sprite(const Probe& p, int16_t i) {
  const SpriteRecord& sp = sprites[i];
  if (!(sp.cstat & p.sprite_mask)) return;
  SpriteExtent e{};
  if (!sprite_under_or_over(p, sp, &e)) return;
  // The sprite is wholly above the point, so its bottom edge may become the ceiling. A point
  // inside the sprite's vertical span passes neither this test nor the next, and the sprite
  // changes nothing.
  if (p.z > e.bottom && e.bottom > *p.ceiling_z) {
    *p.ceiling_z = e.bottom;
    *p.ceiling_hit = HIT_SPRITE + i;
  }
  if (p.z < e.top && e.top < *p.floor_z) {
    *p.floor_z = e.top;
    *p.floor_hit = HIT_SPRITE + i;
  }
}

// ---- hit ray ----

struct Ray {
  int32_t x, y, z, vx, vy, vz;
  uint16_t wall_mask, sprite_mask;
};

struct RayHit {
  int16_t *sector, *wall, *sprite;
  int32_t *x, *y, *z;
};

// Distance is |dx| + |dy| without z, which orders points along one ray as true length would, with
// no square root.
bool nearer(const Ray& r, const RayHit& h, int32_t px, int32_t py) {
  return manhattan(px, py, r.x, r.y) < manhattan(*h.x, *h.y, r.x, r.y);
}

// The sprite tests use this one, so a sprite exactly as far as the current hit replaces it, while
// surfaces and walls must be strictly nearer.
bool farther(const Ray& r, const RayHit& h, int32_t px, int32_t py) {
  return manhattan(px, py, r.x, r.y) > manhattan(*h.x, *h.y, r.x, r.y);
}

void take_hit(const RayHit& h, int16_t s, int16_t wall, int16_t sprite, int32_t px, int32_t py, int32_t pz) {
  *h.sector = s;
  *h.wall = wall;
  *h.sprite = sprite;
  *h.x = px;
  *h.y = py;
  *h.z = pz;
}

struct Point3 {
  int32_t x = NO_POINT, y = 0, z = 0;
};

// f is a fraction of the whole direction vector with 30 fractional bits: 2^30 is the full vector,
// so vx = 1000 with f = 2^29 moves x by 500.
Point3 along_ray(const Ray& r, int64_t f) {
  return {r.x + static_cast<int32_t>((int64_t{r.vx} * f) >> 30), r.y + static_cast<int32_t>((int64_t{r.vy} * f) >> 30),
          r.z + static_cast<int32_t>((int64_t{r.vz} * f) >> 30)};
}

// A flat surface is met only moving toward it from its open side, within
// twice the direction's reach (which keeps f below 2^31).
Point3 ray_meets_flat(const Ray& r, int32_t height, bool ceiling) {
  if (ceiling ? !(r.vz < 0 && r.z >= height) : !(r.vz > 0 && r.z <= height)) return {};
  int32_t d = height - r.z;
  if ((wrap_abs(d) >> 1) >= wrap_abs(r.vz)) return {};
  // From z = 0 to a floor at 4096 with vz = 8192, f is 2^29, halfway along the direction.
  Point3 p = along_ray(r, (int64_t{d} * (int64_t{1} << 30)) / r.vz);
  // Set exactly, since the shift in along_ray rounds down and could leave z off the surface.
  p.z = height;
  return p;
}

// Solves for the fraction k / j, where k is the surface's height above or below the ray's start
// and j the rate at which the ray closes on it. Both carry 8 extra bits, which cancel in the
// division.
Point3 ray_meets_slope(const Ray& r, int32_t height, int16_t slope, int32_t wx, int32_t wy, int32_t dx,
                       int32_t dy, int32_t length) {
  // Dividing by the wall's length makes the later cross products measure distance from the first
  // wall, the slope's hinge. A slope of 256 then changes the height by one z unit per map unit.
  int32_t i = (int32_t{slope} << 15) / length;
  int32_t dax = dx * i, day = dy * i;
  int32_t j = (r.vz << 8) - static_cast<int32_t>((int64_t{dax} * r.vy - int64_t{day} * r.vx) >> 15);
  // The ray runs parallel to the surface, and the division below would be by zero.
  if (j == 0) return {};
  int32_t k = ((height - r.z) << 8) +
              static_cast<int32_t>((int64_t{dax} * (r.y - wy) - int64_t{day} * (r.x - wx)) >> 15);
  // Opposite signs mean the surface lies behind the start. The second test is the same limit of
  // twice the direction's reach as for flat surfaces, and keeps f in range.
  if ((k ^ j) < 0 || (wrap_abs(k) >> 1) >= wrap_abs(j)) return {};
  return along_ray(r, (int64_t{k} * (int64_t{1} << 30)) / j);
}

// Where the ray meets a sector's ceiling or floor. A sloped surface whose
// first wall has no length, or that has no walls, has no slope to follow and
// is met as flat.
Point3 ray_meets_surface(const Ray& r, const Sector& sec, bool ceiling) {
  int32_t height = ceiling ? sec.ceiling_height : sec.floor_height;
  uint16_t flags = ceiling ? sec.ceiling_flags : sec.floor_flags;
  if ((flags & SURFACE_SLOPED) && sec.wall_count > 0) {
    WallEnds e = ends_of(sec.first_wall);
    int32_t dx = e.x2 - e.x1, dy = e.y2 - e.y1;
    uint32_t ux = static_cast<uint32_t>(dx), uy = static_cast<uint32_t>(dy);
    auto length = static_cast<int32_t>(table_sqrt(ux * ux + uy * uy));
    int16_t slope = ceiling ? sec.ceiling_slope : sec.floor_slope;
    if (length != 0) return ray_meets_slope(r, height, slope, e.x1, e.y1, dx, dy, length);
  }
  return ray_meets_flat(r, height, ceiling);
}

void ray_surfaces(const Ray& r, const RayHit& h, int16_t s) {
  for (bool ceiling : {true, false}) {
    Point3 p = ray_meets_surface(r, sectors[s], ceiling);
    // A surface is computed as an endless plane, so the meeting point also has to lie inside this
    // sector's outline.
    if (p.x != NO_POINT && nearer(r, h, p.x, p.y) && point_in_sector(p.x, p.y, s) == 1) {
      take_hit(h, s, -1, -1, p.x, p.y, p.z);
    }
  }
}

void ray_walls(const Ray& r, const RayHit& h, int16_t s) {
  const Sector& sec = sectors[s];
  for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
    WallEnds e = ends_of(w);
    if (start_behind(e, r.x, r.y)) continue;
    int32_t ix = 0, iy = 0, iz = 0;
    if (!intersect_ray_segment(r.x, r.y, r.z, r.vx, r.vy, r.vz, e.x1, e.y1, e.x2, e.y2, &ix, &iy, &iz)) continue;
    // Also skips portals beyond the best hit, so the walk does not spread into sectors that lie
    // past it.
    if (!nearer(r, h, ix, iy)) continue;
    const Wall& wall = walls[w];
    int16_t n = wall.other_sector;
    bool stops = n < 0 || (wall.cstat & r.wall_mask) != 0;
    if (!stops) {
      int32_t c = 0, f = 0;
      ceiling_and_floor_z_at(n, ix, iy, &c, &f);
      // At a portal the ray goes on only strictly between the neighbour's ceiling and floor at the
      // crossing; touching either counts as hitting the wall.
      stops = iz <= c || iz >= f;
    }
    if (stops) {
      take_hit(h, s, static_cast<int16_t>(w), -1, ix, iy, iz);
    } else {
      add_clip_sector(n);
    }
  }
}

void ray_face_sprite(const Ray& r, const RayHit& h, int16_t s, int16_t i) {
  const SpriteRecord& sp = sprites[i];
  int32_t bot = r.vx * r.vx + r.vy * r.vy;
  // A purely vertical ray has no horizontal direction to project on, and bot is a divisor below.
  if (bot == 0) return;
  // The dot product is positive only for sprites ahead; topt / bot is the fraction of the
  // direction at which the ray passes closest.
  int32_t topt = r.vx * (sp.x - r.x) + r.vy * (sp.y - r.y);
  if (topt <= 0) return;
  int32_t iz = r.z + static_cast<int32_t>(int64_t{r.vz} * topt / bot);
  SpriteExtent e = sprite_vertical_extent(sp);
  if (iz > e.bottom || iz < e.top) return;
  int32_t topu = r.vx * (sp.y - r.y) - r.vy * (sp.x - r.x);
  if (beside_face(sp, r.vx, r.vy, bot, topu)) return;
  int32_t ix = r.x + static_cast<int32_t>(int64_t{r.vx} * topt / bot);
  int32_t iy = r.y + static_cast<int32_t>(int64_t{r.vy} * topt / bot);
  if (farther(r, h, ix, iy)) return;
  take_hit(h, s, -1, i, ix, iy, iz);
}

void ray_wall_sprite(const Ray& r, const RayHit& h, int16_t s, int16_t i) {
  const SpriteRecord& sp = sprites[i];
  Segment g = wall_sprite_segment(sp);
  // A one-sided sprite cannot be hit from its back.
  if ((sp.cstat & SPRITE_ONE_SIDED) && start_behind({g.x1, g.y1, g.x2, g.y2}, r.x, r.y)) return;
  int32_t ix = 0, iy = 0, iz = 0;
  if (!intersect_ray_segment(r.x, r.y, r.z, r.vx, r.vy, r.vz, g.x1, g.y1, g.x2, g.y2, &ix, &iy, &iz)) return;
  if (farther(r, h, ix, iy)) return;
  SpriteExtent e = sprite_vertical_extent(sp);
  // The ray has to pass strictly between top and bottom here, while a face sprite also counts at
  // its exact edges.
  if (e.top < iz && iz < e.bottom) take_hit(h, s, -1, i, ix, iy, iz);
}

void ray_floor_sprite(const Ray& r, const RayHit& h, int16_t s, int16_t i) {
  const SpriteRecord& sp = sprites[i];
  int32_t dz = sp.z - r.z;
  // A level ray never crosses the plate, and differing signs mean it is moving away. The first
  // test also guards the divisions by vz.
  if (r.vz == 0 || (dz ^ r.vz) < 0) return;
  if (!floor_sprite_faces(sp, r.z)) return;
  // With dz = 4096, vz = 8192 and vx = 1000, the crossing is 500 units along x.
  int32_t ix = r.x + static_cast<int32_t>(int64_t{dz} * r.vx / r.vz);
  int32_t iy = r.y + static_cast<int32_t>(int64_t{dz} * r.vy / r.vz);
  if (farther(r, h, ix, iy)) return;
  Quad q = floor_sprite_corners(sp);
  for (int32_t k = 0; k < 4; ++k) {
    q.x[k] -= ix;
    q.y[k] -= iy;
  }
  if (origin_inside_quad(q)) take_hit(h, s, -1, i, ix, iy, sp.z);
}

void ray_sprites(const Ray& r, const RayHit& h, int16_t s) {
  for (int16_t i = sector_list_head[s]; i >= 0; i = sector_list_next[i]) {
    if (!(sprites[i].cstat & r.sprite_mask)) continue;
    switch (sprites[i].cstat & SPRITE_ALIGN_MASK) {
      case SPRITE_ALIGN_FACE: ray_face_sprite(r, h, s, i); break;
      case SPRITE_ALIGN_WALL: ray_wall_sprite(r, h, s, i); break;
      case SPRITE_ALIGN_FLOOR: ray_floor_sprite(r, h, s, i); break;
      default: break;  // the fourth alignment is never hit
    }
  }
}

// ---- tagged target search ----

struct TagSearch {
  int32_t x, y, z;
  int32_t vx, vy;          // the whole reach, used for sprites
  int32_t end_x, end_y;    // shortened by each find
  int32_t cosine, sine;
  uint8_t selector;
  int16_t *sector, *wall, *sprite;
  int32_t* distance;
};

// With TAG_BOTH, a lotag of 0 and a hitag of 5 still count; with TAG_LOW they do not.
bool tag_counts(const TagSearch& t, int16_t lotag, int16_t hitag) {
  return ((t.selector & TAG_LOW) && lotag != 0) || ((t.selector & TAG_HIGH) && hitag != 0);
}

// Projects the offset on the facing, whose cosine and sine are scaled by 16384, so sideways offset
// adds nothing.
int32_t facing_distance(const TagSearch& t, int32_t px, int32_t py) {
  return static_cast<int32_t>((int64_t{px - t.x} * t.cosine + int64_t{py - t.y} * t.sine) >> 14);
}

void tag_walls(TagSearch& t, int16_t s) {
  const Sector& sec = sectors[s];
  for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
    const Wall& wall = walls[w];
    int16_t n = wall.other_sector;
    // Bit 1 marks a tagged neighbour sector and bit 2 a tagged wall; one crossing can set both.
    int32_t good = 0;
    if (n >= 0 && tag_counts(t, sectors[n].lotag, sectors[n].hitag)) good |= 1;
    if (tag_counts(t, wall.lotag, wall.hitag)) good |= 2;
    // An untagged wall with no neighbour is neither a find nor a way onward.
    if (n < 0 && good == 0) continue;
    WallEnds e = ends_of(w);
    if (start_behind(e, t.x, t.y)) continue;
    int32_t ix = 0, iy = 0, iz = 0;
    if (!intersect_segments(t.x, t.y, t.z, t.end_x, t.end_y, t.z, e.x1, e.y1, e.x2, e.y2, &ix, &iy, &iz)) continue;
    if (good != 0) {
      // Only the matching outputs are written, so finds of other kinds made earlier stay in place.
      if (good & 1) *t.sector = n;
      if (good & 2) *t.wall = static_cast<int16_t>(w);
      *t.distance = facing_distance(t, ix, iy);
      // Shortening the line here means later walls are met only if they cross the part before this
      // find.
      t.end_x = ix;
      t.end_y = iy;
    }
    if (n >= 0) add_clip_sector(n);
  }
}

void tag_sprites(TagSearch& t, int16_t s) {
  for (int16_t i = sector_list_head[s]; i >= 0; i = sector_list_next[i]) {
    const SpriteRecord& sp = sprites[i];
    if (!tag_counts(t, sp.lotag, sp.hitag)) continue;
    int32_t topt = t.vx * (sp.x - t.x) + t.vy * (sp.y - t.y);
    if (topt <= 0) continue;
    int32_t bot = t.vx * t.vx + t.vy * t.vy;
    if (bot == 0) continue;
    SpriteExtent e = sprite_vertical_extent(sp);
    if (t.z < e.top || t.z > e.bottom) continue;
    int32_t topu = t.vx * (sp.y - t.y) - t.vy * (sp.x - t.x);
    // The face sprite's width test is applied whatever the sprite's alignment.
    if (beside_face(sp, t.vx, t.vy, bot, topu)) continue;
    int32_t px = t.x + static_cast<int32_t>(int64_t{t.vx} * topt / bot);
    int32_t py = t.y + static_cast<int32_t>(int64_t{t.vy} * topt / bot);
    if (manhattan(px, py, t.x, t.y) >= manhattan(t.end_x, t.end_y, t.x, t.y)) continue;
    *t.sprite = i;
    *t.distance = facing_distance(t, px, py);
    t.end_x = px;
    t.end_y = py;
  }
}

}  // namespace

void probe_floor_and_ceiling(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t* ceiling_z,
                             int32_t* ceiling_hit, int32_t* floor_z, int32_t* floor_hit,
                             int32_t walldist, uint32_t cliptype) {
  // With no valid sector the space is reported as unbounded and nothing is named as hit.
  if (!sector_in_world(sector)) {
    *ceiling_z = INT32_MIN;
    *floor_z = INT32_MAX;
    *ceiling_hit = -1;
    *floor_hit = -1;
    return;
  }
  int32_t r = walldist + PROBE_MARGIN;
  Probe p{x, y, z, walldist, x - r, y - r, x + r, y + r, clip_wall_mask(cliptype), clip_sprite_mask(cliptype),
          ceiling_z, ceiling_hit, floor_z, floor_hit};
  // The start sector's heights come first, because the walk only narrows them.
  ceiling_and_floor_z_at(sector, x, y, ceiling_z, floor_z);
  *ceiling_hit = HIT_SECTOR + sector;
  *floor_hit = HIT_SECTOR + sector;
  start_clip_sectors(sector);
  for (int32_t k = 0; k < clip_sector_count; ++k) {
    const Sector& sec = sectors[clip_sectors[k]];
    for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) probe_wall(p, w);
  }
  // Sprites wait until the walls have completed the list, and they add no sectors themselves.
  for (int32_t k = 0; k < clip_sector_count; ++k) {
    for (int16_t i = sector_list_head[clip_sectors[k]]; i >= 0; i = sector_list_next[i]) probe_sprite(p, i);
  }
}

int32_t test_line_of_sight(int32_t x1, int32_t y1, int32_t z1, int16_t sector1, int32_t x2, int32_t y2,
                           int32_t z2, int16_t sector2) {
  // With no horizontal distance there is no line to cross walls with, so only the sectors are
  // compared.
  if (x1 == x2 && y1 == y2) return sector1 == sector2 ? 1 : 0;
  // No sector to look from: nothing is seen.
  if (!sector_in_world(sector1)) return 0;
  int32_t x21 = x2 - x1, y21 = y2 - y1, z21 = z2 - z1;
  start_clip_sectors(sector1);
  for (int32_t k = 0; k < clip_sector_count; ++k) {
    int16_t s = clip_sectors[k];
    const Sector& sec = sectors[s];
    for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
      WallEnds e = ends_of(w);
      int32_t x34 = e.x1 - e.x2, y34 = e.y1 - e.y2;
      // Zero means the line and wall are parallel, negative that the wall is crossed from behind;
      // neither can block.
      int32_t bot = x34 * y21 - y34 * x21;
      if (bot <= 0) continue;
      int32_t x31 = e.x1 - x1, y31 = e.y1 - y1;
      int32_t t = x31 * y21 - y31 * x21;
      // t / bot is the place along the wall and u / bot along the sight line. The unsigned
      // comparison checks 0 <= t < bot at once, as a negative t turns into a huge number.
      if (static_cast<uint32_t>(t) >= static_cast<uint32_t>(bot)) continue;
      int32_t u = y31 * x34 - x31 * y34;
      if (static_cast<uint32_t>(u) >= static_cast<uint32_t>(bot)) continue;
      const Wall& wall = walls[w];
      int16_t n = wall.other_sector;
      if (n < 0 || (wall.cstat & WALL_ONE_WAY)) return 0;
      int64_t f = static_cast<int64_t>((uint64_t{static_cast<uint32_t>(u)} << 24) / static_cast<uint32_t>(bot));
      int32_t ix = x1 + static_cast<int32_t>((int64_t{x21} * f) >> 24);
      int32_t iy = y1 + static_cast<int32_t>((int64_t{y21} * f) >> 24);
      int32_t iz = z1 + static_cast<int32_t>((int64_t{z21} * f) >> 24);
      // Both sides are checked, since either sector's ceiling or floor can close the opening at
      // this spot.
      for (int16_t side : {s, n}) {
        int32_t c = 0, fl = 0;
        ceiling_and_floor_z_at(side, ix, iy, &c, &fl);
        if (iz <= c || iz >= fl) return 0;
      }
      add_clip_sector(n);
    }
  }
  for (int32_t k = 0; k < clip_sector_count; ++k) {
    // Nothing blocked the line, but the target counts as seen only if the walk reached its sector.
    if (clip_sectors[k] == sector2) return 1;
  }
  return 0;
}

int32_t cast_hit_ray(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t vx, int32_t vy, int32_t vz,
                     int16_t* hit_sector, int16_t* hit_wall, int16_t* hit_sprite, int32_t* hit_x,
                     int32_t* hit_y, int32_t* hit_z, uint32_t cliptype) {
  *hit_sector = -1;
  *hit_wall = -1;
  *hit_sprite = -1;
  if (!sector_in_world(sector)) return -1;
  *hit_x = HIT_RAY_START;
  *hit_y = HIT_RAY_START;
  Ray r{x, y, z, vx, vy, vz, clip_wall_mask(cliptype), clip_sprite_mask(cliptype)};
  RayHit h{hit_sector, hit_wall, hit_sprite, hit_x, hit_y, hit_z};
  start_clip_sectors(sector);
  for (int32_t k = 0; k < clip_sector_count; ++k) {
    int16_t s = clip_sectors[k];
    // Each step compares with the hit left by the one before, so a surface, wall or sprite wins by
    // distance and the order matters only for ties.
    ray_surfaces(r, h, s);
    ray_walls(r, h, s);
    ray_sprites(r, h, s);
  }
  return 0;
}

void find_tagged_target(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t angle,
                        int16_t* found_sector, int16_t* found_wall, int16_t* found_sprite,
                        int32_t* distance, int32_t range, uint8_t selector) {
  *found_sector = -1;
  *found_wall = -1;
  *found_sprite = -1;
  *distance = 0;
  // The outputs are already cleared, so a selector outside 1 to 3 or a bad sector reports no find.
  if (selector < TAG_LOW || selector > TAG_BOTH || !sector_in_world(sector)) return;
  TagSearch t{};
  t.x = x;
  t.y = y;
  t.z = z;
  t.cosine = cosine_at(angle);
  t.sine = sine_at(angle);
  // The facing stretched to the full range: a cosine of 16384 and a range of 1000 give vx = 1000.
  t.vx = static_cast<int32_t>((int64_t{t.cosine} * range) >> 14);
  t.vy = static_cast<int32_t>((int64_t{t.sine} * range) >> 14);
  t.end_x = x + t.vx;
  t.end_y = y + t.vy;
  t.selector = selector;
  t.sector = found_sector;
  t.wall = found_wall;
  t.sprite = found_sprite;
  t.distance = distance;
  start_clip_sectors(sector);
  for (int32_t k = 0; k < clip_sector_count; ++k) {
    int16_t s = clip_sectors[k];
    tag_walls(t, s);
    tag_sprites(t, s);
  }
}

}  // namespace tolmar
