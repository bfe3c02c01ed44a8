/*
 * Routes 2D drawing through one installed set of function pointers, which starts as the engine's
 * own. put_tile reads that set at every call, so a replacement takes effect from the next tile.
 */
#include "view/screen_calls.h"

#include "engine/overhead_map.h"
#include "engine/screen_tiles.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "view/view_common.h"

namespace tolmar {

namespace {

constexpr ScreenCalls ENGINE_CALLS = {&draw_screen_tile, &draw_engine_text, &draw_frame_line};
ScreenCalls installed = ENGINE_CALLS;

}  // namespace

void set_screen_calls(const ScreenCalls& calls) {
  fill_slot(installed.draw_screen_tile, calls.draw_screen_tile, ENGINE_CALLS.draw_screen_tile);
  fill_slot(installed.draw_engine_text, calls.draw_engine_text, ENGINE_CALLS.draw_engine_text);
  fill_slot(installed.draw_frame_line, calls.draw_frame_line, ENGINE_CALLS.draw_frame_line);
}

const ScreenCalls& screen_calls() { return installed; }

// The edges are inclusive, hence the minus one: a width of 320 gives 0..319.
ClipBox whole_frame() { return {0, 0, frame_width - 1, frame_height - 1}; }

ClipBox view_window_box() { return {view_x1, view_y1, view_x2, view_y2}; }

void put_tile(int32_t x, int32_t y, int16_t tile, int8_t shade, uint8_t remap, uint8_t flags, const ClipBox& clip,
              int16_t angle, int32_t zoom) {
  // Whole units become 16.16, so 160 turns into 10485760; x and y must stay within -32768..32767
  // to fit 32 bits.
  installed.draw_screen_tile(x * 65536, y * 65536, zoom, angle, tile, shade, remap, flags, clip.x1, clip.y1, clip.x2,
                             clip.y2);
}

}  // namespace tolmar
