#pragma once
// The CONTROLS page's game functions and its key changes: binding the next
// key pressed, clearing a key, and putting every key back to its default.
#include <array>
#include <cstdint>
#include <string_view>

#include "frontend/launcher_state.h"

namespace tolmar {

struct ControlFunction {
  std::string_view label;
  std::string_view name;  // the [KeyDefinitions] key
};
inline constexpr size_t CONTROL_FUNCTION_COUNT = 52;
extern const std::array<ControlFunction, CONTROL_FUNCTION_COUNT> CONTROL_FUNCTIONS;
// CONTROLS rows: the functions, then "RESET ALL KEYS TO DEFAULTS".
inline constexpr uint64_t CONTROLS_RESET_ROW = CONTROL_FUNCTION_COUNT;

// Binds the key of `scan` to the selected function in `key_column`, taking
// it from any other function that had it; a key without a name binds nothing.
void bind_captured_key(LauncherState& state, uint8_t scan);
// Empties the selected function's key in `key_column`.
void clear_selected_key(LauncherState& state);
void reset_all_keys(LauncherState& state);

}  // namespace tolmar
