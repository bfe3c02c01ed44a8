#pragma once
// Router port forwarding for a hosted game: one background run per start
// asks the routers found (UPnP, then NAT-PMP) to forward the game port,
// remembers what it opened so that stopping closes it, runs the port
// self-test, and keeps the status the launcher's lobby shows. A generation
// counter keeps a stopped or replaced run from writing anything.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/router_info.h"
#include "net/upnp.h"

namespace tolmar {

enum class SelfTest : uint8_t { no_answer = 0, came_back = 1, unknown = 2 };

struct ForwardStatus {
  std::optional<std::string> ok_text;     // what opened the port
  std::optional<std::string> error_text;  // why nothing did
  bool busy = false;                      // router attempts under way
  bool behind_other_nat = false;
  SelfTest self_test = SelfTest::unknown;
  // The port the router forwards from, once one did; a router may pick
  // another than the game port.
  std::optional<uint16_t> external_port;
};

extern std::atomic<uint32_t> FORWARD_GENERATION;

// Stops any earlier run, then starts a new one. With `ask_router` false no
// router is asked and only the self-test runs.
void start_port_forwarding(uint16_t port, bool ask_router);
// Closes what the last run opened and empties the status. Safe to call with
// nothing running, and while NET_STATE is held.
void stop_port_forwarding();
// The status, or the neutral one when no game is hosted.
ForwardStatus forward_status();

// --- what the run and the self-test write, each only while `generation`
// is current ---

void publish_forward_status(uint32_t generation, const RouterInfo& router);
void publish_forward_outcome(uint32_t generation, const std::optional<std::string>& failure,
                             const std::optional<std::string>& success, const std::vector<RouterInfo>& routers);
void mark_forward_done(uint32_t generation);
void publish_self_test(uint32_t generation, SelfTest result);

void port_forward_main(uint32_t generation, uint16_t port, bool ask_router);

}  // namespace tolmar
