// Stands in for the game's main routine until the renderer can draw the
// game: reads the setup file as the game's start-up does (and has a fatal
// error write it back), takes the network game the launcher started (its
// player count and own index) as the game will, then shows frames through
// the platform's presentation and pump, so the window, the overlays and the
// screenshot series can be seen and tested. The picture is a chart of the
// archive's palette when it has one, else a test pattern; closing the window
// ends the program.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/setup.h"
#include "platform/platform.h"
#include "platform/present.h"
#include "platform/test_hooks.h"
#include "runtime/grp.h"
#include "runtime/rt.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

constexpr int32_t FRAME_W = 320;
constexpr int32_t FRAME_H = 200;

// The first 768 bytes of the archive's palette, 6-bit red, green, blue.
std::optional<std::vector<uint8_t>> archive_palette() {
  auto archive = open_group_archive(resolve_runtime_path("TOLMAR.GRP"));
  if (!archive) {
    std::fprintf(stderr, "tolmar: TOLMAR.GRP: %s\n", archive.error().text.c_str());
    return std::nullopt;
  }
  auto member = group_archive_lookup(archive.value(), "PALETTE.DAT");
  if (!member || member->size() < 768) return std::nullopt;
  return std::vector<uint8_t>(member->begin(), member->begin() + 768);
}

// Our own palette for the test pattern: grey, red, green and blue ramps.
std::vector<uint8_t> test_palette() {
  std::vector<uint8_t> rgb(768);
  for (int i = 0; i < 256; ++i) {
    int ramp = i / 64, level = i % 64;
    rgb[i * 3] = static_cast<uint8_t>(ramp == 0 || ramp == 1 ? level : 0);
    rgb[i * 3 + 1] = static_cast<uint8_t>(ramp == 0 || ramp == 2 ? level : 0);
    rgb[i * 3 + 2] = static_cast<uint8_t>(ramp == 0 || ramp == 3 ? level : 0);
  }
  return rgb;
}

int brightest_index(const std::vector<uint8_t>& rgb) {
  int best = 0;
  for (int i = 1; i < 256; ++i)
    if (rgb[i * 3] + rgb[i * 3 + 1] + rgb[i * 3 + 2] > rgb[best * 3] + rgb[best * 3 + 1] + rgb[best * 3 + 2])
      best = i;
  return best;
}

// A 16 x 16 chart of the palette with a moving marker, framed by a border of
// its brightest colour so that the picture's edges are always visible.
void draw_frame(std::vector<uint8_t>& frame, int border, int tick) {
  for (int y = 0; y < FRAME_H; ++y)
    for (int x = 0; x < FRAME_W; ++x) {
      int index = (y * 16 / FRAME_H) * 16 + x * 16 / FRAME_W;
      if (x < 2 || y < 2 || x >= FRAME_W - 2 || y >= FRAME_H - 2) index = border;
      else if (x / 4 == tick % (FRAME_W / 4) && y > FRAME_H - 12) index = border;
      frame[y * FRAME_W + x] = static_cast<uint8_t>(index);
    }
}

GameNetworkHooks NETWORK_HOOKS;

}  // namespace

void install_game_network_hooks(const GameNetworkHooks& hooks) { NETWORK_HOOKS = hooks; }

void run_game(int32_t, char**) {
  run_test_hooks();
  set_exit_hook(&save_setup_settings);
  select_setup_file();
  load_setup_settings();
  if (NETWORK_HOOKS.game_started) NETWORK_HOOKS.game_started();
  std::vector<uint8_t> palette = archive_palette().value_or(test_palette());
  int border = brightest_index(palette);
  init_platform();
  platform_set_palette(0, 256, palette.data());
  std::vector<uint8_t> frame(FRAME_W * FRAME_H);
  for (int tick = 0;; ++tick) {
    draw_frame(frame, border, tick);
    platform_show_frame(frame.data(), FRAME_W, FRAME_W, FRAME_H);
    platform_sleep_ms(16);
  }
}

}  // namespace tolmar
