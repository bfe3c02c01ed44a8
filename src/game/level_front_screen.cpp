// The front screen shown while a level loads: "ENTERING" and the level's
// title over the loading picture, faded in from black.
#include <cstring>
#include <string>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "engine/frame_end.h"
#include "engine/palette.h"
#include "engine/screen_tiles.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "game/game_settings.h"
#include "game/game_view.h"
#include "game/level_entry.h"
#include "game/level_setup.h"
#include "platform/input.h"
#include "view/fonts.h"
#include "view/menus.h"

namespace tolmar {

namespace {

constexpr int16_t LOADING_PICTURE = 3281;
constexpr int32_t SCREEN_CENTRE_Y = 100;
constexpr int32_t FULL_ZOOM = 65536;
constexpr uint8_t LOADING_PICTURE_FLAGS = 74;
constexpr int32_t FADE_STEP = 7;
constexpr int32_t FADE_STEPS = 9;
constexpr int32_t FADE_FULL = 64;
constexpr int8_t USER_MAP_NAME_SHADE = 14;
constexpr uint8_t USER_MAP_NAME_REMAP = 2;

// The base palette darkened by k/64, each component rounded up in the
// darkening, shown with the brightness setting.
void show_faded_palette(int32_t k) {
  uint8_t faded[PALETTE_BYTES];
  for (int32_t i = 0; i < PALETTE_BYTES; ++i) {
    int32_t c = base_palette[i];
    // For c = 200 and k = 7 the darkening is (1400 + 63) / 64 = 22, which leaves 178. At k = 0 it
    // is 63 / 64 = 0 and the colour is unchanged.
    faded[i] = static_cast<uint8_t>(c - (c * k + FADE_FULL - 1) / FADE_FULL);
  }
  apply_brightness(game_settings.gamma_level >> 2, faded);
}

bool entering_user_map() {
  const GameSettings& g = game_settings;
  // This goes by the level and episode in effect, not by the menu's choice.
  return user_map_name[0] != '\0' && g.level == USER_MAP_LEVEL && g.episode == 0;
}

void draw_level_title() {
  const GameSettings& g = game_settings;
  if (entering_user_map()) {
    draw_big_font_text(SCREEN_CENTRE_X, 90, 0, 0, "ENTERING USER MAP");
    // The length is bounded by the buffer, so a name that fills it without a final zero is still
    // read correctly.
    std::string name(user_map_name, strnlen(user_map_name, sizeof user_map_name));
    draw_proportional_text_pal(SCREEN_CENTRE_X, 100, name.c_str(), USER_MAP_NAME_SHADE, USER_MAP_NAME_REMAP);
    return;
  }
  draw_big_font_text(SCREEN_CENTRE_X, 90, 0, 0, "ENTERING");
  // A level outside the title table keeps the "ENTERING" line and goes without a title.
  if (g.episode < 0 || g.episode >= VOLUME_COUNT || g.level < 0 || g.level >= LEVELS_PER_VOLUME) return;
  const char* title = level_titles[g.episode * LEVELS_PER_VOLUME + g.level];
  std::string text(title, strnlen(title, TITLE_BYTES));
  draw_big_font_text(SCREEN_CENTRE_X, 114, 0, 0, text.c_str());
}

void draw_loading_picture() {
  // The centre is passed in 16.16 fixed point, where the zoom of 65536 stands for full size.
  draw_screen_tile(SCREEN_CENTRE_X << 16, SCREEN_CENTRE_Y << 16, FULL_ZOOM, 0, LOADING_PICTURE, 0, 0,
                   LOADING_PICTURE_FLAGS, 0, 0, frame_width - 1, frame_height - 1);
}

}  // namespace

void show_loading_screen(const char* text) {
  clear_view_window(0);
  // The full palette is set at once, so this screen appears without a fade.
  apply_brightness(game_settings.gamma_level >> 2, base_palette);
  draw_loading_picture();
  draw_big_font_text(SCREEN_CENTRE_X, 105, 0, 0, text);
  finish_frame();
}

void show_level_front_screen() {
  PlayerState& local = players[local_player];
  local.screen_palette = base_palette;
  // Demo playback leaves before the view size is changed, so there is nothing to put back.
  if (game_settings.demo_state == DEMO_PLAYING) return show_loading_screen("LOADING...");
  // The old picture darkens by 0, 7, 14 and so on up to 56 of 64.
  for (int32_t step = 0; step < FADE_STEPS; ++step) show_faded_palette(step * FADE_STEP);
  int32_t view_size = game_settings.view_size;
  // The loading picture is drawn with view size 0. The setting is put back at the end, but the
  // window itself stays as it is until update_view_window runs again.
  game_settings.view_size = 0;
  update_view_window();
  clear_view_window(0);
  draw_loading_picture();
  draw_level_title();
  // The new picture goes up while the palette is still darkened by 56/64, and the fade in starts
  // from 63/64, so it emerges from near black.
  finish_frame();
  // The last step still darkens by 7/64; the level's palette restores it.
  for (int32_t step = 0; step < FADE_STEPS; ++step) show_faded_palette(63 - step * FADE_STEP);
  // Characters typed during the fades are dropped here and do not carry over into the level.
  flush_key_chars();
  game_settings.view_size = view_size;
}

}  // namespace tolmar
