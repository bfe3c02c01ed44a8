// The textured column drawer of walls and skies, and the tile look-ups that
// every surface of the view makes.
#include <algorithm>

#include "engine_seams.h"
#include "pixel_loops.h"
#include "render_internal.h"
#include "render_walls.h"
#include "video.h"
#include "view_window.h"

namespace tolmar {

namespace render {

int32_t animated_tile(int32_t tile) {
  if (anim_kind(tile_anim[tile]) == TileAnimKind::none) return tile;
  int32_t advanced = tile + tile_animation_offset(tile);
  return advanced >= 0 && advanced < MAX_TILES ? advanced : tile;
}

void pin_tile(int32_t tile) {
  if (tile_lock[tile] < TILE_LOCK_ON_DEMAND) tile_lock[tile] = TILE_LOCK_ON_DEMAND;
  tiles_drawn_bits[tile >> 3] |= static_cast<uint8_t>(1 << (tile & 7));
}

const uint8_t* loaded_tile_pixels(int32_t tile) {
  if (!tile_has_pixels(tile)) return nullptr;
  if (!tile_pixels[tile]) cache_tile_pixels(tile);
  return tile_pixels[tile];
}

int32_t span_bits(int32_t side, int32_t size_class) {
  int32_t bits = size_class;
  while (bits > 0 && (1 << bits) > side) --bits;
  return bits;
}

}  // namespace render

namespace {

// One column ready to draw: rows ya..yb (inclusive), the texture column,
// the coordinate at ya, its step and the shade row. A bounded column's
// coordinate can reach past the tile's last byte, so it is read clamped.
struct ColumnJob {
  int32_t ya = 0;
  int32_t yb = -1;
  const uint8_t* column = nullptr;
  uint32_t v = 0;
  int32_t step = 0;
  const uint8_t* shade = nullptr;
  int32_t bytes_left = 0;  // bytes of the tile from the column's start
  bool bounded = false;
};

// The current surface's tile, set once per call of draw_wall_columns.
struct ColumnSource {
  const uint8_t* pixels;
  const uint8_t* shades;
  int32_t width;
  int32_t height;
  bool width_is_power;
  int64_t reach;  // rows one column can address: 2^(32 - row shift)

