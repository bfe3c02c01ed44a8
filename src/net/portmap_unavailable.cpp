// This build has no router control yet: hosting goes on without forwarding,
// and says so once.
#include <atomic>

#include "net/net_log.h"
#include "net/portmap.h"

namespace tolmar {

namespace {

std::atomic<bool> UNAVAILABLE_LOGGED{false};

}  // namespace

void start_port_forwarding(uint16_t port, bool enabled) {
  if (enabled && !UNAVAILABLE_LOGGED.exchange(true))
    net_log("router: port forwarding is not available in this build; forward UDP " + std::to_string(port) +
            " by hand");
}

void stop_port_forwarding() {}

}  // namespace tolmar
