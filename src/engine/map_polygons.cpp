// The overhead map's polygon work: clipping closed loops to the view window,
// filling them row by row with a texture, and drawing lines.
#include <algorithm>
#include <cstdlib>

#include "engine_seams.h"
#include "overhead_map.h"
#include "palette.h"
#include "pixel_loops.h"
#include "render_internal.h"
#include "video.h"
#include "view_window.h"

namespace tolmar {

int32_t map_point_x[MAX_MAP_POINTS];
int32_t map_point_y[MAX_MAP_POINTS];
int16_t map_point_next[MAX_MAP_POINTS];
MapTexture map_texture;

namespace {

// The clipper's other point set: each side reads one set and writes the other.
int32_t spare_x[MAX_MAP_POINTS];
int32_t spare_y[MAX_MAP_POINTS];
int16_t spare_next[MAX_MAP_POINTS];
// Output points at which a loop left the inside, one per crossing.
int16_t exit_points[MAX_MAP_POINTS];

struct PointSet {
  int32_t* x;
  int32_t* y;
  int16_t* next;
};
const PointSet MAIN_SET{map_point_x, map_point_y, map_point_next};
const PointSet SPARE_SET{spare_x, spare_y, spare_next};

// One side of the window: a point is inside when sign * (coordinate - edge) > 0.
struct Side {
  bool vertical_edge;  // the edge is a column: x is tested
  int32_t edge;
  int32_t sign;
};

int64_t side_distance(const Side& side, const PointSet& s, int32_t i) {
  const int64_t c = side.vertical_edge ? s.x[i] : s.y[i];
  return side.sign * (c - side.edge);
}

// The loops' points written to `out`, in order, with crossings added where an
// edge passes the side.
class SideClipper {
 public:
  SideClipper(const Side& side, const PointSet& in, const PointSet& out) : side_(side), in_(in), out_(out) {}

  // The points written, or -1 when the work arrays overflow.
  int32_t clip(int32_t n) {
    bool visited[MAX_MAP_POINTS] = {};
    for (int32_t start = 0; start < n; ++start) {
      if (visited[start]) continue;
      if (!clip_loop(start, n, visited)) return -1;
    }
    relink();
    return count_;
  }

 private:
  bool add(int32_t x, int32_t y) {
    if (count_ >= MAX_MAP_POINTS) return false;
    out_.x[count_] = x;
    out_.y[count_] = y;
    out_.next[count_] = static_cast<int16_t>(count_ + 1);
    ++count_;
    return true;
  }

  bool add_crossing(int32_t i, int32_t j, int64_t d1, int64_t d2) {
    const int64_t x = in_.x[i] + (int64_t{in_.x[j]} - in_.x[i]) * d1 / (d1 - d2);
    const int64_t y = in_.y[i] + (int64_t{in_.y[j]} - in_.y[i]) * d1 / (d1 - d2);
    return add(static_cast<int32_t>(x), static_cast<int32_t>(y));
  }

  bool clip_loop(int32_t start, int32_t n, bool* visited) {
    const int32_t first = count_, first_exit = exits_;
    int32_t i = start;
    for (int32_t steps = 0; steps < n && !visited[i]; ++steps) {
      visited[i] = true;
      const int32_t j = in_.next[i];
      if (j < 0 || j >= n) return false;
      const int64_t d1 = side_distance(side_, in_, i), d2 = side_distance(side_, in_, j);
      if (d1 > 0 && !add(in_.x[i], in_.y[i])) return false;
      if ((d1 > 0) != (d2 > 0)) {
        if (!add_crossing(i, j, d1, d2)) return false;
        if (d1 > 0) exit_points[exits_++] = static_cast<int16_t>(count_ - 1);
      }
      i = j;
    }
    if (count_ - first < 3) {
      count_ = first;
      exits_ = first_exit;
    } else {
      out_.next[count_ - 1] = static_cast<int16_t>(first);
    }
    return true;
  }

  int64_t gap(int32_t a, int32_t b) const {
    return std::abs(int64_t{out_.x[a]} - out_.x[b]) + std::abs(int64_t{out_.y[a]} - out_.y[b]);
  }

  // Loops cut into pieces by the side are joined along it, each exit to the
  // entry that makes the shorter seams.
  void relink() {
    for (int32_t p = 1; p < exits_; ++p) {
      for (int32_t q = 0; q < p; ++q) {
        const int32_t P = exit_points[p], Q = exit_points[q];
        const int32_t P2 = out_.next[P], Q2 = out_.next[Q];
        if (gap(P2, Q) + gap(Q2, P) < gap(P2, P) + gap(Q2, Q)) {
          out_.next[P] = static_cast<int16_t>(Q2);
          out_.next[Q] = static_cast<int16_t>(P2);
        }
      }
    }
  }

