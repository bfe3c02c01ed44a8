// The driver has no gamepads: the local input reads none.
#include "platform/pad.h"

namespace tolmar {

PadAnalog read_pad_analog(bool) { return {}; }

}  // namespace tolmar
