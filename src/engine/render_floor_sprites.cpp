// Floor-aligned sprites: a picture lying flat at the sprite's height, turned
// by its angle. Its corners are clipped against the view pyramid and
// projected, the region between its top and bottom edges is cut at nearer
// walls, and its rows are drawn as perspective spans like a small floor.
#include <algorithm>

#include "engine_seams.h"
#include "pixel_loops.h"
#include "render_floors.h"
#include "render_internal.h"
#include "render_masked.h"
#include "render_walls.h"
#include "runtime/int128.h"
#include "tables.h"
#include "video.h"
#include "view_window.h"
#include "world.h"

namespace tolmar::render {

namespace {

constexpr int32_t HEIGHT_DIVISOR = 81920;
constexpr int32_t MAX_POINTS = 8;

// n * 2^k / d in 64 bits, kept as 32; a zero divisor gives the limit of the
// numerator's sign.
int32_t guarded_division(int64_t n, int32_t k, int64_t d) {
  if (d == 0) return n < 0 ? INT32_MIN : INT32_MAX;
  return static_cast<int32_t>(static_cast<int64_t>((Int128{n} << k) / d));
}

// A corner in view space: across, vertical and forward.
struct Point {
  int32_t a, c, b;
};

struct Polygon {
  Point p[MAX_POINTS];
  int32_t n = 0;
};

// The texture mapping handed to the spans.
struct FloorMapping {
  int32_t gx1 = 0, gx2 = 0, gy1 = 0, gy2 = 0;
  int32_t pu = 0, pv = 0, zd = 0;
  int32_t cb = 0, rb = 0;
  const uint8_t* pixels = nullptr;
  const uint8_t* shades = nullptr;
  bool translucent = false;
  bool bounded = false;  // the texel index can pass the tile's last byte
  int32_t last_texel = 0;
};
FloorMapping mapping;

// One texture axis from corner r toward corner q: its steps along the view's
// forward and across directions; false when the picture is too thin.
bool texture_axis(const int32_t* a, const int32_t* b, int32_t r, int32_t q, int32_t& g1, int32_t& g2) {
  const int32_t db = wrap_add(b[q], -b[r]), da = wrap_add(a[q], -a[r]);
  const int64_t n = (int64_t{db} * db + int64_t{da} * da) >> 8;
  if ((std::abs(int64_t{db}) >> 13) >= n || (std::abs(int64_t{da}) >> 13) >= n) return false;
  g1 = guarded_division(db, 18, n);
  g2 = guarded_division(da, 18, n);
  return true;
}

// The corners in view space and the texture axes; false when nothing can be drawn.
bool place_corners(const SpriteJob& job, Polygon& poly) {
  const VisibleSprite& s = job.sprite;
  const int32_t w = tile_width[job.tile], h = tile_height[job.tile];
  const int32_t ra = wrap_add(s.ang, -view_angle) & 2047;
  const int32_t cs = sine_by_angle[(ra + 512) & 2047], sn = sine_by_angle[ra];
  const int32_t dx = wrap_add(s.x, -eye_x), dy = wrap_add(s.y, -eye_y);
  const int32_t xo = (s.cstat & SPRITE_FLIP_X) ? -job.xoff : job.xoff;
  const int32_t yo = (s.cstat & SPRITE_FLIP_Y) ? -job.yoff : job.yoff;
  const int32_t hx = s.xrepeat * (xo + (w >> 1)), hy = s.yrepeat * (yo + (h >> 1));
  int32_t b[4], a[4];
  b[0] = wrap_add(static_cast<int32_t>((int64_t{sn} * hx + int64_t{cs} * hy) >> 12),
                  static_cast<int32_t>((int64_t{view_cos} * dx + int64_t{view_sin} * dy) >> 10));
  a[0] = wrap_add(static_cast<int32_t>((int64_t{sn} * hy - int64_t{cs} * hx) >> 12),
                  static_cast<int32_t>((int64_t{view_cos} * dy - int64_t{view_sin} * dx) >> 10));
  const int32_t ww = s.xrepeat * w, hh = s.yrepeat * h;
  b[1] = wrap_add(b[0], -mul_shr(sn, ww, 12));
  a[1] = wrap_add(a[0], mul_shr(cs, ww, 12));
  b[2] = wrap_add(b[1], -mul_shr(cs, hh, 12));
  a[2] = wrap_add(a[1], -mul_shr(sn, hh, 12));
  b[3] = wrap_add(b[0], -mul_shr(cs, hh, 12));
  a[3] = wrap_add(a[0], -mul_shr(sn, hh, 12));
  const int32_t c = static_cast<int32_t>(int64_t{aspect_yx} * wrap_add(s.z, -eye_z) / HEIGHT_DIVISOR);
  if (c == 0) return false;
  const bool flip = s.cstat & SPRITE_FLIP_X;
  const int32_t r = flip ? 1 : 0, q = 1 - r, t = flip ? 2 : 3;
  if (!texture_axis(a, b, r, q, mapping.gx1, mapping.gx2)) return false;
  if (!texture_axis(a, b, r, t, mapping.gy1, mapping.gy2)) return false;
  mapping.pu = wrap_mul(a[r], 4096);
  mapping.pv = wrap_mul(b[r], 4096);
  mapping.zd = wrap_mul(c, 4096);
  for (int32_t i = 0; i < 4; ++i) poly.p[i] = {a[i], c, mul_shr(b[i], view_range_factor, 16)};
  if (c < 0) std::swap(poly.p[1], poly.p[3]);
  poly.n = 4;
  return true;
}

int32_t lerp_coordinate(int32_t from, int32_t to, int32_t f) {
  return wrap_add(from, mul_shr(f, wrap_add(to, -from), 30));
}

// Keeps the points whose value passes and adds one where the value changes
// sign between a point and the next; false when fewer than three are left.
template <class Value, class Keep>
bool clip_against(Polygon& poly, Value value, Keep keep) {
  Polygon out;
  for (int32_t i = 0; i < poly.n; ++i) {
    const Point& p = poly.p[i];
    const Point& q = poly.p[(i + 1) % poly.n];
    const int32_t v = value(p), vn = value(q);
    if (keep(v) && out.n < MAX_POINTS) out.p[out.n++] = p;
    if ((v ^ vn) < 0 && out.n < MAX_POINTS) {
      const int32_t f = guarded_division(v, 30, int64_t{v} - vn);
      out.p[out.n++] = {lerp_coordinate(p.a, q.a, f), lerp_coordinate(p.c, q.c, f), lerp_coordinate(p.b, q.b, f)};
    }
  }
  poly = out;
  return poly.n >= 3;
}

bool clip_to_view(Polygon& poly) {
  const int32_t hw = view_half_width, hr = horizon_row, below = horizon_row - view_height;
  auto at_least_zero = [](int32_t v) { return v >= 0; };
  auto at_most_zero = [](int32_t v) { return v <= 0; };
  return clip_against(poly, [](const Point& p) { return wrap_add(p.a, p.b); }, at_least_zero) &&
         clip_against(poly, [](const Point& p) { return wrap_add(p.a, -p.b); }, at_most_zero) &&
         clip_against(poly, [&](const Point& p) { return wrap_add(wrap_mul(hr, p.b), wrap_mul(hw, p.c)); },
                      at_least_zero) &&
         clip_against(poly, [&](const Point& p) { return wrap_add(wrap_mul(below, p.b), wrap_mul(hw, p.c)); },
                      at_most_zero);
}

// Screen positions in 16.16, inside the view.
struct ScreenPoint {
  int32_t sx, sy;
};

int32_t quotient(int64_t product, int32_t b) {
  if (b == 0) return product < 0 ? INT32_MIN : INT32_MAX;
  return static_cast<int32_t>(product / b);
}

void project(const Polygon& poly, ScreenPoint* out) {
  const int32_t m = view_width << 15;
  for (int32_t i = 0; i < poly.n; ++i) {
    const Point& p = poly.p[i];
    const int32_t sx = wrap_add(quotient(int64_t{m} * p.a, p.b), m);
    const int32_t sy = wrap_add(quotient(int64_t{m} * p.c, p.b), horizon_row << 16);
    out[i] = {std::clamp(sx, 0, view_width << 16), std::clamp(sy, 0, view_height << 16)};
  }
}

int32_t column_of(int32_t sx) { return (sx + 65535) >> 16; }

// Rows of an edge over the columns from `from` rightward to `to`, the row
// stepped from `from`'s; nothing when `to` is not to its right.
void edge_rows(int16_t* rows, const ScreenPoint& from, const ScreenPoint& to) {
  const int32_t c1 = column_of(from.sx), c2 = column_of(to.sx);
  if (c1 >= c2) return;
  const int32_t step = guarded_division(wrap_add(to.sy, -from.sy), 16, int64_t{to.sx} - from.sx);
  int32_t y = wrap_add(from.sy, mul_shr(step, wrap_add(c1 << 16, -from.sx), 16));
  for (int32_t x = c1; x < c2; ++x, y = wrap_add(y, step)) rows[x] = static_cast<int16_t>(y >> 16);
}

// The top edge runs from the leftmost point forward to the rightmost, the
// bottom edge on from there to the leftmost (ties keep the first point).
// Gives the first and the end column of the region.
void fill_region_rows(const ScreenPoint* pts, int32_t n, int32_t& lx, int32_t& rx) {
  int32_t left = 0, right = 0;
  for (int32_t i = 1; i < n; ++i) {
    if (pts[i].sx < pts[left].sx) left = i;
    if (pts[i].sx > pts[right].sx) right = i;
  }
  for (int32_t i = left; i != right; i = (i + 1) % n) edge_rows(wall_top_row, pts[i], pts[(i + 1) % n]);
  for (int32_t i = right; i != left; i = (i + 1) % n) edge_rows(wall_bottom_row, pts[(i + 1) % n], pts[i]);
  lx = column_of(pts[left].sx);
  rx = column_of(pts[right].sx);
  for (int32_t x = lx; x <= std::min(rx, view_width - 1); ++x) {
    wall_top_row[x] = static_cast<int16_t>(std::max<int32_t>(wall_top_row[x], column_top_start[view_x1 + x] - view_y1));
    wall_bottom_row[x] =
        static_cast<int16_t>(std::min<int32_t>(wall_bottom_row[x], column_bottom_start[view_x1 + x] - view_y1));
  }
}

// False when a wall hides the whole region. Columns past the view's last
// one are never touched.
bool clip_floor_sprite(const SpriteJob& job, int32_t lx, int32_t rx) {
  const VisibleSprite& s = job.sprite;
  const int32_t d = job.depth, last = std::min(rx, view_width - 1);
  for (int32_t i = occluder_count - 1; i >= 0; --i) {
    const int32_t j = occluder_walls[i];
    if (view_wall_x1[j] > rx || view_wall_x2[j] < lx) continue;
    const bool beyond1 = d > view_wall_depth1[j], beyond2 = d > view_wall_depth2[j];
    if (!beyond1 && !beyond2) continue;
    if (beyond1 != beyond2) {
      const Wall& a = walls[view_wall_index[j]];
      const Wall& b = walls[a.next_point];
      const int32_t side = wrap_add(wrap_mul(wrap_add(b.x, -a.x), wrap_add(s.y, -a.y)),
                                    -wrap_mul(wrap_add(s.x, -a.x), wrap_add(b.y, -a.y)));
      if (side > 0 || (side == 0 && a.other_sector != s.sector_index)) continue;
    }
    const int32_t from = std::max(view_wall_x1[j], lx), to = std::min(view_wall_x2[j], last);
    if (occluder_kinds[i] == OCCLUDER_WHOLE && from == lx && to == last) return false;
    apply_occluder(i, from, to, wall_top_row, wall_bottom_row);
  }
  return true;
}

// The surface, the texture bits and the final mapping of the spans.
bool set_up_mapping(const SpriteJob& job) {
  const VisibleSprite& s = job.sprite;
  const int32_t tile = job.tile;
  surface_cstat = s.cstat;
  surface_tile = static_cast<int16_t>(tile);
  mapping.pixels = loaded_tile_pixels(tile);
  pin_tile(tile);
  mapping.shades = shade_set(s.remap);
  if (!mapping.pixels || !mapping.shades) return false;
  surface_visibility = with_falloff(mul_shr(sprite_view_visibility, view_range_factor, 16),
                                            sectors[s.sector_index].shade_falloff);
  const int32_t w = tile_width[tile], h = tile_height[tile];
  mapping.cb = width_class(tile);
  mapping.rb = height_class(tile);
  if (w != (1 << mapping.cb)) {
    ++mapping.cb;
    mapping.gx1 = mul_shr(mapping.gx1, w, mapping.cb);
    mapping.gx2 = mul_shr(mapping.gx2, w, mapping.cb);
  }
  // Tiles that are not a power of two each way can address past their end.
  mapping.last_texel = w * h - 1;
  mapping.bounded = (int64_t{1} << (mapping.cb + mapping.rb)) > int64_t{w} * h;
  const FloorMapping m = mapping;
  mapping.pu = wrap_mul(static_cast<int32_t>((int64_t{m.gx1} * m.pv + int64_t{m.gx2} * m.pu) >> 6), -1);
  mapping.pv = wrap_mul(static_cast<int32_t>((int64_t{m.gy1} * m.pv + int64_t{m.gy2} * m.pu) >> 6), -1);
  mapping.gx2 = mul_shr(view_range_factor, m.gx2, 16);
  mapping.gy2 = mul_shr(view_range_factor, m.gy2, 16);
  mapping.zd = mul_shr(m.zd, view_range_inverse, 16);
  mapping.gx1 = wrap_mul(wrap_add(m.gx1, -mapping.gx2), view_half_width);
  mapping.gy1 = wrap_mul(wrap_add(m.gy1, -mapping.gy2), view_half_width);
  mapping.translucent = (s.cstat & SPRITE_TRANSLUCENT) && loop_translucency_table;
  if (mapping.translucent) {
    set_translucent_span_bits(mapping.cb, mapping.rb);
  } else {
    set_masked_span_bits(mapping.cb, mapping.rb);
  }
  return true;
}

uint32_t texel_index(uint32_t u, uint32_t v) {
  const uint32_t column = static_cast<uint32_t>(uint64_t{u} >> (32 - mapping.cb));
  const uint32_t row = static_cast<uint32_t>(uint64_t{v} >> (32 - mapping.rb));
  return (column << mapping.rb) + row;
}

// A span that could read past the tile: one pixel at a time, the index clamped.
void draw_bounded_span(uint32_t u, uint32_t v, int32_t du, int32_t dv, int32_t count, uint8_t* frame) {
  const uint8_t* shade_row = span_parameters.shade_row;
  for (int32_t i = 0; i < count; ++i, ++frame, u += static_cast<uint32_t>(du), v += static_cast<uint32_t>(dv)) {
    const uint8_t t = mapping.pixels[std::min<uint32_t>(texel_index(u, v), static_cast<uint32_t>(mapping.last_texel))];
    if (t == TRANSPARENT_COLOUR) continue;
    *frame = mapping.translucent ? mix_translucent(*frame, shade_row[t]) : shade_row[t];
  }
}

// 2^28 / (y - horizon_row) from the row table. The horizon row itself has no
// entry of its own (the table keeps whatever it held there): it takes the
// next row's on the plane's side of the horizon.
int32_t row_reciprocal_of(int32_t y) {
  int32_t from_horizon = y - horizon_row;
  if (from_horizon == 0) from_horizon = mapping.zd < 0 ? -1 : 1;
  const int32_t i = std::clamp(from_horizon + row_table_centre - 1, 0, 2 * row_table_centre - 1);
  return row_reciprocal[i];
}

}  // namespace

void draw_floor_sprite_span(int32_t x2, int32_t y) {
  if (y < 0 || y >= view_height) return;
  const int32_t x1 = std::max(span_start_column[y], 0);
  if (x2 < x1) return;
  const int32_t v = mul_shr(mapping.zd, row_reciprocal_of(y), 20);
  const uint32_t u = static_cast<uint32_t>(
      wrap_add(mul_shr(wrap_add(wrap_mul(mapping.gx2, x1), mapping.gx1), v, 14), mapping.pu));
  const uint32_t w = static_cast<uint32_t>(
      wrap_add(mul_shr(wrap_add(wrap_mul(mapping.gy2, x1), mapping.gy1), v, 14), mapping.pv));
  const int32_t du = mul_shr(mapping.gx2, v, 14), dw = mul_shr(mapping.gy2, v, 14);
  const int32_t shade = surface_shade + (mul_shr(surface_visibility, std::abs(int64_t{v}), 28) >> 8);
  span_parameters.shade_row = mapping.shades + shade_row_in_set(shade) * SHADE_ROW_BYTES;
  span_parameters.u_step = du;
  span_parameters.v_step = dw;
  uint8_t* frame = view_origin + row_offset[y] + x1;
  if (mapping.bounded) {
    draw_bounded_span(u, w, du, dw, x2 - x1 + 1, frame);
    return;
  }
  span_loop_worker(mapping.translucent ? SpanMode::translucent : SpanMode::masked, mapping.pixels, u,
                   shl32(x2 - x1, 16), w, frame);
}

// A row opens where the region first covers it and is drawn where the region
// leaves it; the open rows are y1 + 1 .. y2 - 1.
void draw_floor_sprite_spans(int32_t x1, int32_t x2) {
  int32_t y1 = wall_top_row[x1], y2 = y1;
  auto end_rows = [&](int32_t from, int32_t to, int32_t x) {
    for (int32_t y = from; y <= to; ++y) draw_floor_sprite_span(x, y);
  };
  auto open_row = [](int32_t y, int32_t x) {
    if (y >= 0 && y < MAX_VIEW_ROWS) span_start_column[y] = x;
  };
  for (int32_t x = x1; x <= x2; ++x) {
    const int32_t top = wall_top_row[x] - 1, bottom = wall_bottom_row[x];
    if (top >= bottom - 1) {
      end_rows(y1 + 1, y2 - 1, x - 1);
      if (x == x2) {
        y1 = y2;  // nothing left open
        break;
      }
      y1 = y2 = wall_top_row[x + 1];
      continue;
    }
    if (top >= y2) {
      end_rows(y1 + 1, y2 - 1, x - 1);
      y1 = top;
    } else {
      for (; y1 < top; ++y1) draw_floor_sprite_span(x - 1, y1 + 1);
      for (; y1 > top; --y1) open_row(y1, x);
    }
    while (y2 > bottom) draw_floor_sprite_span(x - 1, --y2);
    for (; y2 < bottom; ++y2) open_row(y2, x);
  }
  end_rows(y1 + 1, y2 - 1, x2);
  sample_and_send_input_seam();
}

bool draw_floor_sprite(const SpriteJob& job) {
  const VisibleSprite& s = job.sprite;
  if ((s.cstat & SPRITE_ONE_SIDED) && ((s.z < eye_z) != ((s.cstat & SPRITE_FLIP_Y) != 0))) return false;
  Polygon poly;
  if (!place_corners(job, poly) || !clip_to_view(poly)) return false;
  ScreenPoint pts[MAX_POINTS];
  project(poly, pts);
  int32_t lx = 0, rx = 0;
  fill_region_rows(pts, poly.n, lx, rx);
  if (!clip_floor_sprite(job, lx, rx)) return false;
  if (!set_up_mapping(job)) return false;
  if (lx <= rx - 1) draw_floor_sprite_spans(lx, rx - 1);
  return true;
}

}  // namespace tolmar::render