  Side side_;
  PointSet in_;
  PointSet out_;
  int32_t count_ = 0;
  int32_t exits_ = 0;
};

// Two sides, through the spare set and back, so that the result lies in the
// main set again.
int32_t clip_two_sides(int32_t n, const Side& first, const Side& second) {
  n = SideClipper(first, MAIN_SET, SPARE_SET).clip(n);
  if (n < 3) return 0;
  n = SideClipper(second, SPARE_SET, MAIN_SET).clip(n);
  return n < 3 ? 0 : n;
}

// Per frame row: the columns where edges running up and running down cross it.
int16_t row_crossings[MAX_FRAME_HEIGHT][2][MAX_ROW_CROSSINGS];
uint8_t row_crossing_count[MAX_FRAME_HEIGHT][2];

void add_edge_crossings(int32_t i, int32_t j, int32_t first_row, int32_t last_row) {
  const int32_t xi = map_point_x[i], yi = map_point_y[i], xj = map_point_x[j], yj = map_point_y[j];
  if ((yi >> 12) == (yj >> 12)) return;
  const int32_t list = yj < yi ? 0 : 1;
  const int32_t top_x = yj < yi ? xj : xi, top_y = std::min(yi, yj), bottom_y = std::max(yi, yj);
  const int64_t slope = (int64_t{xj - xi} << 12) / (int64_t{yj} - yi);
  // Each row takes the crossing at its lower boundary.
  int64_t x = top_x + ((slope * ((((top_y >> 12) + 1) << 12) - int64_t{top_y})) >> 12);
  for (int32_t r = top_y >> 12; r < (bottom_y >> 12); ++r, x += slope) {
    if (r < first_row || r > last_row) continue;
    const int16_t column = static_cast<int16_t>(std::clamp<int64_t>(x >> 12, -1, frame_width + 1));
    uint8_t& count = row_crossing_count[r][list];
    int16_t* crossings = row_crossings[r][list];
    if (count < MAX_ROW_CROSSINGS) {
      crossings[count++] = column;
      continue;
    }
    // A full list keeps the leftmost crossings: up and down crossings
    // alternate along a row, so the two lists then still pair into the row's
    // leftmost spans, where keeping the first ones met could pair crossings
    // of different spans and fill the gaps between them.
    int16_t* rightmost = std::max_element(crossings, crossings + count);
    if (column < *rightmost) *rightmost = column;
  }
}

uint32_t texel_of(uint32_t u, uint32_t v) {
  const MapTexture& t = map_texture;
  uint32_t i = (t.xs >= 32 ? u : u >> (32 - t.xs)) << (t.ys & 31);
  if (t.ys > 0) i |= v >> (32 - t.ys);
  return std::min(i, static_cast<uint32_t>(t.texel_count - 1));
}

// Pixels xa..xb - 1 of the row, u and v at xa.
void fill_span(uint8_t* row, int32_t xa, int32_t xb, uint32_t u, uint32_t v) {
  const MapTexture& t = map_texture;
  const bool fits = (int64_t{1} << (t.xs + t.ys)) <= t.texel_count;
  const uint32_t du = static_cast<uint32_t>(t.du_x), dv = static_cast<uint32_t>(t.dv_x);
  const int32_t n = xb - xa;
  if (fits && t.mode == MapFillMode::opaque) {
    opaque_span = {t.pixels, t.shade_row, t.xs, t.ys, t.du_x, t.dv_x};
    draw_span_leftward(n - 1, 0, v + dv * static_cast<uint32_t>(n - 1), u + du * static_cast<uint32_t>(n - 1),
                       row + xb - 1);
    return;
  }
  if (fits) {
    span_parameters = {t.shade_row, t.du_x, t.dv_x};
    const SpanMode mode = t.mode == MapFillMode::translucent ? SpanMode::translucent : SpanMode::masked;
    (mode == SpanMode::translucent ? translucent_span_bits : masked_span_bits) = {t.xs, t.ys};
    span_loop_worker(mode, t.pixels, u, render::shl32(n - 1, 16), v, row + xa);
    return;
  }
  for (int32_t x = xa; x < xb; ++x, u += du, v += dv) {
    const uint8_t texel = t.pixels[texel_of(u, v)];
    if (t.mode == MapFillMode::opaque) {
      row[x] = t.shade_row[texel];
    } else if (texel != 255) {
      row[x] = t.mode == MapFillMode::translucent ? render::mix_translucent(row[x], t.shade_row[texel])
                                                  : t.shade_row[texel];
    }
  }
}

void fill_row(int32_t r, uint32_t u_origin, uint32_t v_origin) {
  int16_t* up = row_crossings[r][0];
  int16_t* down = row_crossings[r][1];
  const int32_t n = std::min(row_crossing_count[r][0], row_crossing_count[r][1]);
  std::sort(up, up + row_crossing_count[r][0]);
  std::sort(down, down + row_crossing_count[r][1]);
  const MapTexture& t = map_texture;
  uint8_t* row = frame_pixels + row_offset[r];
  for (int32_t k = 0; k < n; ++k) {
    const int32_t xa = std::max<int32_t>(up[k], 0), xb = std::min<int32_t>(down[k], frame_width);
    if (xa >= xb) continue;
    const uint32_t column = static_cast<uint32_t>(xa + 1 - frame_width / 2);
    fill_span(row, xa, xb, u_origin + column * static_cast<uint32_t>(t.du_x),
              column * static_cast<uint32_t>(t.dv_x) - v_origin);
  }
}

// The sides of the window a point of a line lies beyond: 8 left, 4 right, 2 above, 1 below.
int32_t line_outcode(int64_t x, int64_t y) {
  return (x < view_x1_fixed ? 8 : 0) | (x > view_x2_fixed ? 4 : 0) | (y < view_y1_fixed ? 2 : 0) |
         (y > view_y2_fixed ? 1 : 0);
}

// Moves the ends of the segment along it onto the window's edges; false when
// no part of it lies inside.
bool clip_line(int64_t& ax, int64_t& ay, int64_t& bx, int64_t& by) {
  for (;;) {
    const int32_t ca = line_outcode(ax, ay), cb = line_outcode(bx, by);
    if ((ca | cb) == 0) return true;
    if ((ca & cb) != 0) return false;
    const bool move_a = ca != 0;
    const int32_t code = move_a ? ca : cb;
    int64_t& x = move_a ? ax : bx;
    int64_t& y = move_a ? ay : by;
    const int64_t ox = move_a ? bx : ax, oy = move_a ? by : ay;
    if (code & (8 | 4)) {
      const int64_t edge = (code & 8) ? view_x1_fixed : view_x2_fixed;
      y += (edge - x) * (oy - y) / (ox - x);
      x = edge;
    } else {
      const int64_t edge = (code & 2) ? view_y1_fixed : view_y2_fixed;
      x += (edge - y) * (ox - x) / (oy - y);
      y = edge;
    }
  }
}

void put_line_pixel(int64_t column, int64_t row, uint8_t colour) {
  if (column < 0 || column >= frame_width || column >= COLUMN_START_ENTRIES || row < 0 || row >= frame_height) return;
  if (row < column_top_start[column] || row >= column_bottom_start[column]) return;
  frame_pixels[row_offset[row] + column] = colour;
}

}  // namespace

int32_t clip_polygon_to_view(int32_t n, int32_t outcode_bits) {
  if (n < 3 || n > MAX_MAP_POINTS) return 0;
  if (outcode_bits & (8 | 2)) {
    n = clip_two_sides(n, {true, view_x1_fixed, 1}, {false, view_y1_fixed, 1});
    if (n == 0) return 0;
  }
  if (outcode_bits & (4 | 1)) n = clip_two_sides(n, {true, view_x2_fixed, -1}, {false, view_y2_fixed, -1});
  return n;
}

void fill_textured_polygon(int32_t n) {
  MapTexture& t = map_texture;
  if (n >= 3 && n <= MAX_MAP_POINTS && t.pixels && t.shade_row && t.texel_count > 0 && frame_pixels) {
    int32_t min_y = map_point_y[0], max_y = map_point_y[0];
    for (int32_t i = 1; i < n; ++i) {
      min_y = std::min(min_y, map_point_y[i]);
      max_y = std::max(max_y, map_point_y[i]);
    }
    const int32_t first = std::max(0, min_y >> 12), last = std::min(frame_height - 1, max_y >> 12);
    for (int32_t r = first; r <= last; ++r) row_crossing_count[r][0] = row_crossing_count[r][1] = 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t j = map_point_next[i];
      if (j >= 0 && j < n) add_edge_crossings(i, j, first, last);
    }
    const uint32_t du_y = static_cast<uint32_t>(render::mul_shr(t.du_y, aspect_inverse, 16));
    const uint32_t dv_y = static_cast<uint32_t>(render::mul_shr(t.dv_y, aspect_inverse, 16));
    const uint32_t rows_before = static_cast<uint32_t>(first - frame_height / 2 + 1);
    uint32_t u = t.u_origin + rows_before * du_y, v = t.v_origin + rows_before * dv_y;
    for (int32_t r = first; r <= last; ++r, u += du_y, v += dv_y) fill_row(r, u, v);
  }
  sample_and_send_input_seam();
}

void draw_frame_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
  const uint8_t* base = shade_tables[0];
  if (!base || !frame_pixels) return;
  const uint8_t c = base[colour & 255];
  int64_t ax = x1, ay = y1, bx = x2, by = y2;
  if (!clip_line(ax, ay, bx, by)) return;
  const int64_t dx = bx - ax, dy = by - ay;
  // Each pixel whose centre the segment passes (start excluded, end
  // included) along the longer direction.
  if (std::abs(dx) < std::abs(dy)) {
    if (dy < 0) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    for (int64_t r = (ay + 2048) >> 12; r < (by + 2048) >> 12; ++r) {
      const int64_t x = ax + ((r << 12) + 2048 - ay) * (bx - ax) / (by - ay);
      put_line_pixel(x >> 12, r, c);
    }
    return;
  }
  if (dx == 0) return;
  if (dx < 0) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  for (int64_t col = (ax + 2048) >> 12; col < (bx + 2048) >> 12; ++col) {
    const int64_t y = ay + ((col << 12) + 2048 - ax) * (by - ay) / (bx - ax);
    put_line_pixel(col, y >> 12, c);
  }
}

}  // namespace tolmar
