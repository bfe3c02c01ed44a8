// This build has no router control and no internet-address search yet:
// hosting goes on without forwarding, and says so once; the router check
// finishes at once with no router found, and no internet address is ever
// known.
#include <atomic>

#include "net/net_log.h"
#include "net/portmap.h"

namespace tolmar {

namespace {

std::atomic<bool> UNAVAILABLE_LOGGED{false};
std::atomic<bool> ROUTER_CHECK_LOGGED{false};

}  // namespace

void start_port_forwarding(uint16_t port, bool enabled) {
  if (enabled && !UNAVAILABLE_LOGGED.exchange(true))
    net_log("router: port forwarding is not available in this build; forward UDP " + std::to_string(port) +
            " by hand");
}

void stop_port_forwarding() {}

ForwardStatus forward_status() { return {}; }

void start_router_check_thread() {
  if (!ROUTER_CHECK_LOGGED.exchange(true)) net_log("router: router discovery is not available in this build");
}

void check_router_once() { start_router_check_thread(); }

std::optional<std::vector<RouterInfo>> router_status() { return std::vector<RouterInfo>{}; }

void start_public_address_providers() {}

void rediscover_public_address() {}

std::optional<PublicAddress> public_address_status() { return std::nullopt; }

}  // namespace tolmar