  int32_t wrapped(int32_t c) const {
    if (width_is_power) return c & (width - 1);
    if (c >= 0 && c < width) return c;
    c %= width;
    return c < 0 ? c + width : c;
  }
};

ColumnSource column_source(int32_t tile, const uint8_t* pixels, const uint8_t* shades) {
  ColumnSource s;
  s.pixels = pixels;
  s.shades = shades;
  s.width = tile_width[tile];
  s.height = tile_height[tile];
  s.width_is_power = (s.width & (s.width - 1)) == 0;
  int32_t shift = std::clamp<int32_t>(surface_row_shift, 0, 32);
  s.reach = int64_t{1} << (32 - shift);
  return s;
}

const uint8_t* shade_row_at(const ColumnSource& src, int32_t scale) {
  return src.shades + render::distance_shade_row(surface_shade, scale, surface_visibility) * SHADE_ROW_BYTES;
}

// Rows and texture of column x; false when it has no rows. The shade row is
// left to the caller.
bool prepare_column(const ColumnSource& src, int32_t x, const int16_t* top, const int16_t* bottom,
                    const int32_t* scale, const int32_t* texture_column, ColumnJob& job) {
  job.ya = std::max<int32_t>(column_top[x], top[x]);
  job.yb = std::min<int32_t>(column_bottom[x], bottom[x]) - 1;
  if (job.yb < job.ya) return false;
  const int32_t c = src.wrapped(render::wrap_add(surface_pan_x, texture_column[x]));
  const int64_t start = int64_t{c} * src.height;
  job.column = src.pixels + start;
  job.bytes_left = static_cast<int32_t>(int64_t{src.width} * src.height - start);
  job.bounded = src.reach > job.bytes_left;
  job.step = render::wrap_mul(surface_v_step, scale[x]);
  job.v = static_cast<uint32_t>(render::wrap_add(render::wrap_mul(job.step, job.ya - horizon_row + 1),
                                                 surface_v_origin));
  return true;
}

uint8_t* frame_at(int32_t x, int32_t y) { return view_origin + row_offset[y] + x; }

// Rows from..to of the column, the coordinate at `from` in job.v; job.v
// moves past them.
void draw_rows(ColumnJob& job, int32_t x, int32_t from, int32_t to) {
  if (to < from) return;
  if (!job.bounded) {
    job.v = draw_column(job.step, job.shade, to - from, job.v, job.column, frame_at(x, from));
    return;
  }
  const int32_t shift = std::clamp<int32_t>(surface_row_shift, 0, 32);
  const int32_t last = job.bytes_left - 1;
  uint8_t* frame = frame_at(x, from);
  for (int32_t y = from; y <= to; ++y, frame += frame_pitch) {
    int64_t row = static_cast<int64_t>(static_cast<uint64_t>(job.v) >> shift);
    *frame = job.shade[job.column[std::min<int64_t>(row, last)]];
    job.v += static_cast<uint32_t>(job.step);
  }
}

void draw_single(const ColumnSource& src, int32_t x, const int16_t* top, const int16_t* bottom,
                 const int32_t* scale, const int32_t* texture_column) {
  ColumnJob job;
  if (!prepare_column(src, x, top, bottom, scale, texture_column, job)) return;
  job.shade = shade_row_at(src, scale[x]);
  draw_rows(job, x, job.ya, job.yb);
}

// Four aligned columns: their shared rows through the four-column loop, the
// rest of each column alone. When the outer two share a shade row, so do the
// inner two.
void draw_group(const ColumnSource& src, int32_t x, const int16_t* top, const int16_t* bottom,
                const int32_t* scale, const int32_t* texture_column) {
  ColumnJob jobs[4];
  bool has_rows[4];
  for (int32_t i = 0; i < 4; ++i) has_rows[i] = prepare_column(src, x + i, top, bottom, scale, texture_column, jobs[i]);
  const uint8_t* first = shade_row_at(src, scale[x]);
  const uint8_t* fourth = shade_row_at(src, scale[x + 3]);
  const bool shared = has_rows[0] && has_rows[3] && first == fourth;
  jobs[0].shade = first;
  jobs[3].shade = fourth;
  for (int32_t i = 1; i <= 2; ++i) jobs[i].shade = shared ? first : shade_row_at(src, scale[x + i]);
  bool together = true;
  int32_t common_top = INT32_MIN, common_bottom = INT32_MAX;
  for (int32_t i = 0; i < 4; ++i) {
    together = together && has_rows[i] && !jobs[i].bounded;
    common_top = std::max(common_top, jobs[i].ya);
    common_bottom = std::min(common_bottom, jobs[i].yb);
  }
  if (!together || common_top >= common_bottom) {
    for (int32_t i = 0; i < 4; ++i)
      if (has_rows[i]) draw_rows(jobs[i], x + i, jobs[i].ya, jobs[i].yb);
    return;
  }
  for (int32_t i = 0; i < 4; ++i) {
    draw_rows(jobs[i], x + i, jobs[i].ya, common_top - 1);
    four_columns.column[i] = jobs[i].column;
    four_columns.v[i] = jobs[i].v;
    four_columns.v_step[i] = jobs[i].step;
    four_columns.shade_row[i] = jobs[i].shade;
  }
  draw_four_columns(common_bottom - common_top + 1, frame_at(x, common_top));
  for (int32_t i = 0; i < 4; ++i) {
    jobs[i].v = four_columns.v[i];
    draw_rows(jobs[i], x + i, common_bottom + 1, jobs[i].yb);
  }
}

}  // namespace

void draw_wall_columns(int32_t x1, int32_t x2, const int16_t* top, const int16_t* bottom, const int32_t* scale,
                       const int32_t* texture_column) {
  if (x2 < x1) return;
  const int32_t tile = surface_tile;
  render::pin_tile(tile);
  if (!render::tile_has_pixels(tile)) return;
  const bool reaches_view = (top[x1] <= view_height || top[x2] <= view_height) && (bottom[x1] >= 0 || bottom[x2] >= 0);
  if (!reaches_view) return;
  const uint8_t* pixels = render::loaded_tile_pixels(tile);
  const uint8_t* shades = render::shade_set(surface_remap);
  if (!pixels || !shades) return;
  const ColumnSource src = column_source(tile, pixels, shades);
  set_column_shift(std::clamp<int32_t>(surface_row_shift, 0, 32));
  int32_t x = x1;
  while (x <= x2 && column_bottom[x] < column_top[x]) ++x;
  for (; x <= x2 && (reinterpret_cast<uintptr_t>(view_origin + x) & 3) != 0; ++x) {
    draw_single(src, x, top, bottom, scale, texture_column);
  }
  for (; x + 3 <= x2; x += 4) draw_group(src, x, top, bottom, scale, texture_column);
  for (; x <= x2; ++x) draw_single(src, x, top, bottom, scale, texture_column);
  sample_and_send_input_seam();
}

}  // namespace tolmar
