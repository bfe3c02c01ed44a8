#pragma once
// The 2D pass that follows the 3D view of every frame: the screen palette
// with its tint flashes, help pages, the weapon in hand or a camera's frame,
// the overhead map, the status bar, messages and quotes, the crosshair, the
// menus or the message entry, the pause text, and the coordinate and
// frame-rate displays. It also takes the Escape key that opens and closes
// the menus. Main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t FRAME_RATE_SLOTS = 16;
// The game clock of each of the last 16 frames, and the next slot.
extern int32_t frame_rate_clocks[FRAME_RATE_SLOTS];
extern uint8_t frame_rate_index;

// The whole pass; fraction 0..65536 as draw_view had it.
void draw_overlay(int32_t fraction);
// A weapon picture of the player's view at (x, y) of a 320 x 200 screen in
// the view window, turned half round with flag 4; in the floor's remap of
// the viewed player's sector, or in the given one.
void draw_weapon_tile(int16_t x, int16_t y, int16_t tile, int8_t shade, uint8_t flags);
void draw_weapon_tile_pal(int16_t x, int16_t y, int16_t tile, int8_t shade, uint8_t flags, uint8_t remap);
// The frame of a viewscreen camera's picture, or static for a broken camera.
void draw_camera_overlay(int16_t camera_sprite);
// Position and motion of the player in engine text at the right.
void draw_coordinates(int16_t player);
// The pinned cache entries and taunt sounds, one line each.
void draw_cache_debug();

}  // namespace tolmar
