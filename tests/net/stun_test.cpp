// STUN on the game socket: the answers' attributes, which answers are
// taken (the server asked, the latest id), and the own-address list.
#include "net/stun.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "net/adapters.h"
#include "net/dispatch.h"
#include "net_fixture.h"
#include "private_network.h"

using namespace tolmar;
using namespace nettest;

namespace {

// Fixed bytes, all different, so an id copied in the wrong order or from the wrong place shows up.
const StunTransactionId ID = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A Binding success header with the id, then the attributes as given.
std::vector<uint8_t> answer(const StunTransactionId& id, std::initializer_list<std::vector<uint8_t>> attributes) {
  // The length field stays zero whatever attributes follow, so the cases that find an address also
  // show that the reader goes by the size of the datagram. The last four bytes are the magic
  // cookie, and the id fills bytes 8 to 19.
  std::vector<uint8_t> out = {0x01, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42};
  out.insert(out.end(), id.begin(), id.end());
  for (const auto& a : attributes) out.insert(out.end(), a.begin(), a.end());
  return out;
}

// An attribute of `type` holding an IPv4 address and port, XORed with the
// cookie for XOR-MAPPED-ADDRESS.
std::vector<uint8_t> mapped(uint16_t type, Ipv4Address address, uint16_t port, uint8_t family = 0x01) {
  bool x = type == 0x0020;
  // The port is XORed with the upper half of the cookie: 23513 is 0x5BD9 and goes out as 0x7ACB.
  uint16_t p = x ? static_cast<uint16_t>(port ^ 0x2112) : port;
  // The length stays 8 even when another family is asked for, so such an attribute can only be
  // skipped because of its family byte.
  std::vector<uint8_t> out = {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type), 0, 8, 0, family,
                              static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
  const uint8_t cookie[4] = {0x21, 0x12, 0xA4, 0x42};
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(address[k] ^ (x ? cookie[k] : 0)));
  return out;
}

// From a range reserved for documentation, so it belongs to no real host.
const Ipv4Address DOC = {203, 0, 113, 5};

}  // namespace

TEST(Stun, BindingRequestBytes) {
  auto request = build_stun_binding_request(ID);
  std::vector<uint8_t> expected = {0, 1, 0, 0, 0x21, 0x12, 0xA4, 0x42, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(std::vector<uint8_t>(request.begin(), request.end()), expected);
  EXPECT_NE(new_stun_transaction_id(), new_stun_transaction_id());
}

TEST(Stun, MappedAddressAttributes) {
  SocketAddress want = SocketAddress::ipv4(DOC, 23513);
  // The length says 3, but the next attribute starts after the fourth byte. A reader that ignored
  // the padding would begin the next one a byte too early.
  std::vector<uint8_t> unknown = {0x80, 0x22, 0x00, 0x03, 'a', 'b', 'c', 0};  // padded to 4
  // Claims 64 bytes of value where far fewer follow. Reading must stop there, even with a good
  // attribute behind it.
  std::vector<uint8_t> overrun = {0x80, 0x22, 0x00, 0x40, 'a', 'b', 'c', 'd'};
  // The right type, but 4 bytes cannot hold the family, port and address.
  std::vector<uint8_t> short_value = {0x00, 0x20, 0x00, 0x04, 0, 1, 0, 0};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    StunMapping outcome;
    SocketAddress address;
  };
  // Order in the datagram decides, not the type: a plain mapped address in front wins over the XOR
  // form behind it. Two stray bytes at the end are too few for an attribute header and end the
  // list as "none", not as an overrun.
  const Case cases[] = {
      {"xor mapped", answer(ID, {mapped(0x0020, DOC, 23513)}), StunMapping::found, want},
      {"mapped", answer(ID, {mapped(0x0001, DOC, 23513)}), StunMapping::found, want},
      {"first of both wins", answer(ID, {mapped(0x0001, {1, 2, 3, 4}, 5), mapped(0x0020, DOC, 23513)}),
       StunMapping::found, SocketAddress::ipv4(1, 2, 3, 4, 5)},
      {"after a padded unknown one", answer(ID, {unknown, mapped(0x0020, DOC, 23513)}), StunMapping::found, want},
      {"ipv6 family skipped", answer(ID, {mapped(0x0020, DOC, 1, 0x02), mapped(0x0001, DOC, 23513)}),
       StunMapping::found, want},
      {"value shorter than 8", answer(ID, {short_value}), StunMapping::none, {}},
      {"overrun hides a usable one", answer(ID, {overrun, mapped(0x0020, DOC, 23513)}), StunMapping::overrun, {}},
      {"no attributes", answer(ID, {}), StunMapping::none, {}},
      {"fewer than 4 bytes left", answer(ID, {unknown, {0x00, 0x20}}), StunMapping::none, {}},
  };
  for (const Case& c : cases) {
    StunMapped got = read_stun_mapped_address(c.bytes);
    EXPECT_EQ(got.outcome, c.outcome) << c.what;
    if (c.outcome == StunMapping::found) EXPECT_EQ(got.address, c.address) << c.what;
  }
}

