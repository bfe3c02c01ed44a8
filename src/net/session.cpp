#include "net/session.h"

namespace tolmar {

// Seam: does nothing until the session module exists.
void announce_leave() {}

}  // namespace tolmar
