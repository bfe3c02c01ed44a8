#include "clip_move.h"

#include "engine_math.h"
#include "geometry.h"
#include "sprite_shape.h"
#include "world.h"

namespace tolmar {

ClipLine clip_lines[MAX_CLIP_LINES];
int16_t clip_line_owner[MAX_CLIP_LINES];
int16_t clip_line_count;
int16_t clip_sectors[MAX_CLIP_SECTORS];
int16_t clip_sector_count;
int16_t trace_hit_lines[CLIP_TRACE_PASSES + 1];

namespace {

constexpr int32_t STEP_HEIGHT = 256;
constexpr int32_t PUSH_BUDGET = 32;
constexpr int32_t PUSH_STEPS_PER_WALL = 16;

// Everything the collection of one move needs to know about it.
struct Move {
  int32_t x, y, z;
  int32_t gx, gy;  // the whole movement
  int32_t cx, cy, rad;
  int32_t xmin, ymin, xmax, ymax;
  int32_t rx, ry;
  int32_t walldist, ceildist, flordist;
  uint16_t wall_mask, sprite_mask;
};

void add_clip_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t owner) {
  if (clip_line_count >= MAX_CLIP_LINES) return;
  clip_lines[clip_line_count] = {x1, y1, x2, y2};
  clip_line_owner[clip_line_count] = static_cast<int16_t>(owner);
  ++clip_line_count;
}

// Whether the step from sector s into n at (px, py) is too high for a point
// at z: a floor more than 256 higher that z reaches, or a ceiling more than
// 256 lower. A parallax surface never blocks.
bool step_blocks(int16_t s, int16_t n, int32_t px, int32_t py, int32_t z, int32_t ceildist,
                 int32_t flordist) {
  const Sector& ns = sectors[n];
  if (!(ns.floor_flags & SURFACE_PARALLAX)) {
    int32_t nf = floor_z_at(n, px, py);
    if (nf < floor_z_at(s, px, py) - STEP_HEIGHT && z >= nf - (flordist - 1)) return true;
  }
  if (!(ns.ceiling_flags & SURFACE_PARALLAX)) {
    int32_t nc = ceiling_z_at(n, px, py);
    if (nc > ceiling_z_at(s, px, py) + STEP_HEIGHT && z <= nc + (ceildist - 1)) return true;
  }
  return false;
}

bool wall_blocks_by_flags(const Wall& w, uint16_t wall_mask) {
  return w.other_sector < 0 || (w.cstat & wall_mask) != 0;
}

void collect_wall(const Move& m, int16_t s, int32_t w) {
  const Wall& wall = walls[w];
  int32_t x1 = wall.x, y1 = wall.y;
  int32_t x2 = walls[wall.next_point].x, y2 = walls[wall.next_point].y;
  int32_t dx = x2 - x1, dy = y2 - y1;
  if (segment_outside_box(x1, y1, x2, y2, m.xmin, m.ymin, m.xmax, m.ymax)) return;
  if (dx * (m.y - y1) < (m.x - x1) * dy) return;  // behind it
  if (dx * ((dx > 0 ? m.ymin : m.ymax) - y1) >= dy * ((dy > 0 ? m.xmax : m.xmin) - x1)) return;
  bool blocks = wall_blocks_by_flags(wall, m.wall_mask);
  if (!blocks) {
    int32_t px = m.x, py = m.y, pz = 0;
    if (!intersect_ray_segment(m.x, m.y, 0, m.gx, m.gy, 0, x1, y1, x2, y2, &px, &py, &pz)) {
      px = m.x;
      py = m.y;
    }
    blocks = step_blocks(s, wall.other_sector, px, py, m.z, m.ceildist, m.flordist);
  }
  if (!blocks) {
    add_clip_sector(wall.other_sector);
    return;
  }
  int32_t owner = w + HIT_WALL;
  int32_t rx = m.rx, ry = m.ry;
  add_clip_line(x1 - rx, y1 - rx, x1 - rx, y1 + rx, owner);
  add_clip_line(x2 - rx, y2 - rx, x2 - rx, y2 + rx, owner);
  add_clip_line(x1 + ry, y1 - ry, x1 - ry, y1 - ry, owner);
  add_clip_line(x2 + ry, y2 - ry, x2 - ry, y2 - ry, owner);
  int32_t ex = dy > 0 ? -m.walldist : m.walldist;
  int32_t ey = dx < 0 ? -m.walldist : m.walldist;
  add_clip_line(x1 + ex, y1 + ey, x2 + ex, y2 + ey, owner);
}

// Whether the point's z range meets an upright sprite from bottom to top.
bool reaches_upright(const Move& m, const SpriteRecord& sp) {
  SpriteExtent e = sprite_vertical_extent(sp);
  return m.z < e.bottom + m.ceildist && m.z > e.top - m.flordist;
}

void collect_face_sprite(const Move& m, const SpriteRecord& sp, int32_t owner) {
  if (sp.x < m.xmin || sp.x > m.xmax || sp.y < m.ymin || sp.y > m.ymax) return;
  if (!reaches_upright(m, sp)) return;
  int32_t r = m.walldist + 4 * sp.clipdist;
  int32_t r1 = m.gx < 0 ? -r : r;
  int32_t r2 = m.gy < 0 ? -r : r;
  add_clip_line(sp.x - r1, sp.y - r1, sp.x - r1, sp.y + r1, owner);
  add_clip_line(sp.x + r2, sp.y - r2, sp.x - r2, sp.y - r2, owner);
}

void collect_wall_sprite(const Move& m, const SpriteRecord& sp, int32_t owner) {
  if (!reaches_upright(m, sp)) return;
  Segment g = wall_sprite_segment(sp);
  if (point_near_segment(m.cx, m.cy, g.x1, g.y1, g.x2, g.y2, m.rad) == 0) return;
  int32_t ox = (sine_at(sp.ang + 768) * m.walldist) >> 14;
  int32_t oy = (sine_at(sp.ang + 256) * m.walldist) >> 14;
  if ((g.x1 - m.x) * (g.y2 - m.y) >= (g.x2 - m.x) * (g.y1 - m.y)) {
    add_clip_line(g.x1 + ox, g.y1 + oy, g.x2 + oy, g.y2 - ox, owner);
  } else if (sp.cstat & SPRITE_ONE_SIDED) {
    return;
  } else {
    add_clip_line(g.x2 - ox, g.y2 - oy, g.x1 - oy, g.y1 + ox, owner);
  }
  if ((g.x2 - g.x1) * (m.x - g.x1) + (g.y2 - g.y1) * (m.y - g.y1) < 0) {
    add_clip_line(g.x1 - oy, g.y1 + ox, g.x1 + ox, g.y1 + oy, owner);
  } else if ((g.x1 - g.x2) * (m.x - g.x2) + (g.y1 - g.y2) * (m.y - g.y2) < 0) {
    add_clip_line(g.x2 + oy, g.y2 - ox, g.x2 - ox, g.y2 - oy, owner);
  }
}

void collect_floor_sprite(const Move& m, const SpriteRecord& sp, int32_t owner) {
  if (!(m.z < sp.z + m.ceildist && m.z > sp.z - m.flordist)) return;
  if (!floor_sprite_faces(sp, m.z)) return;
  Quad q = floor_sprite_corners(sp);
  const int32_t* X = q.x;
  const int32_t* Y = q.y;
  int32_t ox = (sine_at(sp.ang + 256) * m.walldist) >> 14;
  int32_t oy = (sine_at(sp.ang - 256) * m.walldist) >> 14;
  auto cross = [&](int a, int b) { return (X[a] - m.x) * (Y[b] - m.y) < (X[b] - m.x) * (Y[a] - m.y); };
  auto near = [&](int a, int b) { return point_near_segment(m.cx, m.cy, X[a], Y[a], X[b], Y[b], m.rad) != 0; };
  if (cross(0, 1)) {
    if (near(1, 0)) add_clip_line(X[1] - oy, Y[1] + ox, X[0] + ox, Y[0] + oy, owner);
  } else if (cross(2, 3)) {
    if (near(3, 2)) add_clip_line(X[3] + oy, Y[3] - ox, X[2] - ox, Y[2] - oy, owner);
  }
  if (cross(1, 2)) {
    if (near(2, 1)) add_clip_line(X[2] - ox, Y[2] - oy, X[1] - oy, Y[1] + ox, owner);
  } else if (cross(3, 0)) {
    if (near(0, 3)) add_clip_line(X[0] + ox, Y[0] + oy, X[3] + oy, Y[3] - ox, owner);
  }
}

void collect_sprite(const Move& m, int16_t i) {
  const SpriteRecord& sp = sprites[i];
  if (!(sp.cstat & m.sprite_mask)) return;
  int32_t owner = i + HIT_SPRITE;
  switch (sp.cstat & SPRITE_ALIGN_MASK) {
    case SPRITE_ALIGN_FACE: collect_face_sprite(m, sp, owner); break;
    case SPRITE_ALIGN_WALL: collect_wall_sprite(m, sp, owner); break;
    case SPRITE_ALIGN_FLOOR: collect_floor_sprite(m, sp, owner); break;
    default: break;  // the fourth alignment takes no part in collision
  }
}

// Walls, then sprites, of every sector reached, the list growing as portals are crossed.
void collect_obstacles(const Move& m, int16_t sector) {
  clip_line_count = 0;
  start_clip_sectors(sector);
  for (int32_t k = 0; k < clip_sector_count; ++k) {
    int16_t s = clip_sectors[k];
    const Sector& sec = sectors[s];
    for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) collect_wall(m, s, w);
    for (int16_t i = sector_list_head[s]; i >= 0; i = sector_list_next[i]) collect_sprite(m, i);
  }
}

