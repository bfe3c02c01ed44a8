// Real sockets, on loopback addresses only: nothing here can leave the machine.
#include "net/udp_socket.h"

#include <gtest/gtest.h>

#include "net_fixture.h"

using namespace tolmar;
using namespace nettest;

namespace {

std::unique_ptr<DatagramSocket> open_loopback_v4() {
  auto opened = open_udp_socket(SocketAddress::ipv4(127, 0, 0, 1, 0), DualStack::off);
  EXPECT_TRUE(opened.socket) << opened.error.text;
  return std::move(opened.socket);
}

// A socket that cannot name its port gives port 0 here, so a test fails on its own checks instead
// of reading an empty optional.
SocketAddress loopback_of(DatagramSocket& socket) { return local(socket.local_port().value_or(0)); }

// Waits up to a second for the next datagram; loopback delivery is quick
// but not instant.
ReceiveOutcome receive_soon(DatagramSocket& socket, std::span<uint8_t> buffer) {
  // Up to 1000 tries with 1 ms between them. An error ends the wait just as a datagram does, so
  // tests can examine either outcome.
  for (int i = 0; i < 1000; ++i) {
    ReceiveOutcome got = socket.receive_from(buffer);
    if (got.status != ReceiveStatus::nothing_waiting) return got;
    usleep(1000);
  }
  return {};
}

}  // namespace

TEST(UdpSocket, SendsAndReceivesOnLoopback) {
  auto a = open_loopback_v4();
  auto b = open_loopback_v4();
  // Fatal on purpose: the helper only records a failed open and still returns the null pointer,
  // which the next lines would dereference.
  ASSERT_TRUE(a && b);
  uint8_t buffer[64];
  EXPECT_EQ(b->receive_from(buffer).status, ReceiveStatus::nothing_waiting);
  auto datagram = bytes_of({'T', 'L', 14});
  // send_to hands back something that is true only on failure, so EXPECT_FALSE means the datagram
  // was sent.
  EXPECT_FALSE(a->send_to(loopback_of(*b), datagram));
  ReceiveOutcome got = receive_soon(*b, buffer);
  ASSERT_EQ(got.status, ReceiveStatus::datagram);
  EXPECT_EQ(got.length, 3u);
  EXPECT_EQ(got.from, loopback_of(*a));
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 3), datagram);
  // A second handle sends and receives on the same socket and outlives the first.
  SocketError error;
  auto b2 = b->duplicate(&error);
  ASSERT_TRUE(b2) << error.text;
  // Must be read before the reset below, because the port is asked of b itself.
  SocketAddress b_address = loopback_of(*b);
  b.reset();
  EXPECT_FALSE(a->send_to(b_address, datagram));
  EXPECT_EQ(receive_soon(*b2, buffer).status, ReceiveStatus::datagram);
}

TEST(UdpSocket, LongerDatagramThanTheBufferIsAnErrorAndLost) {
  auto a = open_loopback_v4();
  auto b = open_loopback_v4();
  // 3000 bytes have to exceed MAX_RECEIVE_BYTES for the case to arise; raising that constant past
  // 3000 would make this an ordinary receive.
  std::vector<uint8_t> big(3000, 1);
  EXPECT_FALSE(a->send_to(loopback_of(*b), big));
  uint8_t buffer[MAX_RECEIVE_BYTES];
  ReceiveOutcome got = receive_soon(*b, buffer);
  EXPECT_EQ(got.status, ReceiveStatus::error);
  EXPECT_EQ(got.error.kind, "EMSGSIZE");
  // The failed read took the datagram off the queue, so its tail does not turn up as a second one.
  EXPECT_EQ(b->receive_from(buffer).status, ReceiveStatus::nothing_waiting);
}

TEST(UdpSocket, PortInUseIsReportedByKind) {
  auto a = open_loopback_v4();
  // The first socket is still open and holds the port, which is what makes this bind fail.
  auto again = open_udp_socket(loopback_of(*a), DualStack::off);
  EXPECT_FALSE(again.socket);
  EXPECT_EQ(again.error.kind, "EADDRINUSE");
  EXPECT_FALSE(again.error.text.empty());
}

TEST(UdpSocket, DualStackSocketSeesIpv4SendersAsMapped) {
  // All zeros is the IPv6 wildcard address. A socket bound to ::1 instead would not get IPv4
  // traffic.
  std::array<uint8_t, 16> any{};
  auto dual = open_udp_socket(SocketAddress::ipv6(any, 0), DualStack::on);
  if (!dual.socket) GTEST_SKIP() << "no IPv6 here: " << dual.error.text;
  auto v4 = open_loopback_v4();
  EXPECT_FALSE(v4->send_to(local(*dual.socket->local_port()), bytes_of({1, 2, 3})));
  uint8_t buffer[16];
  ReceiveOutcome got = receive_soon(*dual.socket, buffer);
  ASSERT_EQ(got.status, ReceiveStatus::datagram);
  EXPECT_TRUE(got.from.is_ipv4_mapped());
  EXPECT_EQ(got.from, to_ipv4_mapped(loopback_of(*v4)));
  EXPECT_EQ(address_text(got.from), "[::ffff:127.0.0.1]:" + std::to_string(*v4->local_port()));
  // Answering to the mapped address reaches the IPv4 socket.
  EXPECT_FALSE(dual.socket->send_to(got.from, bytes_of({4})));
  EXPECT_EQ(receive_soon(*v4, buffer).status, ReceiveStatus::datagram);
}

