#pragma once
// Ceilings, floors and the parallax sky of the opaque pass, drawn over a
// bunch's columns inside the per-column limits: flat planes as horizontal
// spans, sloped planes column by column with a reciprocal per pixel, skies
// as wall columns whose texture follows the view angle.
#include <cstdint>

#include "render_view.h"

namespace tolmar {

// Plane flag bits beyond those of world.h.
inline constexpr uint16_t PLANE_SWAP_XY = 0x4;
inline constexpr uint16_t PLANE_DOUBLE_RESOLUTION = 0x8;
inline constexpr uint16_t PLANE_FLIP_X = 0x10;
inline constexpr uint16_t PLANE_FLIP_Y = 0x20;
inline constexpr uint16_t PLANE_DRAW_MODE = 0x180;  // 0 opaque, 1 masked, 2, 3 translucent

inline constexpr int32_t SLOPE_SHADE_ENTRIES = 16384;

// Where each row's current span began while a flat plane is scanned.
extern int32_t span_start_column[MAX_VIEW_ROWS];
// Shade rows of a sloped plane by row, shared between its columns.
extern const uint8_t* slope_shade_table[SLOPE_SHADE_ENTRIES];
// Sloped planes refused for overflowing slope_shade_table in this run.
extern int32_t slope_overflow_reported;
// Per view column: the sky's texture column and its column scale.
extern int32_t sky_columns[MAX_VIEW_COLUMNS];
extern int32_t sky_column_scale[MAX_VIEW_COLUMNS];

void draw_flat_ceiling(int32_t x1, int32_t x2, int32_t sector);
void draw_flat_floor(int32_t x1, int32_t x2, int32_t sector);
// The span of the row from span_start_column[row] to x2, opaque or, for
// masked and translucent planes, through their loops.
void draw_flat_span(int32_t x2, int32_t row);
void draw_translucent_span(int32_t x2, int32_t row);
void draw_sloped_plane(int32_t x1, int32_t x2, int32_t sector, bool floor);
void draw_parallax_sky(bool floor, int32_t bunch);

}  // namespace tolmar
