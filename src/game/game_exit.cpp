#include "game/game_exit.h"

#include <cstdio>
#include <cstdlib>

#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "engine/engine_startup.h"
#include "engine/game_clock.h"
#include "engine/palette.h"
#include "game/demos.h"
#include "game/game.h"
#include "game/game_clock_task.h"
#include "game/game_main.h"
#include "game/game_session.h"
#include "game/messages.h"
#include "game/setup.h"
#include "gamesound/sound_startup.h"
#include "net/packet.h"
#include "platform/input.h"
#include "runtime/grp.h"
#include "runtime/rt.h"
#include "runtime/util.h"
#include "view/screens.h"

namespace tolmar {

namespace {

constexpr uint8_t SCAN_ESCAPE = 1;
constexpr uint8_t SCAN_CTRL = 29;
constexpr uint8_t SCAN_ALT = 56;
constexpr uint8_t SCAN_DELETE = 95;
constexpr int32_t LEAVING_ROUNDS = 8;
constexpr int32_t CONSOLE_LINE_FEEDS = 21;
constexpr char QUICK_EXIT_TEXT[] = "Quick Exit.";

bool EXITING = false;
// The test switch's tick limit ends without the totals screen.
bool TOTALS_AT_EXIT = true;

// Receives messages for one tick's worth of clock counts (not at all once
// the clock is gone).
void receive_for_a_tick() {
  int32_t start = game_clock.load(std::memory_order_relaxed);
  while (game_clock_task && game_clock.load(std::memory_order_relaxed) - start < CLOCKS_PER_TIC) {
    receive_game_packets();
  }
}

void send_leaving_to_others() {
  const uint8_t message = MSG_LEAVING;
  send_to_other_players(&message, 1);
}

// The other players learn that this one leaves, unless Esc is held.
void tell_others_of_leaving() {
  input_enabled = 0;
  receive_for_a_tick();
  for (int32_t round = 0; round < LEAVING_ROUNDS && !key_down[SCAN_ESCAPE]; ++round) {
    send_leaving_to_others();
    if (round + 1 < LEAVING_ROUNDS) receive_for_a_tick();
  }
}

void close_demo() {
  if (game_settings.demo_state == DEMO_PLAYING) close_demo_playback();
  else if (game_settings.demo_state == DEMO_RECORDING) close_demo_recording();
}

void print_exit_text(const char* text) {
  if (text[0] == '\0') return;
  for (int32_t i = 0; i < CONSOLE_LINE_FEEDS; ++i) std::printf("\n");
  std::printf("\n%s", text[0] == ' ' && text[1] == '\0' ? "" : text);
}

}  // namespace

int32_t exit_code_for_message(const char* text) {
  return text && text[0] != '\0' && text[0] != ' ' ? 1 : 0;
}

void exit_game_with_message(const char* text) { exit_game_with_code(text, exit_code_for_message(text)); }

void exit_game_at_tick_limit() {
  TOTALS_AT_EXIT = false;
  exit_game_with_message(ORDINARY_QUIT);
}

// Long: the exit's steps in their fixed order.
void exit_game_with_code(const char* text, int32_t code) {
  if (!text) text = "";
  // A second exit from inside the first (a message received while leaving)
  // only ends the process.
  if (EXITING) {
    std::fflush(nullptr);
    std::exit(code);
  }
  EXITING = true;
  if (text[0] != '\0' && valid_player(local_player)) players[local_player].screen_palette = base_palette;
  if (connection_list[0] > 1) tell_others_of_leaving();
  close_demo();
  const GameSettings& g = game_settings;
  if (TOTALS_AT_EXIT && !quick_exit && players_at_start > 1 && g.game_mode != GAME_MODE_COOPERATIVE && text[0] == ' ') {
    show_level_end_screens(1);
    set_configured_video_mode();
  }
  game_shutdown_hook();
  print_exit_text(text);
  std::fflush(nullptr);
  if (code != 0) announce_process_end(ProcessEnd::Error, text);
  group_close_archives();
  rt_unlink(SAVE_SCREEN_FILE);
  std::fflush(nullptr);
  std::exit(code);
}

void game_shutdown_hook() {
  // Every way out closes a recording with its count written.
  close_demo();
  close_effects_output();
  close_music_output();
  stop_game_clock();
  shutdown_engine();
  save_setup_settings();
}

void check_quick_exit() {
  if (quick_exit || !key_down[SCAN_CTRL] || !key_down[SCAN_ALT] || !key_down[SCAN_DELETE]) return;
  quick_exit = 1;
  // Asked for by the user: an ordinary end, not an error.
  exit_game_with_code(QUICK_EXIT_TEXT, 0);
}

}  // namespace tolmar