Move describe_move(int32_t x, int32_t y, int32_t z, int32_t xvect, int32_t yvect, int32_t walldist,
                   int32_t ceildist, int32_t flordist, uint32_t cliptype) {
  Move m{};
  m.x = x;
  m.y = y;
  m.z = z;
  m.gx = xvect >> 14;
  m.gy = yvect >> 14;
  m.cx = (x + (x + m.gx)) >> 1;
  m.cy = (y + (y + m.gy)) >> 1;
  uint32_t reach = table_sqrt(static_cast<uint32_t>(m.gx * m.gx + m.gy * m.gy));
  m.rad = static_cast<int32_t>(reach) + walldist + 1032;
  m.xmin = m.cx - m.rad;
  m.xmax = m.cx + m.rad;
  m.ymin = m.cy - m.rad;
  m.ymax = m.cy + m.rad;
  m.rx = m.gx < 0 ? -walldist : walldist;
  m.ry = m.gy < 0 ? -walldist : walldist;
  m.walldist = walldist;
  m.ceildist = ceildist;
  m.flordist = flordist;
  m.wall_mask = clip_wall_mask(cliptype);
  m.sprite_mask = clip_sprite_mask(cliptype);
  return m;
}

// Bit 37 of the 64-bit dot product of a clip line with the original movement:
// which way the line turns the movement.
int32_t line_side(int32_t line, int32_t xv, int32_t yv) {
  const ClipLine& c = clip_lines[line];
  int64_t dot = int64_t{c.x2 - c.x1} * xv + int64_t{c.y2 - c.y1} * yv;
  return static_cast<int32_t>((dot >> 37) & 1);
}

