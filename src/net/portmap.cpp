// Port forwarding runs and their status slots.
#include "net/portmap.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "net/address_class.h"
#include "net/adapters.h"
#include "net/detached_thread.h"
#include "net/natpmp.h"
#include "net/port_test.h"
#include "net/ssdp.h"

namespace tolmar {

// Opens the game port on a router from a background thread, and lets other threads start it, stop
// it and read how it went. start_port_forwarding raises this counter and hands the new value to
// port_forward_main, which passes it on to the publishing methods. Those go through
// write_if_current, where a value that no longer matches drops the write. Two locks guard the
// status and the open mapping, and no method here holds both at once.
std::atomic<uint32_t> FORWARD_GENERATION{0};

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto ROUTER_CHECK_WAIT = 6s;

std::mutex FORWARD_STATUS_LOCK;
std::optional<ForwardStatus> FORWARD_STATUS;
std::mutex ACTIVE_MAPPING_LOCK;
std::optional<PortMapping> ACTIVE_MAPPING;

// Runs `change` on the status (filled with the neutral one when empty),
// only while `generation` is still the current run's.
template <typename Change>
void write_if_current(uint32_t generation, Change change) {
  // The comparison happens under the lock, so a write either lands before stop_port_forwarding
  // empties the status or is refused. Compared before locking, a late write could refill a status
  // just emptied.
  std::lock_guard<std::mutex> hold(FORWARD_STATUS_LOCK);
  if (FORWARD_GENERATION.load() != generation) return;
  if (!FORWARD_STATUS) FORWARD_STATUS = ForwardStatus{};
  change(*FORWARD_STATUS);
}

// The finished router check's list; after the wait, a discovery of our own.
std::vector<RouterInfo> routers_for_forwarding() {
  auto deadline = Clock::now() + ROUTER_CHECK_WAIT;
  for (;;) {
    // An empty list counts as a finished check and ends the wait, since the test is on the
    // optional alone. The status is read before the deadline is, so it gets one more look even
    // when the 6 s are over.
    if (auto found = router_status()) return *found;
    if (Clock::now() >= deadline) return discover_upnp_router();
    std::this_thread::sleep_for(100ms);
  }
}

// What one run has gathered so far. Both texts can be set at once, when one router refused and a
// later one accepted; publish_forward_outcome then drops the failure.
struct Attempt {
  std::optional<std::string> failure;
  std::optional<std::string> success;
  PortMapping mapping;
  uint16_t external_port = 0;
};

void try_upnp(uint32_t generation, const std::vector<RouterInfo>& routers, Attempt& attempt) {
  uint16_t port = attempt.mapping.port;
  for (const RouterInfo& router : routers) {
    MappingFailure refused =
        upnp_replace_port_mapping(router.control_url, router.service_type, port, router.adapter_address);
    if (refused) {
      log_router(router.description + " refused the port: " + *refused);
      attempt.failure = router.description + " SAID NO: " + *refused;
      continue;
    }
    log_router(router.description + " now forwards UDP " + std::to_string(port) + " to " +
               ipv4_text(router.adapter_address));
    attempt.success = is_private_adapter_address(router)
                          ? router.description + " ONLY - THE ROUTER IN FRONT OF IT DID NOT"
                          : router.description + " (UPNP)";
    attempt.mapping.control_url = router.control_url;
    attempt.mapping.service_type = router.service_type;
    // Written now because publish_forward_outcome sets this flag only on failure; on success the
    // router that accepted decides it, not the whole list.
    publish_forward_status(generation, router);
    return;
  }
}

// The gateway from the routing table goes first. The others are guesses that the router has number
// 1 in the adapter's network: an adapter ending in .37 gives a guess ending in .1. The same
// address may appear twice.
std::vector<Ipv4Address> natpmp_gateways() {
  std::vector<Ipv4Address> gateways;
  auto route = default_route_adapter();
  if (route && !route->is_vpn && route->gateway) gateways.push_back(*route->gateway);
  for (const Ipv4Interface& adapter : local_ipv4_list()) {
    Ipv4Address guess = adapter.address;
    guess[3] = 1;
    gateways.push_back(guess);
  }
  return gateways;
}

void try_natpmp(Attempt& attempt) {
  uint16_t port = attempt.mapping.port;
  for (const Ipv4Address& gateway : natpmp_gateways()) {
    auto mapped = natpmp_map_port(gateway, port, NATPMP_LIFETIME_SECONDS);
    if (!mapped) continue;
    log_router("NAT-PMP router " + ipv4_text(gateway) + " now forwards UDP " + std::to_string(port));
    if (*mapped != port)
      log_router("NAT-PMP router " + ipv4_text(gateway) + " chose outside port " + std::to_string(*mapped) +
                 " for UDP " + std::to_string(port));
    attempt.success = "YOUR ROUTER (NAT-PMP)";
    attempt.mapping.natpmp_gateway = gateway;
    attempt.external_port = *mapped;
    return;
  }
}

void ask_routers(uint32_t generation, Attempt& attempt) {
  auto routers = routers_for_forwarding();
  try_upnp(generation, routers, attempt);
  if (!attempt.success) try_natpmp(attempt);
  if (!attempt.success && !attempt.failure)
    attempt.failure = routers.empty() ? "YOUR ROUTER DOES NOT ANSWER UPNP (IT MAY BE TURNED OFF IN ITS SETTINGS)"
                                      : "YOUR ROUTER DID NOT OPEN THE PORT";
  // For game port 27015 and outside port 40001 the text gains " - OUTSIDE PORT 40001". UPnP leaves
  // both numbers equal, so nothing is added.
  if (attempt.success && attempt.external_port != attempt.mapping.port)
    *attempt.success += " - OUTSIDE PORT " + std::to_string(attempt.external_port);
  publish_forward_outcome(generation, attempt.failure, attempt.success, routers);
  if (attempt.success)
    write_if_current(generation, [&](ForwardStatus& s) { s.external_port = attempt.external_port; });
}

}  // namespace

