#pragma once
// The gamepad as the pump calls it.

namespace tolmar {

// Drains gamepad events into the input state. Does nothing until the
// gamepad module exists.
void poll_gamepad();

}  // namespace tolmar