// Projects what is left of the movement (from the crossing to the goal) onto the line.
void project_onto_line(int32_t line, int32_t ix, int32_t iy, int32_t* goal_x, int32_t* goal_y) {
  const ClipLine& c = clip_lines[line];
  int32_t lx = c.x2 - c.x1, ly = c.y2 - c.y1;
  int32_t length2 = lx * lx + ly * ly;
  if (length2 <= 0) return;
  int32_t t = (*goal_x - ix) * lx + (*goal_y - iy) * ly;
  int64_t f = (wrap_abs(t) >> 11) < length2 ? (int64_t{t} * (int64_t{1} << 20)) / length2 : 0;
  *goal_x = ix + static_cast<int32_t>((int64_t{lx} * f) >> 20);
  *goal_y = iy + static_cast<int32_t>((int64_t{ly} * f) >> 20);
}

enum class SlideEnd : int32_t { free, wedged };

// Up to three passes, each sliding the rest of the movement along the line
// it hit. A point wedged between two lines that turn the movement opposite
// ways stays where the last good pass left it.
SlideEnd slide(int32_t* x, int32_t* y, int16_t* sector, int32_t xvect, int32_t yvect, int32_t* result) {
  int32_t goal_x = *x + (xvect >> 14), goal_y = *y + (yvect >> 14);
  const int32_t x0v = xvect, y0v = yvect;
  int32_t cnt = CLIP_TRACE_PASSES;
  int32_t h;
  do {
    int32_t ix = goal_x, iy = goal_y;
    h = trace_to_clip_lines(*x, *y, &ix, &iy);
    if (h >= 0) {
      project_onto_line(h, ix, iy, &goal_x, &goal_y);
      int32_t side = line_side(h, x0v, y0v);
      for (int32_t k = cnt + 1; k <= CLIP_TRACE_PASSES; ++k) {
        if (line_side(trace_hit_lines[k], x0v, y0v) != side) {
          find_sector_of_point(*x, *y, sector);
          return SlideEnd::wedged;
        }
      }
      push_off_clip_line(&goal_x, &goal_y, h);
      xvect = (goal_x - ix) << 14;
      yvect = (goal_y - iy) << 14;
      if (cnt == CLIP_TRACE_PASSES) *result = clip_line_owner[h];
      trace_hit_lines[cnt] = static_cast<int16_t>(h);
    }
    --cnt;
    *x = ix;
    *y = iy;
  } while (h >= 0 && (xvect != 0 || yvect != 0) && cnt > 0);
  return SlideEnd::free;
}