void publish_forward_status(uint32_t generation, const RouterInfo& router) {
  write_if_current(generation, [&](ForwardStatus& s) { s.behind_other_nat = is_private_adapter_address(router); });
}

void publish_forward_outcome(uint32_t generation, const std::optional<std::string>& failure,
                             const std::optional<std::string>& success, const std::vector<RouterInfo>& routers) {
  write_if_current(generation, [&](ForwardStatus& s) {
    s.ok_text = success;
    s.error_text = success ? std::nullopt : failure;
    if (!success)
      s.behind_other_nat =
          !routers.empty() && std::all_of(routers.begin(), routers.end(), [](const RouterInfo& r) {
            return is_private_adapter_address(r);
          });
  });
}

void mark_forward_done(uint32_t generation) {
  write_if_current(generation, [](ForwardStatus& s) { s.busy = false; });
}

void publish_self_test(uint32_t generation, SelfTest result) {
  write_if_current(generation, [&](ForwardStatus& s) { s.self_test = result; });
}

void port_forward_main(uint32_t generation, uint16_t port, bool ask_router) {
  Attempt attempt;
  attempt.mapping.port = port;
  attempt.external_port = port;
  if (ask_router) ask_routers(generation, attempt);
  {
    // Check and store share one lock. A stop that raised the counter earlier is seen here, and one
    // that raises it later waits for the lock and then finds the mapping to close.
    std::unique_lock<std::mutex> hold(ACTIVE_MAPPING_LOCK);
    if (FORWARD_GENERATION.load() != generation) {
      // Stopped or replaced meanwhile: what this run opened is its own to close.
      hold.unlock();
      upnp_delete_port_mapping(attempt.mapping);
      return;
    }
    ACTIVE_MAPPING = attempt.mapping;
  }
  // Busy ends before the self-test, which can block for many seconds and reports through self_test
  // on its own.
  mark_forward_done(generation);
  port_self_test(generation, attempt.external_port);
}

void start_port_forwarding(uint16_t port, bool ask_router) {
  stop_port_forwarding();
  uint32_t generation = FORWARD_GENERATION.fetch_add(1) + 1;
  {
    std::lock_guard<std::mutex> hold(FORWARD_STATUS_LOCK);
    FORWARD_STATUS = ForwardStatus{};
    FORWARD_STATUS->busy = true;
  }
  spawn_detached([generation, port, ask_router] { port_forward_main(generation, port, ask_router); });
}

void stop_port_forwarding() {
  // Raised before the mapping is taken: a run that has not stored its mapping yet then closes it
  // itself. In the other order it could store one after the swap, and this stop would miss it.
  FORWARD_GENERATION.fetch_add(1);
  std::optional<PortMapping> mapping;
  {
    std::lock_guard<std::mutex> hold(ACTIVE_MAPPING_LOCK);
    mapping.swap(ACTIVE_MAPPING);
  }
  if (mapping) upnp_delete_port_mapping(*mapping);
  std::lock_guard<std::mutex> hold(FORWARD_STATUS_LOCK);
  FORWARD_STATUS.reset();
}

ForwardStatus forward_status() {
  std::lock_guard<std::mutex> hold(FORWARD_STATUS_LOCK);
  return FORWARD_STATUS.value_or(ForwardStatus{});
}

}  // namespace tolmar
