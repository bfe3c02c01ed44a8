// The title loop's demos: one after another behind the menus, each fed into
// the input ring a tick at a time as the clock allows, until a key, the
// menus or the end of the demos stop them.
#include <algorithm>

#include "actors/game_settings.h"
#include "actors/input_record.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "actors/sound_voices.h"
#include "engine/frame_end.h"
#include "engine/game_clock.h"
#include "engine/palette.h"
#include "engine/screen_tiles.h"
#include "game/chat_entry.h"
#include "game/demos.h"
#include "game/game_keys.h"
#include "game/game_loop.h"
#include "game/game_session.h"
#include "game/game_tick.h"
#include "game/level_setup.h"
#include "game/messages.h"
#include "gamesound/sounds.h"
#include "platform/input.h"
#include "platform/present.h"
#include "runtime/util.h"
#include "view/frame_view.h"
#include "view/menus.h"
#include "view/message_log.h"
#include "view/overlay_pass.h"
#include "view/screen_steps.h"

namespace tolmar {

namespace {

constexpr int32_t LOCKSTEP_CLOCKS_PER_TIC = 4;
constexpr int32_t FRACTION_PER_CLOCK = 16384;
constexpr int32_t FRACTION_ONE = 65536;
constexpr int32_t CAMERA_HOLD_CLOCKS = 240;
// The fade without a demo: four steps to black, four back.
constexpr int32_t NO_DEMO_FADE_STEPS = 4;
constexpr uint8_t ESCAPE_SCAN = 1;
constexpr int32_t MENU_SOUNDS[] = {17, 38, 200, 6, 69, 0, 1, 2, 3, 109, 156, 9, 13, 14, 213, 7, 219};

int32_t menu_sound_position = 0;

uint8_t& local_flow() { return players[valid_player(local_player) ? local_player : 0].flow_flags; }

bool demo_open() { return demo_read_handle >= 0; }

// The sounds stop and the menus open, with no typed key left over.
void open_menus_over_demo() {
  stop_all_sounds();
  clamp_sound_locks();
  local_flow() |= FLOW_MENU;
  input_enabled = 0;
  flush_key_chars();
}

enum class DemoStart : uint8_t { playing, menus };

// Steps 1..3 of each pass: the next demo opened and entered, or the menus.
DemoStart start_next_demo() {
  for (;;) {
    bool menu_was_open = (local_flow() & FLOW_MENU) != 0;
    redraw_border = 1;
    redraw_status_bar = 1;
    screen_tile_queue_head = screen_tile_queue_tail = 0;
    if (connection_list[0] <= 1 && open_demo_for_playback(demo_number)) {
      game_settings.demo_state = DEMO_PLAYING;
      demo_number = static_cast<uint8_t>(demo_number % 9 + 1);
      begin_level(ENTRY_DEMO_PLAYBACK);
      if (menu_was_open) return DemoStart::playing;
      platform_idle();
      if (!key_char_waiting()) {
        input_enabled = 0;
        return DemoStart::playing;
      }
      close_demo_playback();
      open_menus_over_demo();
      return DemoStart::menus;
    }
    if (demo_number > 1) {
      demo_number = 1;
      continue;
    }
    show_menus_without_demo();
    open_menus_over_demo();
    return DemoStart::menus;
  }
}

// The records of one tick into the ring, a row per chain player; false
// when the demo's next batch is damaged.
bool feed_one_tick(int32_t& position) {
  int32_t capacity = demo_batch_capacity(game_settings.player_count);
  if (position == 0 || position >= capacity) {
    int32_t count = std::min(game_settings.demo_buffer_count, capacity);
    if (!read_demo_batch(demo_buffer, count)) return false;
    position = 0;
  }
  for (int16_t p = first_player; valid_player(p) && position < capacity; p = next_player_in_chain(p)) {
    input_ring[input_ring_row(input_ring_end[p])][p] = demo_buffer[position++];
    input_ring_end[p] += 1;
    game_settings.demo_buffer_count -= 1;
  }
  return true;
}

// The ticks the clock allows; false when the demo's records ran out or
// were damaged.
bool run_demo_ticks(int32_t& position) {
  while (game_clock.load(std::memory_order_relaxed) >= lockstep_clock + LOCKSTEP_CLOCKS_PER_TIC) {
    if (game_settings.demo_buffer_count < 1) return false;
    if (!feed_one_tick(position)) {
      set_aside_damaged_demo();
      return false;
    }
    run_game_tic();
    after_tick();
  }
  return true;
}

void draw_demo_frame() {
  handle_function_keys();
  int32_t since = game_clock.load(std::memory_order_relaxed) - lockstep_clock;
  int32_t fraction = std::clamp(since * FRACTION_PER_CLOCK, 0, FRACTION_ONE);
  draw_view(viewed_player, fraction);
  draw_overlay(fraction);
  if (game_settings.player_count > 1 && local_flow() != 0) receive_game_packets();
}

void hold_camera_view() {
  GameSettings& g = game_settings;
  if (g.active_camera == g.last_active_camera) return;
  g.last_active_camera = g.active_camera;
  g.camera_hold_clock = game_clock.load(std::memory_order_relaxed) + CAMERA_HOLD_CLOCKS;
}

}  // namespace

// The screen in use fades to black; the border and the menus are drawn for
// the base palette, which the screen then fades back to.
void show_menus_without_demo() {
  for (int32_t step = 1; step <= NO_DEMO_FADE_STEPS; ++step) show_darkness(DARKNESS_BLACK * step / NO_DEMO_FADE_STEPS);
  use_palette(base_palette);
  draw_view_border();
  run_menus();
  finish_frame();
  for (int32_t step = NO_DEMO_FADE_STEPS - 1; step >= 0; --step)
    show_darkness(DARKNESS_BLACK * step / NO_DEMO_FADE_STEPS);
  game_settings.demo_buffer_count = 0;
}

// Page 0 on its remembered row, over the demo that plays on.
void open_title_menu_on_escape() {
  if (!key_down[ESCAPE_SCAN]) return;
  key_down[ESCAPE_SCAN] = 0;
  stop_all_sounds();
  clamp_sound_locks();
  local_flow() |= FLOW_MENU;
  set_menu_page(MAIN_MENU_PAGE);
  start_global_voice(MENU_SOUNDS[menu_sound_position]);
  menu_sound_position = (menu_sound_position + 1) % static_cast<int32_t>(std::size(MENU_SOUNDS));
}

void title_menus_or_message() {
  if (local_flow() & FLOW_MESSAGE_ENTRY) {
    enter_chat_message();
    if (!(local_flow() & FLOW_MESSAGE_ENTRY)) local_flow() = FLOW_MENU;
    return;
  }
  run_menus();
  if (game_settings.player_count <= 1) return;
  AnalogInput unused;
  sample_control_input(unused);
  (void)open_message_entry_from_title();
}

namespace {

enum class FrameEnd : uint8_t { go_on, next_demo, demo_ended, game_started };

// Long: one frame of the loop's steps in their fixed order.
FrameEnd run_demo_frame(int32_t& position) {
  if (demo_open() && game_settings.demo_buffer_count < 1) {
    close_demo_playback();
    return (local_flow() & FLOW_MENU) ? FrameEnd::next_demo : FrameEnd::demo_ended;
  }
  if (demo_open()) {
    if (!run_demo_ticks(position)) game_settings.demo_buffer_count = 0;
    draw_demo_frame();
  } else {
    draw_view_border();
  }
  uint8_t flow = local_flow();
  if ((flow & FLOW_MENU) && (flow & FLOW_LEVEL_DONE)) return FrameEnd::next_demo;
  open_title_menu_on_escape();
  title_menus_or_message();
  draw_messages();
  hold_camera_view();
  receive_game_packets();
  finish_frame();
  flow = local_flow();
  if (flow == FLOW_QUIT || flow == FLOW_IN_GAME) {
    close_demo_playback();
    return FrameEnd::game_started;
  }
  return FrameEnd::go_on;
}

}  // namespace

int32_t play_demos() {
  if (input_enabled) return 0;
  for (;;) {
    start_next_demo();
    PLAY_STARTED = 1;
    int32_t position = 0;
    FrameEnd end = FrameEnd::go_on;
    while (end == FrameEnd::go_on) end = run_demo_frame(position);
    if (end == FrameEnd::demo_ended) return 1;
    if (end == FrameEnd::game_started) return 0;
  }
}

}  // namespace tolmar