// The sector of the end point: the first listed sector that holds it, else
// among all sectors that hold it the highest-numbered one whose ceiling and
// floor enclose z, else the one nearest in height.
void settle_sector(int32_t x, int32_t y, int32_t z, int16_t* sector) {
  for (int32_t k = 0; k < clip_sector_count; ++k) {
    int16_t s = clip_sectors[k];
    if (s >= 0 && s < sector_count && point_in_sector(x, y, s) == 1) {
      *sector = s;
      return;
    }
  }
  *sector = -1;
  int32_t best = 0x7FFFFFFF;
  for (int32_t s = sector_count - 1; s >= 0; --s) {
    int16_t n = static_cast<int16_t>(s);
    if (point_in_sector(x, y, n) != 1) continue;
    int32_t d = ceiling_z_at(n, x, y) - z;
    if (d <= 0) {
      d = z - floor_z_at(n, x, y);
      if (d <= 0) {
        *sector = n;
        return;
      }
    }
    if (d < best) {
      *sector = n;
      best = d;
    }
  }
}

// The point of wall w nearest to (x, y), in 2^30ths along it.
void nearest_point_on_wall(int32_t w, int32_t x, int32_t y, int32_t* px, int32_t* py) {
  const Wall& wall = walls[w];
  int32_t dx = walls[wall.next_point].x - wall.x, dy = walls[wall.next_point].y - wall.y;
  int32_t t = dx * (x - wall.x) + dy * (y - wall.y);
  int32_t length2 = dx * dx + dy * dy;
  uint64_t f = 0;
  if (t <= 0) {
    f = 0;
  } else if (t >= length2) {
    f = uint64_t{1} << 30;
  } else {
    f = (static_cast<uint64_t>(static_cast<uint32_t>(t)) << 30) / static_cast<uint32_t>(length2);
  }
  *px = wall.x + static_cast<int32_t>((int64_t{dx} * static_cast<int64_t>(f)) >> 30);
  *py = wall.y + static_cast<int32_t>((int64_t{dy} * static_cast<int64_t>(f)) >> 30);
}

