// LAN discovery: the scanner's timing, destinations and list on the
// in-process transport, the responder's answer, and a real host found in a
// network namespace made for the test.
#include "net/lan.h"

#include <gtest/gtest.h>

#include <thread>

#include "net/hosting.h"
#include "net/packet.h"
#include "net_fixture.h"
#include "private_network.h"

using namespace tolmar;
using namespace nettest;

namespace {

const SocketAddress SCANNER = SocketAddress::ipv4(10, 0, 0, 9, 5000);

// Writes the reply field by field, so that a test can send versions and names no stored session
// would produce. The session id comes last, which is why cutting one byte off the end damages that
// field.
std::vector<uint8_t> lan_reply(uint8_t version, const std::string& name, uint16_t port, uint8_t players,
                               uint32_t session_id) {
  ByteWriter w(DGRAM_LAN_REPLY);
  w.u8(version);
  w.text(name);
  w.u16(port);
  w.u8(players);
  w.u32(session_id);
  return w.take();
}

// A scanner on the in-process network with two made-up interfaces. Replies wait in the network
// until the next scan() reads them, so a test injects first and scans afterwards.
class LanScan : public ::testing::Test {
 protected:
  // Both callbacks run at scan time, not here. The scanner is declared before network and bind_ok,
  // so neither may be touched while it is being constructed; reading bind_ok late also lets a test
  // make the bind fail and then succeed.
  LanScanner scanner{[this] { return bind_ok ? network->bind(SCANNER) : nullptr; },
                     [] {
                       return std::vector<Ipv4Interface>{{"eth0", {10, 0, 0, 9}, Ipv4Address{10, 0, 0, 255}},
                                                         {"wlan0", {192, 168, 5, 3}, Ipv4Address{192, 168, 5, 255}}};
                     }};
  std::vector<SocketAddress> queries() {
    std::vector<SocketAddress> out;
    for (const MemoryDatagram& d : network->sent())
      if (d.bytes == build_lan_query()) out.push_back(d.to);
    return out;
  }
  void reply_from(const SocketAddress& from, std::vector<uint8_t> bytes) {
    network->inject({from, SCANNER, std::move(bytes)});
  }

  FakeClock clock;
  std::shared_ptr<MemoryNetwork> network = MemoryNetwork::create();
  bool bind_ok = true;
};

}  // namespace

TEST_F(LanScan, QueriesEveryWhereAtMostEvery1500ms) {
  bind_ok = false;
  EXPECT_TRUE(scanner.scan().empty());  // no socket yet: nothing, and another try next time
  bind_ok = true;
  (void)scanner.scan();
  const SocketAddress group = SocketAddress::ipv4(239, 255, 35, 13, 23514);
  // Six destinations: the limited broadcast, loopback, the multicast group once for each of the
  // two interfaces, and then each interface's own broadcast address.
  EXPECT_EQ(queries(), (std::vector<SocketAddress>{SocketAddress::ipv4(255, 255, 255, 255, 23514),
                                                   SocketAddress::ipv4(127, 0, 0, 1, 23514), group, group,
                                                   SocketAddress::ipv4(10, 0, 0, 255, 23514),
                                                   SocketAddress::ipv4(192, 168, 5, 255, 23514)}));
  network->clear_sent();
  // 93 frames of 16 ms make 1488 ms, and the 12 ms after the loop bring it to exactly 1500 ms.
  for (int frame = 0; frame < 93; ++frame) {
    clock.advance(16ms);
    (void)scanner.scan();
  }
  clock.advance(12ms);  // exactly 1.5 s since the last round
  (void)scanner.scan();
  // At exactly 1500 ms nothing is sent yet; the round goes out at 1501 ms.
  EXPECT_TRUE(queries().empty());
  clock.advance(1ms);
  (void)scanner.scan();
  EXPECT_EQ(queries().size(), 6u);
  // A clock that went back counts as no time passed.
  network->clear_sent();
  clock.advance(-10s);
  (void)scanner.scan();
  EXPECT_TRUE(queries().empty());
}

TEST_F(LanScan, OneGamePerSessionWhateverThePath) {
  (void)scanner.scan();
  for (auto from : {SocketAddress::ipv4(10, 0, 0, 20, 23514), SocketAddress::ipv4(10, 0, 0, 20, 23514)})
    reply_from(from, lan_reply(1, "ann", 23513, 1, 111));
  // The same session heard over the other interface updates the player count to 2 but adds no
  // entry and leaves the address as it was.
  reply_from(SocketAddress::ipv4(192, 168, 5, 20, 23514), lan_reply(1, "ann", 23513, 2, 111));
  // Same name but another session id, so this is a second game.
  reply_from(SocketAddress::ipv4(10, 0, 0, 21, 23514), lan_reply(1, "ann", 24000, 1, 222));
  // Not replies: a name running past the end, another version, a query, a stub.
  std::vector<uint8_t> cut = lan_reply(1, "cut", 23513, 1, 333);
  // Takes away the last byte of the session id, so the fixed fields end one byte short.
  cut.pop_back();
  reply_from(SocketAddress::ipv4(10, 0, 0, 22, 23514), cut);
  reply_from(SocketAddress::ipv4(10, 0, 0, 23, 23514), lan_reply(2, "next", 23513, 1, 444));
  reply_from(SocketAddress::ipv4(10, 0, 0, 24, 23514), build_lan_query());
  reply_from(SocketAddress::ipv4(10, 0, 0, 25, 23514), bytes_of({'T', 'L', 21, 1}));
  auto games = scanner.scan();
  ASSERT_EQ(games.size(), 2u);
  // Names enter the list in capitals.
  EXPECT_EQ(games[0].host_name, "ANN");
  EXPECT_EQ(games[0].address_text, "10.0.0.20");  // as first seen
  EXPECT_EQ(games[0].player_count, 2);
  EXPECT_EQ(games[0].session_id, 111u);
  // The port shown is the one named in the reply, not 23514 it was sent from. Port 23513 is left
  // out of the text, as in the first game's address.
  EXPECT_EQ(games[1].address_text, "10.0.0.21:24000");
  // Longer replies are taken; what follows the fields is not looked at.
  std::vector<uint8_t> longer = lan_reply(1, "bo", 23600, 1, 555);
  longer.push_back(0xEE);
  reply_from(SocketAddress::ipv4(10, 0, 0, 26, 23514), longer);
  EXPECT_EQ(scanner.scan().size(), 3u);
}

