// Port forwarding's status slot and generations, and the port self-test
// against a stand-in game socket on loopback.
#include "net/portmap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_servers.h"
#include "net/datagrams.h"
#include "net/dispatch.h"
#include "net/port_test.h"
#include "net/public_address.h"
#include "net_fixture.h"
#include "private_network.h"
#include "wait_until.h"

namespace {

using namespace tolmar;
using namespace std::chrono_literals;

using testsupport::wait_until;

// The run number is taken before the stop, the way a slow worker would hold it. The stop both
// empties the slot and makes that number stale, so the three later writes leave no trace. A write
// let through here would show the player the result of a run that is over.
TEST(PortForwarding, WritesOfAStoppedOrReplacedRunAreDropped) {
  uint32_t old_run = FORWARD_GENERATION.load();
  publish_self_test(old_run, SelfTest::came_back);
  EXPECT_EQ(forward_status().self_test, SelfTest::came_back);
  stop_port_forwarding();
  EXPECT_EQ(forward_status().self_test, SelfTest::unknown);  // neutral again
  publish_self_test(old_run, SelfTest::came_back);
  publish_forward_outcome(old_run, "YOUR ROUTER DID NOT OPEN THE PORT", std::nullopt, {});
  mark_forward_done(old_run);
  ForwardStatus status = forward_status();
  EXPECT_EQ(status.self_test, SelfTest::unknown);
  EXPECT_FALSE(status.error_text);

  // The number is read again because writes carrying the earlier one are now dropped.
  uint32_t run = FORWARD_GENERATION.load();
  RouterInfo behind{"BOX", "http://x/", "t", {}, Ipv4Address{10, 0, 0, 2}, std::nullopt};
  RouterInfo front_known{"BOX", "http://y/", "t", {}, std::nullopt, Ipv4Address{192, 168, 1, 1}};
  RouterInfo open{"BOX", "http://z/", "t", {}, Ipv4Address{100, 128, 0, 1}, std::nullopt};
  publish_forward_outcome(run, "YOUR ROUTER DID NOT OPEN THE PORT", std::nullopt, {behind, front_known});
  status = forward_status();
  EXPECT_EQ(status.error_text, "YOUR ROUTER DID NOT OPEN THE PORT");
  EXPECT_TRUE(status.behind_other_nat);
  // One router with a public address is enough to clear the flag, even with a blocked one beside
  // it in the list.
  publish_forward_outcome(run, "X SAID NO: 1", std::nullopt, {behind, open});
  EXPECT_FALSE(forward_status().behind_other_nat);
  // When a success text is given the error text passed along with it is dropped, so the slot does
  // not show both.
  publish_forward_outcome(run, "X SAID NO: 1", "BOX (UPNP)", {behind});
  status = forward_status();
  EXPECT_EQ(status.ok_text, "BOX (UPNP)");
  EXPECT_FALSE(status.error_text);
  publish_forward_status(run, behind);
  EXPECT_TRUE(forward_status().behind_other_nat);
  stop_port_forwarding();
}

TEST(PortForwarding, WithoutAskingTheRouterOnlyTheSelfTestWaits) {
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  // With false no router is asked, so the run must end with neither a success nor an error text.
  // The work goes on in the background, and the slot is read only after busy has dropped.
  start_port_forwarding(23513, false);
  EXPECT_TRUE(wait_until([] { return !forward_status().busy; }));
  ForwardStatus status = forward_status();
  EXPECT_FALSE(status.ok_text);
  EXPECT_FALSE(status.error_text);
  EXPECT_EQ(status.self_test, SelfTest::unknown);
  stop_port_forwarding();
}

// A stand-in for the game socket: what the network thread's dispatcher
// does with a probe.
std::unique_ptr<nettest::FakeUdpPeer> game_socket(uint16_t port, bool answers) {
  // With answers false the peer still takes the datagram but notes nothing, which looks to the
  // self-test like a port that is closed.
  return std::make_unique<nettest::FakeUdpPeer>(
      "127.0.0.1", port, [answers](int, const sockaddr_in&, const std::vector<uint8_t>& bytes) {
        auto view = parse_datagram(bytes);
        if (!answers || !view || view->type != DGRAM_PORT_PROBE) return;
        if (auto token = read_port_probe(view->body)) note_port_probe(*token);
      });
}

TEST(PortSelfTest, AProbeThatComesBackPassesAndOneThatDoesNotIsNoAnswer) {
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  public_address_provider_main([] { return std::optional<std::string>("127.0.0.1"); }, "TEST",
                               PUBLIC_ADDRESS_GENERATION.load());
  struct Case {
    bool answers;
    SelfTest want;
    const char* line;
    std::chrono::milliseconds at_least, below;
  };
  // Even a probe that comes back at once is not reported before 350 ms, and silence is given up on
  // only after 2.3 s or more.
  const Case cases[] = {
      {true, SelfTest::came_back, "came back - port is open", 350ms, 1200ms},
      {false, SelfTest::no_answer, "no answer", 2300ms, 3500ms},
  };
  for (const Case& c : cases) {
    // The socket goes at the end of each round, before the next round binds the same port.
    auto game = game_socket(24100, c.answers);
    ASSERT_TRUE(game->ok());
    nettest::StderrCapture log;
    uint32_t run = FORWARD_GENERATION.load();
    auto start = std::chrono::steady_clock::now();
    port_self_test(run, 24100);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(forward_status().self_test, c.want);
    EXPECT_EQ(log.count(std::string("router: port self-test to 127.0.0.1:24100: ") + c.line), 1) << log.text();
    EXPECT_GE(took, c.at_least);
    EXPECT_LT(took, c.below);
    // Puts the result back to unknown, so the next round cannot pass on this one's result.
    stop_port_forwarding();
  }
}

// Zero stands for no probe under way. A token of 0 therefore must not count even though it equals
// the stored value, and 78 must not count while 77 is awaited.
TEST(PortSelfTest, OnlyTheCurrentNonZeroTokenCounts) {
  PORT_PROBE_TOKEN.store(0);
  PORT_PROBE_RETURNED.store(false);
  note_port_probe(0);
  EXPECT_FALSE(PORT_PROBE_RETURNED.load());
  PORT_PROBE_TOKEN.store(77);
  note_port_probe(78);
  EXPECT_FALSE(PORT_PROBE_RETURNED.load());
  note_port_probe(77);
  EXPECT_TRUE(PORT_PROBE_RETURNED.load());
}

}  // namespace