// Steps the point off wall w toward its front, at most 16 steps of up to 8 units.
void push_off_wall(int32_t w, int32_t d, int32_t* x, int32_t* y) {
  const Wall& wall = walls[w];
  int32_t a = angle_of_vector(walls[wall.next_point].x - wall.x, walls[wall.next_point].y - wall.y);
  int32_t sx = sine_at(a + 1024) >> 11, sy = sine_at(a + 512) >> 11;
  int32_t steps = 0;
  do {
    *x += sx;
    *y += sy;
  } while (++steps < PUSH_STEPS_PER_WALL && point_near_wall(*x, *y, static_cast<int16_t>(w), d) != 0);
}

// Walls of a push pass: forward over the sector's walls, or backward from one
// past the last down to one past the first, which is how the pushes have
// always alternated. An index past the world's walls is not visited.
struct WallVisit {
  int32_t from, to, step;
};

WallVisit push_walls(const Sector& sec, int32_t direction) {
  if (direction > 0) return {sec.first_wall, sec.first_wall + sec.wall_count, 1};
  return {sec.first_wall + sec.wall_count, sec.first_wall, -1};
}

struct Push {
  int32_t* x;
  int32_t* y;
  int32_t z;
  int16_t* sector;
  int32_t d, ceildist, flordist;
  uint16_t wall_mask;
  int32_t budget;
};

enum class PushResult : int32_t { clear, pushed, stuck };

// One wall of a push pass: push the point off it when it blocks, else list
// the sector behind an open portal.
PushResult push_wall(Push& p, int16_t s, int32_t w) {
  if (w >= wall_count_total) return PushResult::clear;
  if (point_near_wall(*p.x, *p.y, static_cast<int16_t>(w), p.d) != 1) return PushResult::clear;
  const Wall& wall = walls[w];
  bool blocks = wall_blocks_by_flags(wall, p.wall_mask);
  if (!blocks) {
    int32_t px = 0, py = 0;
    nearest_point_on_wall(w, *p.x, *p.y, &px, &py);
    blocks = step_blocks(s, wall.other_sector, px, py, p.z, p.ceildist, p.flordist);
  }
  if (!blocks) {
    add_clip_sector(wall.other_sector);
    return PushResult::clear;
  }
  push_off_wall(w, p.d, p.x, p.y);
  if (--p.budget == 0) return PushResult::stuck;
  find_sector_of_point(*p.x, *p.y, p.sector);
  return PushResult::pushed;
}

PushResult push_pass(Push& p, int32_t direction) {
  PushResult pass = PushResult::clear;
  start_clip_sectors(*p.sector);
  for (int32_t k = 0; k < clip_sector_count; ++k) {
    int16_t s = clip_sectors[k];
    const Sector& sec = sectors[s];
    if (sec.wall_count == 0) continue;
    WallVisit v = push_walls(sec, direction);
    for (int32_t w = v.from; w != v.to; w += v.step) {
      PushResult r = push_wall(p, s, w);
      if (r == PushResult::stuck) return r;
      if (r == PushResult::pushed) pass = r;
    }
  }
  return pass;
}

}  // namespace

HitTarget decode_hit_word(int32_t hit) {
  if (hit == 0 || hit == -1) return {HitKind::none, -1};
  int32_t word = hit & 0xFFFF;
  auto index = static_cast<int16_t>(word & 0x3FFF);
  switch (word >> 14) {
    case 1: return {HitKind::sector, index};
    case 2: return {HitKind::wall, index};
    case 3: return {HitKind::sprite, index};
    default: return {HitKind::none, -1};
  }
}

bool sector_in_world(int32_t sector) { return sector >= 0 && sector < sector_count; }

void start_clip_sectors(int16_t sector) {
  clip_sectors[0] = sector;
  clip_sector_count = 1;
}

void add_clip_sector(int16_t sector) {
  for (int32_t k = clip_sector_count - 1; k >= 0; --k) {
    if (clip_sectors[k] == sector) return;
  }
  if (clip_sector_count < MAX_CLIP_SECTORS) clip_sectors[clip_sector_count++] = sector;
}