TEST_F(LanScan, GamesThatStopAnsweringLeaveAfterFiveSeconds) {
  (void)scanner.scan();
  reply_from(SocketAddress::ipv4(10, 0, 0, 20, 1), lan_reply(1, "ann", 23513, 1, 1));
  (void)scanner.scan();
  clock.advance(2s);
  reply_from(SocketAddress::ipv4(10, 0, 0, 21, 1), lan_reply(1, "bob", 23513, 1, 2));
  EXPECT_EQ(scanner.scan().size(), 2u);
  // Ann was last heard 4999 ms ago and is still listed. One more millisecond makes exactly 5 s and
  // removes her, while Bob is only 3 s old.
  clock.advance(2999ms);
  EXPECT_EQ(scanner.scan().size(), 2u);
  clock.advance(1ms);
  auto games = scanner.scan();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].host_name, "BOB");
  // A reply stamped later than the clock now reads (it went back) stays.
  clock.advance(-1h);
  EXPECT_EQ(scanner.scan().size(), 1u);
}

TEST(LanResponder, AnswersOnlyAHostedLobby) {
  FakeClock clock;
  auto network = MemoryNetwork::create();
  // With no session stored there is nothing to answer for.
  EXPECT_FALSE(lan_reply_for(build_lan_query()));
  lock_net_state().store(memory_session(network, local(24000), true, "Lan"));
  // Three bytes, the two header letters and the type, are enough for a query.
  auto bare = lan_reply_for(bytes_of({'T', 'L', 20}));
  ASSERT_TRUE(bare);
  {
    // Building the expected reply needs the session, so the lock is held for the comparison. The
    // braces release it before lan_reply_for, which is given no session, looks up the stored one
    // itself.
    NetStateGuard guard = lock_net_state();
    EXPECT_EQ(*bare, build_lan_reply(*guard.session()));
  }
  EXPECT_TRUE(lan_reply_for(bytes_of({'T', 'L', 20, 2})));  // the version is not looked at
  EXPECT_FALSE(lan_reply_for(bytes_of({'T', 'L', 21, 1})));
  EXPECT_FALSE(lan_reply_for(bytes_of({'T', 'X', 20, 1})));
  {
    NetStateGuard guard = lock_net_state();
    // The session is still hosted, but once it is starting it no longer shows itself on the LAN.
    guard.session()->state.phase = SessionPhase::Starting;
  }
  EXPECT_FALSE(lan_reply_for(build_lan_query()));
  lock_net_state().drop();
}

TEST(LanDiscovery, FindsTheHostOnceThroughEveryPathInANamespace) {
  // A failed ASSERT inside a helper only returns from that helper. This wrapper stops the test
  // too, so the host is never opened outside the private namespace.
  ASSERT_NO_FATAL_FAILURE(enter_private_network());
  ASSERT_NO_FATAL_FAILURE(add_veth_pair("lan0", "10.9.0.1/24", "lan1", "10.9.0.2/24"));
  FakeClock clock;
  ASSERT_FALSE(host_game(24000, "Finder", false));
  uint32_t session_id = 0;
  {
    NetStateGuard guard = lock_net_state();
    session_id = guard.session()->session_id;
  }
  std::vector<LanGame> games;
  // The datagrams here travel over real sockets, so the loop sleeps in real time, up to one
  // second, while the fake clock stands still.
  for (int i = 0; i < 100 && games.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    games = scan_lan_games();
  }
  // Loopback, broadcast, directed broadcast and multicast all reached it.
  for (int i = 0; i < 20; ++i) {
    // Another 200 ms lets the slower paths deliver their replies, so a duplicate entry would have
    // shown up by the check below.
    std::this_thread::sleep_for(10ms);
    games = scan_lan_games();
  }
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].host_name, "FINDER");
  EXPECT_EQ(games[0].session_id, session_id);
  EXPECT_EQ(games[0].player_count, 1);
  // Which path answers first is not fixed, so only the port is checked.
  EXPECT_TRUE(games[0].address_text.ends_with(":24000")) << games[0].address_text;

  // A game that starts no longer answers, and leaves the list.
  {
    NetStateGuard guard = lock_net_state();
    guard.session()->state.phase = SessionPhase::Game;
  }
  // More than 1.5 s, so the next scan sends a fresh round of queries. The 300 ms of real sleep
  // then give an answer time to arrive, if one were sent.
  clock.advance(1501ms);
  (void)scan_lan_games();
  std::this_thread::sleep_for(300ms);
  // Together with the 1501 ms before, the last reply is now 5001 ms old, past the 5 s limit.
  clock.advance(3500ms);
  EXPECT_TRUE(scan_lan_games().empty());
  stop_session();
}
