#include "render_targets.h"

#include <algorithm>
#include <cstring>

#include "engine_math.h"
#include "engine_seams.h"
#include "pixel_loops.h"
#include "render_settings.h"
#include "render_view.h"
#include "runtime/cache.h"
#include "tiles.h"
#include "video.h"
#include "view_window.h"
#include "world.h"

namespace tolmar {

int32_t tile_view_depth;
int16_t mirror_wall_of[MAX_MIRRORS];
int16_t mirror_sector_of[MAX_MIRRORS];
int32_t mirrors_in_level;

namespace {

constexpr int32_t UNIT = 65536;

// What a redirection replaced, to be put back by its restore. Every level
// keeps its own column limits and the row layout of the target it left, so
// nested redirections unwind to the right view.
struct TileViewLevel {
  bool refused = false;  // a refused redirect: its restore changes nothing
  uint8_t* pixels = nullptr;
  uint8_t option = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t range = 0, aspect = 0;
  int32_t pitch = 0;  // row pitch of the target left
  int32_t rows = 0;   // its rows, for the row offsets
  int32_t target_columns = 0, target_rows = 0;  // its window limits (0 x 0: the frame)
  int32_t* reciprocals = nullptr;  // its row work tables
  int32_t* distance_scales = nullptr;
  int32_t table_centre = 0;
  int16_t top[COLUMN_START_ENTRIES] = {};
  int16_t bottom[COLUMN_START_ENTRIES] = {};
};
TileViewLevel tile_view_levels[MAX_TILE_VIEW_DEPTH];
// Refused redirects past the last level, each matched by a restore that does nothing.
int32_t refused_beyond_levels;
// The row work tables of tile views, sized for the tallest view, so a tile
// view taller than the frame finds an entry for each of its rows. Every
// level rebuilds them for its own rows.
int32_t tile_view_row_reciprocal[4 * MAX_VIEW_ROWS];
int32_t tile_view_row_distance_scale[4 * MAX_VIEW_ROWS];

void use_row_tables(int32_t* reciprocals, int32_t* distance_scales, int32_t centre) {
  row_reciprocal = reciprocals;
  row_distance_scale = distance_scales;
  row_table_centre = centre;
  column_tables_aspect = -1;  // rebuilt by the next view
}

void set_row_offsets(int32_t rows, int32_t pitch) {
  for (int32_t i = 0; i <= rows && i <= MAX_FRAME_HEIGHT; ++i) row_offset[i] = i * pitch;
  frame_pitch = pitch;
}

bool tile_can_hold_view(int16_t tile, int32_t w, int32_t h) {
  if (tile < 0 || tile >= MAX_TILES || !tile_pixels[tile] || w < 1 || h < 1) return false;
  // Pixels taken from the cache hold their block, whatever the tile's
  // recorded size (still 0 x 0 when the caller has only allocated them).
  const int32_t block = cache_block_size(tile_pixels[tile]);
  const int64_t capacity = block > 0 ? block : int64_t{tile_width[tile]} * tile_height[tile];
  if (int64_t{w} * h > capacity) return false;
  // The renderer's column and row tables and the row offsets bound the view,
  // not the frame: the view's window follows the tile.
  return w <= MAX_VIEW_ROWS && w <= MAX_FRAME_HEIGHT && h <= MAX_VIEW_COLUMNS && h <= COLUMN_START_ENTRIES;
}

void push_refused() {
  if (tile_view_depth < MAX_TILE_VIEW_DEPTH) {
    tile_view_levels[tile_view_depth++].refused = true;
  } else {
    ++refused_beyond_levels;
  }
}

void save_level(TileViewLevel& l) {
  l.refused = false;
  l.pixels = frame_pixels;
  l.option = video_option;
  l.x1 = view_x1;
  l.y1 = view_y1;
  l.x2 = view_x2;
  l.y2 = view_y2;
  l.range = view_range_factor;
  l.aspect = aspect_yx;
  l.pitch = frame_pitch;
  l.rows = target_view_rows > 0 ? target_view_rows : frame_height;
  l.target_columns = target_view_columns;
  l.target_rows = target_view_rows;
  l.reciprocals = row_reciprocal;
  l.distance_scales = row_distance_scale;
  l.table_centre = row_table_centre;
  std::memcpy(l.top, column_top_start, sizeof l.top);
  std::memcpy(l.bottom, column_bottom_start, sizeof l.bottom);
}

}  // namespace

void reflect_view_in_wall(int32_t x, int32_t y, int32_t, int32_t angle, int32_t, int16_t wall, int16_t,
                          int32_t* out_x, int32_t* out_y, int16_t* out_angle) {
  if (wall < 0 || wall >= MAX_WALLS) return;
  const Wall& w1 = walls[wall];
  if (w1.next_point < 0 || w1.next_point >= MAX_WALLS) return;
  const Wall& w2 = walls[w1.next_point];
  const uint32_t dx = static_cast<uint32_t>(w2.x) - static_cast<uint32_t>(w1.x);
  const uint32_t dy = static_cast<uint32_t>(w2.y) - static_cast<uint32_t>(w1.y);
  const int32_t h = static_cast<int32_t>(dx * dx + dy * dy);
  if (h == 0) return;
  // Twice the eye's projection on the wall, 32-bit as the game computes it.
  const uint32_t along = (static_cast<uint32_t>(x) - static_cast<uint32_t>(w1.x)) * dx +
                         (static_cast<uint32_t>(y) - static_cast<uint32_t>(w1.y)) * dy;
  const int32_t m = static_cast<int32_t>(along * 2u);
  const int64_t sdx = static_cast<int32_t>(dx), sdy = static_cast<int32_t>(dy);
  *out_x = static_cast<int32_t>(int64_t{w1.x} * 2 + (m * sdx) / h - x);
  *out_y = static_cast<int32_t>(int64_t{w1.y} * 2 + (m * sdy) / h - y);
  const int32_t a = angle_of_vector(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
  *out_angle = static_cast<int16_t>((2 * a - angle) & 2047);
  mirror_pending = 1;
}

// View column c takes the pixel of column W + 1 - c (W the last view column):
// the reflection about the view's centre. The source of the leftmost
// destination lies one past the mirror and is never read; it repeats its
// neighbour's.
void finish_mirror() {
  if (mirror_pending) {
    mirror_pending = 0;
    return;
  }
  const int32_t last = view_x2 - view_x1;
  if (mirror_x1 > 0) --mirror_x1;
  if (mirror_x2 < last - 1) ++mirror_x2;
  const int32_t x1 = std::max(mirror_x1, 0), x2 = std::min(mirror_x2, last);
  if (x2 < x1 || !frame_pixels) return;
  const int32_t y1 = std::max(mirror_y1, 0), y2 = std::min(mirror_y2, view_height - 1);
  uint8_t* origin = frame_pixels + view_origin_offset;
  uint8_t scratch[MAX_VIEW_COLUMNS];
  const int32_t n = x2 - x1 + 1;
  for (int32_t y = y1; y <= y2; ++y) {
    uint8_t* row = origin + row_offset[y];
    for (int32_t k = 0; k < n; ++k) scratch[k] = row[std::min(x1 + 1 + k, x2)];
    for (int32_t k = 0; k < n; ++k) row[last - x1 - k] = scratch[k];
    sample_and_send_input_seam();
  }
}

int32_t redirect_view_to_tile(int16_t tile, int32_t width, int32_t height) {
  if (!tile_can_hold_view(tile, width, height) || tile_view_depth >= MAX_TILE_VIEW_DEPTH) {
    push_refused();
    return -1;
  }
  tile_width[tile] = static_cast<int16_t>(width);
  tile_height[tile] = static_cast<int16_t>(height);
  tile_size_log2[tile] = static_cast<uint8_t>(tile_size_class(width) | tile_size_class(height) << 4);
  save_level(tile_view_levels[tile_view_depth]);
  video_option = 2;
  frame_pixels = tile_pixels[tile];
  set_view_target(height, width);
  set_view_window(0, 0, height - 1, width - 1);
  // Inside a tile the view's aspect and range are 1:1, whatever the screen's.
  set_view_aspect(UNIT, UNIT);
  set_row_offsets(width, height);
  use_row_tables(tile_view_row_reciprocal, tile_view_row_distance_scale, 2 * width);
  ++tile_view_depth;
  return 0;
}

void restore_view_from_tile() {
  if (refused_beyond_levels > 0) {
    --refused_beyond_levels;
    return;
  }
  if (tile_view_depth == 0) return;
  const TileViewLevel& l = tile_view_levels[--tile_view_depth];
  if (l.refused) return;
  // The option first, so that a stereo frame's window is widened again.
  video_option = l.option;
  frame_pixels = l.pixels;
  set_row_offsets(l.rows, l.pitch);
  use_row_tables(l.reciprocals, l.distance_scales, l.table_centre);
  set_view_target(l.target_columns, l.target_rows);
  set_view_window(l.x1, l.y1, l.x2, l.y2);
  set_view_aspect(l.range, l.aspect);
  std::memcpy(column_top_start, l.top, sizeof l.top);
  std::memcpy(column_bottom_start, l.bottom, sizeof l.bottom);
}

}  // namespace tolmar
