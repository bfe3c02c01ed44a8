// The textured column drawers of walls, skies and masked surfaces, and the
// tile look-ups that every surface of the view makes.
#include <algorithm>

#include "engine_seams.h"
#include "pixel_loops.h"
#include "render_internal.h"
#include "render_masked.h"
#include "render_walls.h"
#include "video.h"
#include "view_window.h"

namespace tolmar {

namespace render {

// Falls back to the tile itself when it has no animation or the offset would leave the tile
// tables.
int32_t animated_tile(int32_t tile) {
  if (anim_kind(tile_anim[tile]) == TileAnimKind::none) return tile;
  int32_t advanced = tile + tile_animation_offset(tile);
  return advanced >= 0 && advanced < MAX_TILES ? advanced : tile;
}

void pin_tile(int32_t tile) {
  // The lock is only ever raised, so a stronger one already set survives.
  if (tile_lock[tile] < TILE_LOCK_ON_DEMAND) tile_lock[tile] = TILE_LOCK_ON_DEMAND;
  // One bit per tile: tile 19 sets bit 3 of byte 2.
  tiles_drawn_bits[tile >> 3] |= static_cast<uint8_t>(1 << (tile & 7));
}

// Loads the pixels on first use. Null means the tile has none, and callers have to check for it.
const uint8_t* loaded_tile_pixels(int32_t tile) {
  if (!tile_has_pixels(tile)) return nullptr;
  if (!tile_pixels[tile]) cache_tile_pixels(tile);
  return tile_pixels[tile];
}

// The largest power of two that fits the side, never above size_class: side 48 with class 6 gives
// 5, since 64 is too big and 32 fits. A side of 0 ends at 0.
int32_t span_bits(int32_t side, int32_t size_class) {
  int32_t bits = size_class;
  while (bits > 0 && (1 << bits) > side) --bits;
  return bits;
}

}  // namespace render

namespace render {

ColumnLimits view_limits() { return {column_top, column_bottom, 0}; }

// The window's limit arrays are indexed by screen column and hold screen rows; adding view_x1 and
// subtracting view_y1 turns both into view coordinates.
ColumnLimits window_limits() { return {column_top_start + view_x1, column_bottom_start + view_x1, -view_y1}; }

ColumnSource column_source(int32_t tile, const uint8_t* pixels, const uint8_t* shades) {
  ColumnSource s;
  s.pixels = pixels;
  s.shades = shades;
  s.width = tile_width[tile];
  s.height = tile_height[tile];
  // A power of two has a single bit set, so clearing its lowest bit leaves zero.
  s.width_is_power = (s.width & (s.width - 1)) == 0;
  int32_t shift = std::clamp<int32_t>(surface_row_shift, 0, 32);
  // How many texel rows the top bits of a 32-bit v can name: a shift of 26 gives 64. It is 64-bit
  // because a shift of 0 gives 2^32.
  s.reach = int64_t{1} << (32 - shift);
  return s;
}

const uint8_t* column_shade_row(const ColumnSource& src, int32_t scale) {
  return src.shades + distance_shade_row(surface_shade, scale, surface_visibility) * SHADE_ROW_BYTES;
}

// Works out the visible rows ya to yb, both included, and where sampling starts. It returns false
// when no row is left; ya and yb are then set but the rest of the job is not. The shade row is
// left to the caller.
bool prepare_column(const ColumnSource& src, const ColumnLimits& limits, int32_t x, const int16_t* top,
                    const int16_t* bottom, const int32_t* scale, const int32_t* texture_column, ColumnJob& job) {
  // Rows outside the view are never drawn, whatever limits a caller hands in.
  job.ya = std::max({limits.top[x] + limits.offset, int32_t{top[x]}, 0});
  // Bottoms are exclusive, hence the - 1: a limit of 100 and a bottom of 90 in a view 200 high
  // give yb = 89.
  job.yb = std::min({limits.bottom[x] + limits.offset, int32_t{bottom[x]}, view_height}) - 1;
  if (job.yb < job.ya) return false;
  const int32_t c = src.wrapped(wrap_add(surface_pan_x, texture_column[x]));
  // Pixels are stored column after column, so a column begins at its number times the height.
  const int64_t start = int64_t{c} * src.height;
  job.column = src.pixels + start;
  job.bytes_left = static_cast<int32_t>(int64_t{src.width} * src.height - start);
  // Set when v could address past the tile's last byte. In a 64 by 48 tile with a reach of 64, the
  // last column has just 48 bytes left and is bounded.
  job.bounded = src.reach > job.bytes_left;
  job.step = wrap_mul(surface_v_step, scale[x]);
  // The texture position at row ya, counted from the horizon. It wraps at 32 bits, which is how
  // the texture repeats.
  job.v = static_cast<uint32_t>(wrap_add(wrap_mul(job.step, job.ya - horizon_row + 1), surface_v_origin));
  return true;
}

namespace {

uint8_t* frame_at(int32_t x, int32_t y) { return view_origin + row_offset[y] + x; }

// A bounded column, one pixel at a time with the texel row clamped into the tile.
void draw_clamped_rows(ColumnJob& job, ColumnMode mode, uint8_t* frame, int32_t rows) {
  const int32_t shift = std::clamp<int32_t>(surface_row_shift, 0, 32);
  const int64_t last = job.bytes_left - 1;
  for (int32_t i = 0; i < rows; ++i, frame += frame_pitch) {
    // Widened to 64 bits first, because shifting a 32-bit value by 32 is undefined; here it gives
    // row 0.
    const int64_t row = static_cast<int64_t>(static_cast<uint64_t>(job.v) >> shift);
    const uint8_t texel = job.column[std::min(row, last)];
    // Advances for transparent texels too, or the rows below would slip.
    job.v += static_cast<uint32_t>(job.step);
    if (mode == ColumnMode::opaque) {
      *frame = job.shade[texel];
    } else if (texel != TRANSPARENT_COLOUR) {
      *frame = mode == ColumnMode::masked ? job.shade[texel] : mix_translucent(*frame, job.shade[texel]);
    }
  }
}

}  // namespace

// Leaves job.v at the row after the last one drawn, so a column can be drawn in several pieces. An
// empty range changes nothing, which draw_group relies on.
void draw_column_rows(ColumnJob& job, ColumnMode mode, int32_t x, int32_t from, int32_t to) {
  if (to < from) return;
  uint8_t* frame = frame_at(x, from);
  if (job.bounded) {
    draw_clamped_rows(job, mode, frame, to - from + 1);
  } else if (mode == ColumnMode::opaque) {
    // The unclamped loops take the row count less one, while the clamped one takes the full count.
    job.v = draw_column(job.step, job.shade, to - from, job.v, job.column, frame);
  } else if (mode == ColumnMode::masked) {
    job.v = draw_masked_column(job.step, job.shade, to - from, job.v, job.column, frame);
  } else {
    job.v = draw_translucent_masked_column(job.step, job.shade, to - from, job.v, job.column, frame);
  }
}

}  // namespace render

namespace {

using render::ColumnJob;
using render::ColumnLimits;
using render::ColumnMode;
using render::ColumnSource;

// Everything one run of columns shares.
struct ColumnRun {
  ColumnSource src;
  ColumnLimits limits;
  ColumnMode mode;
  const int16_t* top;
  const int16_t* bottom;
  const int32_t* scale;
  const int32_t* texture_column;

