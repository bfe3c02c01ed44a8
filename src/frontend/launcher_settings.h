#pragma once
// The SETUP screen and the settings pages behind it (CONTROLS, MOUSE,
// SOUND, SCREEN, GAMEPAD): how they are drawn and how Left and Right change
// the selected setting in "TOLMAR.CFG".
#include <cstdint>

#include "frontend/launcher_state.h"
#include "frontend/menu_text.h"

namespace tolmar {

// Draws the current screen when it is one of SETUP and its pages, over the
// background the launcher already drew.
void draw_settings_screen(const LauncherState& state, LauncherFrame& frame);
// Changes the selected row's setting of the current option page by one
// step (-1 or +1) and saves the configuration.
void save_launcher_settings(LauncherState& state, int32_t step);

}  // namespace tolmar
