#include "platform/pad.h"

namespace tolmar {

// Seam: does nothing until the gamepad module exists.
void poll_gamepad() {}

}  // namespace tolmar
