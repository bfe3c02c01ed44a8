#pragma once
// Puts the process-wide input state back to how a fresh run finds it.
#include "platform/input.h"

namespace tolmar {

inline void reset_input_for_test() {
  input_state() = InputState{};
  for (uint8_t& down : key_down) down = 0;
  last_scancode = 0;
  ctrl_held = 0;
  function_bits[0] = function_bits[1] = 0;
  previous_function_bits[0] = previous_function_bits[1] = 0;
  pad_function_bits = 0;
  TEXT_CAPTURE.reset();
  set_platform_service_hook(nullptr);
}

}  // namespace tolmar
