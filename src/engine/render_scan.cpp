// Scanning sectors into view walls and bunches, and ordering them.
#include <cstdint>

#include "render_internal.h"
#include "render_view.h"
#include "view_window.h"
#include "world.h"

namespace tolmar {

namespace {

// Near a portal's line (within this cross product) the eye may see the sector
// behind it although the portal itself is clipped away.
constexpr int32_t NEAR_LINE_LOW = -262144;
constexpr int32_t NEAR_LINE_HIGH = 262143;

struct ViewPoint {
  int32_t x;  // sideways, positive to the right
  int32_t y;  // depth, positive ahead
};

ViewPoint rotate_into_view(int32_t dx, int32_t dy) {
  return {static_cast<int32_t>((int64_t{dy} * view_cos - int64_t{dx} * view_sin) >> 6),
          static_cast<int32_t>((int64_t{dx} * view_cos_ranged + int64_t{dy} * view_sin_ranged) >> 6)};
}

void mark_reached(int32_t s) { sector_reached_bits[s >> 3] |= static_cast<uint8_t>(1 << (s & 7)); }

void push_sector(int32_t& depth, int16_t s) {
  if (depth < SECTOR_SCAN_STACK_SIZE) sector_scan_stack[depth++] = s;
}

// Face sprites behind the eye's plane are left out; wall and floor sprites
// reach across it.
bool sprite_may_be_seen(const SpriteRecord& s) {
  if ((s.cstat & SPRITE_INVISIBLE) || s.xrepeat == 0 || s.yrepeat == 0) return false;
  if ((s.cstat & SPRITE_ALIGN_MASK) != SPRITE_ALIGN_FACE) return true;
  int32_t ahead = render::wrap_add(render::wrap_mul(render::wrap_add(s.x, -eye_x), view_cos),
                                   render::wrap_mul(render::wrap_add(s.y, -eye_y), view_sin));
  return ahead > 0;
}

void collect_sprites(int16_t sector) {
  for (int32_t i = sector_list_head[sector], guard = 0; i >= 0 && i < MAX_SPRITES && guard < MAX_SPRITES;
       i = sector_list_next[i], ++guard) {
    if (visible_sprite_count >= MAX_VISIBLE_SPRITES) return;
    if (!sprite_may_be_seen(sprites[i])) continue;
    VisibleSprite& copy = visible_sprites[visible_sprite_count++];
    copy = sprites[i];
    copy.owner_sprite = static_cast<int16_t>(i);
  }
}

// An eye on or very near the portal's line pushes the sector behind it.
bool eye_near_wall_line(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, const Wall& a, const Wall& b) {
  int32_t c = render::wrap_add(render::wrap_mul(dx1, dy2), -render::wrap_mul(dx2, dy1));
  if (c < NEAR_LINE_LOW || c > NEAR_LINE_HIGH) return false;
  int32_t lx = render::wrap_add(b.x, -a.x), ly = render::wrap_add(b.y, -a.y);
  int32_t length_squared = render::wrap_add(render::wrap_mul(lx, lx), render::wrap_mul(ly, ly));
  return ((int64_t{c} * c) >> 5) <= length_squared;
}

struct ProjectedWall {
  int32_t x1, x2;          // columns
  int32_t depth1, depth2;  // depths there
};

// The wall's columns after clipping to the view's side edges; false when
// nothing of it is in view or an end is too near.
bool project_wall(const ViewPoint& p1, const ViewPoint& p2, ProjectedWall& out) {
  const int64_t x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
  if (y1 < NEAR_DEPTH && y2 < NEAR_DEPTH) return false;
  if (x1 * y2 - x2 * y1 >= 0) return false;
  const int32_t hw = view_half_width, last = view_width - 1;
  if (x1 < -y1) {
    if (x2 < -y2) return false;
    int64_t divisor = (x1 + y1) - (x2 + y2);
    if (divisor == 0) return false;
    out.x1 = 0;
    out.depth1 = static_cast<int32_t>(y1 + ((y2 - y1) * (x1 + y1)) / divisor);
  } else {
    if (y1 == 0 || x1 > y1) return false;
    // A wall that starts on the right edge itself (or within the rounding of
    // it) begins past the last column: it has no column of its own. Limiting
    // it to the last column would make a one-column portal out of a wall
    // that lies outside the view, and scan the sectors behind it too early.
    const int64_t first = hw + (x1 * hw) / y1 + (x1 >= 0 ? 1 : 0);
    if (first > last) return false;
    out.x1 = static_cast<int32_t>(first);
    out.depth1 = p1.y;
  }
  if (out.depth1 < NEAR_DEPTH) return false;
  if (x2 > y2) {
    if (y1 < x1) return false;
    int64_t divisor = (y1 + x2) - (x1 + y2);
    if (divisor == 0) return false;
    out.x2 = last;
    out.depth2 = static_cast<int32_t>(y1 + ((y2 - y1) * (y1 - x1)) / divisor);
  } else {
    if (x2 < -y2 || y2 == 0) return false;
    out.x2 = std::min<int32_t>(static_cast<int32_t>(hw + (x2 * hw) / y2 - (x2 < 0 ? 1 : 0)), last);
    out.depth2 = p2.y;
  }
  return out.depth2 >= NEAR_DEPTH && out.x1 <= out.x2;
}

void store_view_wall(int32_t wall, int16_t sector, const ViewPoint& p1, const ViewPoint& p2,
                     const ProjectedWall& w) {
  const int16_t k = view_wall_count;
  view_wall_index[k] = static_cast<int16_t>(wall);
  view_wall_sector[k] = sector;
  view_wall_px1[k] = p1.x;
  view_wall_py1[k] = p1.y;
  view_wall_px2[k] = p2.x;
  view_wall_py2[k] = p2.y;
  view_wall_x1[k] = w.x1;
  view_wall_x2[k] = w.x2;
  view_wall_depth1[k] = w.depth1;
  view_wall_depth2[k] = w.depth2;
  view_wall_next[k] = static_cast<int16_t>(k + 1);
  view_wall_count = static_cast<int16_t>(k + 1);
}

// The sector's walls that face the eye become view walls; the walls of each
// loop are chained, the last back to the first.
void project_sector_walls(int16_t s, int32_t& depth) {
  const Sector& sec = sectors[s];
  const int32_t first = sec.first_wall, end = sec.first_wall + sec.wall_count;
  int32_t loop_first_view_wall = view_wall_count;
  ViewPoint p1{}, p2{};
  for (int32_t i = first; i < end; ++i) {
    const Wall& w = walls[i];
    const Wall& next = walls[w.next_point];
    const int32_t dx1 = render::wrap_add(w.x, -eye_x), dy1 = render::wrap_add(w.y, -eye_y);
    const int32_t dx2 = render::wrap_add(next.x, -eye_x), dy2 = render::wrap_add(next.y, -eye_y);
    const int16_t n = w.other_sector;
    if (n >= 0 && n < sector_count && !(w.cstat & WALL_ONE_WAY) && !render::sector_reached(n) &&
        eye_near_wall_line(dx1, dy1, dx2, dy2, w, next)) {
      push_sector(depth, n);
    }
    p1 = (i > first && walls[i - 1].next_point == i) ? p2 : rotate_into_view(dx1, dy1);
    p2 = rotate_into_view(dx2, dy2);
    ProjectedWall projected;
    if (view_wall_count < SPRITE_VIEW_WALL && project_wall(p1, p2, projected)) {
      store_view_wall(i, s, p1, p2, projected);
    }
    if (w.next_point < i) {
      if (view_wall_count > loop_first_view_wall) {
        view_wall_next[view_wall_count - 1] = static_cast<int16_t>(loop_first_view_wall);
      }
      loop_first_view_wall = view_wall_count;
    }
  }
}

// Chains break where the next view wall is not the next wall of the loop or
// where their columns overlap; each break starts a bunch.
void make_bunches(int32_t first_view_wall) {
  const int32_t first_new_bunch = bunch_count;
  const int32_t end = view_wall_count;
  for (int32_t z = first_view_wall; z < end; ++z) {
    const int32_t n = view_wall_next[z];
    if (n < first_view_wall || n >= end) {
      // A loop that never closed: its chain ends here.
      view_wall_next[z] = -1;
      continue;
    }
    const bool follows = walls[view_wall_index[z]].next_point == view_wall_index[n];
    if (follows && view_wall_x2[z] < view_wall_x1[n]) continue;
    view_wall_next[z] = -1;
    if (bunch_count < MAX_BUNCHES) bunch_first[bunch_count++] = static_cast<int16_t>(n);
  }
  for (int32_t b = first_new_bunch; b < bunch_count; ++b) {
    int32_t z = bunch_first[b];
    for (int32_t guard = 0; view_wall_next[z] >= 0 && guard < MAX_VIEW_WALLS; ++guard) z = view_wall_next[z];
    bunch_last[b] = static_cast<int16_t>(z);
  }
}

// The side of a point against a view wall's line: its sign tells the side.
// Kept whole in 64 bits: cut to 32 bits, the products of walls a power of two
// long seen straight on (a grid of rooms from a grid point) lose every bit
// that is set, a point beside the line reads as on it, and the walls of two
// rooms one behind the other could no longer be ordered.
int64_t side_of(int32_t w, int64_t px, int64_t py) {
  const int64_t x1 = view_wall_px1[w], y1 = view_wall_py1[w];
  const int64_t dx = view_wall_px2[w] - x1, dy = view_wall_py2[w] - y1;
  return ((px - x1) * dy - (py - y1) * dx) >> 2;
}

bool same_sign(int64_t a, int64_t b) { return (a ^ b) >= 0; }

// The two sides of another wall's end points; false when both lie on the line.
bool end_sides(int32_t line_wall, int32_t other, int64_t& t1, int64_t& t2) {
  t1 = side_of(line_wall, view_wall_px1[other], view_wall_py1[other]);
  t2 = side_of(line_wall, view_wall_px2[other], view_wall_py2[other]);
  if (t1 == 0) {
    t1 = t2;
    if (t1 == 0) return false;
  }
  if (t2 == 0) t2 = t1;
  return true;
}

}  // namespace

void collect_sector_bunches(int16_t sector) {
  if (sector < 0 || sector >= sector_count) return;
  int32_t depth = 0;
  push_sector(depth, sector);
  while (depth > 0) {
    const int16_t s = sector_scan_stack[--depth];
    // Two portals near the eye may push one sector twice; it is scanned once.
    if (render::sector_reached(s)) continue;
    collect_sprites(s);
    mark_reached(s);
    const int32_t first_view_wall = view_wall_count;
    project_sector_walls(s, depth);
    make_bunches(first_view_wall);
  }
}

int32_t wall_in_front(int32_t w1, int32_t w2) {
  int64_t t1 = 0, t2 = 0;
  if (!end_sides(w1, w2, t1, t2)) return -1;
  if (same_sign(t1, t2)) return same_sign(side_of(w1, 0, 0), t1) ? 1 : 0;
  int64_t u1 = 0, u2 = 0;
  if (!end_sides(w2, w1, u1, u2)) return -1;
  if (!same_sign(u1, u2)) return -2;
  return same_sign(u1, side_of(w2, 0, 0)) ? 0 : 1;
}

int32_t bunch_in_front(int32_t b1, int32_t b2) {
  const int32_t first1 = bunch_first[b1], first2 = bunch_first[b2];
  const int32_t f1 = view_wall_x1[first1], f2 = view_wall_x1[first2];
  if (f1 >= view_wall_x2[bunch_last[b2]] + 1 || f2 >= view_wall_x2[bunch_last[b1]] + 1) return -1;
  if (f1 < f2) {
    int32_t z = first1;
    while (view_wall_x2[z] < f2 && view_wall_next[z] >= 0) z = view_wall_next[z];
    return wall_in_front(z, first2);
  }
  int32_t z = first2;
  while (view_wall_x2[z] < f1 && view_wall_next[z] >= 0) z = view_wall_next[z];
  return wall_in_front(first1, z);
}

}  // namespace tolmar
