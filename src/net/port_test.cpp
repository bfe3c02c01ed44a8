// Sends the self-test's probes and judges whether they came back.
#include "net/port_test.h"

#include <chrono>
#include <thread>

#include "net/address_class.h"
#include "net/datagrams.h"
#include "net/dispatch.h"
#include "net/portmap.h"
#include "net/public_address.h"
#include "net/ssdp.h"
#include "net/system_random.h"
#include "net/udp_socket.h"

namespace tolmar {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto ADDRESS_WAIT = 15s;
constexpr auto ADDRESS_POLL = 200ms;
constexpr int PROBES = 6;
constexpr auto PROBE_GAP = 400ms;

// This machine's public address once discovery found it; none when the
// wait ran out or the run was replaced.
std::optional<Ipv4Address> wait_for_public_address(uint32_t generation) {
  auto deadline = Clock::now() + ADDRESS_WAIT;
  for (;;) {
    if (auto found = public_address_status()) {
      if (found->address.size() > 15) return std::nullopt;
      return parse_dotted_ipv4(found->address);
    }
    if (Clock::now() > deadline || FORWARD_GENERATION.load() != generation) return std::nullopt;
    std::this_thread::sleep_for(ADDRESS_POLL);
  }
}

// Random, so that no stray or spoofed datagram can pass for our probe.
uint32_t new_probe_token() {
  uint32_t token = 0;
  while (token == 0) token = system_random_u32();
  return token;
}

}  // namespace

void note_port_probe(uint32_t token) {
  if (token != 0 && token == PORT_PROBE_TOKEN.load()) PORT_PROBE_RETURNED.store(true);
}

void port_self_test(uint32_t generation, uint16_t port) {
  auto address = wait_for_public_address(generation);
  if (!address) return;
  UdpOpenResult opened = open_udp_socket(SocketAddress::ipv4(0, 0, 0, 0, 0), DualStack::off);
  if (!opened.socket) return;
  uint32_t token = new_probe_token();
  PORT_PROBE_RETURNED.store(false);
  PORT_PROBE_TOKEN.store(token);
  auto probe = build_port_probe(token);
  for (int i = 0; i < PROBES; ++i) {
    (void)opened.socket->send_to(SocketAddress::ipv4(*address, port), probe);
    std::this_thread::sleep_for(PROBE_GAP);
    if (PORT_PROBE_RETURNED.load()) break;
  }
  bool came_back = PORT_PROBE_RETURNED.load();
  log_router("port self-test to " + ipv4_text(*address) + ":" + std::to_string(port) + ": " +
             (came_back ? "came back - port is open" : "no answer"));
  publish_self_test(generation, came_back ? SelfTest::came_back : SelfTest::no_answer);
}

}  // namespace tolmar
