/*
 * Compares the bytes the datagram builders write with hand-written layouts, and checks what the
 * readers make of whole, cut and oversized input. Builders return a complete datagram with its
 * three-byte header, while readers take only the body, so round trips pass through body_of. Tests
 * that need a session get one on an in-memory network, so no real socket is opened. Build times
 * are given relative to the session's epoch, which makes the clock fields exact.
 */
#include "net/datagrams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "net/score_limit.h"
#include "net_fixture.h"

using namespace tolmar;
using namespace nettest;

namespace {

// Resets the score limit on both sides of each test, because it lives outside the fixture and some
// builders read it. A value left behind would change the last byte of a later join reply.
class Datagrams : public ::testing::Test {
 protected:
  void SetUp() override { set_score_limit(0); }
  void TearDown() override { set_score_limit(0); }
  FakeClock clock;
  std::shared_ptr<MemoryNetwork> network = MemoryNetwork::create();
};

// Drops the two magic bytes and the type. The datagram must have at least those three bytes.
std::vector<uint8_t> body_of(const std::vector<uint8_t>& datagram) { return {datagram.begin() + 3, datagram.end()}; }

}  // namespace

TEST_F(Datagrams, FixedLayouts) {
  // Multi-byte numbers go out lowest byte first, so 0x01020304 is expected as 4, 3, 2, 1. Kinds
  // without fields are the bare three-byte header.
  struct Case {
    const char* name;
    std::vector<uint8_t> built;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"ack", build_ack(0x01020304), bytes_of({'T', 'L', 2, 4, 3, 2, 1})},
      {"game start", build_game_start(3, 2, 20), bytes_of({'T', 'L', 13, 3, 2, 20})},
      {"start ack", build_start_ack(), bytes_of({'T', 'L', 14})},
      {"close normal", build_close(CloseReason::normal), bytes_of({'T', 'L', 15, 0})},
      {"close window", build_close(CloseReason::window_closed), bytes_of({'T', 'L', 15, 1})},
      {"refusal", build_refusal("FULL"), bytes_of({'T', 'L', 16, 4, 'F', 'U', 'L', 'L'})},
      {"lan query", build_lan_query(), bytes_of({'T', 'L', 20, 1})},
      {"port probe", build_port_probe(0xA1B2C3D4), bytes_of({'T', 'L', 22, 0xD4, 0xC3, 0xB2, 0xA1})},
      {"host hello", build_host_hello(7), bytes_of({'T', 'L', 23, 7, 0, 0, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
}

TEST_F(Datagrams, JoinRequestCarriesIdentityClockPingAndName) {
  NetSession joiner = memory_session(network, local(5000), false, "ann");
  joiner.session_id = 0x11223344;
  // The very first millisecond of a session reads 0 and goes out as 1.
  auto first = build_join_request(joiner, joiner.epoch + 400us);
  // After the header come the version, the session id, the clock, the ping, and the name behind
  // its length byte. The ping is 0 because the joiner has no peer yet, and the name is sent in
  // capitals.
  EXPECT_EQ(first, bytes_of({'T', 'L', 10, 1, 0x44, 0x33, 0x22, 0x11, 1, 0, 0, 0, 0, 0, 0, 0, 3, 'A', 'N', 'N'}));
  joiner.peers.push_back(new_peer(local(23513), "HOST", 0));
  // The request reports the ping of the joiner's first peer, the host, with the fraction cut off:
  // 42.9 becomes 42.
  joiner.peers[0].ping_ms = 42.9f;
  auto later = build_join_request(joiner, joiner.epoch + 2s + 5ms);
  // The 17 fixed bytes are 3 of header, 1 of version, 4 each for session id, clock and ping, and 1
  // for the name's length.
  ASSERT_EQ(later.size(), 17u + 3u);
  auto request = read_join_request(body_of(later));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->version, 1);
  EXPECT_EQ(request->session_id, 0x11223344u);
  EXPECT_EQ(request->clock_ms, 2005u);
  EXPECT_EQ(request->ping_ms, 42u);
  EXPECT_EQ(request->name, "ANN");
}

TEST_F(Datagrams, PingConversionsSaturate) {
  // Converting a NaN or an out-of-range float to an integer is undefined in C++, so the
  // conversions have to sort out these values before they cast.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(saturate_to_u32(-3.0f), 0u);
  EXPECT_EQ(saturate_to_u32(nan), 0u);
  EXPECT_EQ(saturate_to_u32(12.9f), 12u);
  // This is the largest float below 2 to the power 32, 256 short of it, so it must pass unchanged
  // while anything larger saturates.
  EXPECT_EQ(saturate_to_u32(4294967040.0f), 4294967040u);
  EXPECT_EQ(saturate_to_u32(5e9f), 4294967295u);
  EXPECT_EQ(saturate_to_u32(std::numeric_limits<float>::infinity()), 4294967295u);
  EXPECT_EQ(ping_to_u16(70000.7f), 65535);
  EXPECT_EQ(ping_to_u16(12.9f), 12);
  EXPECT_EQ(ping_to_u16(-1.0f), 0);
  EXPECT_EQ(ping_to_u16(nan), 0);
}

TEST_F(Datagrams, JoinReplyListsHostThenEveryPeer) {
  NetSession host = memory_session(network, local(23513), true, "HOSTNAME");
  host.peers.push_back(new_peer(local(6000), "JOE", 1));
  host.peers[0].ping_ms = 70000.7f;
  host.peers[0].echoed_time = 999;
  set_score_limit(300);
  auto reply = build_join_reply(host, 0, host.epoch + 1500ms);
  // 12 + (1 + h + 2) + (1 + j + 2) + 1 for names of h and j bytes.
  EXPECT_EQ(reply.size(), 12u + (1 + 8 + 2) + (1 + 3 + 2) + 1);
  auto read = read_join_reply(body_of(reply));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->host_clock_ms, 1500u);
  EXPECT_EQ(read->echo, 999u);
  EXPECT_EQ(read->player_count, 2);
  // The host comes first with a ping of 0 to itself. The peer's 70000.7 is held at the 16-bit
  // maximum.
  std::vector<RosterEntry> expected = {{"HOSTNAME", 0}, {"JOE", 65535}};
  EXPECT_EQ(read->roster, expected);
  EXPECT_EQ(read->score_limit, std::optional<uint8_t>(255));
  set_score_limit(-4);
  // The score limit is the reply's last byte, and a negative limit is sent as 0 instead of
  // wrapping round.
  EXPECT_EQ(build_join_reply(host, 0, host.epoch).back(), 0);
  host.peers[0].ping_ms = 12.9f;
  auto again = read_join_reply(body_of(build_join_reply(host, 0, host.epoch)));
  EXPECT_EQ(again->roster[1].ping_ms, 12u);
}

TEST_F(Datagrams, LanReplyLayout) {
  NetSession host = memory_session(network, local(24000), true, "Zed");
  host.session_id = 0xCAFEBABE;
  host.peers.push_back(new_peer(local(6000), "A", 1));
  auto reply = build_lan_reply(host);
  // Port 24000 is 0x5DC0 and so appears as C0 5D. The player count is 2 because the host counts
  // itself along with its one peer.
  EXPECT_EQ(reply, bytes_of({'T', 'L', 21, 1, 3, 'Z', 'E', 'D', 0xC0, 0x5D, 2, 0xBE, 0xBA, 0xFE, 0xCA}));
  auto read = read_lan_reply(body_of(reply));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name, "ZED");
  EXPECT_EQ(read->port, 24000);
  EXPECT_EQ(read->player_count, 2);
  EXPECT_EQ(read->session_id, 0xCAFEBABEu);
}

