// A camera's view rendered into a picture tile, for the viewscreens: kept
// apart from the view window so that the headless tools link without the
// presentation.
#include "engine/render_masked.h"
#include "engine/render_targets.h"
#include "engine/render_view.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "game/game_view.h"
#include "view/frame_view.h"
#include "view/sprite_frames.h"

namespace tolmar {

namespace {

constexpr int32_t CAMERA_HORIZON = 100;
constexpr int32_t FULL_FRACTION = 65536;

}  // namespace

void render_viewscreen_into_tile(int16_t camera, int16_t tile) {
  if (camera < 0 || camera >= MAX_SPRITES || sprites[camera].statnum >= MAX_STATUS) return;
  if (tile < 0 || tile >= MAX_TILES) return;
  if (!tile_pixels[tile]) cache_tile_pixels(tile);
  // The tile's height and width in the places of the new width and height:
  // the view lands transposed and is turned back below.
  if (redirect_view_to_tile(tile, tile_height[tile], tile_width[tile]) != 0) {
    restore_view_from_tile();
    return;
  }
  const SpriteRecord& c = sprites[camera];
  render_view(c.x, c.y, c.z, c.ang, c.shade + CAMERA_HORIZON, c.sector_index);
  drawing_reflection = 1;
  choose_sprite_frames(c.x, c.y, c.ang, FULL_FRACTION);
  drawing_reflection = 0;
  draw_masked_pass();
  restore_view_from_tile();
  if (tile_width[tile] == tile_height[tile] && tile_width[tile] > 0) transpose_square_tile(tile);
}

}  // namespace tolmar
