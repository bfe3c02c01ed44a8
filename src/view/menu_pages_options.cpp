// The options, sound and parental-lock pages. Every change takes effect at
// once in the settings; the game writes its configuration at exit.
#include <algorithm>
#include <cstring>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "engine/palette.h"
#include "engine/world.h"
#include "gamesound/sounds.h"
#include "player/sector_anims.h"
#include "sound/mixer.h"
#include "sound/sound_settings.h"
#include "view/fonts.h"
#include "view/menu_keys.h"
#include "view/menu_services.h"
#include "view/menus.h"
#include "view/view_common.h"

namespace tolmar {

namespace {

using namespace menu_key;

// Runs the options, sound and adult-mode pages, one frame per call. The first two set
// menu_slider_row from the cursor before probing and keep choices on slider rows away from the
// toggles; then they pass the chosen row to the sliders and draw the rows from the changed
// settings. Adult mode keeps a typed password across frames until the line editor reports it
// finished, and locking or unlocking also swaps pictures on the animated walls.
constexpr int32_t NO_DEVICE = 13;
constexpr int32_t LABEL_X = 40;
constexpr int32_t VALUE_X = 240;
constexpr int32_t SLIDER_X = 247;
constexpr int16_t LOCKED_SCREEN = 1293;
constexpr int16_t LOCKED_PICTURE = 268;
constexpr int32_t PASSWORD_LENGTH = 19;
constexpr int16_t EDIT_AS_ASTERISKS = 998;

// The password being typed: never drawn as it is, emptied once used.
char typed_password[PASSWORD_LENGTH + 1] = {};

// The volatile pointer keeps the compiler from dropping the writes as dead stores; the terminator
// is cleared too.
void wipe_typed_password() {
  volatile char* p = typed_password;
  for (size_t i = 0; i < sizeof typed_password; ++i) p[i] = 0;
}

const char* on_off(int32_t value) { return value ? "ON" : "OFF"; }

void label(int32_t y, const char* text, uint8_t pal) { draw_big_font_text(LABEL_X, y, 0, pal, text); }
void value(int32_t y, const char* text, uint8_t pal) { draw_big_font_text(VALUE_X, y, 0, pal, text); }

bool mouse_controls() { return menu_services().controller_type() == 1; }

const uint8_t* local_palette() {
  const uint8_t* p = valid_player(local_player) ? players[local_player].screen_palette : nullptr;
  return p ? p : base_palette;
}

void toggle_options_row(int16_t row) {
  GameSettings& g = game_settings;
  switch (row) {
    case 0: g.detail_level = 1 - g.detail_level; break;
    case 1: g.shadows_on = 1 - g.shadows_on; break;
    case 2: g.tilt_view = 1 - g.tilt_view; break;
    case 6:
      if (mouse_controls()) g.mouse_aim_flipped = 1 - g.mouse_aim_flipped;
      break;
    case 7: open_menu_page(MENU_SOUND, 0); break;
    case 8: open_menu_page(MENU_PARENTAL_LOCK, 0); break;
    case 9:
      if (in_level())
        menu_services().close_demo_recording();
      else
        g.record_demo_requested = g.record_demo_requested == 0 ? 1 : 0;
      break;
    default: break;
  }
}

// The slider edits a 16-bit copy through its pointer, so a value is copied out first and written
// back afterwards. Slider y matches the label rows, 31 + 15 * row.
void options_sliders(int16_t chosen) {
  GameSettings& g = game_settings;
  int16_t size = static_cast<int16_t>(g.view_size);
  draw_menu_slider(SLIDER_X, 31 + 15 * 3, &size, -4, chosen == 3, 0, 0);
  g.view_size = size;
  int16_t gamma = static_cast<int16_t>(g.gamma_level);
  draw_menu_slider(SLIDER_X, 31 + 15 * 4, &gamma, 8, chosen == 4, 0, 0);
  if (gamma != g.gamma_level) {
    g.gamma_level = gamma;
    apply_brightness(g.gamma_level >> 2, local_palette());
  }
  int16_t sensitivity = static_cast<int16_t>(std::clamp(get_mouse_sensitivity() >> 10, 0, 63));
  if (!mouse_controls()) {
    draw_menu_slider(SLIDER_X, 31 + 15 * 5, &sensitivity, 4, 0, 0, 1);
    // Returning before the write-back keeps the stored sensitivity as it is when the mouse is not
    // the controller.
    return;
  }
  draw_menu_slider(SLIDER_X, 31 + 15 * 5, &sensitivity, 4, chosen == 5, 0, 0);
  // Written back each frame in steps of 1024, so 5000 becomes slider 4 and then 4096. Slider 0 is
  // stored as 1, not 0.
  const int32_t scaled = sensitivity << 10;
  set_mouse_sensitivity(scaled < 2 ? 1 : scaled);
}

void draw_options_rows() {
  const GameSettings& g = game_settings;
  const uint8_t mouse_pal = mouse_controls() ? 0 : 1;
  const uint8_t record_pal = (in_level() && g.record_demo_requested != 1) ? 1 : 0;
  static const char* const LABELS[10] = {"DETAIL", "SHADOWS", "SCREEN TILTING", "SCREEN SIZE", "BRIGHTNESS",
                                         "MOUSE SENSITIVITY", "MOUSE AIMING FLIP", "SOUNDS", "PARENTAL LOCK",
                                         "RECORD"};
  for (int32_t row = 0; row < 10; ++row)
    label(31 + 15 * row, LABELS[row], (row == 5 || row == 6) ? mouse_pal : row == 9 ? record_pal : 0);
  value(31, g.detail_level ? "HIGH" : "LOW", 0);
  value(46, on_off(g.shadows_on), 0);
  static const char* const TILT[3] = {"OFF", "ON", "FULL"};
  if (g.tilt_view >= 0 && g.tilt_view <= 2) value(61, TILT[g.tilt_view], 0);
  value(121, on_off(g.mouse_aim_flipped == 1), mouse_pal);
  value(166, on_off(g.record_demo_requested == 1), record_pal);
}

bool sound_off() { return !sound_toggle || fx_device == NO_DEVICE; }

bool music_blocked() { return music_device == NO_DEVICE || (uart_8250 && players_connected() >= 2); }

// Entry 0 serves the menus, demo playback and slots outside the table. Level songs start at entry
// 4, so slot 2 gives entry 6.
const char* current_song() {
  if (game_settings.demo_state == DEMO_PLAYING || !in_level() || level_slot < 0 ||
      level_slot + 4 >= MUSIC_TABLE_SIZE)
    return music_file_names[0];
  return music_file_names[4 + level_slot];
}

// Rows that break reset menu_slider_row, even when the setting was blocked; row 0 without a device
// returns before that.
void toggle_sound_row(int16_t row) {
  switch (row) {
    case 0:
      if (fx_device == NO_DEVICE) return;
      sound_toggle = 1 - sound_toggle;
      if (sound_toggle == 0) {
        mixer_drop_all_voices();
        clamp_sound_locks();
      }
      break;
    case 1:
      if (music_blocked()) break;
      music_toggle = 1 - music_toggle;
      if (music_toggle == 0) {
        mixer_pause_song();
      } else {
        // One byte longer than a table name and zeroed, so a name that fills its whole field still
        // ends in a zero.
        char song[MUSIC_FILE_BYTES + 1] = {};
        std::memcpy(song, current_song(), MUSIC_FILE_BYTES);
        play_song_file(song);
        // Turning music off paused the song, so the pause has to be lifted as well.
        mixer_unpause_song();
      }
      break;
    case 4:
      if (!sound_off()) voice_toggle = 1 - voice_toggle;
      break;
    case 5:
      if (!sound_off()) ambience_toggle = 1 - ambience_toggle;
      break;
    case 6:
      if (sound_off()) break;
      reverse_stereo = 1 - reverse_stereo;
      mixer_set_swap_stereo(reverse_stereo);
      break;
    default: return;
  }
  menu_slider_row = 0;
}

// Volumes run from 0 to 255 and sliders from 0 to 63, so a volume loses its low two bits: 203
// becomes slider 50 and then 200. The mixer is told when the new volume differs from the old one,
// so an untouched slider at 200 makes no call.
void volume_sliders(int16_t chosen) {
  const int32_t old_fx = fx_volume;
  int16_t fx = static_cast<int16_t>(std::clamp(old_fx, 0, 255) >> 2);
  draw_menu_slider(SLIDER_X, 50 + 16 * 2, &fx, 4, chosen == 2 && fx_device != NO_DEVICE, 0, sound_off() ? 1 : 0);
  if (old_fx != fx) {
    fx_volume = fx * 4;
    if (old_fx != fx * 4) mixer_set_effects_level(fx * 4);
  }
  const int32_t old_music = music_volume;
  int16_t music = static_cast<int16_t>(std::clamp(old_music, 0, 255) >> 2);
  const bool music_off = !music_toggle || music_blocked();
  draw_menu_slider(SLIDER_X, 50 + 16 * 3, &music, 4, chosen == 3 && !music_blocked(), 0, music_off ? 1 : 0);
  music_volume = music * 4;
  if (old_music != music * 4) mixer_set_music_level(music * 4);
}

// SOUND is greyed by a missing device alone, because sound that is switched off can still be
// switched on there. The rows that depend on sound are greyed in both cases.
void draw_sound_rows() {
  const uint8_t fx_pal = sound_off() ? 1 : 0;
  const bool music_off = !music_toggle || music_blocked();
  label(50, "SOUND", fx_device == NO_DEVICE ? 1 : 0);
  label(66, "MUSIC", music_device == NO_DEVICE ? 1 : 0);
  label(82, "SOUND VOLUME", fx_pal);
  label(98, "MUSIC VOLUME", music_off ? 1 : 0);
  label(114, "BRAX TALK", fx_pal);
  label(130, "AMBIENCE", fx_pal);
  label(146, "FLIP STEREO", fx_pal);
  value(50, on_off(!sound_off()), 0);
  value(66, on_off(!music_off), 0);
  value(114, on_off(voice_toggle), fx_pal);
  value(130, on_off(ambience_toggle), fx_pal);
  value(146, on_off(reverse_stereo), fx_pal);
}

bool password_set() { return game_settings.lock_password[0] != 0; }

void start_password_entry() {
  wipe_typed_password();
  open_menu_page(MENU_PASSWORD_ENTRY, menu_cursor);
  menu_services().set_typing_position(0);
  flush_key_chars();
}

// Results other than 1 leave the buffer for the next frame. On 1, a lock with a password set needs
// a match to open; otherwise the text becomes the new password. A mismatch leaves the lock on and
// still returns to the lock page.
void take_typed_password() {
  draw_proportional_text(SCREEN_CENTRE_X, 102, "ENTER PASSWORD", 0, TEXT_FLAGS);
  const int16_t typed = menu_services().edit_text_line(SCREEN_CENTRE_X, 114, typed_password, PASSWORD_LENGTH,
                                                       EDIT_AS_ASTERISKS);
  if (typed != 1) return;
  if (password_set() && game_settings.adult_lock) {
    if (menu_services().lock_password_matches(typed_password)) {
      game_settings.adult_lock = 0;
      unlock_adult_walls();
    }
  } else {
    menu_services().set_lock_password(typed_password);
  }
  wipe_typed_password();
  set_menu_page(MENU_PARENTAL_LOCK);
  // The Enter that ended the typing must not also choose a row on the lock page.
  release(SCAN_ENTER, SCAN_KEYPAD_ENTER);
  flush_key_chars();
}

}  // namespace

void run_options_page() {
  draw_menu_panel_and_title(10, "OPTIONS");
  menu_slider_row = (menu_cursor >= 3 && menu_cursor <= 5) ? 1 : 0;
  const int16_t chosen = probe_menu_cursor(46, 31, 15, 10);
  if (chosen == -1) {
    back_to_main_menu();
  } else if (chosen >= 0 && menu_slider_row == 0) {
    toggle_options_row(chosen);
  }
  options_sliders(chosen);
  draw_options_rows();
}

void run_sound_page() {
  draw_menu_title("SOUNDS");
  menu_slider_row = (menu_cursor == 2 || menu_cursor == 3) ? 1 : 0;
  const int16_t chosen = probe_menu_cursor(40, 50, 16, 7);
  if (chosen == -1) {
    if (in_level())
      close_menus_and_resume();
    else
      open_menu_page(MENU_OPTIONS, 0);
  } else if (chosen < 0 || chosen == 2 || chosen == 3) {
    menu_slider_row = 1;
  } else {
    toggle_sound_row(chosen);
  }
  volume_sliders(chosen);
  draw_sound_rows();
}

void run_parental_lock_page() {
  draw_menu_title("ADULT MODE");
  const int16_t chosen = probe_menu_cursor(60, 66, 16, 2);
  if (chosen == -1) {
    // Leaving in the middle of typing must not keep half a password.
    wipe_typed_password();
    open_menu_page(MENU_OPTIONS, 0);
    return;
  }
  draw_big_font_text(60, 66, 0, 0, "ADULT MODE");
  draw_big_font_text(60, 82, 0, 0, "ENTER PASSWORD");
  // The wording is reversed: lock 0 means adult mode is ON.
  draw_big_font_text(260, 66, 0, 0, game_settings.adult_lock == 0 ? "ON" : "OFF");
  if (menu_page == MENU_PASSWORD_ENTRY) return take_typed_password();
  if (chosen == 0) {
    // Locking needs no password. Unlocking goes through password entry if one is set.
    if (game_settings.adult_lock != 1) {
      game_settings.adult_lock = 1;
      lock_adult_walls();
    } else if (!password_set()) {
      game_settings.adult_lock = 0;
      unlock_adult_walls();
    } else {
      start_password_entry();
    }
  } else if (chosen == 1) {
    start_password_entry();
  }
}

// Swaps certain pictures on the listed animated walls: 1280 becomes 1293, while 1289 and 1298
// become 268. The old number is not saved here; unlock_adult_walls relies on wall.extra to hold
// it.
void lock_adult_walls() {
  const int32_t count = std::clamp<int32_t>(animated_wall_count, 0, MAX_ANIMATED_WALLS);
  for (int32_t i = 0; i < count; ++i) {
    const int16_t w = animated_walls[i].wall;
    if (!valid_wall(w)) continue;
    int16_t& pic = walls[w].picnum;
    if (pic == 1280)
      pic = LOCKED_SCREEN;
    else if (pic == 1289 || pic == 1298)
      pic = LOCKED_PICTURE;
  }
}

// Takes the picture back from wall.extra for each valid listed wall, whether or not the lock
// changed it. A negative extra means there is nothing to restore, and pictures 357 to 359 are kept
// as they are.
void unlock_adult_walls() {
  const int32_t count = std::clamp<int32_t>(animated_wall_count, 0, MAX_ANIMATED_WALLS);
  for (int32_t i = 0; i < count; ++i) {
    const int16_t w = animated_walls[i].wall;
    if (!valid_wall(w)) continue;
    Wall& wall = walls[w];
    if (wall.extra >= 0 && (wall.picnum < 357 || wall.picnum > 359)) wall.picnum = wall.extra;
  }
}

}  // namespace tolmar
