// Mutated datagrams of every kind fed to the header check, every reader and
// the reliable layer: no sanitizer report, and the session stays consistent.
#include <gtest/gtest.h>

#include <random>

#include "net/datagram_send.h"
#include "net/dispatch.h"
#include "net/lobby.h"
#include "net_fixture.h"

using namespace tolmar;
using namespace nettest;

namespace {

// Builds well-formed datagrams as raw material for mutation. Starting from valid bytes lets many
// mutated ones still pass the header check and get deep into a reader.
std::vector<std::vector<uint8_t>> seed_datagrams(NetSession& host) {
  std::vector<std::vector<uint8_t>> seeds = {
      build_ack(3),
      build_join_request(host, host.epoch + 5ms),
      build_join_reply(host, 0, host.epoch),
      build_game_start(3, 1, 20),
      build_start_ack(),
      build_close(CloseReason::window_closed),
      build_refusal(REFUSAL_STARTED),
      build_lan_query(),
      build_lan_reply(host),
      build_port_probe(77),
      build_host_hello(5),
  };
  return seeds;
}

// Entries that are due or nearly due at the receiving peer, written as that
// peer would (a joiner as itself, the host to the joiner), so that mutations
// reach delivery, reordering and forwarding and not only the duplicate
// check and the sender rule.
std::vector<uint8_t> fresh_reliable(const NetSession& session, size_t pos, std::mt19937& random) {
  const Peer& receiver = session.peers[pos];
  // Starts at the sequence number due now or one or two past it. With 5 expected, the three
  // entries begin at 5, 6 or 7, so some are delivered at once and others have to wait in the
  // reorder store.
  uint32_t first = receiver.next_expected_seq + random() % 3;
  std::vector<uint8_t> datagram = {'T', 'L', DGRAM_RELIABLE};
  std::vector<Entry> entries;
  if (session.is_host) {
    uint8_t own = receiver.player_index;
    // The middle entry is addressed to another joiner, which makes the host forward it: own % 3 +
    // 1 turns 1 into 2, 2 into 3 and 3 into 1. The other two are for the host itself, one of them
    // with an empty payload.
    entries = {{first, own, 0, "abc"}, {first + 1, own, uint8_t(own % 3 + 1), "defgh"}, {first + 2, own, 0, ""}};
  } else {
    uint8_t own = session.own_index;
    // Here the host passes on entries from players 0, 2 and 3, all addressed to this joiner.
    entries = {{first, 0, own, "abc"}, {first + 1, 2, own, "defgh"}, {first + 2, 3, own, ""}};
  }
  auto body = reliable_body(random(), entries);
  datagram.insert(datagram.end(), body.begin(), body.end());
  return datagram;
}

// Applies one to four random changes in place. They can pile up, and a cut may leave the datagram
// empty, so the cases that index into it check its size first.
void mutate(std::vector<uint8_t>& d, std::mt19937& random) {
  int steps = 1 + random() % 4;
  for (int i = 0; i < steps; ++i) {
    switch (random() % 6) {
      case 0:
        if (!d.empty()) d[random() % d.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        break;
      case 1:
        if (!d.empty()) d[random() % d.size()] = static_cast<uint8_t>(random());
        break;
      case 2:
        // The modulus is size + 1, so the new length runs from 0 to the present size and the
        // division is defined even for an empty datagram.
        d.resize(random() % (d.size() + 1));
        break;
      case 3:
        for (unsigned n = random() % 40; n > 0; --n) d.push_back(static_cast<uint8_t>(random()));
        break;
      case 4:  // a count or length byte pushed to an extreme
        // Starts at offset 3 to leave the two magic bytes and the type alone, so the change hits
        // the body that a reader has to parse.
        if (d.size() > 3) d[3 + random() % (d.size() - 3)] = random() % 2 ? 0xFF : 0x00;
        break;
      default:
        // Swaps the type byte, so a body laid out for one kind is handed to the code for another.
        if (d.size() > 2) d[2] = static_cast<uint8_t>(std::array{1, 2, 10, 12, 13, 15, 16, 21}[random() % 8]);
    }
  }
  // Four steps can append up to 156 bytes. The cap keeps the input to what a receive buffer of
  // this size can hold, which the payload bound in expect_consistent relies on.
  if (d.size() > MAX_RECEIVE_BYTES) d.resize(MAX_RECEIVE_BYTES);
}

// Gives the body to each of these readers whatever its type byte says. Most results are dropped,
// since the point is that reading arbitrary bytes stays within bounds; a join reply must also not
// list more rows than it announces.
void read_everything(std::span<const uint8_t> body) {
  (void)read_reliable(body);
  (void)read_ack(body);
  (void)read_join_request(body);
  if (auto reply = read_join_reply(body)) {
    EXPECT_LE(reply->roster.size(), reply->player_count);
  }
  (void)read_game_start(body);
  (void)read_close(body);
  (void)read_refusal(body);
  (void)read_lan_reply(body);
  (void)read_port_probe(body);
  (void)read_host_hello(body);
}

// Checks what must hold after any input. Its fatal assertions return only from this helper, so a
// caller that loops has to ask for HasFatalFailure itself.
void expect_consistent(const NetSession& session, size_t peer_count) {
  ASSERT_EQ(session.peers.size(), peer_count);
  for (const Peer& peer : session.peers) {
    // Starting from 0 demands that queued sequence numbers begin at 1 or higher and strictly rise,
    // which also rules out duplicates.
    uint32_t last = 0;
    for (const ResendEntry& entry : peer.resend_queue) {
      ASSERT_GT(entry.seq, last);
      ASSERT_LT(entry.seq, peer.next_send_seq);
      ASSERT_LE(entry.payload.size(), MAX_RELIABLE_PAYLOAD);
      last = entry.seq;
    }
    ASSERT_LE(peer.reorder.size(), MAX_REORDER_ENTRIES);
    if (!peer.reorder.empty()) {
      // An entry that is due should have been delivered, not stored. With 5 expected, the first
      // stored key has to be 6 or more.
      ASSERT_GT(peer.reorder.begin()->first, peer.next_expected_seq);
    }
  }
  for (const GamePacket& packet : session.inbox) ASSERT_LE(packet.payload.size(), MAX_RECEIVE_BYTES);
}

}  // namespace

TEST(DatagramFuzz, MutatedDatagramsLeaveTheSessionConsistent) {
  FakeClock clock;
  auto network = MemoryNetwork::create();
  NetSession host = memory_session(network, local(23513), true, "HOST");
  NetSession joiner = memory_session(network, local(6001), false, "JOINER");
  // The phases and peer lists are set by hand, which skips the join exchange and puts both sides
  // straight into a running game of a host and three joiners.
  host.state.phase = SessionPhase::Game;
  joiner.state.phase = SessionPhase::Game;
  for (uint8_t i = 1; i <= 3; ++i) {
    host.peers.push_back(new_peer(local(uint16_t(6000 + i)), "P" + std::to_string(i), i));
    host.peers.back().player_index = i;
  }
  joiner.peers.push_back(new_peer(local(23513), "HOST", 0));
  joiner.own_index = 1;
  joiner.player_count = 4;
  auto seeds = seed_datagrams(host);
  // A fixed seed repeats the same inputs on each run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  uint32_t malformed_before = MALFORMED_DATAGRAMS.load();
  size_t delivered = 0;
  for (int round = 0; round < 50000; ++round) {
    bool to_host = random() % 2;
    NetSession& session = to_host ? host : joiner;
    size_t pos = to_host ? random() % host.peers.size() : 0;
    std::vector<uint8_t> d = random() % 2 ? fresh_reliable(session, pos, random) : seeds[random() % seeds.size()];
    mutate(d, random);
    auto view = parse_datagram(d);
    // Datagrams that fail the header check end their round here. That also skips the timer step
    // below when it falls on such a round.
    if (!view) continue;
    read_everything(view->body);
    // Marks the peer as just heard from, as a receive would, so silence does not get it dropped by
    // the timers. The final check that no host peer is gone depends on this.
    session.peers[pos].last_heard = net_now();
    if (view->type == DGRAM_RELIABLE) handle_reliable_datagram(session, pos, view->body);
    if (view->type == DGRAM_ACK) handle_ack_datagram(session, pos, view->body);
    // Timers and checks run on every 64th round to keep the test quick. The inboxes are counted
    // before they are cleared, so each delivered packet counts once and the memory in use stays
    // small.
    if (round % 64 == 0) {
      clock.advance(7ms);
      game_peer_timers(host);
      game_peer_timers(joiner);
      delivered += host.inbox.size() + joiner.inbox.size();
      expect_consistent(host, 3);
      expect_consistent(joiner, 1);
      host.inbox.clear();
      joiner.inbox.clear();
      network->clear_sent();
    }
    // Stops at the first broken invariant, before later rounds can bury its cause.
    if (::testing::Test::HasFatalFailure()) return;
  }
  expect_consistent(host, 3);
  expect_consistent(joiner, 1);
  EXPECT_GT(delivered, 1000u);  // the mutations kept enough datagrams whole to reach the game
  EXPECT_GT(MALFORMED_DATAGRAMS.load(), malformed_before);
  for (const Peer& peer : host.peers) EXPECT_FALSE(peer.gone);
}

// The same mutations through the whole dispatcher, from peers and strangers,
// with the timers running and the sessions moved through every state.
TEST(DatagramFuzz, DispatcherKeepsEverySessionWithinItsBounds) {
  FakeClock clock;
  auto network = MemoryNetwork::create();
  NetSession host = memory_session(network, local(23513), true, "HOST");
  NetSession joiner = memory_session(network, local(6001), false, "JOINER");
  // Tells the joiner which address is its host, since here it starts without any peer.
  joiner.host_addresses = {local(23513)};
  auto seeds = seed_datagrams(host);
  std::mt19937 random(777);
  // The order matters to the indexing below: the host draws from the last three entries, Lobby,
  // Starting and Game, while the joiner draws from all five.
  const SessionPhase phases[] = {SessionPhase::Resolving, SessionPhase::Joining, SessionPhase::Lobby,
                                 SessionPhase::Starting, SessionPhase::Game};
  size_t most_peers = 0;
  for (int round = 0; round < 40000; ++round) {
    // Round 0 qualifies, so both phases are set before the first datagram. Over 40000 rounds this
    // gives 20 phase changes.
    if (round % 2000 == 0) {
      // A new phase for both sides; a failed joiner gets another go.
      host.state.phase = phases[2 + random() % 3];
      joiner.state.phase = phases[random() % 5];
    }
    bool to_host = random() % 2;
    NetSession& session = to_host ? host : joiner;
    // Mostly known senders, sometimes any of a crowd of strangers.
    SocketAddress from = random() % 3 ? local(uint16_t(to_host ? 6001 + random() % 10 : 23513))
                                      : SocketAddress::ipv4(198, 51, 100, uint8_t(random()), uint16_t(random()));
    std::vector<uint8_t> d = seeds[random() % seeds.size()];
    // fresh_reliable reads the peer at position 0, so it can be used only once the session has
    // one. The entries fit that peer even when the sender address chosen above is a different one.
    if (!session.peers.empty() && random() % 2) d = fresh_reliable(session, 0, random);
    mutate(d, random);
    // Passes the raw bytes, header included, so the dispatcher must also cope with datagrams too
    // damaged to parse.
    handle_datagram(session, from, d);
    if (round % 16 == 0) {
      // 37 ms on every 16th round adds up to about 92 seconds of fake time, enough for timers to
      // matter without any real waiting.
      clock.advance(37ms);
      session_tick(host);
      session_tick(joiner);
      host.inbox.clear();
      joiner.inbox.clear();
      network->clear_sent();
    }
    // The bounds are checked after every datagram, not only after timer steps, so a brief
    // overshoot is caught as well.
    ASSERT_LE(host.peers.size(), MAX_PEERS);
    most_peers = std::max(most_peers, host.peers.size());
    ASSERT_LE(joiner.peers.size(), 1u);
    ASSERT_LE(joiner.host_addresses.size(), MAX_HOST_ADDRESSES);
    // Above 1, the player count has to allow for the host besides its peers, hence MAX_PEERS + 1,
    // and the joiner's own index must fall inside it.
    if (joiner.player_count > 1) {
      ASSERT_LE(joiner.player_count, MAX_PEERS + 1);
      ASSERT_LT(joiner.own_index, joiner.player_count);
    }
  }
  EXPECT_GE(most_peers, 3u);  // join requests got through often enough to matter
}
