#pragma once
// The three engine calls every 2D picture of the presentation goes through:
// screen tiles, engine text and frame lines. They sit behind a slot so that
// the tests can put a recorder in the engine's place and see exactly what a
// frame draws. The slot starts out holding the engine's own functions.
// Main thread only.
#include <cstdint>

#include "engine/engine_text.h"

namespace tolmar {

struct ScreenCalls {
  void (*draw_screen_tile)(int32_t x, int32_t y, int32_t zoom, int16_t angle, int16_t tile, int8_t shade, uint8_t remap,
                           uint8_t flags, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2);
  void (*draw_engine_text)(int32_t x, int32_t y, int32_t colour, int16_t background, const char* text, EngineFont font);
  void (*draw_frame_line)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
};

// An entry left null goes back to the engine's function.
void set_screen_calls(const ScreenCalls& calls);
const ScreenCalls& screen_calls();

// The whole frame and the view window as clip rectangles (inclusive).
struct ClipBox {
  int32_t x1, y1, x2, y2;
};
ClipBox whole_frame();
ClipBox view_window_box();

// A screen tile at (x, y) in whole units (shifted to 16.16 here), angle 0
// and zoom 1:1 unless given.
void put_tile(int32_t x, int32_t y, int16_t tile, int8_t shade, uint8_t remap, uint8_t flags, const ClipBox& clip,
              int16_t angle = 0, int32_t zoom = 65536);

}  // namespace tolmar
