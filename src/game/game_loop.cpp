#include "game/game_loop.h"

#include <algorithm>
#include <optional>

#include "actors/game_settings.h"
#include "actors/input_record.h"
#include "actors/player_record.h"
#include "engine/frame_end.h"
#include "engine/game_clock.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "game/demos.h"
#include "game/game_exit.h"
#include "game/game_keys.h"
#include "game/game_session.h"
#include "game/game_tick.h"
#include "game/game_view.h"
#include "game/input_sampling.h"
#include "game/level_setup.h"
#include "game/messages.h"
#include "game/prediction.h"
#include "game/state_log.h"
#include "platform/present.h"
#include "runtime/net_log.h"
#include "runtime/util.h"
#include "view/frame_view.h"
#include "view/menus.h"
#include "view/overlay_pass.h"
#include "view/screens.h"

namespace tolmar {

namespace {

constexpr int32_t FRACTION_ONE = 65536;
constexpr int32_t FRACTION_PER_CLOCK = 16384;
constexpr int32_t FRAME_REST_MS = 1;

uint8_t& local_flow() { return players[valid_player(local_player) ? local_player : 0].flow_flags; }

bool alone() { return connection_list[0] < 2; }

bool standing_still(uint8_t flow) {
  return stands_still_for_menus() && (game_settings.help_page || (flow & FLOW_MENU));
}

// Ticks are wanted while a level is played, unless a game of one stands
// still for a menu. The tick that ends a level takes FLOW_IN_GAME away, so
// it is the last one run on every machine, however far the inputs reach.
bool ticks_wanted() {
  uint8_t flow = local_flow();
  return (flow & FLOW_IN_GAME) && !standing_still(flow);
}

// Since when the frame loop has wanted a tick and run none; nothing while it
// wants none.
std::optional<uint64_t> TICK_WAIT_SINCE;

bool input_missing() {
  if (input_ring_end[local_player] - tics_run <= jitter_allowance) return true;
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (input_ring_end[p] == tics_run) return true;
  }
  return false;
}

}  // namespace

void after_tick() {
  apply_forced_difference();
  apply_test_exit();
  log_tick_state();
  if (std::optional<int32_t> limit = tick_limit(); limit && tics_run >= *limit) exit_game_at_tick_limit();
}

bool run_ready_ticks() {
  if (!alone()) {
    while (predicted_tics < input_ring_end[local_player]) predict_local_player();
  }
  receive_game_packets();
  if (alone()) jitter_allowance = 0;
  while (ticks_wanted() && !input_missing()) {
    uint8_t loaded = run_game_tic();
    after_tick();
    if (loaded) return true;
  }
  return false;
}

namespace {

// The end screens and the next level's entry; false when the loop is to
// return to the menus.
bool finish_level(uint8_t& flow) {
  if (flow & FLOW_LEVEL_DONE) {
    close_demo_recording();
    input_enabled = 0;
    if (frame_width > 0 && frame_height > 0) set_view_window(0, 0, frame_width - 1, frame_height - 1);
    show_level_end_screens(0);
    update_view_window();
    if (game_settings.return_to_title) {
      game_settings.return_to_title = 0;
      if (alone()) {
        flow = FLOW_MENU;
        set_menu_page(MAIN_MENU_PAGE);
        menu_prev_page = -1;
        menu_cursor = 0;
        return false;
      }
      game_settings.level_choice = game_settings.level = 0;
    }
  }
  input_enabled = 0;
  if (!alone()) flow = FLOW_IN_GAME;
  begin_level(flow);
  return true;
}

// False when the flow asks for the title.
bool draw_frame() {
  process_cheat_keys();
  handle_function_keys();
  int32_t fraction = interpolation_fraction();
  draw_view(viewed_player, fraction);
  draw_overlay(fraction);
  if (local_flow() & FLOW_TO_TITLE) return false;
  if (cache_debug_on) draw_cache_debug();
  compare_sync_bytes();
  finish_frame();
  return true;
}

// The ready ticks when ticks are wanted, and the watch on how long none
// could run; true when a load asks for the next frame at once.
bool run_wanted_ticks() {
  if (!ticks_wanted()) {
    TICK_WAIT_SINCE.reset();
    return false;
  }
  int32_t before = tics_run;
  if (!TICK_WAIT_SINCE) TICK_WAIT_SINCE = milliseconds_since_start();
  bool loaded = run_ready_ticks();
  if (!ticks_wanted()) {
    TICK_WAIT_SINCE.reset();
  } else if (tics_run != before) {
    TICK_WAIT_SINCE = milliseconds_since_start();
  }
  return loaded;
}

}  // namespace

uint64_t ms_waiting_for_tick() {
  if (!TICK_WAIT_SINCE) return 0;
  uint64_t now = milliseconds_since_start();
  return now > *TICK_WAIT_SINCE ? now - *TICK_WAIT_SINCE : 0;
}

int32_t interpolation_fraction() {
  if (standing_still(local_flow())) return FRACTION_ONE;
  int32_t since_sample = game_clock.load(std::memory_order_relaxed) - last_tic_clock;
  int32_t counts = std::clamp(since_sample, 0, FRACTION_ONE / FRACTION_PER_CLOCK);
  return counts * FRACTION_PER_CLOCK;
}

// Long: the frame's steps in their fixed order.
void run_frame_loop() {
  PLAY_STARTED = 1;
  int32_t last_frame_clock = -1;
  for (;;) {
    if (local_flow() & FLOW_QUIT) exit_game_with_message(ORDINARY_QUIT);
    int32_t ticks_before = tics_run;
    if (run_wanted_ticks()) continue;
    uint8_t& flow = local_flow();
    if (flow & (FLOW_LEVEL_DONE | FLOW_RESTART)) {
      if (!finish_level(flow)) return;
      continue;
    }
    if (!draw_frame()) return;
    // A frame drawn at the same clock count and tick as the last one would
    // look the same: rest a moment instead of drawing it again.
    int32_t now = game_clock.load(std::memory_order_relaxed);
    if (now == last_frame_clock && tics_run == ticks_before) platform_sleep_ms(FRAME_REST_MS);
    last_frame_clock = now;
  }
}

}  // namespace tolmar
