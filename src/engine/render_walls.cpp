/*
 * Draws one bunch of neighbouring walls together with the ceiling and floor of the sector they
 * belong to. The first pass over the linked walls fills ceiling_rows and floor_rows for the whole
 * bunch; the planes are painted next, and a second pass draws the walls from those same rows. A
 * wall without a neighbour closes its columns, while a portal draws its upper and lower parts,
 * narrows the open columns and lets the sector behind be collected. Per-column arrays and the
 * surface_* state are shared globals, so each must be set up for a wall before draw_wall_columns
 * runs on it.
 */
#include "render_walls.h"

#include <algorithm>

#include "engine_seams.h"
#include "geometry.h"
#include "render_floors.h"
#include "render_internal.h"
#include "tiles.h"
#include "view_window.h"

namespace tolmar {

int16_t ceiling_rows[MAX_VIEW_COLUMNS];
int16_t floor_rows[MAX_VIEW_COLUMNS];
int16_t wall_bottom_row[MAX_VIEW_COLUMNS];
int16_t wall_top_row[MAX_VIEW_COLUMNS];
// This and wall_texture_column hold one wall at a time: the upper, lower and solid parts of that
// wall share them.
int32_t wall_column_scale[MAX_VIEW_COLUMNS];
int32_t wall_texture_column[MAX_VIEW_COLUMNS];

int32_t surface_cstat;
int16_t surface_tile;
int32_t surface_pan_x;
int32_t surface_pan_y;
int32_t surface_shade;
int32_t surface_remap;
int32_t surface_visibility;
int16_t surface_row_shift;
int32_t surface_v_step;
int32_t surface_v_origin;

namespace {

using render::mul_shr;
using render::shl32;
using render::wrap_add;
using render::wrap_mul;

constexpr uint16_t WALL_LOWER_FROM_OTHER_SIDE = 0x2;
// The effect depends on the part: a solid wall hangs from the floor instead of the ceiling, an
// upper part from this sector's ceiling instead of the neighbour's, and a lower part from this
// sector's ceiling instead of the neighbour's floor.
constexpr uint16_t WALL_ANCHOR_OTHER_WAY = 0x4;
constexpr uint16_t WALL_FLIP_X = 0x8;
constexpr uint16_t WALL_MASK_LAYER = 0x10;
constexpr uint16_t WALL_FLIP_Y = 0x100;
constexpr int32_t FRACTION_BITS = 30;
// 64 bits wide, so that products with it in edge_crossing are formed in 64 bits too.
constexpr int64_t FRACTION_ONE = int64_t{1} << FRACTION_BITS;

// Saturates instead of wrapping, so a far-off row stays on its own side of the view: 40000 becomes
// 32767, where a plain cast would give -25536.
int16_t clamp_row(int64_t row) { return static_cast<int16_t>(std::clamp<int64_t>(row, INT16_MIN, INT16_MAX)); }

void fill_rows(int16_t* rows, int32_t x1, int32_t x2, int32_t value) {
  for (int32_t x = x1; x <= x2; ++x) rows[x] = static_cast<int16_t>(value);
}

// One end of a plane's line along a wall: column, depth, and the plane's
// height from the eye times 128 there.
struct PlaneEnd {
  int32_t x;
  int32_t depth;
  int32_t a;
};

// Where the plane's line crosses an edge of the view (edge values e1, e2 at
// the wall's ends), found as a 2^30 fraction along the wall.
PlaneEnd edge_crossing(const PlaneEnd& l, const PlaneEnd& r, int32_t e1, int32_t e2) {
  // Plane and edge are both linear along the wall, so they meet at q = (l.a - e1) / ((e2 - e1) -
  // (r.a - l.a)). With l.a = -10, r.a = 30 and both edge values 0, that is -10 / -40, a quarter of
  // the way.
  const int64_t numerator = (int64_t{l.a} - e1) * FRACTION_ONE;
  const int64_t divisor = (int64_t{e2} - e1) - (int64_t{r.a} - l.a);
  // Parallel lines have no crossing; the extreme quotient is then clamped below to one end of the
  // wall, and the division by zero is avoided.
  int64_t q = divisor == 0 ? (numerator < 0 ? INT32_MIN : INT32_MAX) : numerator / divisor;
  q = std::clamp<int64_t>(q, 0, FRACTION_ONE);
  PlaneEnd c;
  // At least 1, because the next step divides by it.
  c.depth = std::max(static_cast<int32_t>(l.depth + ((int64_t{r.depth} - l.depth) * q >> FRACTION_BITS)), 1);
  // Equal steps along the wall are not equal steps on screen, so the fraction is weighted by
  // depth. For depths 100 and 300 and q at one half, c.depth is 200 and the crossing lies 150 /
  // 200, or three quarters, of the way across the columns.
  c.x = static_cast<int32_t>(l.x + ((int64_t{r.depth} * q) >> FRACTION_BITS) * (r.x - l.x) / c.depth);
  c.x = std::clamp(c.x, l.x, r.x);
  c.a = static_cast<int32_t>(l.a + ((int64_t{r.a} - l.a) * q >> FRACTION_BITS));
  return c;
}

// Rows between two ends, linear in screen x; the ends kept inside the view.
void interpolate_rows(int16_t* rows, const PlaneEnd& l, const PlaneEnd& r) {
  // An empty span has no ends to write, and with l.x one past r.x the divisor of the step would be
  // zero.
  if (l.x > r.x) return;
  // The factor 128 in a and the further 16 below bring the row to 16 fraction bits, the same as
  // the shifted horizon.
  const int64_t sa = int64_t{width_scale} * l.a / std::max(l.depth, 1);
  const int64_t sb = int64_t{width_scale} * r.a / std::max(r.depth, 1);
  int64_t row = sa * 16 + (int64_t{horizon_row} << 16);
  // Dividing by the column count means the last column stops one step short of sb: a rise of 40
  // rows over 4 columns steps by 10 and ends at 30.
  const int64_t step = ((sb - sa) * 16) / (r.x - l.x + 1);
  for (int32_t x = l.x; x <= r.x; ++x, row += step) rows[x] = clamp_row(row >> 16);
  rows[l.x] = static_cast<int16_t>(std::clamp<int32_t>(rows[l.x], 0, view_height));
  rows[r.x] = static_cast<int16_t>(std::clamp<int32_t>(rows[r.x], 0, view_height));
}

// The row where a plane meets the view wall in each of its columns, the
// plane a1 and a2 (height from the eye times 128) at the wall's two ends.
uint8_t plane_rows(int16_t* rows, int32_t z, int32_t a1, int32_t a2) {
  const int32_t y1 = view_wall_depth1[z], y2 = view_wall_depth2[z];
  // The view's top and bottom edges at each end's depth, in the units of a1 and a2, so the plane
  // can be compared with them before any projection.
  const int32_t u1 = mul_shr(view_top_edge_factor, y1, 20), u2 = mul_shr(view_top_edge_factor, y2, 20);
  const int32_t d1 = mul_shr(y1, view_bottom_edge_factor, 20), d2 = mul_shr(y2, view_bottom_edge_factor, 20);
  const uint8_t code = static_cast<uint8_t>((a1 < u1 ? PLANE_ABOVE_LEFT : 0) | (a2 < u2 ? PLANE_ABOVE_RIGHT : 0) |
                                            (d1 < a1 ? PLANE_BELOW_LEFT : 0) | (d2 < a2 ? PLANE_BELOW_RIGHT : 0));
  const PlaneEnd first{view_wall_x1[z], y1, a1}, last{view_wall_x2[z], y2, a2};
  // Both ends above the view: the line is straight, so no column between can come back into it.
  // The same holds for both ends below.
  if ((code & 3) == 3) {
    fill_rows(rows, first.x, last.x, 0);
    return code;
  }
  if ((code & 12) == 12) {
    fill_rows(rows, first.x, last.x, view_height);
    return code;
  }
  PlaneEnd l = first, r = last;
  // Takes off the part beyond one view edge, fills it with that edge's row and moves the matching
  // end to the crossing. The crossing is measured on the uncut line, since e1 and e2 belong to the
  // wall's original ends; its column is then held within what an earlier cut left.
  auto cut = [&](int32_t e1, int32_t e2, bool at_left, int32_t edge_row) {
    PlaneEnd c = edge_crossing(first, last, e1, e2);
    c.x = std::clamp(c.x, l.x, r.x);
    if (at_left) {
      fill_rows(rows, l.x, c.x - 1, edge_row);
      l = c;
    } else {
      fill_rows(rows, c.x + 1, r.x, edge_row);
      r = c;
    }
  };
  // A line can need both cuts. With the left end above and the right end below, the code is 1 + 8
  // = 9: row 0 fills the left, view_height fills the right, and only the middle is interpolated.
  if ((code & 3) != 0) cut(u1, u2, code & PLANE_ABOVE_LEFT, 0);
  if ((code & 12) != 0) cut(d1, d2, code & PLANE_BELOW_LEFT, view_height);
  interpolate_rows(rows, l, r);
  return code;
}

// The world point of a view wall's end: its own point, or where the view's
// side edge ray meets the wall's line when it was clipped there.
struct WorldPoint {
  int32_t x;
  int32_t y;
};

// Solves for the fraction i / j along the wall at which the point lies on the ray. With the eye at
// (0, 0), ray (1, 1) and a wall from (0, 10) to (20, 10), i is 10 and j is 20, giving the point
// (10, 10).
WorldPoint edge_ray_point(const Wall& w, const Wall& next, int32_t rx, int32_t ry) {
  const int64_t i = int64_t{rx} * (w.y - eye_y) - int64_t{ry} * (w.x - eye_x);
  const int64_t j = int64_t{ry} * (next.x - w.x) - int64_t{rx} * (next.y - w.y);
  const int64_t abs_i = i < 0 ? -i : i, abs_j = j < 0 ? -j : j;
  // The test bounds the size of the quotient and also keeps j = 0, a ray parallel to the wall,
  // away from the division; i is then used as it is.
  const int64_t t = abs_i / 8 < abs_j ? (i << 28) / j : i;
  return {static_cast<int32_t>(w.x + (((int64_t{next.x} - w.x) * t) >> 28)),
          static_cast<int32_t>(w.y + (((int64_t{next.y} - w.y) * t) >> 28))};
}

WorldPoint view_wall_end(int32_t z, bool right) {
  const Wall& w = walls[view_wall_index[z]];
  const Wall& next = walls[w.next_point];
  // A wall that begins in the first column is treated as clipped. If its own point happens to lie
  // there, the edge ray passes through about the same place.
  if (!right && view_wall_x1[z] == 0) {
    return edge_ray_point(w, next, view_cos + view_sin_ranged, view_sin - view_cos_ranged);
  }
  if (right && view_wall_x2[z] == view_width - 1) {
    return edge_ray_point(w, next, view_cos - view_sin_ranged, view_sin + view_cos_ranged);
  }
  return right ? WorldPoint{next.x, next.y} : WorldPoint{w.x, w.y};
}

// Heights grow downward, as screen rows do, so a greater value is lower: ncz0 > cz0 means the
// neighbour's ceiling hangs below this one.
struct WallHeights {
  int32_t cz0, fz0, cz1, fz1;     // this sector at the wall's two points
  int32_t ncz0, nfz0, ncz1, nfz1;  // the neighbour there
  int32_t ncze, nfze;              // the neighbour at the eye
};

WallHeights heights_along(const Wall& w, int16_t s, int16_t n) {
  const Wall& next = walls[w.next_point];
  WallHeights h{};
  ceiling_and_floor_z_at(s, w.x, w.y, &h.cz0, &h.fz0);
  ceiling_and_floor_z_at(s, next.x, next.y, &h.cz1, &h.fz1);
  ceiling_and_floor_z_at(n, w.x, w.y, &h.ncz0, &h.nfz0);
  ceiling_and_floor_z_at(n, next.x, next.y, &h.ncz1, &h.nfz1);
  ceiling_and_floor_z_at(n, eye_x, eye_y, &h.ncze, &h.nfze);
  return h;
}

// The surface state from a wall's picture fields, with the texture anchored
// to the reference height.
void set_wall_surface(const Wall& look, int32_t picnum, int32_t yrepeat, int32_t reference, uint8_t falloff) {
  int32_t tile = render::picture_tile(picnum);
  surface_pan_x = look.pan_x;
  tile = render::animated_tile(tile);
  surface_tile = static_cast<int16_t>(tile);
  surface_pan_y = look.pan_y;
  surface_shade = look.shade;
  surface_visibility = render::with_falloff(view_visibility, falloff);
  surface_remap = look.remap;
  // Taken from the animated tile, which is the one drawn. A height of 64 gives k = 6 and a shift
  // of 26, so the top 6 bits of the coordinate select the row.
  const int32_t k = render::height_bits_rounded_up(tile);
  surface_row_shift = static_cast<int16_t>(32 - k);
  surface_v_step = shl32(yrepeat, 13 - k);
  // Overflow is meant to wrap: the full 32-bit range is one trip through the texture, so a pan of
  // 128, shifted by 24, moves it by half.
  surface_v_origin = wrap_add(wrap_mul(wrap_mul(surface_v_step, wrap_add(eye_z, -reference)), 256),
                              shl32(look.pan_y, 24));
  // Negating both step and origin mirrors the texture about the reference height, with the pan
  // mirrored as well because it is already in the origin.
  if (look.cstat & WALL_FLIP_Y) {
    surface_v_step = wrap_mul(surface_v_step, -1);
    surface_v_origin = wrap_mul(surface_v_origin, -1);
  }
  surface_cstat = look.cstat;
}

// One wall of a bunch being drawn.
struct BunchWall {
  int32_t z;
  int32_t x1, x2;
  const Wall& w;
  int16_t s;
  // Set once the texture columns and scales are ready. They depend on the wall and not on the
  // picture, so its parts can reuse them.
  bool textured = false;
};

void texture_once(BunchWall& b) {
  if (b.textured) return;
  setup_wall_texturing(b.z, b.w);
  b.textured = true;
}

// Covers everything from ceiling to floor, so nothing behind can show: the columns are closed and
// the wall is recorded as a whole occluder.
void draw_solid_wall(BunchWall& b, int32_t picnum, int32_t reference) {
  set_wall_surface(b.w, picnum, b.w.yrepeat, reference, sectors[b.s].shade_falloff);
  texture_once(b);
  draw_wall_columns(b.x1, b.x2, ceiling_rows, floor_rows, wall_column_scale, wall_texture_column);
  render::close_columns(b.x1, b.x2);
  render::add_whole_occluder(b.z);
}

// Where both sectors show sky, the step between them is left undrawn and the sky runs on without a
// break.
bool both_sky(uint16_t a, uint16_t b) { return (a & SURFACE_PARALLAX) && (b & SURFACE_PARALLAX); }

void draw_upper_part(BunchWall& b, int16_t n, const WallHeights& h) {
  const Sector& sec = sectors[b.s];
  if (both_sky(sec.ceiling_flags, sectors[n].ceiling_flags)) return;
  if (h.ncz0 > h.cz0 || h.ncz1 > h.cz1) {
    wall_column_limits_sloped(wall_bottom_row, b.z, n, PlaneSide::ceiling);
    // The neighbour's ceiling drops below this sector's floor at an end, so the upper part is cut
    // off at the floor line.
    if (h.ncz0 > h.fz0 || h.ncz1 > h.fz1) {
      for (int32_t x = b.x1; x <= b.x2; ++x) wall_bottom_row[x] = std::min(wall_bottom_row[x], floor_rows[x]);
    }
    int32_t reference = (b.w.cstat & WALL_ANCHOR_OTHER_WAY) ? sec.ceiling_height : sectors[n].ceiling_height;
    set_wall_surface(b.w, b.w.picnum, b.w.yrepeat, reference, sec.shade_falloff);
    texture_once(b);
    draw_wall_columns(b.x1, b.x2, ceiling_rows, wall_bottom_row, wall_column_scale, wall_texture_column);
    // Sloped ceilings can cross along the wall. Where the neighbour's is the higher one its row
    // lies above this ceiling, and raising the column tops to it would leave this ceiling's rows
    // open.
    if (h.ncz0 < h.cz0 || h.ncz1 < h.cz1) {
      for (int32_t x = b.x1; x <= b.x2; ++x) wall_bottom_row[x] = std::max(wall_bottom_row[x], ceiling_rows[x]);
    }
    render::raise_column_tops(b.x1, b.x2, wall_bottom_row);
  } else if (eye_below_ceiling) {
    render::raise_column_tops(b.x1, b.x2, ceiling_rows);
  }
  // The rows are recorded when the neighbour's ceiling is higher at either end, or when the eye is
  // above that ceiling's plane.
  if (h.ncz0 < h.cz0 || h.ncz1 < h.cz1 || eye_z < h.ncze) render::save_row_occluder(b.z, OCCLUDER_ABOVE);
}

// Mirrors draw_upper_part for the floor: the neighbour's floor gives the top row, and the column
// bottoms are lowered to it afterwards.
void draw_lower_part(BunchWall& b, int16_t n, const WallHeights& h) {
  const Sector& sec = sectors[b.s];
  if (both_sky(sec.floor_flags, sectors[n].floor_flags)) return;
  if (h.nfz0 < h.fz0 || h.nfz1 < h.fz1) {
    wall_column_limits_sloped(wall_top_row, b.z, n, PlaneSide::floor);
    if (h.nfz0 < h.cz0 || h.nfz1 < h.cz1) {
      for (int32_t x = b.x1; x <= b.x2; ++x) wall_top_row[x] = std::max(wall_top_row[x], ceiling_rows[x]);
    }
    // The index is checked before use; without a valid other wall, this wall supplies its own
    // look.
    const bool borrowed = (b.w.cstat & WALL_LOWER_FROM_OTHER_SIDE) && b.w.other_wall >= 0 &&
                          b.w.other_wall < wall_count_total;
    const Wall& look = borrowed ? walls[b.w.other_wall] : b.w;
    int32_t reference = (look.cstat & WALL_ANCHOR_OTHER_WAY) ? sec.ceiling_height : sectors[n].floor_height;
    // A borrowed look brings picture, pan, shade, remap and flags, but the repeats and the x-flip
    // stay this wall's own.
    set_wall_surface(look, look.picnum, b.w.yrepeat, reference, sec.shade_falloff);
    texture_once(b);
    draw_wall_columns(b.x1, b.x2, wall_top_row, floor_rows, wall_column_scale, wall_texture_column);
    if (h.fz0 < h.nfz0 || h.fz1 < h.nfz1) {
      for (int32_t x = b.x1; x <= b.x2; ++x) wall_top_row[x] = std::min(wall_top_row[x], floor_rows[x]);
    }
    render::lower_column_bottoms(b.x1, b.x2, wall_top_row);
  } else if (eye_above_floor) {
    render::lower_column_bottoms(b.x1, b.x2, floor_rows);
  }
  if (h.fz0 < h.nfz0 || h.fz1 < h.nfz1 || h.nfze < eye_z) render::save_row_occluder(b.z, OCCLUDER_BELOW);
}

// Draws one wall of the bunch; false when the bunch must stop.
bool draw_bunch_wall(int32_t z, int16_t s) {
  const Wall& w = walls[view_wall_index[z]];
  BunchWall b{z, view_wall_x1[z], view_wall_x2[z], w, s};
  const Sector& sec = sectors[s];
  // Already hidden in all its columns: nothing is drawn and no sector is collected through it, but
  // it still counts as an occluder.
  if (!render::columns_have_rows(b.x1, b.x2)) {
    render::add_whole_occluder(z);
    return true;
  }
  const int16_t n = w.other_sector;
  if (n < 0 || n >= sector_count) {
    draw_solid_wall(b, w.picnum, (w.cstat & WALL_ANCHOR_OTHER_WAY) ? sec.floor_height : sec.ceiling_height);
    return true;
  }
  // Remembered so that the occluders added by the upper and lower parts can be withdrawn if the
  // portal turns out to be closed.
  const int32_t saved_occluders = occluder_count, saved_rows = occluder_rows_used;
  const WallHeights h = heights_along(w, s, n);
  // Queued here for later drawing. A one-way wall is left out because its mask tile is drawn as a
  // solid wall below, and once the list is full further walls are dropped from it.
  if ((w.cstat & (WALL_MASK_LAYER | WALL_ONE_WAY)) == WALL_MASK_LAYER && masked_wall_count < MAX_MASKED_WALLS) {
    masked_walls[masked_wall_count++] = static_cast<int16_t>(z);
  }
  // Both parts come before the neighbour is collected, since they decide whether any rows remain
  // open to see it through.
  draw_upper_part(b, n, h);
  draw_lower_part(b, n, h);
  if (open_column_count < 0) return false;
  if (!(w.cstat & WALL_ONE_WAY)) {
    if (!render::sector_reached(n)) {
      if (render::columns_have_rows(b.x1, b.x2)) {
        collect_sector_bunches(n);
      } else {
        // The upper and lower parts together shut the portal, so one whole occluder replaces their
        // separate row occluders.
        occluder_count = saved_occluders;
        occluder_rows_used = saved_rows;
        render::add_whole_occluder(z);
      }
    }
    return true;
  }
  // Fills what the upper and lower parts left open and closes the columns, so the neighbour is not
  // collected through a one-way wall.
  draw_solid_wall(b, w.mask_tile, (w.cstat & WALL_ANCHOR_OTHER_WAY) ? sec.ceiling_height : sectors[n].ceiling_height);
  return true;
}

void draw_bunch_plane(int32_t bunch, int16_t s, PlaneSide side) {
  const Sector& sec = sectors[s];
  const uint16_t flags = side == PlaneSide::floor ? sec.floor_flags : sec.ceiling_flags;
  // The walls of a bunch run from left to right, so the first one's left column and the last one's
  // right column span the plane.
  const int32_t x1 = view_wall_x1[bunch_first[bunch]], x2 = view_wall_x2[bunch_last[bunch]];
  // Parallax wins over slope: a plane with both flags fails this test and is drawn as sky.
  if ((flags & (SURFACE_PARALLAX | SURFACE_SLOPED)) == SURFACE_SLOPED) {
    draw_sloped_plane(x1, x2, s, side == PlaneSide::floor);
  } else if (flags & SURFACE_PARALLAX) {
    draw_parallax_sky(side == PlaneSide::floor, bunch);
  } else if (side == PlaneSide::floor) {
    draw_flat_floor(x1, x2, s);
  } else {
    draw_flat_ceiling(x1, x2, s);
  }
}

}  // namespace

void draw_bunch_surfaces(int32_t bunch) {
  const int32_t first = bunch_first[bunch];
  const int16_t s = view_wall_sector[first];
  // Starts with all bits set and is ANDed with each wall's code, so a bit survives only if every
  // wall has it. Codes 3 and 1 leave 1, and the ceiling is drawn; 3 and 3 leave 3, and it is
  // skipped as wholly above the view.
  uint8_t ceiling_code = 255, floor_code = 255;
  // The guard ends the walk after MAX_VIEW_WALLS steps even if the links form a loop.
  for (int32_t z = first, guard = 0; z >= 0 && guard < MAX_VIEW_WALLS; z = view_wall_next[z], ++guard) {
    ceiling_code &= wall_column_limits_sloped(ceiling_rows, z, s, PlaneSide::ceiling);
    floor_code &= wall_column_limits_sloped(floor_rows, z, s, PlaneSide::floor);
  }
  if ((ceiling_code & (PLANE_ABOVE_LEFT | PLANE_ABOVE_RIGHT)) != (PLANE_ABOVE_LEFT | PLANE_ABOVE_RIGHT)) {
    draw_bunch_plane(bunch, s, PlaneSide::ceiling);
  }
  if ((floor_code & (PLANE_BELOW_LEFT | PLANE_BELOW_RIGHT)) != (PLANE_BELOW_LEFT | PLANE_BELOW_RIGHT)) {
    draw_bunch_plane(bunch, s, PlaneSide::floor);
  }
  for (int32_t z = first, guard = 0; z >= 0 && guard < MAX_VIEW_WALLS; z = view_wall_next[z], ++guard) {
    if (!draw_bunch_wall(z, s)) return;
  }
}

uint8_t wall_column_limits_flat(int16_t* rows, int32_t view_wall, int32_t dz) {
  // Times 128, the scale plane_rows expects, and equal at both ends: a dz of -100 gives -12800.
  const int32_t a = shl32(dz, 7);
  return plane_rows(rows, view_wall, a, a);
}

uint8_t wall_column_limits_sloped(int16_t* rows, int32_t view_wall, int32_t sector, PlaneSide side) {
  const Sector& sec = sectors[sector];
  const bool floor = side == PlaneSide::floor;
  const uint16_t flags = floor ? sec.floor_flags : sec.ceiling_flags;
  const int32_t height = floor ? sec.floor_height : sec.ceiling_height;
  // A slope turns about its sector's first wall, so along that wall the height is the flat one.
  // For a portal the sector passed may be the neighbour, and it is the neighbour's first wall that
  // is compared.
  if (!(flags & SURFACE_SLOPED) || view_wall_index[view_wall] == sec.first_wall) {
    return wall_column_limits_flat(rows, view_wall, wrap_add(height, -eye_z));
  }
  const render::SlopePlane plane = render::slope_plane_of(sector, floor);
  const WorldPoint left = view_wall_end(view_wall, false), right = view_wall_end(view_wall, true);
  // Halved to reach the times-128 scale that the flat routine also passes.
  return plane_rows(rows, view_wall, render::height_from_eye(plane, left.x, left.y) >> 1,
                    render::height_from_eye(plane, right.x, right.y) >> 1);
}

namespace {

// An exact column of a wall: the unshifted texture product and the scale.
struct ExactColumn {
  int32_t texture;
  int32_t scale;
};

struct WallTexturing {
  int32_t e;  // texture columns across the wall
  int32_t v;  // depth change along the wall, scaled
  int32_t b;  // scale at the first point