TEST(Stun, OnlyTheServerAskedWithTheLatestIdIsHeard) {
  FakeClock clock;
  StderrCapture log;
  auto network = MemoryNetwork::create();
  SocketAddress server = local(3478);
  auto server_socket = network->bind(server);
  NetSession s = memory_session(network, local(23513), true);
  // Before any request, nothing is taken, not even a zero id.
  handle_datagram(s, server, answer({}, {mapped(0x0020, DOC, 23513)}));
  EXPECT_FALSE(s.public_address);

  send_stun_requests(s, {server});
  ASSERT_EQ(network->sent().size(), 1u);
  const std::vector<uint8_t> request = network->sent()[0].bytes;
  ASSERT_EQ(request.size(), 20u);
  StunTransactionId id;
  // Reads the id back from the bytes sent, to show that the session remembers the one that really
  // went out.
  std::copy(request.begin() + 8, request.end(), id.begin());
  EXPECT_EQ(id, s.stun_transaction_id);

  StunTransactionId wrong = id;
  // A single changed bit in the last byte is enough to refuse the answer, so the whole id has to
  // be compared.
  wrong[11] ^= 1;
  handle_datagram(s, server, answer(wrong, {mapped(0x0020, {198, 51, 100, 1}, 1)}));
  // The right id from the wrong port, then from the wrong host. Each refused answer carries its
  // own address, so one taken by mistake could be told apart.
  handle_datagram(s, local(3479), answer(id, {mapped(0x0020, {198, 51, 100, 2}, 2)}));
  handle_datagram(s, SocketAddress::ipv4(127, 0, 0, 2, 3478), answer(id, {mapped(0x0020, {198, 51, 100, 3}, 3)}));
  EXPECT_FALSE(s.public_address);

  // 20 to 23 bytes with a matching header: dropped, and no game datagram.
  for (size_t n = 20; n < 24; ++n) {
    auto bytes = answer(id, {mapped(0x0020, DOC, 23513)});
    bytes.resize(n);
    handle_datagram(s, server, bytes);
  }
  EXPECT_FALSE(s.public_address);

  handle_datagram(s, server, answer(id, {mapped(0x0020, DOC, 23513)}));
  EXPECT_EQ(s.public_address, SocketAddress::ipv4(DOC, 23513));
  // The same address again changes nothing and is not logged. The next answer has another port, so
  // it replaces the address and is logged, which makes two lines in all.
  handle_datagram(s, server, answer(id, {mapped(0x0001, DOC, 23513)}));
  handle_datagram(s, server, answer(id, {mapped(0x0020, DOC, 23514)}));
  EXPECT_EQ(s.public_address, SocketAddress::ipv4(DOC, 23514));

  // A resend makes a new id: late answers to the old one are dropped.
  send_stun_requests(s, {server});
  EXPECT_NE(s.stun_transaction_id, id);
  handle_datagram(s, server, answer(id, {mapped(0x0020, DOC, 1)}));
  EXPECT_EQ(s.public_address, SocketAddress::ipv4(DOC, 23514));

  EXPECT_EQ(log.count("net: internet sees this game at 203.0.113.5:23513"), 1);
  EXPECT_EQ(log.count("net: internet sees this game at 203.0.113.5:23514"), 1);
  EXPECT_EQ(log.count("internet sees"), 2);
}

TEST(Stun, DualStackAsksAndHearsInMappedForm) {
  FakeClock clock;
  auto network = MemoryNetwork::create();
  SocketAddress server = SocketAddress::ipv4(192, 0, 2, 7, 3478);
  SocketAddress mapped_server = to_ipv4_mapped(server);
  auto server_socket = network->bind(mapped_server);
  NetSession s = memory_session(network, local(23513), true);
  s.dual_stack = true;
  send_stun_requests(s, {server});
  ASSERT_EQ(network->sent().size(), 1u);
  EXPECT_EQ(network->sent()[0].to, mapped_server);
  // The id is right, but the sender is in plain form and does not equal the address that was
  // asked.
  handle_datagram(s, server, answer(s.stun_transaction_id, {mapped(0x0020, DOC, 9)}));
  EXPECT_FALSE(s.public_address);
  handle_datagram(s, mapped_server, answer(s.stun_transaction_id, {mapped(0x0020, DOC, 9)}));
  EXPECT_EQ(s.public_address, SocketAddress::ipv4(DOC, 9));
}

