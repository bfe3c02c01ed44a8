// Stands in for the game's main routine until it exists: reads the setup file
// as the game's start-up does (and has a fatal error write it back), takes
// the network game the launcher started (its player count and own index) as
// the game will, starts the engine on the game data, sets the configured
// video mode and shows the 3D view of the sample level, sprites included,
// from its start, frame after frame, until the window is closed or Escape is
// pressed.
#include <cstdio>
#include <cstdlib>

#include "engine/engine_startup.h"
#include "engine/frame_end.h"
#include "engine/mapfile.h"
#include "engine/render_masked.h"
#include "engine/render_settings.h"
#include "engine/render_view.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "game/game.h"
#include "game/game_settings.h"
#include "game/setup.h"
#include "net/packet.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/present.h"
#include "platform/test_hooks.h"
#include "runtime/grp.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

constexpr uint8_t SCAN_ESCAPE = 0x01;
constexpr int32_t FRAME_PAUSE_MS = 16;
// The sample art's sky: four tiles around the turn, as a level sets it.
constexpr int16_t SAMPLE_SKY_TILES_LOG2 = 2;

struct ViewStart {
  int32_t x = 0, y = 0, z = 0;
  int16_t angle = 0;
  int16_t sector = -1;
};

// The configured mode, or 320 x 200 as the game falls back to.
void set_configured_video_mode() {
  if (set_video_mode(screen_mode, screen_width, screen_height) == 0) return;
  std::printf("\nVESA driver for ( %i * %i ) not found/supported!\n", screen_width, screen_height);
  set_video_mode(2, 320, 200);
}

// The parallax sky as a level sets it up.
void set_level_sky() {
  sky_kind = 0;
  sky_tiles_log2 = SAMPLE_SKY_TILES_LOG2;
  for (int32_t i = 0; i < (1 << SAMPLE_SKY_TILES_LOG2); ++i) sky_tile_offsets[i] = static_cast<int16_t>(i);
}

bool start_engine_on_game_data(ViewStart& start) {
  if (group_add_archive("TOLMAR.GRP") < 0) {
    std::fprintf(stderr, "tolmar: TOLMAR.GRP cannot be opened\n");
    return false;
  }
  if (start_engine() != 0) {
    std::fprintf(stderr, "tolmar: palette.dat is missing or refused\n");
    return false;
  }
  load_art_files("tiles000.art");
  char level[] = "LEVEL1.MAP";
  if (load_map(level, &start.x, &start.y, &start.z, &start.angle, &start.sector) != 0) {
    std::fprintf(stderr, "tolmar: LEVEL1.MAP cannot be loaded\n");
    return false;
  }
  set_level_sky();
  return true;
}

// One frame's view, in the order the game's view code calls the engine: the
// opaque pass of each view and its masked pass (no sprite animation yet),
// then the frame end.
void show_view(const ViewStart& start) {
  render_view(start.x, start.y, start.z, start.angle, 100, start.sector);
  draw_masked_pass();
  finish_frame();
}

// An orderly end: the settings go back to the setup file, the engine shuts
// down, and no relaunch follows.
[[noreturn]] void leave_on_escape() {
  save_setup_settings();
  shutdown_engine();
  request_quit();
  std::exit(0);
}

}  // namespace

void run_game(int32_t, char**) {
  run_test_hooks();
  set_exit_hook(&save_setup_settings);
  select_setup_file();
  load_setup_settings();
  // The player count and own index of a network game the launcher started.
  net_game_started();
  init_platform();
  ViewStart start;
  bool ready = start_engine_on_game_data(start);
  set_configured_video_mode();
  last_scancode = 0;
  for (;;) {
    if (ready) {
      show_view(start);
    } else {
      finish_frame();
    }
    // The last key pressed tells, as a press and its release can both fall
    // between two frames; keys pressed before the view was shown do not count.
    if (last_scancode == SCAN_ESCAPE) leave_on_escape();
    platform_sleep_ms(FRAME_PAUSE_MS);
  }
}

}  // namespace tolmar