  // The fraction along the wall at a column, from the projection's terms; an
  // edge-on column keeps the previous exact values.
  ExactColumn exact(int32_t m, int32_t u, const ExactColumn& previous) const {
    if (u == 0) return previous;
    // A t of 2^18 stands for the wall's far end, as put_column's shift shows: with e = 64, a t of
    // 2^17 gives the product 2^23 and so column 32.
    const int32_t t = static_cast<int32_t>((int64_t{m} * 4096) / u);
    return {wrap_mul(t, e), static_cast<int32_t>(b + ((int64_t{t} * v) >> 21))};
  }
};

void put_column(int32_t x, const ExactColumn& c) {
  wall_texture_column[x] = c.texture >> 18;
  wall_column_scale[x] = c.scale;
}

// Added in 64 bits, so two large scales of the same sign cannot overflow.
int32_t average(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b) / 2); }

// The three columns between two exact ones.
void interpolate_three(int32_t x, const ExactColumn& a, const ExactColumn& c) {
  // The sum is twice the middle value, hence the shift by 19 instead of 18. With a.texture = 0 and
  // c.texture = 4 << 18, the three columns come out as 1, 2 and 3.
  const int32_t sum = wrap_add(a.texture, c.texture);
  wall_texture_column[x + 2] = sum >> 19;
  wall_texture_column[x + 1] = wrap_add(a.texture, sum / 2) >> 19;
  wall_texture_column[x + 3] = wrap_add(c.texture, sum / 2) >> 19;
  const int32_t middle = average(a.scale, c.scale);
  wall_column_scale[x + 2] = middle;
  wall_column_scale[x + 1] = average(a.scale, middle);
  wall_column_scale[x + 3] = average(middle, c.scale);
}

}  // namespace

