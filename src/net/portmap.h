#pragma once
// Router port forwarding for a hosted game: opened when hosting starts (when
// the user's router setting allows it) and closed when the session stops.
#include <cstdint>

namespace tolmar {

void start_port_forwarding(uint16_t port, bool enabled);
// Safe to call with nothing running, and while NET_STATE is held.
void stop_port_forwarding();

}  // namespace tolmar
