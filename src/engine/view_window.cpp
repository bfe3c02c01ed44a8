/*
 * Holds the rectangle that views are drawn in and the scale factors derived from it.
 * set_view_window clamps a request to the current target, frame or tile, then recomputes the
 * factors and column limits; set_view_aspect can replace the range and aspect afterwards. Since a
 * new window resets both, the order is target, window, aspect. In option 6 the view is finally
 * made wider than its window.
 */
#include "view_window.h"

#include <algorithm>
#include <cstring>

#include "engine_seams.h"
#include "video.h"

namespace tolmar {

int32_t view_x1;
int32_t view_y1;
int32_t view_x2;
int32_t view_y2;
int32_t view_x1_fixed;
int32_t view_y1_fixed;
int32_t view_x2_fixed;
int32_t view_y2_fixed;
int32_t view_width = -1;
int32_t view_half_width;
int32_t view_width_inverse;
int32_t view_height;
int64_t view_origin_offset;
int32_t view_range_factor;
int32_t view_range_inverse;
int32_t aspect_yx;
int32_t aspect_inverse;
int32_t width_scale;
int32_t width_scale_inverse;
int16_t column_top_start[COLUMN_START_ENTRIES];
int16_t column_bottom_start[COLUMN_START_ENTRIES];
int32_t stereo_view_margin = 28;
int32_t applied_stereo_margin;
int32_t paged_view;
int32_t target_view_columns;
int32_t target_view_rows;

namespace {

constexpr int64_t TWO_TO_32 = int64_t{1} << 32;
constexpr int32_t UNIT = 65536;

void set_view_columns(int32_t width) {
  view_width = width;
  view_half_width = width >> 1;
  // An empty window has width 0 and gets the limit value from divide_or_limit.
  view_width_inverse = divide_or_limit(TWO_TO_32, width);
}

// Depends on view_width and both aspect values, so it must run again after any of them changes. A
// 640 x 480 frame with a full window has aspect_yx 78643 and width_scale 157286.
void set_width_scales() {
  width_scale = static_cast<int32_t>(int64_t{aspect_yx} * view_width / 320);
  width_scale_inverse = divide_or_limit(int64_t{aspect_inverse} * 320, view_width);
}

int32_t target_columns() { return target_view_columns > 0 ? target_view_columns : frame_width; }
int32_t target_rows() { return target_view_rows > 0 ? target_view_rows : frame_height; }
// A tile view's rows are packed, so its pitch equals its column count.
int32_t target_pitch() { return target_view_columns > 0 ? target_view_columns : frame_bytes_per_line; }

void set_column_limits(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t columns = std::min(target_columns(), COLUMN_START_ENTRIES);
  for (int32_t c = 0; c < columns; ++c) {
    bool inside = c >= x1 && c <= x2;
    // Columns outside the window get top 1 and bottom 0, an empty span in which nothing can be
    // drawn. Inside a window over rows 0 to 99 they get 0 and 100.
    column_top_start[c] = static_cast<int16_t>(inside ? y1 : 1);
    column_bottom_start[c] = static_cast<int16_t>(inside ? y2 + 1 : 0);
  }
}

// The grey stereo view is wider than its window by a margin on each side.
void widen_for_stereo() {
  applied_stereo_margin = stereo_view_margin;
  // Saved because set_view_columns overwrites view_width. A 320-column window with a margin of 28
  // becomes 376 columns, and the range grows in step to 77004, or 376 / 320 in 16.16.
  int32_t window = view_width;
  set_view_columns(window + 2 * stereo_view_margin);
  view_range_factor = divide_or_limit(int64_t{view_width} << 16, window);
  view_range_inverse = divide_or_limit(TWO_TO_32, view_range_factor);
  aspect_inverse = divide_or_limit(TWO_TO_32, aspect_yx);
  set_width_scales();
}

void fill_rectangle(uint8_t* base, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
  for (int32_t y = y1; y <= y2; ++y) std::memset(base + row_offset[y] + x1, colour, static_cast<size_t>(x2 - x1 + 1));
}

}  // namespace

int32_t divide_or_limit(int64_t numerator, int64_t divisor) {
  if (divisor == 0) return numerator < 0 ? INT32_MIN : INT32_MAX;
  return static_cast<int32_t>(numerator / divisor);
}

void set_view_target(int32_t columns, int32_t rows) {
  // One size below 1 is enough to select the frame; both values are then zeroed, so the target
  // helpers always agree.
  const bool frame = columns < 1 || rows < 1;
  target_view_columns = frame ? 0 : columns;
  target_view_rows = frame ? 0 : rows;
}

void set_view_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t columns = target_columns(), rows = target_rows();
  // An empty window (x2 = x1 - 1) is the least a request can shrink to.
  x1 = std::max(0, std::min(x1, columns - 1));
  y1 = std::max(0, std::min(y1, rows - 1));
  x2 = std::min(columns - 1, std::max(x2, x1 - 1));
  y2 = std::min(rows - 1, std::max(y2, y1 - 1));
  view_x1 = x1;
  view_y1 = y1;
  view_x2 = x2;
  view_y2 = y2;
  view_x1_fixed = x1 << 12;
  view_y1_fixed = y1 << 12;
  // The far edges are exclusive: columns 10 to 20 give 40960 and 86016, which is 21 << 12.
  view_x2_fixed = (x2 + 1) << 12;
  view_y2_fixed = (y2 + 1) << 12;
  set_view_columns(x2 - x1 + 1);
  view_height = y2 - y1 + 1;
  view_range_factor = UNIT;
  view_range_inverse = UNIT;
  // Taken from the frame even while a tile is the target. 320 x 200 gives exactly 65536.
  aspect_yx = divide_or_limit(int64_t{frame_height} * 320 * UNIT, int64_t{frame_width} * 200);
  aspect_inverse = divide_or_limit(TWO_TO_32, aspect_yx);
  set_width_scales();
  set_column_limits(x1, y1, x2, y2);
  view_origin_offset = x1 + int64_t{y1} * target_pitch();
  // Must come last, since it replaces the width, range and scales set above; the window edges and
  // column limits keep the unwidened size.
  if (video_option == 6) widen_for_stereo();
}

void set_view_aspect(int32_t range, int32_t aspect) {
  view_range_factor = range;
  view_range_inverse = divide_or_limit(TWO_TO_32, range);
  aspect_yx = aspect;
  aspect_inverse = divide_or_limit(TWO_TO_32, aspect);
  set_width_scales();
}

void clear_view_window(int32_t colour) {
  if (video_mode_class != VIDEO_MODE_READY) return;
  if (view_x2 >= view_x1 && view_y2 >= view_y1) {
    uint8_t c = static_cast<uint8_t>(colour);
    if (video_option == 6) {
      // Option 6 addresses both pages from the block's start, while the other options follow
      // frame_pixels to wherever drawing currently goes.
      fill_rectangle(frame_memory, view_x1, view_y1, view_x2, view_y2, c);
      fill_rectangle(frame_memory + STEREO_PAGE_BYTES, view_x1, view_y1, view_x2, view_y2, c);
    } else {
      fill_rectangle(frame_pixels, view_x1, view_y1, view_x2, view_y2, c);
    }
  }
  // Runs even when the window is empty and nothing was filled.
  sample_and_send_input_seam();
}

}  // namespace tolmar