TEST_F(Datagrams, TextFieldsAreCutAt255BytesAndDecodedWithReplacement) {
  std::string long_name(300, 'n');
  auto refusal = build_refusal(long_name);
  // The length is a single byte, so text stops at 255 bytes: 3 of header, 1 of length and 255 of
  // text.
  ASSERT_EQ(refusal.size(), 4u + 255u);
  EXPECT_EQ(refusal[3], 255);
  EXPECT_EQ(read_refusal(body_of(refusal)), std::string(255, 'n'));
  // 254 ASCII bytes and then a two-byte character: the cut splits it.
  std::string split(254, 'a');
  // The text is now 256 bytes long, and the cut leaves the lone lead byte C3 at the end. The
  // reader turns it into the replacement character, EF BF BD in UTF-8, so what it returns is still
  // valid UTF-8.
  split += "\xC3\xA9";
  EXPECT_EQ(read_refusal(body_of(build_refusal(split))), std::string(254, 'a') + "\xEF\xBF\xBD");
}

TEST(ShortString, MissingBytesLeaveTheCursorPastTheCount) {
  auto bytes = bytes_of({5, 'a', 'b', 'c'});
  ByteReader r(bytes);
  EXPECT_FALSE(read_short_string(r));
  // The count byte is consumed even though the read fails, leaving three of the four bytes. The
  // next read on this reader therefore yields 'a', as the last check here confirms.
  EXPECT_EQ(r.remaining(), 3u);
  ByteReader empty(std::span<const uint8_t>{});
  EXPECT_FALSE(read_short_string(empty));
  // A count of 0 is a valid empty string, which is different from the failure reported when the
  // count itself is missing.
  auto zero = bytes_of({0, 9});
  ByteReader z(zero);
  EXPECT_EQ(read_short_string(z), std::optional<std::string>(""));
  EXPECT_EQ(r.u8(), std::optional<uint8_t>('a'));
}