  // Fills everything in the job but its shade row, which has to be set before drawing.
  bool prepare(int32_t x, ColumnJob& job) const {
    return render::prepare_column(src, limits, x, top, bottom, scale, texture_column, job);
  }
};

void draw_single(const ColumnRun& run, int32_t x) {
  ColumnJob job;
  if (!run.prepare(x, job)) return;
  job.shade = render::column_shade_row(run.src, run.scale[x]);
  render::draw_column_rows(job, run.mode, x, job.ya, job.yb);
}

// Four aligned columns: their shared rows through the four-column loop, the
// rest of each column alone. When the outer two share a shade row, so do the
// inner two.
void draw_group(const ColumnRun& run, int32_t x) {
  ColumnJob jobs[4];
  bool has_rows[4];
  for (int32_t i = 0; i < 4; ++i) has_rows[i] = run.prepare(x + i, jobs[i]);
  if (!has_rows[0] && !has_rows[1] && !has_rows[2] && !has_rows[3]) return;
  const uint8_t* first = render::column_shade_row(run.src, run.scale[x]);
  const uint8_t* fourth = render::column_shade_row(run.src, run.scale[x + 3]);
  // Both outer columns must have rows, as the scale of an empty one says nothing about its
  // neighbours.
  const bool shared = has_rows[0] && has_rows[3] && first == fourth;
  jobs[0].shade = first;
  jobs[3].shade = fourth;
  for (int32_t i = 1; i <= 2; ++i) jobs[i].shade = shared ? first : render::column_shade_row(run.src, run.scale[x + i]);
  bool together = true;
  int32_t common_top = INT32_MIN, common_bottom = INT32_MAX;
  for (int32_t i = 0; i < 4; ++i) {
    // One bounded column sends all four the slow way, as the four-column loop has no clamp.
    together = together && has_rows[i] && !jobs[i].bounded;
    common_top = std::max(common_top, jobs[i].ya);
    common_bottom = std::min(common_bottom, jobs[i].yb);
  }
  // A single shared row is also drawn column by column.
  if (!together || common_top >= common_bottom) {
    for (int32_t i = 0; i < 4; ++i)
      if (has_rows[i]) render::draw_column_rows(jobs[i], run.mode, x + i, jobs[i].ya, jobs[i].yb);
    return;
  }
  // With tops 10, 12, 11, 10 and bottoms 50, 48, 50, 49 the shared rows are 12 to 48. Column 0
  // first draws 10 and 11, which brings its v to row 12 before it is copied.
  for (int32_t i = 0; i < 4; ++i) {
    render::draw_column_rows(jobs[i], run.mode, x + i, jobs[i].ya, common_top - 1);
    four_columns.column[i] = jobs[i].column;
    four_columns.v[i] = jobs[i].v;
    four_columns.v_step[i] = jobs[i].step;
    four_columns.shade_row[i] = jobs[i].shade;
  }
  uint8_t* frame = view_origin + row_offset[common_top] + x;
  if (run.mode == ColumnMode::opaque) {
    draw_four_columns(common_bottom - common_top + 1, frame);
  } else {
    draw_four_masked_columns(common_bottom - common_top + 1, frame);
  }
  for (int32_t i = 0; i < 4; ++i) {
    // The shared loop has moved v on, so it is read back before the rows below are drawn.
    jobs[i].v = four_columns.v[i];
    render::draw_column_rows(jobs[i], run.mode, x + i, common_bottom + 1, jobs[i].yb);
  }
}

// Columns x1..x2 of the surface's tile: singly up to a four-byte frame
// address, then four at a time, then singly. The pump runs only when the
// surface reached the drawing.
void draw_columns(ColumnMode mode, const ColumnLimits& limits, int32_t x1, int32_t x2, const int16_t* top,
                  const int16_t* bottom, const int32_t* scale, const int32_t* texture_column) {
  if (x2 < x1) return;
  const int32_t tile = surface_tile;
  // Done before the early returns, so the tile is marked as used even when nothing gets drawn.
  render::pin_tile(tile);
  if (!render::tile_has_pixels(tile)) return;
  // Only the two end columns are examined.
  const bool reaches_view = (top[x1] <= view_height || top[x2] <= view_height) && (bottom[x1] >= 0 || bottom[x2] >= 0);
  if (!reaches_view) return;
  const uint8_t* pixels = render::loaded_tile_pixels(tile);
  const uint8_t* shades = render::shade_set(surface_remap);
  if (!pixels || !shades) return;
  const ColumnRun run{render::column_source(tile, pixels, shades), limits, mode, top, bottom, scale, texture_column};
  // The shift is set once per run, before the first column, since the loops keep it between calls.
  const int32_t shift = std::clamp<int32_t>(surface_row_shift, 0, 32);
  if (mode == ColumnMode::opaque) {
    set_column_shift(shift);
  } else {
    set_masked_column_shift(shift);
  }
  int32_t x = x1;
  while (x <= x2 && limits.bottom[x] < limits.top[x]) ++x;
  // If view_origin is aligned, columns 5 to 20 go as 5, 6 and 7 singly, then groups at 8, 12 and
  // 16, then 20 singly.
  for (; x <= x2 && (reinterpret_cast<uintptr_t>(view_origin + x) & 3) != 0; ++x) draw_single(run, x);
  for (; x + 3 <= x2; x += 4) draw_group(run, x);
  for (; x <= x2; ++x) draw_single(run, x);
  sample_and_send_input_seam();
}

}  // namespace

void draw_wall_columns(int32_t x1, int32_t x2, const int16_t* top, const int16_t* bottom, const int32_t* scale,
                       const int32_t* texture_column) {
  draw_columns(ColumnMode::opaque, render::view_limits(), x1, x2, top, bottom, scale, texture_column);
}

// Limits come from the window's starting arrays, not from the current column_top and column_bottom
// that walls use.
void draw_masked_columns(int32_t x1, int32_t x2, const int16_t* top, const int16_t* bottom, const int32_t* scale,
                         const int32_t* texture_column) {
  draw_columns(ColumnMode::masked, render::window_limits(), x1, x2, top, bottom, scale, texture_column);
}

}  // namespace tolmar
