// The game keys: what acts on this machine only and never goes into the
// input record. Each key acts once per press: it is let go of as it is read.
#include "game/game_keys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "actors/sound_voices.h"
#include "engine/game_clock.h"
#include "engine/palette.h"
#include "engine/screen_capture.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "game/chat_entry.h"
#include "game/game_session.h"
#include "game/game_tick.h"
#include "game/game_view.h"
#include "game/input_sampling.h"
#include "game/messages.h"
#include "game/saves.h"
#include "gamesound/sounds.h"
#include "gamesound/taunts.h"
#include "game/game_exit.h"
#include "runtime/rt.h"
#include "sound/mixer.h"
#include "platform/input.h"
#include "sound/sound_settings.h"
#include "view/frame_view.h"
#include "view/menus.h"
#include "view/message_log.h"
#include "view/text_entry.h"

namespace tolmar {

namespace {

// The clock the overhead map's zoom was last looked at with.
int32_t map_zoom_clock = 0;

// Game functions by their configuration number.
enum KeyFunction : int32_t {
  AUTO_RUN = 8,
  SEND_MESSAGE = 37,
  MAP = 38,
  SHRINK_SCREEN = 39,
  ENLARGE_SCREEN = 40,
  SHOW_OPPONENTS_WEAPON = 43,
  MAP_FOLLOW_MODE = 44,
  SEE_COOP_VIEW = 45,
  TOGGLE_CROSSHAIR = 47,
};

constexpr uint8_t SCAN_ESCAPE = 1;
constexpr uint8_t SCAN_ENTER = 28;
constexpr uint8_t SCAN_SPACE = 57;
constexpr uint8_t SCAN_KEYPAD_ENTER = 104;
constexpr uint8_t SCAN_F1 = 59;  // F1..F10 are 59..68
constexpr uint8_t SCAN_F2 = 60;
constexpr uint8_t SCAN_F3 = 61;
constexpr uint8_t SCAN_F4 = 62;
constexpr uint8_t SCAN_F5 = 63;
constexpr uint8_t SCAN_F6 = 64;
constexpr uint8_t SCAN_F7 = 65;
constexpr uint8_t SCAN_F8 = 66;
constexpr uint8_t SCAN_F9 = 67;
constexpr uint8_t SCAN_F10 = 68;
constexpr uint8_t SCAN_F11 = 87;
constexpr uint8_t SCAN_F12 = 88;
constexpr uint8_t SCAN_LEFT_SHIFT = 42;
constexpr uint8_t SCAN_RIGHT_SHIFT = 54;
constexpr uint8_t SCAN_LEFT_ALT = 56;
constexpr uint8_t SCAN_RIGHT_ALT = 101;

constexpr int32_t SOUND_VIEW_SIZE = 158;
constexpr int32_t VIEW_SIZE_STEP = 4;
constexpr int32_t LAST_SONG_SLOT = 43;
constexpr int32_t FIRST_LEVEL_SONG = 4;
constexpr int16_t SONG_QUOTE = 26;
constexpr int16_t SCREENSHOT_QUOTE = 103;
constexpr int16_t DEAD_PLAYER_QUOTE = 118;
constexpr int32_t GAMMA_STEP = 4;
constexpr int32_t LAST_GAMMA = 28;
constexpr int32_t MIN_MAP_ZOOM = 48;
constexpr int32_t MAX_MAP_ZOOM = 2048;
constexpr uint8_t TAUNT_TICKS = 7;
constexpr int32_t WHOLE_TICK = 65536;  // draw_view fraction: the tick drawn where it ended

constexpr int32_t SAVE_MENU_PAGE = 350;
constexpr int32_t LOAD_MENU_PAGE = 300;
constexpr int32_t SOUND_MENU_PAGE = 700;
constexpr int32_t SAVE_NAME_PAGE = 360;  // + slot
constexpr int32_t QUIT_MENU_PAGE = 500;
constexpr int32_t QUICK_LOAD_PAGE = 15001;
constexpr int32_t NO_SAVE_YET_PAGE = 25000;

PlayerState& local() { return players[local_player & (MAX_PLAYERS - 1)]; }
void quote(int16_t q) { show_player_quote(local_player, q); }
void viewed_quote(int16_t q) { show_player_quote(viewed_player, q); }

// The function bits are packed 32 to a word: function 37 is bit 5 of word 1.
bool held(int32_t function) { return (function_bits[function >> 5] >> (function & 31)) & 1; }
// A held function acts once: it is let go of as it is taken.
bool take_function(int32_t function) {
  if (!held(function)) return false;
  release_function_keys(static_cast<uint32_t>(function));
  return true;
}
bool take_key(uint8_t scan) {
  if (!key_down[scan]) return false;
  key_down[scan] = 0;
  return true;
}
bool shift_down() { return key_down[SCAN_LEFT_SHIFT] || key_down[SCAN_RIGHT_SHIFT]; }
bool alt_down() { return key_down[SCAN_LEFT_ALT] || key_down[SCAN_RIGHT_ALT]; }
// Expects 0 or 1; the quote numbers worked out from the toggles rely on that.
int32_t flip(int32_t value) { return 1 - value; }

// The clock stands still while a menu or a help page is up.
void pause_game() {
  if (!stands_still_for_menus()) return;
  input_enabled = 0;
  // Setting the clock back to last_tic_clock drops the counts that have passed since, so they are
  // not owed as game time when play goes on.
  game_clock.store(last_tic_clock, std::memory_order_relaxed);
}

void stop_sounds() {
  (void)mixer_drop_all_voices();
  clamp_sound_locks();
}

// The cursor is written after set_menu_page, so the row given here stands whatever that call sets.
// Once FLOW_MENU is up, handle_function_keys returns early and leaves most keys to the menu.
void open_menu(int32_t page, int16_t cursor) {
  set_menu_page(page);
  menu_cursor = cursor;
  menu_prev_page = -1;
  local().flow_flags |= FLOW_MENU;
}

void whole_frame_view() {
  // The corners are inclusive: a 320 by 200 frame gives 0,0 to 319,199. Without a frame size there
  // is nothing to set.
  if (frame_width > 0 && frame_height > 0) set_view_window(0, 0, frame_width - 1, frame_height - 1);
}

// In a game of four ticks per packet only the first player saves and loads.
bool saves_refused() { return tics_per_packet == 4 && local_player != first_player; }
// Health below 1 is dead, so 1 is still alive.
bool local_player_dead() { return sprites[local().sprite & (MAX_SPRITES - 1)].extra < 1; }

// The picture a saved game carries, rendered from the player's eyes and
// kept in the save-screen file for the saved-game writer. A file that
// cannot be written only leaves the save without its picture.
void take_save_picture() {
  // The flag is up for this one draw_view and has to come down again below, or later frames would
  // be drawn as save pictures too.
  capture_save_screen = 1;
  draw_view(local_player, WHOLE_TICK);
  const uint8_t* picture = tile_pixels[SAVE_PICTURE_TILE];
  // The writer takes a fixed number of bytes, so a tile that is missing or smaller than that must
  // not be handed to it.
  if (picture && int32_t{tile_width[SAVE_PICTURE_TILE]} * tile_height[SAVE_PICTURE_TILE] >= SAVE_PICTURE_BYTES)
    (void)write_file_block(SAVE_SCREEN_FILE, picture, SAVE_PICTURE_BYTES);
  capture_save_screen = 0;
}

// A smaller view_size means a larger view, so enlarging subtracts: 8 becomes 4. Whether the sound
// plays is decided by the value before the step, above 0 for enlarging and up to 63 for shrinking.
void resize_view() {
  GameSettings& g = game_settings;
  if (take_function(ENLARGE_SCREEN)) {
    if (g.view_size > 0) (void)play_global_sound(SOUND_VIEW_SIZE);
    g.view_size -= VIEW_SIZE_STEP;
    update_view_window();
  }
  if (take_function(SHRINK_SCREEN)) {
    if (g.view_size <= 63) (void)play_global_sound(SOUND_VIEW_SIZE);
    g.view_size += VIEW_SIZE_STEP;
    update_view_window();
  }
}

// In each condition take_function comes last, so a key whose feature does not apply now is not
// used up.
void view_toggles() {
  GameSettings& g = game_settings;
  if ((g.game_mode == GAME_MODE_COOPERATIVE || g.demo_state == DEMO_PLAYING) && take_function(SEE_COOP_VIEW)) {
    viewed_player = next_player_in_chain(viewed_player);
    // A negative index marks the end of the chain, and the view starts over with the first player.
    if (viewed_player < 0) viewed_player = first_player;
    palette_changed = 1;
  }
  if (g.player_count > 1 && take_function(SHOW_OPPONENTS_WEAPON)) {
    g.draw_player_weapons = static_cast<uint8_t>(flip(g.draw_player_weapons));
    // The quote is chosen after the flip: 81 for on, 82 for off. The crosshair below works alike
    // with 20 and 21.
    viewed_quote(static_cast<int16_t>(82 - g.draw_player_weapons));
  }
  if (take_function(TOGGLE_CROSSHAIR)) {
    g.show_crosshair = flip(g.show_crosshair);
    viewed_quote(static_cast<int16_t>(21 - g.show_crosshair));
  }
  if (g.map_mode != 0 && take_function(MAP_FOLLOW_MODE)) {
    g.map_scroll = static_cast<uint8_t>(flip(g.map_scroll));
    // Scrolling starts from where the viewed player was, so the map does not jump when it is let
    // loose from him.
    if (g.map_scroll) {
      const PlayerState& v = players[viewed_player & (MAX_PLAYERS - 1)];
      g.map_follow[0] = v.prev_x;
      g.map_follow[1] = v.prev_y;
      g.map_follow[2] = v.prev_yaw;
    }
    quote(static_cast<int16_t>(83 + g.map_scroll));
  }
}

const char* level_song() {
  // Slots 0 to 43 pick names 4 to 47; a slot outside the range is pulled to its nearer end, so 50
  // also gives 47.
  return music_file_names[FIRST_LEVEL_SONG + std::clamp(level_slot, 0, LAST_SONG_SLOT)];
}

void next_song() {
  // This changes level_slot itself, so a later F5 names the new song. After slot 43 comes 0.
  level_slot = level_slot >= LAST_SONG_SLOT ? 0 : level_slot + 1;
  const char* song = level_song();
  std::snprintf(quote_texts[SONG_QUOTE], QUOTE_BYTES, "PLAYING %s", song);
  play_song_file(song);
  quote(SONG_QUOTE);
}

void send_chat_macro(int32_t n) {
  // n is the function key's number, 1 to 10, and the table starts at 0.
  const char* macro = game_settings.chat_macros[n - 1];
  add_message_line(macro);
  if (game_settings.player_count > 1) {
    uint8_t message[1 + CHAT_MACRO_SIZE] = {MSG_CHAT};
    // The length is bounded because a macro may fill its field with no terminator. None is sent
    // either: "HELLO" goes out as 6 bytes, the type and five letters.
    size_t length = strnlen(macro, CHAT_MACRO_SIZE);
    std::memcpy(message + 1, macro, length);
    send_to_other_players(message, static_cast<int32_t>(length + 1));
  }
}

// False while the wait after the last taunt still runs, or when no taunt was played; the others
// are told just when one was. They get the key's number, not the sound.
bool send_taunt(int32_t n) {
  if (taunt_timer != 0 || !play_taunt_from_key(n)) return false;
  taunt_timer = TAUNT_TICKS;
  if (game_settings.player_count > 1) {
    const uint8_t message[2] = {MSG_REMOTE_SOUND, static_cast<uint8_t>(n)};
    send_to_other_players(message, sizeof message);
  }
  return true;
}

// What the modifiers did to this frame's keys. "none" lets the plain keys run and "handled" ends
// the frame's keys. "skip_plain_keys" passes over the plain keys but still reaches the map,
// auto-run and brightness keys, which is how Shift+F11 gets through.
enum class Modified : uint8_t { none, handled, skip_plain_keys };

// Shift or Alt with F1..F10: the next song, a chat macro or a taunt.
Modified modified_function_key() {
  bool shift = shift_down();
  bool alt = alt_down();
  if (!shift && !alt) return Modified::none;
  int32_t n = 0;
  // All ten are read and let go of even after one is found, so with several down the highest
  // number wins and the rest are used up.
  for (int32_t k = 0; k < 10; ++k) {
    if (take_key(static_cast<uint8_t>(SCAN_F1 + k))) n = k + 1;
  }
  if (n == 0) return Modified::skip_plain_keys;
  const PlayerState& p = local();
  // Shift+F5 changes the song only while the song quote is still showing, so F5 comes first; at
  // other times it sends macro 5.
  if (shift && n == 5 && p.quote_timer > 0 && p.quote_number == SONG_QUOTE) {
    next_song();
    return Modified::handled;
  }
  // With both Shift and Alt down, Shift wins.
  if (shift) {
    send_chat_macro(n);
  } else if (!send_taunt(n)) {
    return Modified::skip_plain_keys;
  }
  redraw_border = 1;
  redraw_status_bar = 1;
  return Modified::handled;
}

void start_message() {
  // Characters already waiting, the opening key's own among them, would otherwise land in the
  // message.
  flush_key_chars();
  release_function_keys(SEND_MESSAGE);
  local().flow_flags |= FLOW_MESSAGE_ENTRY;
  chat_text[0] = '\0';
  typing_message = 0;
}

// Goes from closed to page 1, page 2 and closed again. All four keys are let go of together, so
// one press cannot turn two pages.
void next_help_page() {
  for (uint8_t k : {SCAN_F1, SCAN_SPACE, SCAN_ENTER, SCAN_KEYPAD_ENTER}) key_down[k] = 0;
  GameSettings& g = game_settings;
  g.help_page = static_cast<uint8_t>(g.help_page + 1);
  if (g.help_page > 2) {
    g.help_page = 0;
    // Undoes the input lock pause_game set when the page opened; where the game does not stand
    // still, nothing was locked.
    if (stands_still_for_menus()) input_enabled = 1;
    update_view_window();
  } else {
    whole_frame_view();
    pause_game();
  }
}

void help_key() {
  bool page_up = game_settings.help_page != 0;
  // Space and the Enter keys count just while a page is up; otherwise they are left for other
  // uses.
  if (key_down[SCAN_F1] || (page_up && (key_down[SCAN_SPACE] || key_down[SCAN_ENTER] || key_down[SCAN_KEYPAD_ENTER])))
    next_help_page();
}

// Keys that end the frame's keys when they are refused.
enum class Keys : uint8_t { go_on, stop };

// Used by F2, and by F6 when there is no earlier save to repeat. A dead player gets a quote
// instead of the menu, and the rest of the frame's keys are dropped.
Keys open_save_menu() {
  if (local_player_dead()) {
    quote(DEAD_PLAYER_QUOTE);
    return Keys::stop;
  }
  open_menu(SAVE_MENU_PAGE, menu_cursor_saved[SAVED_SLOTS]);
  take_save_picture();
  stop_sounds();
  pause_game();
  viewed_player = local_player;
  return Keys::go_on;
}

Keys save_key() {
  // The demo test comes before take_key, so during playback F2 stays unread. A press refused by
  // saves_refused, however, is used up.
  if (game_settings.demo_state == DEMO_PLAYING || !take_key(SCAN_F2)) return Keys::go_on;
  if (saves_refused()) return Keys::stop;
  return open_save_menu();
}

Keys load_key() {
  if (!take_key(SCAN_F3)) return Keys::go_on;
  if (saves_refused()) return Keys::stop;
  open_menu(LOAD_MENU_PAGE, menu_cursor_saved[SAVED_SLOTS]);
  stop_sounds();
  pause_game();
  viewed_player = local_player;
  return Keys::go_on;
}

void sound_menu_key() {
  if (fx_device == NO_SOUND_DEVICE || !take_key(SCAN_F4)) return;
  stop_sounds();
  pause_game();
  open_menu(SOUND_MENU_PAGE, 0);
}

Keys quick_save_key() {
  if (!(local().flow_flags & FLOW_IN_GAME) || !take_key(SCAN_F6)) return Keys::go_on;
  if (saves_refused()) return Keys::stop;
  // No slot has been saved to yet, so the player picks one in the full menu.
  if (last_save_slot == -1) return open_save_menu();
  // Keys typed earlier must not end up in the save's name.
  flush_key_chars();
  if (local_player_dead()) {
    quote(DEAD_PLAYER_QUOTE);
    return Keys::stop;
  }
  int32_t slot = std::clamp(last_save_slot, 0, SAVE_SLOT_COUNT - 1);
  take_save_picture();
  // The entry opens on the slot's present name with typing at its end: "BASE" gives 4.
  typing_message = static_cast<int16_t>(strnlen(game_settings.save_slot_names[slot], SAVE_SLOT_NAME_SIZE - 1));
  // Each slot has its own page number: slot 3 opens page 363.
  open_menu(SAVE_NAME_PAGE + slot, static_cast<int16_t>(slot));
  stop_sounds();
  whole_frame_view();
  pause_game();
  return Keys::go_on;
}

void song_name_key() {
  if (music_device == NO_SOUND_DEVICE || !take_key(SCAN_F5)) return;
  // Shares its quote number with next_song, and modified_function_key looks for that number to
  // accept Shift+F5.
  std::snprintf(quote_texts[SONG_QUOTE], QUOTE_BYTES, "%s.  USE SHIFT-F5 TO CHANGE.",
                level_song());
  quote(SONG_QUOTE);
}

// The quote that says messages go off is still shown, once.
void message_switch_key() {
  if (!take_key(SCAN_F8)) return;
  GameSettings& g = game_settings;
  if (g.show_messages) {
    quote(24);
    g.show_messages = 0;
  } else {
    // The switch goes on before the quote, as a quote needs it on to be shown.
    g.show_messages = 1;
    quote(23);
  }
}

Keys quick_load_key() {
  if (!(local().flow_flags & FLOW_IN_GAME) || !take_key(SCAN_F9)) return Keys::go_on;
  if (saves_refused()) return Keys::stop;
  // With no earlier save the page that says so opens instead of the question.
  set_menu_page(last_save_slot >= 0 ? QUICK_LOAD_PAGE : NO_SAVE_YET_PAGE);
  stop_sounds();
  local().flow_flags |= FLOW_MENU;
  pause_game();
  return Keys::go_on;
}

void quit_menu_key() {
  if (!take_key(SCAN_F10)) return;
  open_menu(QUIT_MENU_PAGE, 0);
  stop_sounds();
  pause_game();
}

// The step grows with the zoom, so the map scales evenly: 4 counts at zoom 1024 give 64. Below 256
// the zoom counts as 256, so at 48 the same 4 counts still give 16 rather than 3.
int32_t zoom_step(int32_t zoom, int32_t dt) { return (dt * std::max(zoom, 256)) >> 6; }

void zoom_map(int32_t dt) {
  if (game_settings.map_mode == 0) return;
  int32_t& zoom = local().map_zoom;
  // Held, not taken, so the zoom runs on as long as the key is down. resize_view leaves these two
  // keys alone while the map is up.
  if (held(ENLARGE_SCREEN)) zoom += zoom_step(zoom, dt);
  if (held(SHRINK_SCREEN)) zoom -= zoom_step(zoom, dt);
  zoom = std::clamp(zoom, MIN_MAP_ZOOM, MAX_MAP_ZOOM);
}

// The keys without Shift or Alt, in their fixed order.
Keys plain_keys(int32_t dt) {
  if (game_settings.player_count > 1 && held(SEND_MESSAGE)) start_message();
  help_key();
  // A refused save ends the keys before F3 is even looked at.
  if (save_key() == Keys::stop || load_key() == Keys::stop) return Keys::stop;
  sound_menu_key();
  if (quick_save_key() == Keys::stop) return Keys::stop;
  if (take_key(SCAN_F7)) toggle_behind_view(local_player, 109, 110);
  song_name_key();
  message_switch_key();
  if (quick_load_key() == Keys::stop) return Keys::stop;
  quit_menu_key();
  zoom_map(dt);
  return Keys::go_on;
}

// Escape closes the map but remembers its mode, and the Map key brings that back. From mode 2,
// Escape gives 0 with 2 remembered, Map gives 2 again, and the next Map goes on to 0. Without a
// remembered mode the key steps 0, 1, 2, 0.
void map_keys() {
  GameSettings& g = game_settings;
  // While a camera is being looked through, Escape is not taken here.
  if (g.map_mode != 0 && local().camera_sprite == -1 && take_key(SCAN_ESCAPE)) {
    g.map_mode_before = g.map_mode;
    g.map_mode = 0;
    g.map_scroll = 0;
    update_view_window();
  }
  if (take_function(MAP)) {
    if (g.map_mode_before != g.map_mode && g.map_mode_before != 0) {
      g.map_mode = g.map_mode_before;
      g.map_mode_before = 0;
    } else {
      g.map_mode = g.map_mode_before = static_cast<uint8_t>((g.map_mode + 1) % 3);
    }
    palette_changed = 1;
    update_view_window();
  }
}

void brightness_key() {
  if (!take_key(SCAN_F11)) return;
  GameSettings& g = game_settings;
  g.gamma_level += shift_down() ? -GAMMA_STEP : GAMMA_STEP;
  // Eight settings, 0 to 28 in steps of 4, wrap both ways: 28 goes on to 0, and with Shift 0 goes
  // back to 28.
  if (g.gamma_level > LAST_GAMMA) g.gamma_level = 0;
  if (g.gamma_level < 0) g.gamma_level = LAST_GAMMA;
  int32_t level = g.gamma_level >> 2;
  if (local().screen_palette) apply_brightness(level, local().screen_palette);
  // The quotes lie in two runs: levels 0 to 4 use 29 to 33, levels 5 to 7 use 96 to 98.
  quote(static_cast<int16_t>(level <= 4 ? 29 + level : 91 + level));
}

}  // namespace

bool open_message_entry_from_title() {
  if (!held(SEND_MESSAGE)) return false;
  release_function_keys(SEND_MESSAGE);
  // Assigned, not added as in start_message: the menu flag and the other flags go down, so the
  // entry has the keys to itself.
  local().flow_flags = FLOW_MESSAGE_ENTRY;
  chat_text[0] = '\0';
  typing_message = 0;
  return true;
}

// Long: the keys in the order that decides which of two wins.
void handle_function_keys() {
  // The clock is noted on each call, before the returns below, so time spent in a menu does not
  // reach the map zoom as one large step.
  int32_t clock = game_clock.load(std::memory_order_relaxed);
  int32_t dt = clock - map_zoom_clock;
  map_zoom_clock = clock;
  if (game_settings.demo_state == DEMO_PLAYING) {
    // The sampled movement is dropped; the call is made for its side effects alone, as a demo's
    // input comes from its records.
    AnalogInput unused;
    sample_control_input(unused);
  }
  // Stands ahead of the return below, so a screenshot can be taken with a menu open.
  if (take_key(SCAN_F12)) {
    char name[] = "brax0000.pcx";
    if (capture_screen_pcx(name, 0) == 0) quote(SCREENSHOT_QUOTE);
    else show_save_message("SCREENSHOT NOT SAVED");
  }
  if (!alt_down() && game_settings.map_mode == 0) resize_view();
  // From here on the keys belong to the menu or the message entry while one is open, so they must
  // be left unread.
  if (local().input_lock == 1 || (local().flow_flags & (FLOW_MENU | FLOW_MESSAGE_ENTRY))) return;
  view_toggles();
  Modified modified = modified_function_key();
  if (modified == Modified::handled) return;
  // A refused key also skips the map, auto-run and brightness keys for this frame.
  if (modified == Modified::none && plain_keys(dt) == Keys::stop) return;
  map_keys();
  if (take_function(AUTO_RUN)) {
    game_settings.always_run = flip(game_settings.always_run);
    // 85 says off and 86 says on, as the flip has already been made.
    quote(static_cast<int16_t>(85 + game_settings.always_run));
  }
  brightness_key();
}

}  // namespace tolmar