TEST(ReliableReader, ReadsCompleteEntriesOnly) {
  // Two entries announced, the second claims 9 payload bytes but has 2.
  auto body = bytes_of({7, 0, 0, 0, 2, 1, 0, 0, 0, 1, 2, 2, 0, 'h', 'i', 2, 0, 0, 0, 0, 1, 9, 0, 'x', 'y'});
  auto read = read_reliable(body);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ack, 7u);
  EXPECT_FALSE(read->bare_ack);
  // The count stays as announced, so it can exceed the number of entries actually read; truncated
  // tells the two cases apart.
  EXPECT_EQ(read->count, 2);
  EXPECT_TRUE(read->truncated);
  ASSERT_EQ(read->entries.size(), 1u);
  EXPECT_EQ(read->entries[0].seq, 1u);
  EXPECT_EQ(read->entries[0].dest, 2);
  EXPECT_EQ(std::string(read->entries[0].payload.begin(), read->entries[0].payload.end()), "hi");
  // A body that ends right after the four ack bytes is accepted as an acknowledgement without
  // entries.
  auto bare = read_reliable(bytes_of({3, 0, 0, 0}));
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->bare_ack);
  EXPECT_EQ(bare->ack, 3u);
  // Extra bytes after the announced entries are ignored.
  auto extra = read_reliable(bytes_of({0, 0, 0, 0, 0, 9, 9, 9}));
  ASSERT_TRUE(extra);
  EXPECT_TRUE(extra->entries.empty());
  EXPECT_FALSE(extra->truncated);
}

