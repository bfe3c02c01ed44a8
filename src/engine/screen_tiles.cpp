#include "screen_tiles.h"

#include <algorithm>

#include "engine_seams.h"
#include "palette.h"
#include "pixel_loops.h"
#include "runtime/int128.h"
#include "screen_tile_shape.h"
#include "tables.h"
#include "tiles.h"
#include "video.h"
#include "view_window.h"

namespace tolmar {

int32_t screen_tile_queue_head;
int32_t screen_tile_queue_tail;

namespace {

constexpr int32_t MIN_ZOOM = 17;
constexpr int64_t PIXEL = 65536;
constexpr int64_t PIXEL_POINT = PIXEL - 1;
// Upright pictures keep a 24-bit texture row fraction in the column loops,
// which holds rows 0..255.
constexpr int32_t UPRIGHT_ROW_SHIFT = 24;
constexpr int32_t UPRIGHT_MAX_HEIGHT = 256;
constexpr int32_t ROWS_PER_PUMP = 32;

int64_t mul_shift(int64_t a, int64_t b, int32_t shift) {
  return static_cast<int64_t>((static_cast<Int128>(a) * b) >> shift);
}

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

// Narrows [t0, t1] to the t where 0 <= f0 + t * df < limit (a linear
// texture coordinate stays inside the tile); false when none is left.
bool keep_inside(int64_t f0, int64_t df, int64_t limit, int32_t& t0, int32_t& t1) {
  int64_t lo = t0, hi = t1;
  if (df == 0) {
    if (f0 < 0 || f0 >= limit) return false;
  } else if (df > 0) {
    lo = std::max(lo, ceil_div(-f0, df));
    hi = std::min(hi, floor_div(limit - 1 - f0, df));
  } else {
    lo = std::max(lo, ceil_div(limit - 1 - f0, df));
    hi = std::min(hi, floor_div(-f0, df));
  }
  if (lo > hi) return false;
  t0 = static_cast<int32_t>(lo);
  t1 = static_cast<int32_t>(hi);
  return true;
}

// Where the picture sits: position and zoom after the 320 x 200 units.
struct Placement {
  int64_t x;
  int64_t y;
  int64_t zoom;
};

Placement place(int32_t x, int32_t y, int32_t zoom, uint8_t flags, const ClipRect& requested) {
  if (!(flags & SCREEN_TILE_SCREEN_UNITS)) return {x, y, zoom};
  int64_t dx = int64_t{x} - (int64_t{160} << 16), dy = int64_t{y} - (int64_t{100} << 16);
  int64_t s;
  Placement p;
  if (flags & SCREEN_TILE_WHOLE_FRAME) {
    s = static_cast<int32_t>(int64_t{frame_width} * aspect_yx / 320);
    p.x = (int64_t{frame_width} << 15) + dx * frame_width / 320 + 32768;
    p.y = int64_t{frame_height} * 32768 + 32768 + mul_shift(dy, s, 16);
  } else {
    s = width_scale;
    p.x = int64_t{view_width} * dx / 320 + ((int64_t{requested.x1} + requested.x2) << 15) + 65536;
    p.y = (int64_t{requested.y1} + requested.y2) * 32768 + 65536 + mul_shift(dy, s, 16);
  }
  p.zoom = mul_shift(zoom, s, 16);
  return p;
}

// The picture's pixels and how its texture position follows the frame: the
// 16.16 texture column a and row b of the point of frame pixel (c, r) are
// a00 + c * a_right + r * a_down and b00 + c * b_right + r * b_down.
struct Picture {
  const uint8_t* pixels;
  int32_t width;
  int32_t height;
  const uint8_t* shade_row;
  int64_t a00, b00, a_right, b_right, a_down, b_down;

