// The end of a level: the screen darkened and the game silenced, the
// episode's ending after its last level in a game of one player, then the
// totals or the statistics.
#include "actors/game_settings.h"
#include "actors/sound_voices.h"
#include "engine/frame_end.h"
#include "engine/palette.h"
#include "gamesound/sounds.h"
#include "platform/input.h"
#include "player/palettes.h"
#include "view/menus.h"
#include "view/screen_steps.h"
#include "view/screens.h"

namespace tolmar {

namespace {

// Plays what comes between a finished level and its totals. The outer function fades and silences
// the game, runs at most one of four episode endings, then resets palette, keys and clock. Each
// ending is a straight script that blocks on key waits, cut-scenes or the shared clock, and sets
// that clock to 0 where a scene counts from its start. With the adult lock on, an ending drops
// some scenes but still shows its closing picture, text or cut-scene.
constexpr int16_t FIRST_SCENE = 3260;
constexpr int16_t FIGURE_OPEN = 3261;
constexpr int16_t FIGURE_SHUT = 3262;
constexpr int16_t SEQUENCE_FIRST = 3263;
constexpr int16_t FIRST_CLOSING = 3292;
constexpr int16_t SECOND_CLOSING = 3293;
constexpr int32_t FIRST_ENDING_PALETTE = 4;
constexpr int32_t LOCKED_FROM = 200;

bool adult_content_shown() { return game_settings.adult_lock == 0; }

// The first episode's sequence at (86, 59): its tile at clock t, or -1.
int16_t sequence_tile(int32_t t) {
  if (t >= 391 && t <= 779) {
    if (t <= 510) return SEQUENCE_FIRST;
    // The second round of 390 is folded back: clock 640 gives 250, the second tile.
    int32_t m = t % 390;
    if (m >= 221 && m <= 260) return SEQUENCE_FIRST + 1;
    if (m >= 261 && m <= 290) return SEQUENCE_FIRST + 2;
    if (m >= 291 && m <= 320) return SEQUENCE_FIRST + 3;
    if (m >= 321 && m <= 350) return SEQUENCE_FIRST + 4;
    return SEQUENCE_FIRST + 5;
  }
  return t >= 750 ? SEQUENCE_FIRST + 5 : -1;
}

// The blinking figure at (176, 59): its tile at clock t, or -1.
int16_t figure_tile(int32_t t) {
  // A cycle of 120: clock 165 gives 45, the shut tile; from 91 on, and at 0, nothing is drawn.
  int32_t u = t % 120;
  if (u >= 1 && u <= 30) return FIGURE_OPEN;
  if (u >= 31 && u <= 60) return FIGURE_SHUT;
  if (u >= 61 && u <= 90) return FIGURE_OPEN;
  return -1;
}

void first_scene_frame(bool& spoken) {
  clear_whole_frame();
  draw_picture(0, 50, FIRST_SCENE, FIGURE_FLAGS);
  int32_t t = clock_now();
  int16_t sequence = sequence_tile(t);
  if (sequence >= 0) draw_picture(86, 59, sequence, FIGURE_FLAGS);
  if (sequence == SEQUENCE_FIRST + 2 && spoken) {
    play_global_sound(109);
    play_global_sound(69);
  }
  int16_t figure = figure_tile(t);
  if (figure >= 0) draw_picture(176, 59, figure, FIGURE_FLAGS);
  // First possible at clock 31; the caller's flag keeps this sound from starting again at every
  // blink.
  if (figure == FIGURE_SHUT && !spoken) {
    play_global_sound(230);
    spoken = true;
  }
  dispatch_messages();
  finish_frame();
}

void closing_picture(int16_t tile) {
  // Keys typed earlier are dropped, or the picture could vanish as soon as the wait began.
  flush_key_chars();
  // The first episode's scene leaves an alternative palette in use.
  use_palette(base_palette);
  draw_picture(0, 0, tile, PICTURE_FLAGS);
  finish_frame();
  slow_fade_in(1);
  wait_for_key();
  slow_fade_out();
}

void first_episode_ending() {
  if (adult_content_shown()) {
    draw_picture(0, 50, FIRST_SCENE, FIGURE_FLAGS);
    finish_frame();
    use_palette(alt_palettes[FIRST_ENDING_PALETTE]);
    slow_fade_in(0);
    flush_key_chars();
    set_clock(0);
    bool spoken = false;
    while (!key_typed()) first_scene_frame(spoken);
    slow_fade_out();
  }
  closing_picture(FIRST_CLOSING);
  stop_song();
  silence_game();
}

void second_episode_ending() {
  stop_song();
  clear_whole_frame();
  finish_frame();
  if (adult_content_shown()) {
    play_cutscene("cineov2.anm", 1);
    flush_key_chars();
    clear_whole_frame();
    finish_frame();
  }
  play_global_sound(14);
  slow_fade_out();
  clear_whole_frame();
  closing_picture(SECOND_CLOSING);
}

// A lock of 200 or more is taken to mean the line is still playing; is_sound comes first to keep
// the index in range.
bool sound_pinned(int32_t sound) { return is_sound(sound) && sound_cache[sound].lock >= LOCKED_FROM; }

// The closing lines, one after another while nobody presses a key; false
// when a key cut them short.
bool closing_lines() {
  for (int32_t sound = 289; sound <= 293; ++sound) {
    play_global_sound(sound);
    // A sound that is not pinned after the call is passed over at once.
    while (sound_pinned(sound)) {
      dispatch_messages();
      if (key_typed()) {
        silence_game();
        return false;
      }
    }
  }
  return true;
}

void third_episode_ending() {
  clear_whole_frame();
  if (adult_content_shown()) {
    slow_fade_in(0);
    play_cutscene("cineov3.anm", 2);
    flush_key_chars();
    // The pause after the cut-scene counts on the clock alone.
    int32_t until = clock_now() + 200;
    // Nothing here advances the clock: the wait relies on its being counted elsewhere, and keys do
    // not shorten it.
    while (clock_now() < until) {
    }
    clear_whole_frame();
    silence_game();
  }
  play_cutscene("ZUZAZAR.ANM", 3);
  if (adult_content_shown()) (void)closing_lines();
  flush_key_chars();
  set_clock(0);
  // At most 120 counts, less when a key comes; the flush before it keeps a key that cut the lines
  // short from ending this pause too.
  while (clock_now() <= 119 && !key_typed()) {
  }
  lower_sound_locks();
  flush_key_chars();
  clear_whole_frame();
}

void fourth_episode_ending() {
  clear_whole_frame();
  if (adult_content_shown()) {
    flush_key_chars();
    play_cutscene("vol4e1.anm", 8);
    clear_whole_frame();
    play_cutscene("vol4e2.anm", 10);
    clear_whole_frame();
    play_cutscene("vol4e3.anm", 11);
    clear_whole_frame();
  }
  silence_game();
  play_global_sound(288);
  flush_key_chars();
  use_palette(base_palette);
  // Black before the text is drawn, so that it comes up only with the fade.
  show_darkness(DARKNESS_BLACK);
  clear_whole_frame();
  draw_big_font_text(160, 60, 0, 0, "THANKS TO ALL OUR");
  draw_big_font_text(160, 76, 0, 0, "FANS FOR GIVING");
  draw_big_font_text(160, 92, 0, 0, "US BIG HEADS.");
  draw_big_font_text(160, 118, 0, 0, "LOOK FOR A BRAX ZOLTA 3D");
  draw_big_font_text(160, 134, 0, 0, "SEQUEL SOON.");
  finish_frame();
  fade_darkness(DARKNESS_BLACK, 3, 3);
  wait_for_key();
  fade_darkness(0, DARKNESS_BLACK, 3);
  clear_whole_frame();
  play_cutscene("BRAXTEAM.ANM", 4);
  wait_for_key();
  clear_whole_frame();
  show_darkness(DARKNESS_BLACK);
  lower_sound_locks();
}

void play_episode_ending(int32_t episode) {
  switch (episode) {
    case 0: first_episode_ending(); break;
    case 1: second_episode_ending(); break;
    case 2: third_episode_ending(); break;
    case 3: fourth_episode_ending(); break;
    default: break;
  }
}

}  // namespace

void show_level_end_screens(uint8_t mode) {
  const GameSettings& g = game_settings;
  fade_out();
  clear_whole_frame();
  finish_frame();
  empty_screen_tile_queue();
  silence_game();
  // A level left by its secret exit, or a call with a mode other than 0, goes straight on to the
  // totals.
  if (mode == 0 && connection_list[0] < 2 && g.return_to_title && g.secret_exit_taken == 0)
    play_episode_ending(g.episode);
  // An ending may leave another palette, waiting keys and any clock value behind.
  use_palette(base_palette);
  flush_key_chars();
  set_clock(0);
  lower_sound_locks();
  show_totals_and_statistics(mode);
}

}  // namespace tolmar