void setup_wall_texturing(int32_t view_wall, const Wall& wall) {
  const int32_t z = view_wall;
  const int32_t x1 = view_wall_x1[z], x2 = view_wall_x2[z];
  const int32_t hw = view_half_width, width = view_width, s = width_scale_inverse;
  const int32_t px1 = view_wall_px1[z], py1 = view_wall_py1[z], px2 = view_wall_px2[z], py2 = view_wall_py2[z];
  // d and o are the changes of m and u over four columns; single columns use a quarter of them and
  // pairs a half.
  const int32_t d = -(py1 >> 2);
  const int32_t f = wrap_add(py2, -py1);
  const int32_t o = f >> 8;
  int32_t m = mul_shr(px1, width, 5) + mul_shr(d, x1 - hw, 2);
  int32_t u = mul_shr(x1 - hw, o, 2) + mul_shr(width, wrap_add(px1, -px2), 11);
  const WallTexturing tex{wall.xrepeat * 8, mul_shr(s, f, 16), mul_shr(py1, s, 19)};

  // If the first column is edge-on, it falls back to texture 0 and the scale of the wall's first
  // point.
  ExactColumn previous = tex.exact(m, u, {0, tex.b});
  put_column(x1, previous);
  int32_t x = x1;
  // Divides once for each four columns and averages the three between. Columns 10 to 17 get exact
  // values at 10 and 14, which leaves three for the code below.
  for (; x + 4 <= x2; x += 4) {
    m += d;
    u += o;
    ExactColumn next = tex.exact(m, u, previous);
    put_column(x + 4, next);
    interpolate_three(x, previous, next);
    previous = next;
  }
  const int32_t left = x2 - x;
  // The remainder of one to three columns: for three, the second and third are exact and the first
  // is averaged.
  if (left >= 2) {
    ExactColumn middle = tex.exact(m + (d >> 1), u + (f >> 9), previous);
    put_column(x + 2, middle);
    wall_texture_column[x + 1] = wrap_add(previous.texture, middle.texture) >> 19;
    wall_column_scale[x + 1] = average(previous.scale, middle.scale);
    if (left == 3) put_column(x + 3, tex.exact(m + (d >> 1) + (d >> 2), u + (f >> 9) + (f >> 10), middle));
  } else if (left == 1) {
    put_column(x + 1, tex.exact(m + (d >> 2), u + (f >> 10), previous));
  }

  // Rounding can push the outer columns just past the texture, so both ends are pulled back into
  // range.
  if (wall_texture_column[x1] < 0) wall_texture_column[x1] = 0;
  // With a repeat of 0, tex.e is 0 and the limit would become -1, so that case is left alone.
  if (wall.xrepeat != 0 && wall_texture_column[x2] >= tex.e) wall_texture_column[x2] = tex.e - 1;
  if (wall.cstat & WALL_FLIP_X) {
    // Follows the clamping so that the ends mirror within range: with 64 columns, 0 becomes 63 and
    // 63 becomes 0.
    for (int32_t c = x1; c <= x2; ++c) wall_texture_column[c] = tex.e - 1 - wall_texture_column[c];
  }
}

}  // namespace tolmar