  int64_t a_at(int32_t c, int32_t r) const { return a00 + c * a_right + r * a_down; }
  int64_t b_at(int32_t c, int32_t r) const { return b00 + c * b_right + r * b_down; }
  const uint8_t* texel(int64_t a, int64_t b) const { return pixels + (a >> 16) * height + (b >> 16); }
  // Narrows a run of rows of column c, or of columns of row r, to the pixels
  // whose texel lies inside the tile.
  bool keep_rows(int32_t c, int32_t& r0, int32_t& r1) const {
    return keep_inside(a_at(c, 0), a_down, width * PIXEL, r0, r1) &&
           keep_inside(b_at(c, 0), b_down, height * PIXEL, r0, r1);
  }
  bool keep_columns(int32_t r, int32_t& c0, int32_t& c1) const {
    return keep_inside(a_at(0, r), a_right, width * PIXEL, c0, c1) &&
           keep_inside(b_at(0, r), b_right, height * PIXEL, c0, c1);
  }
};

struct Axes {
  int64_t cos;
  int64_t sin;
};

// The outline's four corners (16.16) into the core's corner arrays.
void place_corners(const Placement& at, const Axes& axes, uint8_t flags, int32_t tile) {
  int64_t w = tile_width[tile], h = tile_height[tile];
  int64_t ax = 0, ay = 0;
  if (!(flags & SCREEN_TILE_TOP_LEFT)) {
    ax = anim_offset_x(tile_anim[tile]) + w / 2;
    ay = anim_offset_y(tile_anim[tile]) + h / 2;
  }
  if (flags & SCREEN_TILE_FLIP_Y) ay = h - ay;
  int64_t cz = (axes.cos * at.zoom) >> 14, sz = (axes.sin * at.zoom) >> 14;
  int64_t cx = cz, sx = sz;
  if ((flags & SCREEN_TILE_SCREEN_UNITS) || !(flags & SCREEN_TILE_WHOLE_FRAME)) {
    cx = mul_shift(aspect_inverse, cz, 16);
    sx = mul_shift(aspect_inverse, sz, 16);
  }
  int64_t y0 = at.y - (ax * sz + ay * cz);
  int64_t x0 = at.x + ay * sx - ax * cx;
  const int64_t xs[4] = {x0, x0 + w * cx, x0 + w * cx - h * sx, x0 - h * sx};
  const int64_t ys[4] = {y0, y0 + w * sz, y0 + w * sz + h * cz, y0 + h * cz};
  std::copy(xs, xs + 4, screen_tile_corner_x);
  std::copy(ys, ys + 4, screen_tile_corner_y);
}

bool quick_reject(const ClipRect& clip) {
  bool above = true, below = true, left = true, right = true;
  for (int32_t i = 0; i < 4; ++i) {
    above = above && screen_tile_corner_y[i] < int64_t{clip.y1} << 16;
    below = below && screen_tile_corner_y[i] > int64_t{clip.y2} << 16;
    left = left && screen_tile_corner_x[i] < int64_t{clip.x1} << 16;
    right = right && screen_tile_corner_x[i] > int64_t{clip.x2} << 16;
  }
  return above || below || left || right;
}

// Texture steps per frame column and row, and the position of pixel (0, 0),
// measured from the unclipped first corner.
void map_texture(Picture& p, const Placement& at, const Axes& axes, uint8_t flags, int64_t x0, int64_t y0) {
  int64_t inverse = at.zoom == 0 ? INT32_MAX : (int64_t{1} << 32) / at.zoom;
  int64_t kc = (axes.cos * inverse) >> 14, ks = (axes.sin * inverse) >> 14;
  p.a_down = ks;
  p.b_down = kc;
  if ((flags & (SCREEN_TILE_SCREEN_UNITS | SCREEN_TILE_WHOLE_FRAME)) == SCREEN_TILE_WHOLE_FRAME) {
    p.a_right = kc;
    p.b_right = -ks;
  } else {
    p.a_right = mul_shift(kc, aspect_yx, 16);
    p.b_right = mul_shift(-ks, aspect_yx, 16);
  }
  int64_t dx = PIXEL_POINT - x0, dy = PIXEL_POINT - y0;
  p.a00 = static_cast<int64_t>((static_cast<Int128>(dx) * p.a_right + static_cast<Int128>(dy) * p.a_down) >> 16);
  p.b00 = static_cast<int64_t>((static_cast<Int128>(dx) * p.b_right + static_cast<Int128>(dy) * p.b_down) >> 16);
  if (flags & SCREEN_TILE_FLIP_Y) {
    p.b00 = p.height * PIXEL - 1 - p.b00;
    p.b_right = -p.b_right;
    p.b_down = -p.b_down;
  }
}

void limit_to_view_columns(const CoveredColumns& cov) {
  for (int32_t c = cov.first; c <= cov.last; ++c) {
    covered_top[c] = std::max<int32_t>(covered_top[c], column_top_start[c]);
    covered_bottom[c] = std::min<int32_t>(covered_bottom[c], column_bottom_start[c]);
  }
}

uint8_t* frame_at(int32_t c, int32_t r) { return frame_pixels + row_offset[r] + c; }

// A stepped walk through the column-major pixels: the move per step split
// into whole texels and the fractions whose carries add a column or a row.
struct SourceStep {
  int32_t step;
  uint32_t row_fraction_step;
  uint32_t column_fraction_step;
};

SourceStep source_step(int64_t da, int64_t db, int32_t height) {
  return {static_cast<int32_t>((da >> 16) * height + (db >> 16)), static_cast<uint32_t>(db & 0xffff) << 16,
          static_cast<uint32_t>(da & 0xffff) << 16};
}

uint32_t fraction_of(int64_t coordinate) { return static_cast<uint32_t>(coordinate & 0xffff) << 16; }

// One upright column: its rows, texture column and 8.24 row coordinate.
struct UprightColumn {
  int32_t top = 0;
  int32_t bottom = 0;  // exclusive; top == bottom when nothing is drawn
  const uint8_t* column = nullptr;
  uint32_t v = 0;
};

UprightColumn upright_column(const Picture& p, int32_t c) {
  UprightColumn col;
  int32_t r0 = covered_top[c], r1 = covered_bottom[c] - 1;
  if (r0 > r1 || !p.keep_rows(c, r0, r1)) return col;
  col.top = r0;
  col.bottom = r1 + 1;
  col.column = p.pixels + (p.a_at(c, r0) >> 16) * p.height;
  col.v = static_cast<uint32_t>(p.b_at(c, r0) << 8);
  return col;
}

// Rows top .. end - 1 of one column with the single-column loop; the
// column's coordinate moves on past them.
void draw_upright_rows(UprightColumn& col, int32_t c, int32_t end, const Picture& p, uint8_t flags) {
  if (end <= col.top) return;
  int32_t step = static_cast<int32_t>(p.b_down << 8);
  auto* loop = (flags & SCREEN_TILE_OPAQUE) ? draw_column : draw_masked_column;
  col.v = loop(step, p.shade_row, end - col.top - 1, col.v, col.column, frame_at(c, col.top));
  col.top = end;
}

// Four adjacent columns: the rows they share through the four-column loop,
// the rest of each column alone.
void draw_upright_group(UprightColumn* cols, int32_t c, const Picture& p, uint8_t flags) {
  int32_t shared_top = 0, shared_end = INT32_MAX;
  for (int32_t i = 0; i < 4; ++i) {
    shared_top = std::max(shared_top, cols[i].top);
    shared_end = std::min(shared_end, cols[i].bottom);
  }
  if (shared_top < shared_end) {
    for (int32_t i = 0; i < 4; ++i) draw_upright_rows(cols[i], c + i, shared_top, p, flags);
    for (int32_t i = 0; i < 4; ++i) {
      four_columns.column[i] = cols[i].column;
      four_columns.v[i] = cols[i].v;
      four_columns.v_step[i] = static_cast<int32_t>(p.b_down << 8);
      four_columns.shade_row[i] = p.shade_row;
    }
    auto* loop = (flags & SCREEN_TILE_OPAQUE) ? draw_four_columns : draw_four_masked_columns;
    loop(shared_end - shared_top, frame_at(c, shared_top));
    for (int32_t i = 0; i < 4; ++i) {
      cols[i].v = four_columns.v[i];
      cols[i].top = shared_end;
    }
  }
  for (int32_t i = 0; i < 4; ++i) draw_upright_rows(cols[i], c + i, cols[i].bottom, p, flags);
}

// Upright or upside-down pictures of at most 256 rows, four columns at a time.
void draw_upright_picture(const Picture& p, const CoveredColumns& cov, uint8_t flags) {
  set_column_shift(UPRIGHT_ROW_SHIFT);
  set_masked_column_shift(UPRIGHT_ROW_SHIFT);
  for (int32_t c = cov.first; c <= cov.last; c += 4) {
    int32_t count = std::min(4, cov.last - c + 1);
    UprightColumn cols[4];
    for (int32_t i = 0; i < count; ++i) cols[i] = upright_column(p, c + i);
    if (count == 4) {
      draw_upright_group(cols, c, p, flags);
    } else {
      for (int32_t i = 0; i < count; ++i) draw_upright_rows(cols[i], c + i, cols[i].bottom, p, flags);
    }
    sample_and_send_input_seam();
  }
}

// One run of row r, right to left through the chosen stepped-row loop.
void draw_row_run(const Picture& p, int32_t r, int32_t c0, int32_t c1, uint8_t flags) {
  if (!p.keep_columns(r, c0, c1)) return;
  int64_t a = p.a_at(c1, r), b = p.b_at(c1, r);
  int32_t n = c1 - c0 + 1;
  uint8_t* end = frame_at(c1, r) + 1;
  if (!(flags & SCREEN_TILE_OPAQUE)) {
    draw_stepped_row_two_way_masked(n, p.texel(a, b), fraction_of(b), fraction_of(a), end);
  } else if (p.a_right == 0) {
    draw_stepped_row(n, p.texel(a, b), fraction_of(b), end);
  } else {
    draw_stepped_row_two_way(n, p.texel(a, b), fraction_of(b), fraction_of(a), end);
  }
}

// Rotated or tall pictures, as horizontal runs row by row.
void draw_picture_by_rows(const Picture& p, const CoveredColumns& cov, uint8_t flags) {
  SourceStep left = source_step(-p.a_right, -p.b_right, p.height);
  setup_stepped_row(p.shade_row, left.step, left.row_fraction_step);
  setup_stepped_row_two_way(p.shade_row, left.step, p.height, left.row_fraction_step, left.column_fraction_step);
  setup_stepped_row_two_way_masked(p.shade_row, left.step, p.height, left.row_fraction_step,
                                   left.column_fraction_step);
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (int32_t c = cov.first; c <= cov.last; ++c) {
    top = std::min(top, covered_top[c]);
    bottom = std::max(bottom, covered_bottom[c]);
  }
  for (int32_t r = top; r < bottom; ++r) {
    for (int32_t c = cov.first; c <= cov.last; ++c) {
      if (r < covered_top[c] || r >= covered_bottom[c]) continue;
      int32_t run_end = c;
      while (run_end < cov.last && r >= covered_top[run_end + 1] && r < covered_bottom[run_end + 1]) ++run_end;
      draw_row_run(p, r, c, run_end, flags);
      c = run_end;
    }
    if ((r + 1) % ROWS_PER_PUMP == 0) sample_and_send_input_seam();
  }
}

// Translucent pictures, column by column at any angle.
void draw_translucent_picture(const Picture& p, const CoveredColumns& cov) {
  SourceStep down = source_step(p.a_down, p.b_down, p.height);
  setup_stretch_column_translucent(p.shade_row, down.step, p.height, down.row_fraction_step,
                                   down.column_fraction_step);
  for (int32_t c = cov.first; c <= cov.last; ++c) {
    int32_t r0 = covered_top[c], r1 = covered_bottom[c] - 1;
    if (r0 > r1 || !p.keep_rows(c, r0, r1)) continue;
    int64_t a = p.a_at(c, r0), b = p.b_at(c, r0);
    draw_stretch_column_translucent(r1 - r0 + 2, fraction_of(b), fraction_of(a), p.texel(a, b), frame_at(c, r0));
    sample_and_send_input_seam();
  }
}

// The tile's pixels, loaded and pinned for the frame; null when it has none.
const uint8_t* tile_pixels_for_drawing(int32_t tile) {
  if (!tile_pixels[tile]) cache_tile_pixels(tile);
  if (!tile_pixels[tile]) return nullptr;
  if (tile_lock[tile] < TILE_LOCK_ON_DEMAND) tile_lock[tile] = TILE_LOCK_ON_DEMAND;
  tiles_drawn_bits[tile >> 3] |= static_cast<uint8_t>(1 << (tile & 7));
  return tile_pixels[tile];
}

const uint8_t* shade_row_of(int8_t shade, uint8_t remap) {
  if (!shade_tables[remap] || shade_table_count < 1) return nullptr;
  int32_t row = std::clamp<int32_t>(shade, 0, shade_table_count - 1);
  return shade_tables[remap] + row * SHADE_ROW_BYTES;
}

bool tile_is_drawable(int32_t tile) {
  return tile >= 0 && tile < MAX_TILES && tile_width[tile] >= 1 && tile_height[tile] >= 1;
}

// The clip rectangle inside the frame; false when nothing of it is left.
bool clip_to_frame(int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2, ClipRect& clip) {
  clip = {std::max(cx1, 0), std::max(cy1, 0), std::min(cx2, frame_width - 1), std::min(cy2, frame_height - 1)};
  return clip.x1 <= clip.x2 && clip.y1 <= clip.y2;
}

}  // namespace

void draw_screen_tile(int32_t x, int32_t y, int32_t zoom, int16_t angle, int16_t tile, int8_t shade, uint8_t remap,
                      uint8_t flags, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2) {
  if (zoom < MIN_ZOOM || cx2 < cx1 || cy2 < cy1 || tile < 0 || tile >= MAX_TILES) return;
  int32_t t = tile;
  if (anim_kind(tile_anim[t]) != TileAnimKind::none) t += tile_animation_offset(t);
  if (!tile_is_drawable(t)) return;
  draw_screen_tile_core(x, y, zoom, angle, static_cast<int16_t>(t), shade, remap, flags, cx1, cy1, cx2, cy2);
}

void draw_screen_tile_core(int32_t x, int32_t y, int32_t zoom, int16_t angle, int16_t tile, int8_t shade,
                           uint8_t remap, uint8_t flags, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2) {
  ClipRect clip;
  if (video_mode_class != VIDEO_MODE_READY || !tile_is_drawable(tile) || !clip_to_frame(cx1, cy1, cx2, cy2, clip)) {
    return;
  }
  bool translucent = flags & SCREEN_TILE_TRANSLUCENT;
  if (translucent && !loop_translucency_table) return;
  const Placement at = place(x, y, zoom, flags, {cx1, cy1, cx2, cy2});
  const Axes axes{sine_by_angle[(angle + 512) & 2047], sine_by_angle[angle & 2047]};
  place_corners(at, axes, flags, tile);
  if (quick_reject(clip)) return;
  const int64_t x0 = screen_tile_corner_x[0], y0 = screen_tile_corner_y[0];
  int32_t n = clip_quad_to_rect(clip.x1 << 16, clip.y1 << 16, (clip.x2 << 16) + 65536, (clip.y2 << 16) + 65536);
  CoveredColumns cov;
  if (n < 3 || !cover_outline(n, clip, cov)) return;
  if (!(flags & SCREEN_TILE_WHOLE_FRAME)) limit_to_view_columns(cov);
  Picture p{};
  p.pixels = tile_pixels_for_drawing(tile);
  p.shade_row = shade_row_of(shade, remap);
  if (!p.pixels || !p.shade_row) return;
  p.width = tile_width[tile];
  p.height = tile_height[tile];
  map_texture(p, at, axes, flags, x0, y0);
  if (translucent) {
    translucency_reversed = (flags & SCREEN_TILE_REVERSED) ? 1 : 0;
    draw_translucent_picture(p, cov);
  } else if ((angle & 1023) == 0 && p.a_down == 0 && p.height <= UPRIGHT_MAX_HEIGHT) {
    draw_upright_picture(p, cov, flags);
  } else {
    draw_picture_by_rows(p, cov, flags);
  }
}

}  // namespace tolmar
