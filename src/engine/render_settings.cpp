/*
 * Gives the renderer's shared settings their storage and start-up values; the column-table keys
 * get theirs from their initialisers and are left alone by the reset.
 */
#include "render_settings.h"

namespace tolmar {

int16_t sky_tile_offsets[SKY_POSITIONS];
int16_t sky_tiles_log2;
int32_t sky_kind;
int32_t sky_y_offset;
int32_t sky_y_scale;
int32_t sky_distance_shading;
int16_t cloud_sectors[MAX_CLOUD_SECTORS];
int32_t cloud_count;
int32_t distance_shading;
uint8_t draw_invisible_sprites;
int32_t reciprocal_small[RECIPROCAL_SMALL_ENTRIES];
int32_t column_tables_range = -1;
int32_t column_tables_width = -1;
int32_t column_tables_aspect = -1;

namespace {

constexpr int32_t DEFAULT_SHADING = 512;

}  // namespace

void reset_render_settings() {
  // Position 0 is enough here: with sky_tiles_log2 at 0, one tile spans the full turn.
  sky_tile_offsets[0] = 0;
  sky_tiles_log2 = 0;
  sky_kind = 2;
  sky_y_offset = 0;
  sky_y_scale = 65536;
  sky_distance_shading = DEFAULT_SHADING;
  distance_shading = DEFAULT_SHADING;
  draw_invisible_sprites = 0;
  reciprocal_small[0] = 0;
  // Runs from 16777215 at k = 1 to 16400 at k = 1023.
  for (int32_t k = 1; k < RECIPROCAL_SMALL_ENTRIES - 1; ++k) reciprocal_small[k] = 0xFFFFFF / k;
  reciprocal_small[RECIPROCAL_SMALL_ENTRIES - 1] = 0;
}

}  // namespace tolmar
