/*
 * Draws floors and ceilings across a range of view columns, flat ones as horizontal spans and
 * sloped ones as vertical strips. Both paths reject a plane seen from its wrong side, load its
 * texture, build the mapping from the eye and the view angle, then walk the columns left to right
 * with running accumulators. The flat path remembers in span_start_column where a row opened and
 * draws it once it closes; the sloped path draws a column at once, taking its shades from a table
 * filled on demand. The mapping and the surface shade variables must be set before the walk,
 * because the span and column routines read them as shared state.
 */
#include "render_floors.h"

#include <algorithm>
#include <cstdio>

#include "engine_math.h"
#include "engine_seams.h"
#include "geometry.h"
#include "pixel_loops.h"
#include "render_internal.h"
#include "render_walls.h"
#include "runtime/int128.h"
#include "video.h"
#include "view_window.h"

namespace tolmar {

// The column where the open span of each view row began. An entry has meaning only between the
// row's opening and its drawing; floor-aligned sprites use the same array for their own rows.
int32_t span_start_column[MAX_VIEW_ROWS];
// Shade rows indexed by view row plus a per-column offset, not by row alone. The entries belong to
// one sloped plane and are filled again for the next.
const uint8_t* slope_shade_table[SLOPE_SHADE_ENTRIES];
int32_t slope_overflow_reported;

namespace {

using render::mul_shr;
using render::shift_either;
using render::shl32;
using render::wrap_add;
using render::wrap_mul;

constexpr int32_t SLOPE_FIRST_ROW_LIMIT = 16382;
constexpr int32_t SLOPE_LAST_ENTRY = SLOPE_SHADE_ENTRIES - 1;
constexpr int32_t SLOPE_COLUMNS_PER_PUMP = 16;

// The shift happens at full width and only then is the result cut to its low 32 bits, so large
// products lose nothing before scaling.
int32_t high32(Int128 v, int32_t shift) { return static_cast<int32_t>(v >> shift); }

// The picture of a plane, pinned and read in; false when nothing can be drawn.
struct PlaneTexture {
  const uint8_t* pixels = nullptr;
  const uint8_t* shades = nullptr;
  int32_t xbits = 0;
  int32_t ybits = 0;
};

// The tile is pinned and tested before animation picks the frame, and the chosen frame is pinned
// as well. Pixels and bit sizes come from that final frame, which may differ in size from the
// first. An early failure leaves the output untouched.
bool plane_texture(int16_t picnum, uint8_t remap, PlaneTexture& out) {
  int32_t tile = render::picture_tile(picnum);
  render::pin_tile(tile);
  if (!render::tile_has_pixels(tile)) return false;
  tile = render::animated_tile(tile);
  render::pin_tile(tile);
  out.pixels = render::loaded_tile_pixels(tile);
  out.shades = render::shade_set(remap);
  out.xbits = render::span_bits(tile_width[tile], render::width_class(tile));
  out.ybits = render::span_bits(tile_height[tile], render::height_class(tile));
  return out.pixels && out.shades;
}

// With 6 bits the shift is 8 - 6 = 2, or 3 at double resolution. It turns negative for 9 bits or
// more at normal resolution, so callers apply it with shift_either.
int32_t texture_scale_shift(uint16_t flags, int32_t bits) {
  return ((flags & PLANE_DOUBLE_RESOLUTION) ? 9 : 8) - bits;
}

// The distance scale of a view row, its index kept inside the row table.
int32_t row_distance(int32_t row) {
  // The horizon row lands on the table's centre. Rows too far above or below it share the first or
  // last entry instead of reading outside the table.
  int32_t i = std::clamp(row - horizon_row + row_table_centre, 0, 2 * row_table_centre - 1);
  return row_distance_scale[i];
}

// The flat plane being drawn: its texture, coordinates and steps.
struct FlatPlane {
  PlaneTexture texture;
  // The part of the coordinates that does not depend on distance: the eye's offset plus the
  // panning. A span adds its row distance times ku and kv.
  int32_t u0 = 0, v0 = 0;
  // These must hold the values of the column where a span ends at the moment it is drawn, since
  // the span routines read them without correcting for x.
  int32_t ku = 0, kv = 0;  // per-column accumulators
  int32_t su = 0, sv = 0;  // their growth per column
  int32_t mode = 0;        // 0 opaque, 1 masked, 2 and 3 translucent
};
FlatPlane flat;

// The plane's texture axes in view terms.
struct FlatFrame {
  int32_t b, d, e, f, big_e, big_f;
};

// Texture axes follow the world axes: the eye position gives the offsets and the view angle the
// steps. The y offset is negated, so v runs against world y.
FlatFrame world_aligned_frame() {
  const int32_t s = view_sin, c = view_cos, r = view_range_inverse;
  return {shl32(eye_x, 20), c, wrap_mul(shl32(eye_y, 20), -1), s, mul_shr(r, c, 16), mul_shr(r, s, 16)};
}

// Texture axes follow the sector's first wall, with that wall's start point as the origin, so the
// picture moves and turns with the wall.
FlatFrame wall_aligned_frame(const Sector& sec) {
  const int32_t s = view_sin, c = view_cos, r = view_range_inverse;
  const Wall& w1 = walls[sec.first_wall];
  const Wall& w2 = walls[w1.next_point];
  const int32_t dx = wrap_add(w2.x, -w1.x), dy = wrap_add(w2.y, -w1.y);
  // The sum of squares may pass the signed range; reading it as unsigned keeps lengths below 65536
  // right.
  const int32_t n = static_cast<int32_t>(table_sqrt(static_cast<uint32_t>(wrap_add(wrap_mul(dx, dx), wrap_mul(dy, dy)))));
  // Stands for 1 / length with 20 fractional bits. A wall of no length takes 1024, the value for
  // length 1024, which avoids dividing by zero.
  const int32_t k = n == 0 ? 1024 : (1 << 20) / n;
  // The dot product of view direction and wall, divided by the wall's length: the two shifts by 10
  // together cancel the 2^20 in k. The next line does the same with the cross product.
  const int32_t g = mul_shr(k, static_cast<int32_t>((int64_t{s} * dy + int64_t{c} * dx) >> 10), 10);
  const int32_t f0 = mul_shr(k, static_cast<int32_t>((int64_t{s} * dx - int64_t{c} * dy) >> 10), 10);
  const int32_t big_n = shl32(wrap_add(w1.y, -eye_y), 6), big_o = shl32(wrap_add(w1.x, -eye_x), 6);
  // The offset from the eye to the wall's start is first turned into view axes here, then into
  // wall axes for b and e below.
  const int32_t rr = static_cast<int32_t>((int64_t{c} * big_n - int64_t{s} * big_o) >> 14);
  const int32_t q = static_cast<int32_t>((int64_t{s} * big_n + int64_t{c} * big_o) >> 14);
  FlatFrame t;
  t.b = static_cast<int32_t>(int64_t{f0} * rr - int64_t{g} * q);
  t.e = static_cast<int32_t>(-(int64_t{g} * rr) - int64_t{f0} * q);
  t.d = -g;
  t.f = f0;
  t.big_e = mul_shr(r, g, 16);
  t.big_f = mul_shr(r, -f0, 16);
  return t;
}

// Afterwards d, e and big_e feed u, while f, b and big_f feed v. Exactly one of the two exchanges
// happens, so the meaning of a field depends on the flag until this returns.
FlatFrame flat_frame(const Sector& sec, uint16_t flags) {
  FlatFrame t = (flags & SURFACE_ALIGN_FIRST_WALL) ? wall_aligned_frame(sec) : world_aligned_frame();
  if (flags & PLANE_SWAP_XY) {
    const int32_t e = t.big_e;
    t.big_e = -t.big_f;
    t.big_f = -e;
  } else {
    std::swap(t.b, t.e);
    std::swap(t.d, t.f);
  }
  return t;
}

// Needs flat.texture filled in first, because the scale shifts depend on its bit sizes. The z
// passed in is the height difference to the eye, not a world height.
void set_up_flat_coordinates(const FlatFrame& t, uint16_t flags, int32_t pan_x, int32_t pan_y, int32_t z,
                             int32_t x1) {
  const bool fx = flags & PLANE_FLIP_X, fy = flags & PLANE_FLIP_Y;
  const int32_t xs = texture_scale_shift(flags, flat.texture.xbits);
  const int32_t ys = texture_scale_shift(flags, flat.texture.ybits);
  const int32_t dd = fx ? -t.d : t.d, ff = fy ? -t.f : t.f;
  const int32_t h = shift_either(dd, xs);
  const int32_t a = shift_either(ff, ys);
  flat.u0 = wrap_add(shl32(pan_x, 24), shift_either(fx ? -t.e : t.e, xs));
  flat.v0 = wrap_add(shift_either(fy ? -t.b : t.b, ys), shl32(pan_y, 24));
  // Subtracting dd here makes the sideways part cancel at the centre column: -dd * hw + dd * x is
  // zero when x equals hw.
  const int32_t p = (fx ? t.big_e : -t.big_e) - dd;
  const int32_t tt = (fy ? -t.big_f : t.big_f) - ff;
  const int64_t hw = view_half_width;
  // Starts at x1 - 1 because draw_plane_spans adds one step before any span can be drawn; starting
  // at x1 would shift the texture by a column.
  const Int128 inner_u = Int128{shift_either(p, xs)} * hw + Int128{h} * (x1 - 1);
  const Int128 inner_v = hw * Int128{shift_either(tt, ys)} + Int128{a} * (x1 - 1);
  flat.ku = high32(inner_u * z, 16);
  flat.kv = high32(inner_v * z, 16);
  // Scaled the same way as ku, so one addition per column keeps the accumulator in step with x.
  flat.su = mul_shr(z, h, 16);
  flat.sv = mul_shr(z, a, 16);
}

const uint8_t* span_shade_row(int32_t d) {
  int32_t row = render::distance_shade_row(surface_shade, d, surface_visibility);
  return flat.texture.shades + row * SHADE_ROW_BYTES;
}

void draw_span(int32_t x2, int32_t row) {
  if (flat.mode == 0) {
    draw_flat_span(x2, row);
  } else {
    draw_translucent_span(x2, row);
  }
}

// Rows of the plane in a column; empty when first > last.
struct RowRange {
  int32_t first;
  int32_t last;
  bool empty() const { return first > last; }
};

// column_bottom and ceiling_rows are exclusive, hence the - 1. With column_top 10 and
// column_bottom 100, floor_rows 60 gives rows 60 to 99 and ceiling_rows 40 gives rows 10 to 39.
RowRange plane_rows_in_column(int32_t x, bool floor) {
  if (floor) return {std::max<int32_t>(floor_rows[x], column_top[x]), column_bottom[x] - 1};
  return {column_top[x], std::min<int32_t>(ceiling_rows[x], column_bottom[x]) - 1};
}

void end_spans(int32_t from, int32_t to, int32_t x) {
  for (int32_t y = from; y <= to; ++y) draw_span(x, y);
}

void start_spans(int32_t from, int32_t to, int32_t x) {
  for (int32_t y = from; y <= to; ++y) span_start_column[y] = x;
}

// Walks the columns left to right: a row leaving the plane's range ends its
// span, a row entering it starts one; each span is drawn once, when it ends.
void draw_plane_spans(int32_t x1, int32_t x2, bool floor) {
  // Starts as an empty range, so the first column that has rows opens all of them.
  RowRange previous{1, 0};
  for (int32_t x = x1; x <= x2; ++x) {
    RowRange now = plane_rows_in_column(x, floor);
    if (!previous.empty()) {
      if (now.empty()) {
        end_spans(previous.first, previous.last, x - 1);
      } else {
        // From rows 10 to 20 to rows 15 to 25, this ends 10 to 14 and the next line ends nothing;
        // further down only 21 to 25 are opened. If the ranges do not overlap, one of the two
        // calls ends the whole old range and the other is empty.
        end_spans(previous.first, std::min(previous.last, now.first - 1), x - 1);
        end_spans(std::max(previous.first, now.last + 1), previous.last, x - 1);
      }
    }
    // Must come after the closing calls, which draw up to x - 1 and need that column's values. It
    // also runs for empty columns, or the texture would slip after a gap.
    flat.ku = wrap_add(flat.ku, flat.su);
    flat.kv = wrap_add(flat.kv, flat.sv);
    if (!now.empty()) {
      if (previous.empty()) {
        start_spans(now.first, now.last, x);
      } else {
        start_spans(now.first, std::min(now.last, previous.first - 1), x);
        start_spans(std::max(now.first, previous.last + 1), now.last, x);
      }
    }
    previous = now;
  }
  // Rows still open at the right edge have no later column to close them.
  if (!previous.empty()) end_spans(previous.first, previous.last, x2);
}

void draw_flat_plane(int32_t x1, int32_t x2, int32_t sector, bool floor) {
  if (x2 < x1) return;
  const Sector& sec = sectors[sector];
  const int32_t height = floor ? sec.floor_height : sec.ceiling_height;
  // Heights grow downward, so a floor above the eye or a ceiling below it shows its back. A plane
  // exactly at eye height passes.
  if (floor ? eye_z > height : height > eye_z) return;
  // Zero or negative for floors and ceilings alike after the test above, which is why the
  // visibility below takes an absolute value.
  const int32_t dz = floor ? wrap_add(eye_z, -height) : wrap_add(height, -eye_z);
  const uint16_t flags = floor ? sec.floor_flags : sec.ceiling_flags;
  if (!plane_texture(floor ? sec.floor_tile : sec.ceiling_tile, floor ? sec.floor_remap : sec.ceiling_remap,
                     flat.texture)) {
    return;
  }
  set_up_flat_coordinates(flat_frame(sec, flags), flags, floor ? sec.floor_pan_x : sec.ceiling_pan_x,
                          floor ? sec.floor_pan_y : sec.ceiling_pan_y, dz, x1);
  surface_shade = floor ? sec.floor_shade : sec.ceiling_shade;
  surface_visibility = std::abs(mul_shr(dz, render::with_falloff(flat_view_visibility, sec.shade_falloff), 10));
  flat.mode = (flags & PLANE_DRAW_MODE) >> 7;
  // Without a translucency table, translucent planes are drawn masked.
  if (flat.mode >= 2 && !loop_translucency_table) flat.mode = 1;
  if (flat.mode == 2) set_translucency_order();
  if (flat.mode == 3) set_translucency_reversed();
  set_span_texture(flat.texture.xbits, flat.texture.ybits, flat.texture.pixels);
  set_span_shade_base(flat.texture.shades);
  set_masked_span_bits(flat.texture.xbits, flat.texture.ybits);
  set_translucent_span_bits(flat.texture.xbits, flat.texture.ybits);
  draw_plane_spans(x1, x2, floor);
  sample_and_send_input_seam();
}

}  // namespace

void draw_flat_ceiling(int32_t x1, int32_t x2, int32_t sector) { draw_flat_plane(x1, x2, sector, false); }

void draw_flat_floor(int32_t x1, int32_t x2, int32_t sector) { draw_flat_plane(x1, x2, sector, true); }

// Works from the right end: ku and kv already belong to column x2, so u and v need no correction
// and the frame pointer starts at x2. An empty span returns before anything is set.
void draw_flat_span(int32_t x2, int32_t row) {
  const int32_t x1 = span_start_column[row];
  if (x2 < x1) return;
  const int32_t d = row_distance(row);
  const uint32_t u = static_cast<uint32_t>(wrap_add(flat.u0, wrap_mul(d, flat.ku)));
  const uint32_t v = static_cast<uint32_t>(wrap_add(flat.v0, wrap_mul(d, flat.kv)));
  const int32_t shade = render::distance_shade_row(surface_shade, d, surface_visibility);
  set_span_steps(wrap_mul(d, flat.su), wrap_mul(d, flat.sv));
  draw_span_leftward(x2 - x1, shade * SHADE_ROW_BYTES, v, u, view_origin + row_offset[row] + x2);
}

// Serves the masked and both translucent modes. Its loops run rightward, so the coordinates at x2
// are taken back to x1: a span from 100 to 150 subtracts 50 steps.
void draw_translucent_span(int32_t x2, int32_t row) {
  const int32_t x1 = span_start_column[row];
  if (x2 < x1) return;
  const int32_t d = row_distance(row);
  const int32_t u_step = wrap_mul(d, flat.su), v_step = wrap_mul(d, flat.sv);
  const int32_t back = x2 - x1;
  const uint32_t u = static_cast<uint32_t>(
      wrap_add(wrap_add(flat.u0, wrap_mul(d, flat.ku)), -wrap_mul(back, u_step)));
  const uint32_t v = static_cast<uint32_t>(
      wrap_add(wrap_add(flat.v0, wrap_mul(d, flat.kv)), -wrap_mul(back, v_step)));
  span_parameters.shade_row = span_shade_row(d);
  span_parameters.u_step = u_step;
  span_parameters.v_step = v_step;
  uint8_t* frame = view_origin + row_offset[row] + x1;
  // The distance between the end columns in 16.16, so a span of one pixel passes 0.
  const int32_t count = shl32(back, 16);
  if (flat.mode == 1) {
    draw_masked_span(flat.texture.pixels, u, count, v, frame);
  } else {
    span_loop_worker(SpanMode::translucent, flat.texture.pixels, u, count, v, frame);
  }
}

namespace render {

SlopePlane slope_plane_of(int32_t sector, bool floor) {
  const Sector& sec = sectors[sector];
  const Wall& w1 = walls[sec.first_wall];
  const Wall& w2 = walls[w1.next_point];
  SlopePlane p;
  p.wx = w1.x;
  p.wy = w1.y;
  p.dx = wrap_add(w2.x, -w1.x);
  p.dy = wrap_add(w2.y, -w1.y);
  p.length = static_cast<int32_t>(
      table_sqrt(static_cast<uint32_t>(wrap_add(wrap_mul(p.dx, p.dx), wrap_mul(p.dy, p.dy)))));
  p.slope = floor ? sec.floor_slope : sec.ceiling_slope;
  p.base = floor ? sec.floor_height : sec.ceiling_height;
  // Slope divided by the wall's length, so that a and b give a rise per unit of distance from the
  // wall, however long the wall is.
  const int32_t per_unit = mul_shr(p.slope, reciprocal_lookup(p.length), 21);
  p.a = wrap_mul(p.dx, per_unit);
  p.b = -wrap_mul(p.dy, per_unit);
  return p;
}

// The plane's height minus the eye's, times 256; positive means below the eye. The slope part is
// zero along the line of the first wall, where a base of 100 and an eye at 60 give 40 * 256 =
// 10240.
int32_t height_from_eye(const SlopePlane& plane, int32_t x, int32_t y) {
  const int64_t along = int64_t{plane.a} * wrap_add(y, -plane.wy) + int64_t{plane.b} * wrap_add(x, -plane.wx);
  return wrap_add(wrap_mul(wrap_add(plane.base, -eye_z), 256), static_cast<int32_t>(along >> 9));
}

}  // namespace render

namespace {

// The linear terms of a sloped plane across the view columns.
struct SlopeTerms {
  // h and j hold the first column's values, l and m their change per column. The changes carry 8
  // more fractional bits, which set_up_slope_draw removes by shifting 8 places further.
  int32_t h, j, l, m;
  int32_t origin1, origin2;
};

SlopeTerms view_slope_terms(int32_t x1) {
  // Zero at the centre column, negative to its left; the sideways part of h and j follows from it.
  const int64_t t = int64_t{view_width_inverse} * (x1 - view_half_width);
  const int32_t r16 = mul_shr(int64_t{view_sin} * 16, view_range_inverse, 16);
  const int32_t c16 = mul_shr(int64_t{view_cos} * 16, view_range_inverse, 16);
  SlopeTerms s;
  s.h = static_cast<int32_t>((view_cos * t) >> 27) + r16;
  s.j = c16 - static_cast<int32_t>((view_sin * t) >> 27);
  s.l = mul_shr(view_width_inverse, view_cos, 19);
  s.m = -mul_shr(view_sin, view_width_inverse, 19);
  s.origin1 = shl32(eye_x, 8);
  s.origin2 = -shl32(eye_y, 8);
  return s;
}

// Turns the terms into the frame of the sector's first wall.
void align_to_first_wall(SlopeTerms& s, const render::SlopePlane& p) {
  const int32_t i = reciprocal_lookup(p.length);
  const int32_t ux = mul_shr(p.dx, i, 14), uy = mul_shr(p.dy, i, 14);
  // 16777216 is 4096 squared. A slope of 0 gives 4096, which the later shifts by 12 turn into a
  // factor of 1; a slope of 4096 gives about 5792, a factor of 1.41.
  const int32_t r = static_cast<int32_t>(table_sqrt(static_cast<uint32_t>(wrap_add(wrap_mul(p.slope, p.slope), 16777216))));
  const SlopeTerms old = s;
  s.j = static_cast<int32_t>((int64_t{old.h} * uy + int64_t{old.j} * ux) >> 16);
  s.m = static_cast<int32_t>((int64_t{old.l} * uy + int64_t{old.m} * ux) >> 16);
  s.h = mul_shr(r, static_cast<int32_t>((int64_t{old.j} * uy - int64_t{old.h} * ux) >> 16), 12);
  s.l = mul_shr(r, static_cast<int32_t>((int64_t{old.m} * uy - int64_t{old.l} * ux) >> 16), 12);
  const int32_t ex = shl32(wrap_add(eye_x, -p.wx), 8), ey = shl32(wrap_add(eye_y, -p.wy), 8);
  const int32_t wx = shl32(wrap_add(p.wx, -eye_x), 8);
  s.origin1 = static_cast<int32_t>((int64_t{ex} * ux + int64_t{ey} * uy) >> 16);
  s.origin2 = mul_shr(r, static_cast<int32_t>((int64_t{ey} * ux + int64_t{wx} * uy) >> 16), 12);
}

// The swap comes before the flips, so a flip acts on the texture axis as it stands after swapping.
void orient_slope_terms(SlopeTerms& s, uint16_t flags) {
  if (flags & PLANE_SWAP_XY) {
    const SlopeTerms old = s;
    s.h = -old.j;
    s.j = -old.h;
    s.l = -old.m;
    s.m = -old.l;
    s.origin1 = old.origin2;
    s.origin2 = old.origin1;
  }
  if (flags & PLANE_FLIP_X) {
    s.j = -s.j;
    s.m = -s.m;
    s.origin1 = -s.origin1;
  }
  if (flags & PLANE_FLIP_Y) {
    s.h = -s.h;
    s.l = -s.l;
    s.origin2 = -s.origin2;
  }
}

// The sloped plane being drawn, column by column.
struct SlopeDraw {
  PlaneTexture texture;
  int32_t g;                 // depth numerator change per row, scaled
  int32_t k, k_step;         // depth numerator at the horizon, and per column
  int32_t n1, n1_step;       // texture numerators and their column steps
  int32_t n2, n2_step;
  int32_t t1, t2;            // texture coordinates
  int32_t u, u_step;         // the shade window
  int32_t first_k, first_u;  // the first column's values, for the shade rows
  // The filled part of slope_shade_table, both ends included; low above high means nothing is
  // filled.
  int32_t filled_low, filled_high;
};

// Turns the entry back into a row of the first column and takes the depth there. Other columns can
// share the entry because u moves along with k, keeping one depth at one entry.
const uint8_t* slope_shade_row(const SlopeDraw& sd, int32_t entry) {
  const int32_t row = entry - (sd.first_u >> 15);
  const int32_t numerator = static_cast<int32_t>((int64_t{sd.g} * row) >> 16) + (sd.first_k >> 6);
  const int32_t r = reciprocal_lookup(numerator);
  const int32_t shade = surface_shade + (mul_shr(surface_visibility, r, 24) >> 8);
  return sd.texture.shades + render::shade_row_in_set(shade) * SHADE_ROW_BYTES;
}

// Fills the entries a column needs that the plane has not filled yet.
void extend_slope_shades(SlopeDraw& sd, int32_t first, int32_t last) {
  // The first column places an empty range just before its own first entry, so the loops below
  // start there.
  if (sd.filled_low > sd.filled_high) {
    sd.filled_low = first;
    sd.filled_high = first - 1;
  }
  for (int32_t e = std::min(first, sd.filled_low); e < sd.filled_low; ++e) slope_shade_table[e] = slope_shade_row(sd, e);
  sd.filled_low = std::min(first, sd.filled_low);
  // The filled range stays without gaps: with 100 to 150 filled, a column needing 170 to 200 fills
  // 151 to 200.
  for (int32_t e = sd.filled_high + 1; e <= last; ++e) slope_shade_table[e] = slope_shade_row(sd, e);
  sd.filled_high = std::max(last, sd.filled_high);
}

void draw_slope_column(SlopeDraw& sd, int32_t x, RowRange rows) {
  const int32_t offset = sd.u >> 15;
  const int32_t first = rows.first + offset, last = rows.last + offset;
  // A column whose window leaves the table is skipped before any entry is written; the caller
  // still advances its accumulators.
  if (first < 0 || first >= SLOPE_SHADE_ENTRIES || last > SLOPE_LAST_ENTRY) return;
  extend_slope_shades(sd, first, last);
  slope_span.u_numerator = sd.n1 >> 10;
  slope_span.v_numerator = sd.n2 >> 10;
  // The column is drawn from its bottom row upward, so depth, frame pointer and shade entry all
  // start at rows.last and the depth step is negated.
  slope_span.depth = static_cast<int32_t>((int64_t{sd.g} * rows.last) >> 16) + (sd.k >> 6);
  slope_span.depth_step = -(sd.g >> 13);
  draw_slope_span(view_origin + row_offset[rows.last] + x, &slope_shade_table[last], rows.last - rows.first + 1,
                  static_cast<uint32_t>(sd.t1), static_cast<uint32_t>(sd.t2));
  if (x % SLOPE_COLUMNS_PER_PUMP == 0) sample_and_send_input_seam();
}

bool slope_fits_shade_table(int32_t first_row_offset, int32_t first_row) {
  if (first_row + first_row_offset <= SLOPE_FIRST_ROW_LIMIT) return true;
  // Printed for the first refused plane only; later ones are just counted.
  if (slope_overflow_reported++ == 0) std::printf("port: slope shade table overflow avoided\n");
  return false;
}

void set_up_slope_draw(SlopeDraw& sd, const render::SlopePlane& p, uint16_t flags, int32_t w, int32_t x1,
                       int32_t pan_x, int32_t pan_y) {
  SlopeTerms s = view_slope_terms(x1);
  sd.g = shl32(width_scale_inverse, 9);
  // This is the value for row 0. Row r later adds its share of g, making that part (r + 1 -
  // horizon_row) * g. It uses the unturned terms, so it must come before align_to_first_wall
  // changes them.
  sd.k = mul_shr(1 - horizon_row, sd.g, 10) - static_cast<int32_t>((int64_t{p.a} * s.h + int64_t{p.b} * s.j) >> 17);
  sd.k_step = -static_cast<int32_t>((int64_t{p.a} * s.l + int64_t{p.b} * s.m) >> 25);
  if (flags & SURFACE_ALIGN_FIRST_WALL) align_to_first_wall(s, p);
  orient_slope_terms(s, flags);
  const int32_t xs = texture_scale_shift(flags, sd.texture.xbits);
  const int32_t ys = texture_scale_shift(flags, sd.texture.ybits);
  const int32_t minus_w = wrap_mul(w, -1);
  sd.n1 = shift_either(mul_shr(s.j, w, 20), xs);
  sd.n1_step = shift_either(mul_shr(s.m, w, 28), xs);
  sd.n2 = shift_either(mul_shr(s.h, minus_w, 20), ys);
  sd.n2_step = shift_either(mul_shr(s.l, minus_w, 28), ys);
  sd.t1 = wrap_add(shift_either(s.origin1, xs + 12), shl32(pan_x, 24));
  sd.t2 = wrap_add(shift_either(s.origin2, ys + 12), shl32(pan_y, 24));
  sd.u_step = mul_shr(width_scale, sd.k_step, 16);
  // The window starts at the end of the table it will move away from. A rising u begins at offset
  // 4; otherwise the offset is 16380 - view_height, or 16180 for a view of 200 rows.
  sd.u = sd.u_step > 0 ? 0x20000 : 0x1FFE0000 - view_height * 0x8000;
  sd.first_k = sd.k;
  sd.first_u = sd.u;
  sd.filled_low = 1;
  sd.filled_high = 0;
}

}  // namespace

void draw_sloped_plane(int32_t x1, int32_t x2, int32_t sector, bool floor) {
  if (x2 < x1) return;
  const Sector& sec = sectors[sector];
  const int32_t eye_height = floor ? floor_z_at(static_cast<int16_t>(sector), eye_x, eye_y)
                                   : ceiling_z_at(static_cast<int16_t>(sector), eye_x, eye_y);
  // The comparison uses the plane's height directly at the eye's position. Unlike a flat plane,
  // one exactly at eye height is not drawn.
  if (floor ? eye_z >= eye_height : eye_height >= eye_z) return;
  const uint16_t flags = floor ? sec.floor_flags : sec.ceiling_flags;
  SlopeDraw sd{};
  if (!plane_texture(floor ? sec.floor_tile : sec.ceiling_tile, floor ? sec.floor_remap : sec.ceiling_remap,
                     sd.texture)) {
    return;
  }
  surface_cstat = flags;
  surface_shade = floor ? sec.floor_shade : sec.ceiling_shade;
  surface_remap = floor ? sec.floor_remap : sec.ceiling_remap;
  const render::SlopePlane p = render::slope_plane_of(sector, floor);
  const int32_t w = render::height_from_eye(p, eye_x, eye_y);
  set_up_slope_draw(sd, p, flags, w, x1, floor ? sec.floor_pan_x : sec.ceiling_pan_x,
                    floor ? sec.floor_pan_y : sec.ceiling_pan_y);
  surface_visibility =
      mul_shr(width_scale_inverse, mul_shr(w, render::with_falloff(view_visibility, sec.shade_falloff), 13), 16);
  // Only the first column is tested here, before any drawing; draw_slope_column tests its own
  // window again as the offset moves.
  const int32_t first_row = floor ? std::max<int32_t>(column_top[x1], floor_rows[x1]) : column_top[x1];
  if (!slope_fits_shade_table(sd.u >> 15, first_row)) return;
  // The two bit sizes share one argument, ybits in the second byte: 6 and 7 give 6 + 7 * 256 =
  // 1798. The negative pitch makes the column loop climb the frame.
  setup_slope_span(sd.texture.xbits | sd.texture.ybits << 8, sd.texture.pixels, -frame_pitch);
  for (int32_t x = x1; x <= x2; ++x) {
    RowRange rows = plane_rows_in_column(x, floor);
    if (!rows.empty()) draw_slope_column(sd, x, rows);
    // All four accumulators advance even when the column had no rows, so their values stay tied to
    // x.
    sd.k = wrap_add(sd.k, sd.k_step);
    sd.u = wrap_add(sd.u, sd.u_step);
    sd.n1 = wrap_add(sd.n1, sd.n1_step);
    sd.n2 = wrap_add(sd.n2, sd.n2_step);
  }
}

}  // namespace tolmar
