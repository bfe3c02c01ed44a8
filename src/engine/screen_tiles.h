#pragma once
// Screen tiles: every 2D picture the game draws (status bar, weapons, menus,
// screens, tile fonts) placed on the frame at any zoom and angle, clipped to
// a rectangle and to the view's column limits, shaded, remapped, optionally
// translucent.
#include <cstdint>

namespace tolmar {

enum ScreenTileFlags : uint8_t {
  SCREEN_TILE_TRANSLUCENT = 1,
  // Position and zoom in units of a 320 x 200 screen, centred on the clip
  // rectangle and scaled by the view width (with SCREEN_TILE_WHOLE_FRAME: on
  // the whole frame).
  SCREEN_TILE_SCREEN_UNITS = 2,
  SCREEN_TILE_FLIP_Y = 4,
  // Ignores the view's column limits; without SCREEN_TILE_SCREEN_UNITS also
  // the aspect correction.
  SCREEN_TILE_WHOLE_FRAME = 8,
  SCREEN_TILE_TOP_LEFT = 16,
  SCREEN_TILE_REVERSED = 32,
  // Colour 255 is drawn like any other.
  SCREEN_TILE_OPAQUE = 64,
  // Accepted and without effect: the display has one page.
  SCREEN_TILE_PAGED = 128,
};

// The queue of screen tiles redrawn at every page flip; setting both to 0
// empties it. Nothing is queued yet: pictures are drawn at once.
extern int32_t screen_tile_queue_head;
extern int32_t screen_tile_queue_tail;

// x, y and zoom in 16.16 (65536 = one texel per pixel); angle 2048 to a
// turn, clockwise; the clip rectangle in frame pixels, inclusive, is
// intersected with the frame. Draws nothing for a zoom below 17, an empty
// rectangle, an empty tile or a tile number outside 0..6143.
void draw_screen_tile(int32_t x, int32_t y, int32_t zoom, int16_t angle, int16_t tile, int8_t shade, uint8_t remap,
                      uint8_t flags, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2);
// The drawing itself, without the first checks and the animation.
void draw_screen_tile_core(int32_t x, int32_t y, int32_t zoom, int16_t angle, int16_t tile, int8_t shade,
                           uint8_t remap, uint8_t flags, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2);

// The picture's outline while it is drawn: corner i at (screen_tile_corner_x[i],
// screen_tile_corner_y[i]) in 16.16, four corners before clipping.
inline constexpr int32_t SCREEN_TILE_MAX_CORNERS = 16;
extern int64_t screen_tile_corner_x[SCREEN_TILE_MAX_CORNERS];
extern int64_t screen_tile_corner_y[SCREEN_TILE_MAX_CORNERS];
// Clips the four corners to the rectangle (16.16, inclusive) and returns the
// number of corners left; the result replaces them.
int32_t clip_quad_to_rect(int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace tolmar
