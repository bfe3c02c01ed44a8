// The background and frame around a view window smaller than the frame.
#include <algorithm>

#include "actors/game_settings.h"
#include "engine/screen_tiles.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "view/frame_view.h"
#include "view/screen_calls.h"
#include "view/view_common.h"
#include "view/view_services.h"

namespace tolmar {

namespace {

constexpr int16_t BACKGROUND_PICTURE = 1141;
constexpr int16_t BORDER_EDGE_PICTURE = 3250;
constexpr int16_t BORDER_CORNER_PICTURE = 3251;
constexpr int32_t BACKGROUND_STEP = 128;
constexpr int32_t EDGE_LENGTH = 64;
constexpr int32_t BORDER_WIDTH = 4;
constexpr int8_t BACKGROUND_SHADE = 8;
// Frame pixels on the whole frame by the top-left corner, opaque, queued.
constexpr uint8_t BORDER_FLAGS = 0xD8;

int32_t bar_top_row() { return frame_height * 166 / 200; }

// The frag bar's rows at the top in games against others.
int32_t frag_rows_height() {
  if (!multiplayer_match()) return 0;
  return frame_height / 25 * (players_connected() >= 5 ? 2 : 1);
}

void draw_background(int32_t y0, int32_t y1) {
  const ClipBox clip{0, y0, frame_width - 1, y1 - 1};
  for (int32_t y = y0; y < y1; y += BACKGROUND_STEP) {
    for (int32_t x = 0; x < frame_width; x += BACKGROUND_STEP) {
      put_tile(x, y, BACKGROUND_PICTURE, BACKGROUND_SHADE, 0, BORDER_FLAGS, clip);
    }
  }
}

void draw_border() {
  int32_t top = 0;
  if (multiplayer_match()) top = players_connected() >= 5 ? 16 : 8;
  const int32_t x1 = std::max(view_x1 - BORDER_WIDTH, 0), y1 = std::max(view_y1 - BORDER_WIDTH, top);
  const int32_t x2 = std::min(view_x2 + BORDER_WIDTH, frame_width - 1);
  const int32_t y2 = std::min(view_y2 + BORDER_WIDTH, bar_top_row() - 1);
  // The edge pieces are longer than the gaps they close: the frame's own
  // rectangle keeps them off the status bar and the frag bar.
  const ClipBox clip{x1, y1, x2, y2};
  for (int32_t y = y1 + BORDER_WIDTH; y < y2 - BORDER_WIDTH; y += EDGE_LENGTH) {
    put_tile(x1, y, BORDER_EDGE_PICTURE, 0, 0, BORDER_FLAGS, clip, 0);
    put_tile(x2 + 1, y + EDGE_LENGTH, BORDER_EDGE_PICTURE, 0, 0, BORDER_FLAGS, clip, 1024);
  }
  for (int32_t x = x1 + BORDER_WIDTH; x < x2 - BORDER_WIDTH; x += EDGE_LENGTH) {
    put_tile(x + EDGE_LENGTH, y1, BORDER_EDGE_PICTURE, 0, 0, BORDER_FLAGS, clip, 512);
    put_tile(x, y2 + 1, BORDER_EDGE_PICTURE, 0, 0, BORDER_FLAGS, clip, 1536);
  }
  put_tile(x1, y1, BORDER_CORNER_PICTURE, 0, 0, BORDER_FLAGS, clip, 0);
  put_tile(x2 + 1, y1, BORDER_CORNER_PICTURE, 0, 0, BORDER_FLAGS, clip, 512);
  put_tile(x2 + 1, y2 + 1, BORDER_CORNER_PICTURE, 0, 0, BORDER_FLAGS, clip, 1024);
  put_tile(x1, y2 + 1, BORDER_CORNER_PICTURE, 0, 0, BORDER_FLAGS, clip, 1536);
}

}  // namespace

void draw_view_border() {
  screen_tile_queue_head = screen_tile_queue_tail = 0;
  int32_t y0 = 0, y1 = frame_height;
  if (view_services().input_enabled() || game_settings.demo_state == DEMO_PLAYING) {
    y0 = frag_rows_height();
    if (game_settings.view_size > 7) y1 = bar_top_row();
  }
  if (y1 > y0) draw_background(y0, y1);
  if (game_settings.view_size >= 9) draw_border();
}

}  // namespace tolmar
