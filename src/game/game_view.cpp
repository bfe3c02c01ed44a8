/*
 * Turns the view size into a window in frame pixels. Layout is worked out on a 320 by 200 screen,
 * with room for the frag bar and status bar, then scaled to the frame; update_view_window clamps
 * the size first and passes the result to the engine.
 */
#include "game/game_view.h"

#include <algorithm>

#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "engine/screen_tiles.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "engine/world.h"

namespace tolmar {

namespace {

constexpr int32_t STATUS_BAR_VIEW_SIZE = 8;
constexpr int32_t FRAG_ROW_HEIGHT = 8;
constexpr int32_t SCREEN_WIDTH = 320;
constexpr int32_t SCREEN_HEIGHT = 200;
constexpr int32_t STATUS_BAR_TOP = 174;

// Rows of the frag bar at the top of a match: one per four players, counted
// from the highest player number of the chain.
int32_t frag_bar_rows(int32_t view_size) {
  const GameSettings& g = game_settings;
  if (g.player_count < 2 || g.game_mode == GAME_MODE_COOPERATIVE || view_size <= 0) return 0;
  if (!valid_player(first_player)) return 0;
  int32_t highest = 0;
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) highest = std::max<int32_t>(highest, p);
  if (highest == 0) return 0;
  // Player numbers count, not players: a chain of players 0 and 5 gets two rows.
  return 1 + (highest >= 4) + (highest >= 8) + (highest >= 12);
}

}  // namespace

ViewWindow view_window_for(int32_t view_size, int32_t width, int32_t height) {
  int32_t margin = std::max(view_size, STATUS_BAR_VIEW_SIZE) - STATUS_BAR_VIEW_SIZE;
  int32_t top = margin + FRAG_ROW_HEIGHT * frag_bar_rows(view_size);
  int32_t bottom = view_size < STATUS_BAR_VIEW_SIZE ? SCREEN_HEIGHT : STATUS_BAR_TOP - view_size;
  // Size 16 on a 640 by 400 frame without a frag bar has margin 8, giving x 32 to 607 and y 16 to
  // 315.
  int32_t x1 = margin * width / (SCREEN_WIDTH / 2);
  return ViewWindow{x1, top * height / SCREEN_HEIGHT, width - 1 - x1, bottom * height / SCREEN_HEIGHT - 1};
}

void update_view_window() {
  int32_t& size = game_settings.view_size;
  size = std::clamp(size, 0, MAX_VIEW_SIZE);
  if (size == 0) screen_tile_queue_head = screen_tile_queue_tail = 0;
  // Without a frame size the old window stays, but the redraws are still requested.
  if (frame_width > 0 && frame_height > 0) {
    ViewWindow w = view_window_for(size, frame_width, frame_height);
    set_view_window(w.x1, w.y1, w.x2, w.y2);
  }
  redraw_border = 1;
  redraw_status_bar = 1;
}

}  // namespace tolmar
