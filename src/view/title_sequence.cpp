// The opening: the logo cut-scene once, the two title pictures with their
// fades and the captions' animation, and in a network game the wait for the
// other players.
#include <iterator>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/sound_voices.h"
#include "engine/frame_end.h"
#include "engine/palette.h"
#include "gamesound/sounds.h"
#include "platform/input.h"
#include "player/palettes.h"
#include "view/fonts.h"
#include "view/screen_steps.h"
#include "view/screens.h"
#include "view/view_services.h"

namespace tolmar {

namespace {

constexpr int16_t TITLE_SPLASH = 2492;
constexpr int16_t TITLE_BACKGROUND = 2493;
constexpr int16_t CAPTION_NAME = 2497;
constexpr int16_t CAPTION_SUBTITLE = 2498;
constexpr int16_t CAPTION_TAG = 2502;
constexpr int32_t SPLASH_PALETTE = 3;
constexpr int32_t TITLE_PALETTE = 2;
constexpr int32_t SPLASH_CLOCKS = 840;
constexpr int32_t ANIMATION_CLOCKS = 980;
constexpr uint8_t LOGO_CUTSCENE_TYPE = 5;
constexpr int32_t GAME_START_SOUND = 213;

// The captions' sounds: the clock each becomes due and the sound.
struct CaptionSound {
  int32_t from;
  int32_t sound;
};
constexpr CaptionSound CAPTION_SOUNDS[] = {{121, 14}, {221, 14}, {280, 244}, {395, 14}};

void caption(int16_t tile, int32_t y, int32_t zoom) { draw_picture(SCREEN_CENTRE_X, y, tile, CENTRED_FLAGS, zoom); }

void start_title_song() { play_song_file(music_file_names[0]); }

void show_splash() {
  bool typed = key_typed();
  if (!typed && !view_services().logo_shown()) {
    dispatch_messages();
    play_cutscene("logo.anm", LOGO_CUTSCENE_TYPE);
    show_darkness(DARKNESS_BLACK);
    flush_key_chars();
  }
  clear_whole_frame();
  finish_frame();
  start_title_song();
  fade_out();
  use_palette(alt_palettes[SPLASH_PALETTE]);
  show_darkness(DARKNESS_BLACK);
  draw_picture(0, 0, TITLE_SPLASH, PICTURE_FLAGS);
  finish_frame();
  fade_in();
  set_clock(0);
  while (clock_now() < SPLASH_CLOCKS && !key_typed()) dispatch_messages();
}

void show_title_animation() {
  fade_out();
  clear_whole_frame();
  finish_frame();
  use_palette(alt_palettes[TITLE_PALETTE]);
  empty_screen_tile_queue();
  draw_picture(0, 0, TITLE_BACKGROUND, PICTURE_FLAGS);
  flush_key_chars();
  finish_frame();
  fade_in();
  set_clock(0);
  int32_t stage = 0;
  while (clock_now() < ANIMATION_CLOCKS && !key_typed()) {
    draw_picture(0, 0, TITLE_BACKGROUND, PICTURE_FLAGS);
    draw_title_captions(clock_now(), stage);
    dispatch_messages();
    finish_frame();
  }
}

}  // namespace

// The sounds are played from a stage counter rather than by the clock's
// windows so that each plays once, in order, even when a slow frame jumps
// over a window.
void draw_title_captions(int32_t t, int32_t& sound_stage) {
  if (t >= 121 && t <= 179) caption(CAPTION_NAME, 104, t * 1024 - 122880);
  if (t >= 180) caption(CAPTION_NAME, 104, CAPTION_ZOOM);
  if (t >= 221 && t <= 249) caption(CAPTION_SUBTITLE, 129, t * 2048 - 450560);
  if (t >= 250) caption(CAPTION_SUBTITLE, 129, CAPTION_ZOOM);
  if (t >= 280 && t <= 394) caption(CAPTION_TAG, 151, 1679360 - t * 4096);
  if (t >= 395) caption(CAPTION_TAG, 151, CAPTION_ZOOM);
  while (sound_stage >= 0 && sound_stage < static_cast<int32_t>(std::size(CAPTION_SOUNDS)) &&
         t >= CAPTION_SOUNDS[sound_stage].from) {
    play_global_sound(CAPTION_SOUNDS[sound_stage].sound);
    sound_stage += 1;
  }
}

void draw_title_captions_complete() {
  caption(CAPTION_NAME, 104, CAPTION_ZOOM);
  caption(CAPTION_SUBTITLE, 129, CAPTION_ZOOM);
  caption(CAPTION_TAG, 151, CAPTION_ZOOM);
}

// Long: the opening's steps in their fixed order.
void show_title_sequence() {
  view_services().set_input_enabled(0);
  flush_key_chars();
  clear_whole_frame();
  show_darkness(DARKNESS_BLACK);
  empty_screen_tile_queue();
  finish_frame();
  stop_song();
  if (connection_list[0] < 2) {
    show_splash();
    show_title_animation();
  } else {
    start_title_song();
    use_palette(alt_palettes[TITLE_PALETTE]);
    show_darkness(0);
  }
  if (game_settings.player_count > 1) {
    draw_picture(0, 0, TITLE_BACKGROUND, PICTURE_FLAGS);
    draw_title_captions_complete();
    draw_proportional_text(SCREEN_CENTRE_X, 190, "WAITING FOR PLAYERS", 14, 2);
    finish_frame();
  }
  view_services().wait_until_all_ready();
  empty_screen_tile_queue();
  clear_whole_frame();
  finish_frame();
  use_palette(base_palette);
  play_global_sound(GAME_START_SOUND);
  show_darkness(0);
  clear_whole_frame();
}

}  // namespace tolmar