int32_t move_with_clipping(int32_t* x, int32_t* y, const int32_t* z, int16_t* sector, int32_t xvect,
                           int32_t yvect, int32_t walldist, int32_t ceildist, int32_t flordist,
                           uint32_t cliptype) {
  if ((xvect == 0 && yvect == 0) || !sector_in_world(*sector)) return 0;
  Move m = describe_move(*x, *y, *z, xvect, yvect, walldist, ceildist, flordist, cliptype);
  collect_obstacles(m, *sector);
  int32_t result = 0;
  if (slide(x, y, sector, xvect, yvect, &result) == SlideEnd::free) settle_sector(*x, *y, *z, sector);
  return static_cast<int16_t>(result);
}

int32_t push_out_of_walls(int32_t* x, int32_t* y, int32_t z, int16_t* sector, int32_t walldist,
                          int32_t ceildist, int32_t flordist, uint32_t cliptype) {
  Push p{x, y, z, sector, walldist - 4, ceildist, flordist, clip_wall_mask(cliptype), PUSH_BUDGET};
  for (int32_t direction = 1;; direction = -direction) {
    // A push can carry the point out of every sector; there is nothing to push against then.
    if (!sector_in_world(*sector)) return -1;
    PushResult r = push_pass(p, direction);
    if (r == PushResult::stuck) return -1;
    if (r == PushResult::clear) return 0;
  }
}

int32_t trace_to_clip_lines(int32_t x, int32_t y, int32_t* goal_x, int32_t* goal_y) {
  int32_t hit = -1;
  for (int32_t i = clip_line_count - 1; i >= 0; --i) {
    const ClipLine& c = clip_lines[i];
    int32_t x21 = c.x2 - c.x1, y21 = c.y2 - c.y1;
    int32_t topu = x21 * (y - c.y1) - (x - c.x1) * y21;
    if (topu <= 0) continue;                                       // the start is not in front
    if (x21 * (*goal_y - c.y1) > (*goal_x - c.x1) * y21) continue;  // the goal is still in front
    int32_t x43 = *goal_x - x, y43 = *goal_y - y;
    if (x43 * (c.y1 - y) > (c.x1 - x) * y43) continue;  // the movement passes beside it
    if (x43 * (c.y2 - y) <= (c.x2 - x) * y43) continue;
    int32_t bot = x43 * y21 - x21 * y43;
    if (bot == 0) continue;
    int32_t nx = 0, ny = 0;
    int32_t tries = 0;
    for (int32_t u = topu;; --u) {
      if (tries++ == 256) {
        *goal_x = x;
        *goal_y = y;
        return i;
      }
      nx = x + static_cast<int32_t>(int64_t{x43} * u / bot);
      ny = y + static_cast<int32_t>(int64_t{y43} * u / bot);
      if (x21 * (ny - c.y1) > (nx - c.x1) * y21) break;  // strictly in front
    }
    if (wrap_abs(x - nx) + wrap_abs(y - ny) < wrap_abs(x - *goal_x) + wrap_abs(y - *goal_y)) {
      *goal_x = nx;
      *goal_y = ny;
      hit = i;
    }
  }
  return hit;
}

void push_off_clip_line(int32_t* x, int32_t* y, int32_t line) {
  const ClipLine& c = clip_lines[line];
  int32_t dx = c.x2 - c.x1, dy = c.y2 - c.y1;
  // A line of no length has no front to reach.
  if (dx == 0 && dy == 0) return;
  int32_t sx = (-dy > 0) - (-dy < 0);
  int32_t sy = (dx > 0) - (dx < 0);
  bool alternate = wrap_abs(dx) <= wrap_abs(dy);
  while (!(dx * (*y - c.y1) > (*x - c.x1) * dy)) {
    if (alternate) {
      *y += sy;
    } else {
      *x += sx;
    }
    alternate = !alternate;
  }
}

}  // namespace tolmar
