#include <algorithm>

#include "screen_tile_shape.h"
#include "runtime/int128.h"
#include "screen_tiles.h"

namespace tolmar {

int64_t screen_tile_corner_x[SCREEN_TILE_MAX_CORNERS];
int64_t screen_tile_corner_y[SCREEN_TILE_MAX_CORNERS];
int32_t covered_top[MAX_FRAME_WIDTH];
int32_t covered_bottom[MAX_FRAME_WIDTH];

namespace {

constexpr int64_t PIXEL = 65536;
constexpr int64_t PIXEL_POINT = PIXEL - 1;  // a pixel's point lies just inside its lower right corner
constexpr int32_t WORK_CORNERS = 3 * SCREEN_TILE_MAX_CORNERS;

struct Point {
  int64_t x;
  int64_t y;
};

// Truncating p + (bound - p0) * (q - p) / (q0 - p0), in 128 bits so that any
// zoom keeps its outline.
int64_t interpolate(int64_t p, int64_t q, int64_t p0, int64_t q0, int64_t bound) {
  return p + static_cast<int64_t>(static_cast<Int128>(bound - p0) * (q - p) / (q0 - p0));
}

Point crossing(const Point& p, const Point& q, bool vertical_lines, int64_t bound) {
  if (vertical_lines) return {bound, interpolate(p.y, q.y, p.x, q.x, bound)};
  return {interpolate(p.x, q.x, p.y, q.y, bound), bound};
}

// One pass against the two lines lo and hi across one axis: inside corners
// stay; an edge strictly crossing a line adds the crossing, the line nearer
// the edge's start first.
int32_t clip_between(const Point* in, int32_t n, Point* out, bool vertical_lines, int64_t lo, int64_t hi) {
  int32_t m = 0;
  auto add = [&](const Point& p) {
    if (m < WORK_CORNERS) out[m++] = p;
  };
  for (int32_t i = 0; i < n; ++i) {
    const Point& p = in[i];
    const Point& q = in[(i + 1) % n];
    int64_t pc = vertical_lines ? p.x : p.y;
    int64_t qc = vertical_lines ? q.x : q.y;
    if (pc >= lo && pc <= hi) add(p);
    if (qc > pc) {
      if (pc < lo && qc > lo) add(crossing(p, q, vertical_lines, lo));
      if (pc < hi && qc > hi) add(crossing(p, q, vertical_lines, hi));
    } else if (qc < pc) {
      if (pc > hi && qc < hi) add(crossing(p, q, vertical_lines, hi));
      if (pc > lo && qc < lo) add(crossing(p, q, vertical_lines, lo));
    }
  }
  return m;
}

int64_t floor_shift(int64_t v) { return v >> 16; }

// The rows where one edge of the outline meets each column it spans.
void cover_edge(const Point& s, const Point& e, const ClipRect& clip) {
  if (s.x == e.x) return;
  bool top_edge = e.x < s.x;
  int64_t first = std::max<int64_t>(floor_shift(std::min(s.x, e.x)), clip.x1);
  int64_t last = std::min<int64_t>(floor_shift(std::max(s.x, e.x) - PIXEL_POINT), clip.x2);
  if (first > last) return;
  int64_t slope = static_cast<int64_t>(static_cast<Int128>(e.y - s.y) * PIXEL / (e.x - s.x));
  int64_t y = interpolate(s.y, e.y, s.x, e.x, (first << 16) + PIXEL_POINT);
  for (int64_t c = first; c <= last; ++c, y += slope) {
    int32_t row = static_cast<int32_t>(std::clamp<int64_t>(floor_shift(y), clip.y1, int64_t{clip.y2} + 1));
    (top_edge ? covered_top : covered_bottom)[c] = row;
  }
}

}  // namespace

int32_t clip_quad_to_rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Point quad[4], across[WORK_CORNERS], result[WORK_CORNERS];
  for (int32_t i = 0; i < 4; ++i) quad[i] = {screen_tile_corner_x[i], screen_tile_corner_y[i]};
  int32_t n = clip_between(quad, 4, across, true, left, right);
  n = clip_between(across, n, result, false, top, bottom);
  n = std::min(n, SCREEN_TILE_MAX_CORNERS);
  for (int32_t i = 0; i < n; ++i) {
    screen_tile_corner_x[i] = result[i].x;
    screen_tile_corner_y[i] = result[i].y;
  }
  return n;
}

bool cover_outline(int32_t n, const ClipRect& clip, CoveredColumns& out) {
  int64_t min_x = screen_tile_corner_x[0], max_x = min_x;
  for (int32_t i = 1; i < n; ++i) {
    min_x = std::min(min_x, screen_tile_corner_x[i]);
    max_x = std::max(max_x, screen_tile_corner_x[i]);
  }
  out.first = static_cast<int32_t>(std::max<int64_t>(floor_shift(min_x), clip.x1));
  out.last = static_cast<int32_t>(std::min<int64_t>(floor_shift(max_x - PIXEL_POINT), clip.x2));
  if (out.first > out.last) return false;
  for (int32_t c = out.first; c <= out.last; ++c) {
    covered_top[c] = clip.y2 + 1;
    covered_bottom[c] = clip.y1;
  }
  // From the first corner backwards: edges running left bound the columns
  // from above, edges running right from below.
  for (int32_t i = 0; i < n; ++i) {
    int32_t s = (n - i) % n;
    int32_t e = (s + n - 1) % n;
    cover_edge({screen_tile_corner_x[s], screen_tile_corner_y[s]}, {screen_tile_corner_x[e], screen_tile_corner_y[e]},
               clip);
  }
  return true;
}

}  // namespace tolmar
