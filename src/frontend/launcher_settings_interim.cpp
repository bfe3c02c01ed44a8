// The settings pages are not built yet: each screen shows its title and the
// way back, and Left and Right change nothing.
#include <array>
#include <string_view>

#include "frontend/launcher_settings.h"
#include "frontend/launcher_screens.h"

namespace tolmar {

namespace {

constexpr std::array<std::string_view, LAUNCHER_SCREEN_COUNT> TITLES = {
    "", "", "", "", "", "SETUP", "CONTROLS", "MOUSE", "SOUND", "SCREEN", "GAMEPAD"};

}  // namespace

void draw_settings_screen(const LauncherState& state, LauncherFrame& frame) {
  draw_title(state, frame, TITLES[screen_index(state.screen)]);
  draw_footer(state, frame, "ESC: BACK");
}

void save_launcher_settings(LauncherState&, int32_t) {}

}  // namespace tolmar
