#include "platform/relaunch.h"

#include "platform/platform.h"

namespace tolmar {

// Seam: only gives the pointer back until the relaunch module exists.
void relaunch_at_exit() { release_pointer(); }

}  // namespace tolmar
