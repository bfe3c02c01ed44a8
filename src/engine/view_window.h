#pragma once
// The view window: the rectangle of the frame the 3D view is drawn in, its
// aspect and scale factors, and the per-column limits every view and screen
// tile starts from.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t COLUMN_START_ENTRIES = 1608;

extern int32_t view_x1;
extern int32_t view_y1;
extern int32_t view_x2;
extern int32_t view_y2;
// The window in 20.12 fixed point: x1 << 12 and (x2 + 1) << 12, likewise y.
extern int32_t view_x1_fixed;
extern int32_t view_y1_fixed;
extern int32_t view_x2_fixed;
extern int32_t view_y2_fixed;
// Columns of the view (56 more than the window in option 6); -1 before the first window.
extern int32_t view_width;
extern int32_t view_half_width;
extern int32_t view_width_inverse;  // 2^32 / view_width
extern int32_t view_height;
extern int64_t view_origin_offset;  // view_x1 + view_y1 * the target's row pitch
// Horizontal viewing range in 16.16 (65536 normal) and 2^32 / range.
extern int32_t view_range_factor;
extern int32_t view_range_inverse;
// Vertical over horizontal aspect in 16.16 and 2^32 / aspect.
extern int32_t aspect_yx;
extern int32_t aspect_inverse;
extern int32_t width_scale;          // aspect_yx * view_width / 320
extern int32_t width_scale_inverse;  // aspect_inverse * 320 / view_width
// Per frame column: the first row a view may draw, and the row below the last.
extern int16_t column_top_start[COLUMN_START_ENTRIES];
extern int16_t column_bottom_start[COLUMN_START_ENTRIES];
// Columns added on each side of the view in option 6.
extern int32_t stereo_view_margin;
// The margin the view was last widened by (the renderer compares it).
extern int32_t applied_stereo_margin;
// 0 throughout: the display has one page, so the paged arrangement never applies.
extern int32_t paged_view;
// The size of what views are drawn into while a tile view is open (columns
// and rows of the tile's view); both 0 while views go to the frame.
extern int32_t target_view_columns;
extern int32_t target_view_rows;

// numerator / divisor truncated toward zero and kept as 32 bits; a zero
// divisor gives 0x7fffffff, or 0x80000000 for a negative numerator.
int32_t divide_or_limit(int64_t numerator, int64_t divisor);

// Points the window's limits at a target of the given size, or back at the
// frame for 0 x 0; the window itself is left to set_view_window.
void set_view_target(int32_t columns, int32_t rows);
// Sets the window (inclusive), clamped to the target: the frame, or the open
// tile view.
void set_view_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void set_view_aspect(int32_t range, int32_t aspect);
// Fills the window with the colour (both pages in option 6), then runs the
// game pump; nothing before the mode is set up.
void clear_view_window(int32_t colour);

}  // namespace tolmar
