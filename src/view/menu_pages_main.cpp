// The pages that start a single-player game, leave a game or the program,
// and show the credits.
#include <string>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "engine/frame_end.h"
#include "engine/game_clock.h"
#include "engine/screen_tiles.h"
#include "engine/tables.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "platform/controls.h"
#include "player/local_input.h"
#include "runtime/util.h"
#include "view/fonts.h"
#include "view/menu_keys.h"
#include "view/menu_services.h"
#include "view/menus.h"
#include "view/screen_calls.h"
#include "view/view_common.h"

namespace tolmar {

// Runs the menu pages one frame at a time: a page function probes its cursor or keys and answers
// by opening another page, resuming play or leaving the program. A single-player start passes
// through two pages: the episode page stores episode and level in game_settings, and the skill
// page adds the rest, starts the game and enters the level. quit_timeout is a menu clock count;
// together with quit_request it carries a multiplayer quit over from one frame to later ones.
int32_t quit_timeout = 0;

namespace {

using namespace menu_key;

constexpr int16_t LOGO = 2499;
constexpr int16_t BADGE = 2503;
constexpr uint8_t LOGO_FLAGS = 10;
constexpr int16_t CREDITS_FIRST_PICTURE = 2504;
constexpr uint8_t CREDITS_FLAGS = 74;
constexpr int32_t QUIT_WAIT = 120;  // one second of clock counts
constexpr int32_t SKILL_START_SOUNDS[4] = {227, 195, 107, 226};
constexpr uint8_t BEGIN_NEW_LEVEL = 4;
constexpr int32_t SKILL_ROWS = 4;

// The low seven clock bits step the index by 16 from 0 to 2032, so the value repeats every 128
// counts, a little over a second. The shift scales it down to a small shade offset.
int32_t pulse() { return sine_by_angle[(menu_clock() & 127) * 16] >> 11; }

uint8_t& flow_byte() { return players[local_player].flow_flags; }

void draw_logo(int32_t y) {
  const ClipBox all = whole_frame();
  put_tile(160, y, LOGO, 0, 0, LOGO_FLAGS, all);
  put_tile(260, 36, BADGE, static_cast<int8_t>(pulse()), 0, LOGO_FLAGS, all);
}

void draw_rows(const char* const* rows, const uint8_t* greyed, int32_t count, int32_t y, int32_t step) {
  for (int32_t row = 0; row < count; ++row) draw_big_font_text(SCREEN_CENTRE_X, y + step * row, 0, greyed[row], rows[row]);
}

// Playback of a demo with several players does not count as multiplayer here, so it gets the
// ordinary new-game pages.
bool multiplayer_not_playback() {
  return game_settings.player_count > 1 && game_settings.demo_state != DEMO_PLAYING;
}

// Called after the row switch, so Q overrides a page opened in the same frame.
void open_quit_page_on_q() {
  if (down(SCAN_Q)) open_menu_page(MENU_QUIT, 0);
}

void exit_with(const char* text) { menu_services().exit_game_with_message(text); }

}  // namespace

void run_main_menu_page() {
  draw_logo(28);
  const int16_t chosen = probe_menu_cursor(SCREEN_CENTRE_X, 67, 16, 6);
  const bool master = master_mode();
  const bool net_new_game = chosen == 0 && multiplayer_not_playback();
  // A network new game is left out because the master flag may refuse it; row 0 is saved below
  // once the set-up page really opens.
  if (chosen >= 0 && !net_new_game) menu_cursor_saved[SAVED_MAIN] = chosen;
  switch (chosen) {
    case 0:
      if (!net_new_game) {
        open_menu_page(MENU_EPISODE, 0);
      } else if (!master) {
        menu_cursor_saved[SAVED_MAIN] = 0;
        open_menu_page(MENU_NET_SETUP, 0);
      }
      break;
    case 1: open_menu_page(MENU_OPTIONS, 0); break;
    case 2:
      if (!master) set_menu_page(MENU_LOAD);
      break;
    case 3:
      flush_key_chars();
      SETUP_RELAUNCH = 1;
      exit_with(" ");
      break;
    case 4: open_menu_page(MENU_CREDITS, 0); break;
    case 5: open_menu_page(MENU_QUIT, 0); break;
    case -1: close_menus_and_resume(); break;
    default: break;
  }
  open_quit_page_on_q();
  static const char* const ROWS[6] = {"NEW GAME", "OPTIONS", "LOAD GAME", "SETUP", "CREDITS", "QUIT"};
  const uint8_t m = master ? 1 : 0;
  const uint8_t greyed[6] = {m, 0, m, 0, 0, 0};
  draw_rows(ROWS, greyed, 6, 67, 16);
}

// Long: one case per row of the page.
void run_in_game_menu_page() {
  draw_logo(32);
  const int16_t chosen = probe_menu_cursor(SCREEN_CENTRE_X, 67, 16, 7);
  const bool master = master_mode();
  const bool crowd = players_connected() >= 2;
  switch (chosen) {
    case 0:
      if (master) break;
      menu_cursor_saved[SAVED_IN_GAME] = 0;
      // A network game goes straight to its set-up; otherwise the abort question comes first and
      // leads on to the episode page.
      open_menu_page(multiplayer_not_playback() ? MENU_NET_SETUP : MENU_ABORT_GAME, 0);
      break;
    case 1:
      if (master || game_settings.demo_state == DEMO_PLAYING) break;
      menu_cursor_saved[SAVED_IN_GAME] = 1;
      set_menu_page(MENU_SAVE_PREPARE);
      set_view_window(0, 0, frame_width - 1, frame_height - 1);
      break;
    case 2:
      if (master) break;
      menu_cursor_saved[SAVED_IN_GAME] = 2;
      set_menu_page(MENU_LOAD);
      break;
    case 3:
      menu_cursor_saved[SAVED_IN_GAME] = 3;
      open_menu_page(MENU_OPTIONS, 0);
      break;
    case 4:
      flush_key_chars();
      open_key_sheet();
      close_menus_and_resume();
      break;
    case 5:
      if (crowd) break;
      menu_cursor_saved[SAVED_IN_GAME] = 5;
      open_menu_page(MENU_QUIT_TO_TITLE, 0);
      break;
    case 6:
      menu_cursor_saved[SAVED_IN_GAME] = 6;
      open_menu_page(MENU_QUIT, 0);
      break;
    case -1: close_menus_and_resume(); break;
    default: break;
  }
  open_quit_page_on_q();
  static const char* const ROWS[7] = {"NEW GAME", "SAVE GAME", "LOAD GAME", "OPTIONS", " HELP", "QUIT TO TITLE",
                                      "QUIT GAME"};
  const uint8_t m = master ? 1 : 0;
  const uint8_t greyed[7] = {m, m, m, 0, 0, static_cast<uint8_t>(crowd ? 1 : 0), 0};
  draw_rows(ROWS, greyed, 7, 67, 16);
}

void run_episode_page() {
  draw_menu_title("SELECT AN EPISODE");
  const std::string user_map = menu_services().user_map_name();
  // The user map, when there is one, takes the extra row after the last episode, so its index
  // equals VOLUME_COUNT.
  const int32_t rows = user_map.empty() ? VOLUME_COUNT : VOLUME_COUNT + 1;
  const int16_t chosen = probe_menu_cursor(SCREEN_CENTRE_X, 60, 20, rows);
  if (chosen >= 0) {
    const bool user_row = chosen == VOLUME_COUNT;
    // The user map is stored as level 7 of episode 0, the same slot the multiplayer page uses.
    game_settings.episode_choice = user_row ? 0 : chosen;
    game_settings.level_choice = user_row ? 7 : 0;
    open_menu_page(MENU_SKILL, 1);
  } else if (chosen == -1) {
    back_to_main_menu();
  }
  for (int32_t row = 0; row < VOLUME_COUNT; ++row) {
    const std::string title = table_text(episode_titles[row], TITLE_BYTES);
    draw_big_font_text(SCREEN_CENTRE_X, 60 + 20 * row, 0, 0, title.c_str());
  }
  if (user_map.empty()) return;
  draw_big_font_text(SCREEN_CENTRE_X, 140, 0, 0, "USER MAP");
  draw_proportional_text_pal(SCREEN_CENTRE_X, 143, user_map.c_str(), static_cast<int8_t>(16 + pulse()), 2);
}

// Going back still draws the rows for this frame and then returns; a chosen row falls through to
// the start. Row 2, for example, stores skill 3, plays sound 107 and leaves enemy respawn off,
// while row 3 stores skill 4 and turns it on.
void run_skill_page() {
  draw_menu_title("SELECT SKILL");
  const int16_t chosen = probe_menu_cursor(SCREEN_CENTRE_X, 70, 19, SKILL_ROWS);
  if (chosen == -1) {
    flush_key_chars();
    open_menu_page(MENU_EPISODE, 0);
  }
  for (int32_t row = 0; row < SKILL_ROWS; ++row) {
    const std::string title = table_text(skill_titles[row], TITLE_BYTES);
    draw_big_font_text(SCREEN_CENTRE_X, 70 + 19 * row, 0, 0, title.c_str());
  }
  if (chosen < 0) return;
  pending_start_sound = static_cast<int16_t>(SKILL_START_SOUNDS[chosen]);
  play_global_sound(SKILL_START_SOUNDS[chosen]);
  game_settings.skill_choice = chosen + 1;
  game_settings.enemy_respawn_choice = chosen == 3 ? 1 : 0;
  // Clears what an earlier multiplayer set-up may have left, including its no-monsters choice.
  game_settings.no_enemies = game_settings.no_enemies_choice = 0;
  game_settings.item_respawn_choice = game_settings.inventory_respawn_choice = 0;
  game_settings.player_count = 1;
  if (game_settings.episode_choice == 3) {
    // A black picture before the episode's opening scenes.
    screen_tile_queue_head = screen_tile_queue_tail = 0;
    set_view_window(0, 0, frame_width - 1, frame_height - 1);
    clear_view_window(0);
    finish_frame();
  }
  menu_services().start_new_game(static_cast<uint8_t>(game_settings.episode_choice),
                                 static_cast<uint8_t>(game_settings.level_choice), static_cast<uint8_t>(chosen + 1));
  menu_services().begin_level(BEGIN_NEW_LEVEL);
}

// With fewer than two players a yes exits at once, and so does a first yes outside a level. In a
// multiplayer level the first yes sets quit_request and a deadline, and the page stays open.
void run_quit_page() {
  draw_question("Are you sure you want to quit?", "(Y/N)", nullptr);
  const bool yes = yes_key_down();
  const int16_t answer = probe_question(false);
  if (yes) {
    flush_key_chars();
    if (quit_request == 0 && players_connected() >= 2) {
      if (!in_level()) {
        exit_with(" ");
      } else {
        quit_request = 1;
        quit_timeout = menu_clock() + QUIT_WAIT;
      }
    } else if (players_connected() < 2) {
      exit_with(" ");
    }
    // Tested on frames with a yes answer: a request made at count 1000 sets the deadline to 1120,
    // so a yes at 1121 or later exits.
    if (menu_clock() > quit_timeout && quit_request == 1) exit_with("Timed out.");
    return;
  }
  if (!no_answer(answer)) return;
  release(SCAN_N);
  quit_timeout = 0;
  // With the title flag set, the assignment drops the other flags and the clock is left alone;
  // otherwise the menu flag is cleared, the unrelated flags are kept and the clock resumes.
  if (flow_byte() & FLOW_TO_TITLE) {
    flow_byte() = FLOW_TO_TITLE;
  } else {
    flow_byte() &= static_cast<uint8_t>(~(FLOW_MENU | FLOW_TO_TITLE));
    resume_game_clock();
  }
}

void run_quit_to_title_page() {
  draw_question("Quit to Title?", "(Y/N)", nullptr);
  const bool yes = yes_key_down();
  const int16_t answer = probe_question(false);
  if (yes) {
    flush_key_chars();
    // The recording is closed first, because exit_with may not return.
    if (game_settings.demo_state == DEMO_RECORDING) menu_services().close_demo_recording();
    exit_with(" ");
  } else if (no_answer(answer)) {
    release(SCAN_N);
    close_menus_and_resume();
  }
}

// Reads the answer keys itself; probe_question runs just when no answer was found, and its result
// is ignored.
void run_abort_game_page() {
  draw_question("ABORT this game?", "(Y/N)", nullptr);
  if (yes_key_down()) {
    flush_key_chars();
    // Released so that the press that said yes is not still down when the episode page probes its
    // cursor.
    release(SCAN_SPACE, SCAN_ENTER, SCAN_KEYPAD_ENTER, SCAN_Y);
    open_menu_page(MENU_EPISODE, 0);
  } else if (any_down(SCAN_ESCAPE, SCAN_N) || (menu_mouse_buttons & 2)) {
    release(SCAN_ESCAPE, SCAN_N);
    resume_game_clock();
    flow_byte() &= static_cast<uint8_t>(~FLOW_MENU);
    play_global_sound(MENU_BACK_SOUND);
  } else {
    probe_question(false);
  }
}

void run_credits_page() {
  if (down(SCAN_ESCAPE)) {
    // Let go here, or the overlay would take the same press as a close.
    release(SCAN_ESCAPE);
    open_menu_page(MENU_MAIN, menu_cursor_saved[SAVED_MAIN]);
    return;
  }
  // The page number holds the picture: MENU_CREDITS plus 0, 1 or 2.
  const int32_t index = menu_page - MENU_CREDITS;
  int32_t next = index;
  if (any_down(SCAN_LEFT, SCAN_KEYPAD_4, SCAN_UP, SCAN_PAGE_UP, SCAN_KEYPAD_8)) {
    release(SCAN_LEFT, SCAN_KEYPAD_4, SCAN_UP, SCAN_PAGE_UP, SCAN_KEYPAD_8);
    play_global_sound(MENU_MOVE_SOUND);
    // Adding 2 steps back without going negative: from 0 it gives 2, from 2 it gives 1.
    next = (index + 2) % 3;
  } else if (any_down(SCAN_PAGE_DOWN, SCAN_ENTER, SCAN_SPACE, SCAN_KEYPAD_ENTER, SCAN_RIGHT, SCAN_DOWN, SCAN_KEYPAD_2, SCAN_KEYPAD_9, SCAN_KEYPAD_6)) {
    // Released so that one press turns one page.
    release(SCAN_PAGE_DOWN, SCAN_ENTER, SCAN_SPACE, SCAN_KEYPAD_ENTER, SCAN_RIGHT, SCAN_DOWN, SCAN_KEYPAD_2, SCAN_KEYPAD_9, SCAN_KEYPAD_6);
    play_global_sound(MENU_MOVE_SOUND);
    next = (index + 1) % 3;
  }
  if (next != index) set_menu_page(MENU_CREDITS + next);
  // Uses next, not index, so the new picture shows in the frame of the key press.
  put_tile(160, 100, static_cast<int16_t>(CREDITS_FIRST_PICTURE + next), 0, 0, CREDITS_FLAGS, whole_frame());
}

}  // namespace tolmar
