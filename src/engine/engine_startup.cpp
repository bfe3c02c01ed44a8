#include "engine_startup.h"

#include <algorithm>

#include "automap_bits.h"
#include "game_clock.h"
#include "palette.h"
#include "render_settings.h"
#include "tables.h"
#include "tiles.h"
#include "video.h"
#include "view_window.h"
#include "voxels.h"

namespace tolmar {

int32_t start_engine() {
  load_tables_file();
  // Makes the first view build the renderer's column tables.
  aspect_inverse = -1;
  reset_render_settings();
  reset_voxel_levels();
  // No shade set and no translucency table until "palette.dat" is read below.
  release_palette_tables();
  std::fill(std::begin(tile_pixels), std::end(tile_pixels), nullptr);
  clear_automap_bits();
  map_seen_marking = 0;
  game_clock = 0;
  return load_palette_file();
}

void shutdown_engine() {
  release_frame();
  release_art_files();
  release_palette_tables();
}

}  // namespace tolmar
