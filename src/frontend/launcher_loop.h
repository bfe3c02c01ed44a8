#pragma once
// The launcher's frame loop and the actions its keys lead to: Enter and Esc
// on every screen, the text fields, row movement, copying and pasting, and
// the start of hosting and joining.
#include <cstdint>

#include "frontend/launcher_state.h"
#include "platform/input.h"

namespace tolmar {

// Runs until an action ends the launcher; answers the action.
uint8_t launcher_loop(LauncherState& state);
// Enter on the current screen and row: LAUNCHER_STAY, or the action.
uint8_t launcher_confirm(LauncherState& state);
// Esc on the current screen.
void launcher_go_back(LauncherState& state);

// One event of the text capture; answers the action when it ends the
// launcher, else LAUNCHER_STAY.
uint8_t handle_launcher_event(LauncherState& state, const TextEvent& event);

// The number of rows of the current screen.
uint64_t launcher_row_count(const LauncherState& state);

}  // namespace tolmar