TEST(SocketAddressText, FormsAndParsing) {
  std::array<uint8_t, 16> v6{0xfe, 0x80};
  // With bytes 2 to 14 left zero this is fe80::1, whose long zero run has to shrink to "::".
  v6[15] = 1;
  EXPECT_EQ(address_text(SocketAddress::ipv4(192, 168, 1, 20, 23513)), "192.168.1.20:23513");
  EXPECT_EQ(address_text(SocketAddress::ipv6(v6, 5000)), "[fe80::1]:5000");
  EXPECT_EQ(address_text(SocketAddress::ipv6(v6, 5000, 0, 3)), "[fe80::1%3]:5000");
  EXPECT_EQ(host_text(SocketAddress::ipv6(v6, 5000)), "fe80::1");
  // Each text must survive parsing and printing unchanged, so these are also the exact forms
  // address_text writes.
  for (const char* text : {"192.168.1.20:23513", "[fe80::1]:5000", "[fe80::1%3]:5000", "[::ffff:1.2.3.4]:9"}) {
    auto parsed = parse_socket_address(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(address_text(*parsed), text);
  }
  for (const char* bad : {"", "1.2.3.4", "1.2.3.4:", "1.2.3.4:65536", "1.2.3:5", "host:5", "[fe80::1:5", "fe80::1:5",
                          "[fe80::1%]:5", "[fe80::1%x]:5", "1.2.3.4:-1", "[1.2.3.4]:5"})
    EXPECT_FALSE(parse_socket_address(bad)) << bad;
}

TEST(SocketAddressCompare, ByFamilyAddressPortFlowAndScope) {
  std::array<uint8_t, 16> v6{0xfe, 0x80};
  auto base = SocketAddress::ipv6(v6, 1);
  EXPECT_EQ(base, SocketAddress::ipv6(v6, 1));
  EXPECT_FALSE(base == SocketAddress::ipv6(v6, 2));
  EXPECT_FALSE(base == SocketAddress::ipv6(v6, 1, 7));
  EXPECT_FALSE(base == SocketAddress::ipv6(v6, 1, 0, 2));
  auto v4 = SocketAddress::ipv4(10, 0, 0, 2, 80);
  // The same host and port in two families are unequal, so an IPv4 peer seen through a dual-stack
  // socket matches only after mapping.
  EXPECT_FALSE(v4 == to_ipv4_mapped(v4));
  EXPECT_EQ(to_ipv4_mapped(v4).ipv4_octets(), v4.ipv4_octets());
  EXPECT_EQ(to_ipv4_mapped(base), base);
}

// Host and joiner sessions on real loopback sockets exchange game messages
// both ways, including the host's relay between two joiners.
TEST(UdpSocket, SessionsExchangeReliableMessages) {
  auto open_session = [](bool is_host, const char* name) {
    SessionSetup setup;
    setup.socket = open_loopback_v4();
    setup.is_host = is_host;
    setup.own_name = name;
    setup.port = setup.socket->local_port().value_or(0);
    NetSession s = new_session(std::move(setup)).session;
    // Set directly because no join handshake runs here.
    s.state.phase = SessionPhase::Game;
    return s;
  };
  NetSession host = open_session(true, "HOST");
  NetSession ann = open_session(false, "ANN");
  NetSession bob = open_session(false, "BOB");
  for (NetSession* j : {&ann, &bob}) {
    Peer peer = new_peer(local(j->port), j->own_name, j->session_id);
    // Index 0 is the host, so the size before the push plus one gives ann 1 and bob 2.
    peer.player_index = static_cast<uint8_t>(host.peers.size() + 1);
    j->own_index = peer.player_index;
    j->player_count = 3;
    host.peers.push_back(peer);
    // Each joiner knows only the host, so whatever ann sends to bob has to pass through it.
    j->peers.push_back(new_peer(local(host.port), "HOST", 0));
  }
  // Even messages go to player 2, bob, and odd ones to player 0, the host: ten each.
  for (int i = 0; i < 20; ++i) {
    std::string text = "msg" + std::to_string(i);
    (void)queue_reliable(ann, 0, 1, i % 2 ? 0 : 2, {text.begin(), text.end()});
  }
  // Leaves early once both inboxes are full; otherwise 2000 rounds of 500 us bound the wait at a
  // little over a second.
  for (int round = 0; round < 2000 && (host.inbox.size() < 10 || bob.inbox.size() < 10); ++round) {
    pump_reliable(host);
    pump_reliable(ann);
    pump_reliable(bob);
    usleep(500);
  }
  ASSERT_EQ(host.inbox.size(), 10u);
  ASSERT_EQ(bob.inbox.size(), 10u);
  // Checks order as well as arrival: for i = 3 the host holds msg7 and bob msg6. Bob's sender
  // stays 1, ann, although the host delivered it.
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(payload_text(host.inbox[i].payload), "msg" + std::to_string(2 * i + 1));
    EXPECT_EQ(payload_text(bob.inbox[i].payload), "msg" + std::to_string(2 * i));
    EXPECT_EQ(bob.inbox[i].sender, 1);
  }
}
