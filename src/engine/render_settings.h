#pragma once
// Settings the renderer reads that the engine start-up gives their first
// values and the game changes: the parallax sky, distance shading, the
// invisible-sprite switch, the small reciprocal table, and the inputs the
// renderer's column tables were last built for.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t SKY_POSITIONS = 256;
inline constexpr int32_t RECIPROCAL_SMALL_ENTRIES = 1025;

// Tile offset per position around a full turn of the sky.
extern int16_t sky_tile_offsets[SKY_POSITIONS];
// log2 of the number of sky tiles around a full turn.
extern int16_t sky_tiles_log2;
// 0, 1 or 2: how the sky's columns follow the view angle.
extern int32_t sky_kind;
extern int32_t sky_y_offset;
extern int32_t sky_y_scale;  // 65536 = the sky's middle row on the horizon
extern int32_t sky_distance_shading;
// Sectors under the scrolling cloud ceiling, in use from 0 to cloud_count - 1.
inline constexpr int32_t MAX_CLOUD_SECTORS = 128;
extern int16_t cloud_sectors[MAX_CLOUD_SECTORS];
extern int32_t cloud_count;
extern int32_t distance_shading;
extern uint8_t draw_invisible_sprites;
// 0xFFFFFF / k for k = 1..1023; entries 0 and 1024 are 0.
extern int32_t reciprocal_small[RECIPROCAL_SMALL_ENTRIES];

// What the renderer's column tables were built for; -1 makes the next view
// build them again.
extern int32_t column_tables_range;
extern int32_t column_tables_width;
extern int32_t column_tables_aspect;

// Start-up values of all of the above but the column-table keys.
void reset_render_settings();

}  // namespace tolmar