TEST(Stun, ServerListAndResolving) {
  unsetenv("TOLMAR_STUN_SERVERS");
  EXPECT_EQ(stun_servers().size(), 3u);
  // Commas and spaces both separate entries, and a run of them counts as one. The list keeps
  // malformed entries as they are. Only resolving drops them: one has no port, one a port that is
  // no number, and 70000 is above 65535.
  setenv("TOLMAR_STUN_SERVERS", " 127.0.0.1:3478,localhost:19302  nohost, 127.0.0.1:x ,127.0.0.1:70000", 1);
  std::vector<std::string> expected = {"127.0.0.1:3478", "localhost:19302", "nohost", "127.0.0.1:x",
                                       "127.0.0.1:70000"};
  EXPECT_EQ(stun_servers(), expected);
  auto resolved = resolve_ipv4(stun_servers());
  ASSERT_GE(resolved.size(), 1u);
  EXPECT_EQ(resolved[0], local(3478));
  for (const SocketAddress& a : resolved) EXPECT_TRUE(a.is_ipv4());
  EXPECT_LE(resolved.size(), 2u);  // localhost may have an IPv4 address
  setenv("TOLMAR_STUN_SERVERS", "", 1);
  EXPECT_TRUE(stun_servers().empty());
  unsetenv("TOLMAR_STUN_SERVERS");
}

TEST(Stun, GatheringEndsOnTheStopFlagWithWhatIsKnown) {
  ASSERT_NO_FATAL_FAILURE(enter_private_network());
  setenv("TOLMAR_STUN_SERVERS", "", 1);
  auto network = MemoryNetwork::create();
  NetSession s = memory_session(network, local(23600), true);
  s.public_address = SocketAddress::ipv4(DOC, 40000);
  // Taken before the move below, and it shares its state with the stored session.
  StopFlag stop = s.stop_flag;
  lock_net_state().store(std::move(s));
  // Set before gathering begins, so the call must return what is already known instead of using up
  // its waiting time.
  stop.set();
  auto start = std::chrono::steady_clock::now();
  auto addresses = gather_own_addresses(stop);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  // Only loopback is up here, which is no LAN address.
  EXPECT_EQ(addresses, std::vector<std::string>{"203.0.113.5:40000"});
  lock_net_state().drop();
  // Without a session the list is empty, after the whole wait.
  start = std::chrono::steady_clock::now();
  // This flag is never set and no session is stored, so nothing cuts the wait short.
  EXPECT_TRUE(gather_own_addresses(StopFlag()).empty());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1900ms);
  unsetenv("TOLMAR_STUN_SERVERS");
}

TEST(Stun, GatheringListsPublicIpv6AndLanInThatOrder) {
  ASSERT_NO_FATAL_FAILURE(enter_private_network());
  // Both ends carry an address on a network of their own, which gives the list two LAN entries.
  ASSERT_NO_FATAL_FAILURE(add_veth_pair("tlm0", "10.9.0.1/24", "tlm1", "10.9.1.1/24"));
  // "nodad" skips duplicate address detection, during which the address could not be used yet.
  ASSERT_TRUE(ip("-6 addr add 2001:db8::5/64 dev tlm0 nodad"));
  ASSERT_TRUE(ip("-6 route add default via 2001:db8::1 dev tlm0"));
  setenv("TOLMAR_STUN_SERVERS", "", 1);
  // The adapter keeps its IPv6 address in both rounds, so only the session's dual_stack decides
  // whether it is listed.
  for (bool dual : {true, false}) {
    auto network = MemoryNetwork::create();
    NetSession s = memory_session(network, local(23601), true);
    s.dual_stack = dual;
    s.public_address = SocketAddress::ipv4(DOC, 40000);
    StopFlag stop = s.stop_flag;
    lock_net_state().store(std::move(s));
    stop.set();
    std::vector<std::string> expected = {"203.0.113.5:40000"};
    // The IPv6 and LAN entries carry the session's own port. The public one keeps port 40000, as
    // seen from outside.
    if (dual) expected.push_back("[2001:db8::5]:23601");
    // The adapters in the system's order.
    auto lan = local_ipv4_list();
    ASSERT_EQ(lan.size(), 2u);
    for (const auto& entry : lan) expected.push_back(ipv4_text(entry.address) + ":23601");
    EXPECT_EQ(gather_own_addresses(stop), expected) << dual;
    // Removes this round's session so that the next one starts without it.
    lock_net_state().drop();
  }
  // The environment belongs to the whole process, so the variable is taken out again for later
  // tests.
  unsetenv("TOLMAR_STUN_SERVERS");
}