TEST(DatagramReaders, MalformedBodies) {
  // Each row pairs a body with the reader to try, and a lambda reduces that reader's result to
  // accepted or not. Two rows show what readers leave to their callers: the header check passes
  // the unknown type 99, and a join request with version 2 is still read.
  struct Case {
    const char* label;
    std::vector<uint8_t> body;
    bool (*accepted)(std::span<const uint8_t>);
    bool expected;
  } cases[] = {
      {"header: too short", bytes_of({'T', 'L'}), [](auto b) { return parse_datagram(b).has_value(); }, false},
      {"header: wrong magic", bytes_of({'T', 'X', 1}), [](auto b) { return parse_datagram(b).has_value(); }, false},
      {"header: bare", bytes_of({'T', 'L', 99}), [](auto b) { return parse_datagram(b).has_value(); }, true},
      {"reliable: 3-byte ack", bytes_of({1, 0, 0}), [](auto b) { return read_reliable(b).has_value(); }, false},
      {"ack: 3 bytes", bytes_of({1, 0, 0}), [](auto b) { return read_ack(b).has_value(); }, false},
      {"join request: cut after clock", bytes_of({1, 1, 0, 0, 0, 5, 0, 0, 0}),
       [](auto b) { return read_join_request(b).has_value(); }, false},
      {"join request: name runs past end", bytes_of({1, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 4, 'A'}),
       [](auto b) { return read_join_request(b).has_value(); }, false},
      {"join request: version 2 is read", bytes_of({2, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0}),
       [](auto b) { return read_join_request(b).has_value(); }, true},
      {"join reply: 8 bytes", bytes_of({0, 0, 0, 0, 0, 0, 0, 0}), [](auto b) { return read_join_reply(b).has_value(); },
       false},
      {"game start: no index", bytes_of({2}), [](auto b) { return read_game_start(b).has_value(); }, false},
      {"lan reply: name past end", bytes_of({1, 200, 'A', 0xBE, 0x5B, 1, 0, 0, 0, 0}),
       [](auto b) { return read_lan_reply(b).has_value(); }, false},
      {"lan reply: no session id", bytes_of({1, 1, 'A', 0xBE, 0x5B, 1, 0, 0}),
       [](auto b) { return read_lan_reply(b).has_value(); }, false},
      {"port probe: 3 bytes", bytes_of({1, 2, 3}), [](auto b) { return read_port_probe(b).has_value(); }, false},
      {"host hello: empty", {}, [](auto b) { return read_host_hello(b).has_value(); }, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.accepted(c.body), c.expected) << c.label;
}

TEST(DatagramReaders, LenientFields) {
  // A game start without its third byte reads as limit 0, and bytes after that one are ignored.
  EXPECT_EQ(read_game_start(bytes_of({3, 1}))->score_limit, 0);
  EXPECT_EQ(read_game_start(bytes_of({3, 1, 25, 77}))->score_limit, 25);
  // An empty close counts as normal, and the nonzero code 7 reads as window_closed, so a close is
  // understood even with a code that has no name of its own.
  EXPECT_EQ(read_close({}), CloseReason::normal);
  EXPECT_EQ(read_close(bytes_of({0})), CloseReason::normal);
  EXPECT_EQ(read_close(bytes_of({7})), CloseReason::window_closed);
  // The text claims 9 bytes but has 1. The refusal still counts and only its text comes back
  // empty.
  EXPECT_EQ(read_refusal(bytes_of({9, 'X'})), "");
  EXPECT_EQ(read_refusal({}), "");
}

TEST(DatagramReaders, JoinReplyRowsStopAtTheFirstUnreadableName) {
  // Three rows announced: one whole, one without its ping, then nothing.
  auto body = bytes_of({1, 0, 0, 0, 0, 0, 0, 0, 3, 1, 'H', 0, 0, 1, 'J', 5});
  auto read = read_join_reply(body);
  ASSERT_TRUE(read);
  std::vector<RosterEntry> expected = {{"H", 0}};
  EXPECT_EQ(read->roster, expected);
  // The row without its ping was dropped, its last byte taken as the next
  // row's count, and nothing remains for the score limit.
  EXPECT_FALSE(read->score_limit);
  // Here the single announced row is complete, "H" with ping 9, so the byte after it is free to be
  // read as the score limit, 30.
  auto with_limit = read_join_reply(bytes_of({1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 'H', 9, 0, 30}));
  EXPECT_EQ(with_limit->roster[0].ping_ms, 9u);
  EXPECT_EQ(with_limit->score_limit, std::optional<uint8_t>(30));
}
