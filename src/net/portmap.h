#pragma once
// Router port forwarding for a hosted game: opened when hosting starts (when
// the user's router setting allows it) and closed when the session stops;
// the background router check and the search for this machine's internet
// address, whose results the launcher reads every frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/router_info.h"

namespace tolmar {

void start_port_forwarding(uint16_t port, bool enabled);
// Safe to call with nothing running, and while NET_STATE is held.
void stop_port_forwarding();

// What the forwarding of the hosted game's port came to.
struct ForwardStatus {
  std::optional<std::string> ok_text;     // what opened the port
  std::optional<std::string> error_text;  // why no router opened it
  bool busy = false;
  bool behind_other_nat = false;
  uint8_t self_test = 2;  // 2 not yet known, 1 the probe came back, 0 no answer
};
inline constexpr uint8_t SELF_TEST_UNKNOWN = 2;
inline constexpr uint8_t SELF_TEST_PASSED = 1;
// A copy of the status; the neutral one while nothing is hosted.
ForwardStatus forward_status();

// Starts the router check on a thread of its own, once.
void start_router_check_thread();
// Forgets the last result and starts a fresh check.
void check_router_once();
// The routers the last finished check found, ranked; none while no check
// has finished.
std::optional<std::vector<RouterInfo>> router_status();

// Starts the search for this machine's internet address, once.
void start_public_address_providers();
// Forgets the address found and searches again (the network changed).
void rediscover_public_address();
struct PublicAddress {
  std::string address;  // dotted IPv4
  std::string label;    // the service that told it
};
std::optional<PublicAddress> public_address_status();

}  // namespace tolmar
