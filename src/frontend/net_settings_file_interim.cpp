// The settings file itself is not written yet: every run starts from the
// defaults and what the user types, and nothing is kept for the next run.
#include "frontend/net_settings.h"

namespace tolmar {

void read_net_settings(NetSettings&) {}

void save_net_settings(const NetSettings&) {}

}  // namespace tolmar
