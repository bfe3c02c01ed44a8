#pragma once
// The launcher's frame loop and the actions its keys lead to: Enter and Esc
// on every screen, the text fields, row movement, copying and pasting, and
// the start of hosting and joining.
#include <cstdint>

#include "frontend/launcher_state.h"
#include "platform/input.h"

namespace tolmar {

// Scan codes the launcher reacts to (the game's own key table).
inline constexpr uint8_t SCAN_ESCAPE = 1;
inline constexpr uint8_t SCAN_BACKSPACE = 14;
inline constexpr uint8_t SCAN_TAB = 15;
inline constexpr uint8_t SCAN_ENTER = 28;
inline constexpr uint8_t SCAN_C = 46;
inline constexpr uint8_t SCAN_V = 47;
inline constexpr uint8_t SCAN_UP = 90;
inline constexpr uint8_t SCAN_DELETE = 95;
inline constexpr uint8_t SCAN_KEYPAD_ENTER = 104;
inline constexpr uint8_t SCAN_DOWN = 106;
inline constexpr uint8_t SCAN_LEFT = 107;
inline constexpr uint8_t SCAN_RIGHT = 108;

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
