/*
 * Checks numbered delivery between a host and its joiners over an in-memory network, with a clock
 * the tests move by hand. Most tests add peers to the fixture's host, then either hand it built
 * message bodies or queue messages of its own. The outcome is read from the inbox, from each
 * peer's reorder buffer and resend queue, and from the datagrams the network recorded. Those
 * records pile up, so tests clear them before a step whose sending they count. The last test runs
 * a host and a joiner against each other over a lossy link.
 */
#include "net/reliable.h"

#include <gtest/gtest.h>

#include <random>

#include "net_fixture.h"

using namespace tolmar;
using namespace nettest;

namespace {

// A host whose peers are joiners at ports 6001, 6002, ... with player
// indexes 1, 2, ... in the Game state.
class Reliable : public ::testing::Test {
 protected:
  void SetUp() override {
    host = memory_session(network, local(23513), true, "HOST");
    host.state.phase = SessionPhase::Game;
  }
  size_t add_joiner(const std::string& name) {
    size_t pos = host.peers.size();
    host.peers.push_back(new_peer(local(static_cast<uint16_t>(6001 + pos)), name, 100 + uint32_t(pos)));
    // Index 0 is the host itself, so the peer at position 0 becomes player 1.
    host.peers[pos].player_index = static_cast<uint8_t>(pos + 1);
    return pos;
  }
  // Datagrams the host sent to the peer at `pos`, of one type.
  std::vector<std::vector<uint8_t>> sent_to(size_t pos, uint8_t type) {
    // A datagram starts with two fixed bytes and its type, so shorter ones are passed over before
    // the third byte is read.
    std::vector<std::vector<uint8_t>> out;
    for (const MemoryDatagram& d : network->sent())
      if (d.to == host.peers[pos].address && d.bytes.size() >= 3 && d.bytes[2] == type) out.push_back(d.bytes);
    return out;
  }
  std::vector<uint32_t> acks_sent(size_t pos) {
    std::vector<uint32_t> out;
    // The number follows the three bytes of header. The result is used unchecked, so a malformed
    // acknowledgement from the host would not be reported as an ordinary failure.
    for (const auto& d : sent_to(pos, DGRAM_ACK)) out.push_back(*read_ack({d.data() + 3, d.size() - 3}));
    return out;
  }

  FakeClock clock;
  std::shared_ptr<MemoryNetwork> network = MemoryNetwork::create();
  NetSession host;
};

}  // namespace

TEST_F(Reliable, EarlyEntriesWaitForTheMissingOne) {
  size_t joe = add_joiner("JOE");
  host.peers[joe].next_expected_seq = 5;
  // The first argument is the acknowledgement carried along; each entry is sequence number,
  // sender, destination and text.
  handle_reliable_datagram(host, joe, reliable_body(0, {{5, 1, 0, "five"}}));
  handle_reliable_datagram(host, joe, reliable_body(0, {{7, 1, 0, "seven"}}));
  EXPECT_EQ(host.inbox.size(), 1u);
  handle_reliable_datagram(host, joe, reliable_body(0, {{6, 1, 0, "six"}}));
  ASSERT_EQ(host.inbox.size(), 3u);
  EXPECT_EQ(payload_text(host.inbox[0].payload), "five");
  EXPECT_EQ(payload_text(host.inbox[1].payload), "six");
  EXPECT_EQ(payload_text(host.inbox[2].payload), "seven");
  EXPECT_EQ(host.inbox[2].sender, 1);
  // An acknowledgement names the last message received without a gap. It stays at 5 while 7 waits
  // in the buffer and jumps to 7 once 6 has released it.
  EXPECT_EQ(acks_sent(joe), (std::vector<uint32_t>{5, 5, 7}));
  EXPECT_TRUE(host.peers[joe].reorder.empty());
  // A duplicate is dropped but still acknowledged; a bare acknowledgement is not answered.
  handle_reliable_datagram(host, joe, reliable_body(0, {{6, 1, 0, "again"}}));
  handle_reliable_datagram(host, joe, bytes_of({0, 0, 0, 0}));
  EXPECT_EQ(host.inbox.size(), 3u);
  EXPECT_EQ(acks_sent(joe), (std::vector<uint32_t>{5, 5, 7, 7}));
}

TEST_F(Reliable, ReorderBufferIsBoundedAndReplacesDuplicates) {
  size_t joe = add_joiner("JOE");
  // Message 1 is still awaited, so 3 goes into the buffer. The buffer is keyed by sequence number,
  // and the second copy takes the place of the first.
  handle_reliable_datagram(host, joe, reliable_body(0, {{3, 1, 0, "old"}}));
  handle_reliable_datagram(host, joe, reliable_body(0, {{3, 1, 0, "new"}}));
  EXPECT_EQ(host.peers[joe].reorder.size(), 1u);
  EXPECT_EQ(payload_text(host.peers[joe].reorder[3].payload), "new");
  // Filled directly up to the limit. A new number that arrives then is dropped, and its sender has
  // to send it again.
  for (uint32_t seq = 10; host.peers[joe].reorder.size() < MAX_REORDER_ENTRIES; ++seq)
    host.peers[joe].reorder[seq] = {1, 0, {}};
  handle_reliable_datagram(host, joe, reliable_body(0, {{900000, 1, 0, "x"}}));
  EXPECT_EQ(host.peers[joe].reorder.size(), MAX_REORDER_ENTRIES);
  EXPECT_FALSE(host.peers[joe].reorder.contains(900000));
}

TEST_F(Reliable, AcknowledgementsAreCumulative) {
  size_t joe = add_joiner("JOE");
  // The four messages get the numbers 1 to 4, so an acknowledgement of 0 confirms none of them and
  // gives no round-trip sample.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(queue_reliable(host, joe, 0, 1, {uint8_t(i)}), QueueResult::sent);
  handle_ack(host.peers, joe, 0);
  EXPECT_EQ(host.peers[joe].resend_queue.size(), 4u);
  EXPECT_EQ(host.peers[joe].ping_ms, 0.0f);
  handle_ack(host.peers, joe, 2);
  ASSERT_EQ(host.peers[joe].resend_queue.size(), 2u);
  EXPECT_EQ(host.peers[joe].resend_queue.front().seq, 3u);
  handle_ack(host.peers, joe, 1);  // lower than the oldest: nothing
  EXPECT_EQ(host.peers[joe].resend_queue.size(), 2u);
  // A number beyond the last one sent still confirms everything before it.
  handle_ack(host.peers, joe, 100);
  EXPECT_TRUE(host.peers[joe].resend_queue.empty());
}

TEST_F(Reliable, RoundTripSamples) {
  size_t joe = add_joiner("JOE");
  Peer& peer = host.peers[joe];
  // The very first acknowledged message gives a sample, even after a resend.
  (void)queue_reliable(host, joe, 0, 1, {1});
  // queue_reliable has already sent the message once, so the batch 40 ms later is its second
  // sending. Each message is acknowledged before the next is queued, so the front of the queue is
  // the one under test.
  clock.advance(40ms);
  send_reliable_batch(host, joe);
  EXPECT_TRUE(peer.resend_queue.front().resent);
  handle_ack(host.peers, joe, 1);
  EXPECT_FLOAT_EQ(peer.ping_ms, 40.0f);
  // A resent one gives none once a sample exists.
  (void)queue_reliable(host, joe, 0, 1, {2});
  // One millisecond past the 5 ms allowed, so this counts as a resend. It cannot be known which of
  // the two copies was answered, and the 100 ms that have passed must not enter the average.
  clock.advance(6ms);
  send_reliable_batch(host, joe);
  clock.advance(94ms);
  handle_ack(host.peers, joe, 2);
  EXPECT_FLOAT_EQ(peer.ping_ms, 40.0f);
  // Going out again within 5 ms is not a resend: the sample counts, smoothed.
  (void)queue_reliable(host, joe, 0, 1, {3});
  clock.advance(5ms);
  send_reliable_batch(host, joe);
  EXPECT_FALSE(peer.resend_queue.front().resent);
  clock.advance(75ms);
  handle_ack(host.peers, joe, 3);
  // A new sample weighs one eighth: 80 ms measured against 40 ms held gives 10 + 35 = 45 ms.
  EXPECT_FLOAT_EQ(peer.ping_ms, 0.125f * 80.0f + 0.875f * 40.0f);
}

TEST(ResendInterval, FollowsTheRoundTrip) {
  // The cases fit one and a half round trips held between 30 and 500 ms: 19.9 gives 29.85 and is
  // raised to 30, 400 gives 600 and is cut to 500. Zero means no sample yet and gives 150, as does
  // a negative value.
  struct Case {
    float ping;
    uint32_t ms;
  } cases[] = {{0, 150}, {10, 30}, {19.9f, 30}, {100, 150}, {133.5f, 200}, {400, 500}, {-5, 150}};
  for (const Case& c : cases) EXPECT_EQ(resend_interval_ms(c.ping), c.ms) << c.ping;
}

// 300 small messages: every batch starts at the oldest unacknowledged one
// and stops at 1,200 bytes (99 entries of 4 bytes), long before 255 entries.
TEST_F(Reliable, BatchesKeepOrderAndLimits) {
  size_t joe = add_joiner("JOE");
  // The last byte holds the low 8 bits of the index, so it starts again at 0 after 255; the check
  // below cuts its number the same way.
  for (int i = 0; i < 300; ++i) (void)queue_reliable(host, joe, 0, 1, {1, 2, 3, uint8_t(i)});
  std::vector<size_t> sizes;
  uint32_t next = 1;
  // The limit of ten rounds ends the loop should acknowledgements ever fail to empty the queue.
  while (!host.peers[joe].resend_queue.empty() && sizes.size() < 10) {
    network->clear_sent();
    send_reliable_batch(host, joe);
    auto batch = sent_to(joe, DGRAM_RELIABLE).at(0);
    EXPECT_LE(batch.size(), MAX_BATCH_BYTES);
    auto read = read_reliable({batch.data() + 3, batch.size() - 3});
    ASSERT_TRUE(read);
    EXPECT_LE(read->entries.size(), MAX_BATCH_ENTRIES);
    for (const ReliableEntry& entry : read->entries) {
      EXPECT_EQ(entry.seq, next);
      EXPECT_EQ(entry.payload[3], uint8_t(next - 1));
      ++next;
    }
    sizes.push_back(read->entries.size());
    // Confirms just what this batch held, so the next batch must begin with the message after it.
    handle_ack(host.peers, joe, next - 1);
  }
  // An entry takes 8 bytes and its payload, here 12 together. 99 of them after the 8 bytes at the
  // front make 1,196, and one more would make 1,208. Three full batches cover 297 messages and
  // leave 3.
  EXPECT_EQ(sizes, (std::vector<size_t>{99, 99, 99, 3}));
}

TEST_F(Reliable, BatchesStopAt1200Bytes) {
  size_t joe = add_joiner("JOE");
  for (int i = 0; i < 3; ++i) (void)queue_reliable(host, joe, 0, 1, std::vector<uint8_t>(576, uint8_t(i)));
  network->clear_sent();
  send_reliable_batch(host, joe);
  auto batch = sent_to(joe, DGRAM_RELIABLE).at(0);
  // Two entries make 1,176 bytes; the third would bring the batch to 1,760 and has to wait. The
  // byte at index 7 is the number of entries.
  EXPECT_EQ(batch.size(), 8u + 2 * (8 + 576));
  EXPECT_EQ(batch[7], 2);
  // The largest message fills a batch exactly; one byte more is refused.
  size_t ann = add_joiner("ANN");
  network->clear_sent();
  EXPECT_EQ(queue_reliable(host, ann, 0, 2, std::vector<uint8_t>(MAX_RELIABLE_PAYLOAD, 7)), QueueResult::sent);
  EXPECT_EQ(sent_to(ann, DGRAM_RELIABLE).at(0).size(), 1200u);
  StderrCapture log;
  // A refused message must not use up a sequence number. The receiver holds back whatever comes
  // after a gap, so a number that is never sent would stop delivery for good.
  EXPECT_EQ(queue_reliable(host, ann, 0, 2, std::vector<uint8_t>(MAX_RELIABLE_PAYLOAD + 1, 7)), QueueResult::too_long);
  EXPECT_EQ(queue_reliable(host, ann, 0, 2, std::vector<uint8_t>(2000, 7)), QueueResult::too_long);
  EXPECT_EQ(host.peers[ann].resend_queue.size(), 1u);
  EXPECT_EQ(host.peers[ann].next_send_seq, 2u);
  // Two refusals in a row may log one line at most.
  EXPECT_LE(log.count("refused a game message"), 1);
}

TEST_F(Reliable, EmptyQueueStillSendsCountZero) {
  size_t joe = add_joiner("JOE");
  host.peers[joe].next_expected_seq = 9;
  send_reliable_batch(host, joe);
  // The acknowledgement is one less than the next expected number, 9 - 1 = 8, in four bytes with
  // the lowest first, and the count of 0 follows.
  EXPECT_EQ(sent_to(joe, DGRAM_RELIABLE).at(0), bytes_of({'T', 'L', 1, 8, 0, 0, 0, 0}));
}

TEST_F(Reliable, HostForwardsBetweenJoiners) {
  size_t ann = add_joiner("ANN");
  size_t bob = add_joiner("BOB");
  // Ann is player 1 and Bob player 2. Of the four entries only the first is passed on and only the
  // third reaches the host's inbox; the one to Ann herself and the one to a player who does not
  // exist are dropped.
  handle_reliable_datagram(
      host, ann,
      reliable_body(0, {{1, 1, 2, "to bob"}, {2, 1, 1, "to self"}, {3, 1, 0, "to host"}, {4, 1, 6, "nobody"}}));
  ASSERT_EQ(host.peers[bob].resend_queue.size(), 1u);
  const ResendEntry& forwarded = host.peers[bob].resend_queue.front();
  // The forwarded entry keeps Ann as its sender, so Bob can tell whose message the host is passing
  // on.
  EXPECT_EQ(forwarded.sender, 1);
  EXPECT_EQ(forwarded.dest, 2);
  EXPECT_EQ(payload_text(forwarded.payload), "to bob");
  EXPECT_EQ(sent_to(bob, DGRAM_RELIABLE).size(), 1u);
  EXPECT_TRUE(host.peers[ann].resend_queue.empty());
  ASSERT_EQ(host.inbox.size(), 1u);
  EXPECT_EQ(payload_text(host.inbox[0].payload), "to host");
  // A peer that is gone gets no new entries; the one already queued stays where it is.
  host.peers[bob].gone = true;
  handle_reliable_datagram(host, ann, reliable_body(0, {{5, 1, 2, "late"}}));
  EXPECT_EQ(host.peers[bob].resend_queue.size(), 1u);
}

TEST_F(Reliable, APeersQuitMessageIsNeitherDeliveredNorForwarded) {
  size_t ann = add_joiner("ANN");
  size_t bob = add_joiner("BOB");
  // The first byte decides, so a longer payload that begins with it is dropped as well. The
  // dropped entries still count as received, or the fourth would wait behind them for ever.
  handle_reliable_datagram(host, ann, reliable_body(0, {{1, 1, 0, "\xff"}, {2, 1, 2, "\xff"}, {3, 1, 0, "\xffx"},
                                                        {4, 1, 0, "after"}}));
  EXPECT_TRUE(host.peers[bob].resend_queue.empty());
  ASSERT_EQ(host.inbox.size(), 1u);
  EXPECT_EQ(payload_text(host.inbox[0].payload), "after");
  // A departure is posted by the receiving side itself, through post_departure, and not on the
  // word of a peer.
  EXPECT_FALSE(host.departure_posted);
}

TEST_F(Reliable, JoinerKeepsTheHostsAndForwardedMessages) {
  NetSession joiner = memory_session(network, local(6100), false, "JOINER");
  joiner.peers.push_back(new_peer(local(23513), "HOST", 0));
  joiner.state.phase = SessionPhase::Game;
  joiner.own_index = 1;
  joiner.player_count = 4;
  // Both entries come in one datagram from the host, so the sender has to be taken from the entry
  // and not from the address it came from.
  handle_reliable_datagram(joiner, 0, reliable_body(0, {{1, 2, 1, "from two"}, {2, 0, 1, "from the host"}}));
  ASSERT_EQ(joiner.inbox.size(), 2u);
  EXPECT_EQ(joiner.inbox[0].sender, 2);
  EXPECT_EQ(joiner.inbox[1].sender, 0);
}

TEST_F(Reliable, FirstDeliveryIsLoggedOnce) {
  size_t joe = add_joiner("JOE");
  StderrCapture log;
  handle_reliable_datagram(host, joe, reliable_body(0, {{1, 1, 0, "a"}, {2, 1, 0, "b"}}));
  EXPECT_EQ(log.count("net: first game message from player 1"), 1);
  EXPECT_TRUE(host.first_receive_logged);
}

// The second call changes neither the notice nor the inbox. The game learns of the departure
// through a one-byte message that carries the leaving player's index as its sender.
TEST_F(Reliable, OnlyTheFirstDepartureIsPosted) {
  post_departure(host, 2, "BOB LEFT THE GAME");
  post_departure(host, 3, "CAT LEFT THE GAME");
  EXPECT_EQ(host.departure_notice, std::optional<std::string>("BOB LEFT THE GAME"));
  ASSERT_EQ(host.inbox.size(), 1u);
  EXPECT_EQ(host.inbox[0].sender, 2);
  EXPECT_EQ(host.inbox[0].payload, std::vector<uint8_t>{QUIT_MESSAGE});
}

TEST_F(Reliable, GonePeersGetNothing) {
  size_t joe = add_joiner("JOE");
  host.peers[joe].gone = true;
  EXPECT_EQ(queue_reliable(host, joe, 0, 1, {1}), QueueResult::peer_gone);
  // Only position 0 exists here, so 5 is reported as no peer and not looked up.
  EXPECT_EQ(queue_reliable(host, 5, 0, 1, {1}), QueueResult::no_peer);
  // Twenty seconds are well past the limit for silence, but a peer already gone must not be
  // reported a second time or sent anything.
  clock.advance(20s);
  game_peer_timers(host);
  EXPECT_TRUE(network->sent().empty());
  EXPECT_TRUE(host.inbox.empty());
}

TEST_F(Reliable, GameTimersResendKeepAliveAndSilence) {
  size_t joe = add_joiner("JOE");
  (void)queue_reliable(host, joe, 0, 1, {42});
  // Queueing sends the message at once; clearing that away leaves only what the timers send.
  network->clear_sent();
  clock.advance(149ms);
  game_peer_timers(host);
  EXPECT_TRUE(network->sent().empty());
  clock.advance(1ms);  // 150 ms: no sample yet, so the default interval
  game_peer_timers(host);
  EXPECT_EQ(sent_to(joe, DGRAM_RELIABLE).size(), 1u);
  EXPECT_EQ(host.peers[joe].resend_count, 1u);
  // Empties the resend queue, so what comes next is the keep-alive and not another resend.
  handle_ack(host.peers, joe, 1);
  network->clear_sent();
  clock.advance(199ms);
  game_peer_timers(host);
  EXPECT_TRUE(network->sent().empty());
  clock.advance(1ms);
  game_peer_timers(host);
  // After 200 ms without sending, the host repeats its acknowledgement. It is 0 because nothing
  // has been received from the peer yet.
  EXPECT_EQ(acks_sent(joe), (std::vector<uint32_t>{0}));
  // Silence: exactly 10 s is still fine, a moment more and the peer is gone.
  host.peers[joe].last_heard = clock.now();
  // Both limits are tried from a time of hearing set by hand, so the earlier steps of the test do
  // not count towards the silence.
  clock.advance(10s);
  game_peer_timers(host);
  EXPECT_FALSE(host.peers[joe].gone);
  clock.advance(1ms);
  game_peer_timers(host);
  EXPECT_TRUE(host.peers[joe].gone);
  EXPECT_EQ(host.departure_notice, std::optional<std::string>("LOST CONNECTION TO JOE"));
  ASSERT_EQ(host.inbox.size(), 1u);
  EXPECT_EQ(host.inbox[0].sender, 1);
  EXPECT_EQ(host.peers.size(), 1u);  // kept, so player indexes stay valid
}

TEST_F(Reliable, LobbySilencePrunesAfterSixSeconds) {
  add_joiner("A");
  add_joiner("B");
  add_joiner("C");
  // Exactly 6 s is already too long here, while one millisecond less is not. The peer heard from
  // in the future stands for a clock reading later than the one compared with, and its negative
  // silence must not look like a long one.
  host.peers[1].last_heard = clock.now() - 6s;
  host.peers[0].last_heard = clock.now() - 5999ms;
  host.peers[2].last_heard = clock.now() + 1s;
  prune_silent_peers(host.peers);
  ASSERT_EQ(host.peers.size(), 2u);
  EXPECT_EQ(host.peers[0].name, "A");
  // The peers behind a removed one move up, so positions in the lobby do not last.
  EXPECT_EQ(host.peers[1].name, "C");
}

// Both directions over a link that loses a third of the datagrams and
// delays others past later ones: every message arrives once, in order.
TEST_F(Reliable, LossyLinkDeliversEverythingInOrder) {
  NetSession joiner = memory_session(network, local(6001), false, "JOE");
  joiner.state.phase = SessionPhase::Game;
  joiner.own_index = 1;
  joiner.peers.push_back(new_peer(local(23513), "HOST", 0));
  size_t joe = add_joiner("JOE");
  // The fixed seed makes the losses the same in every run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::vector<MemoryDatagram> delayed;
  network->set_filter([&](const MemoryDatagram& d) {
    // Of 100 equal rolls, 0 to 19 put the datagram aside for later, 20 to 32 lose it for good, and
    // the rest let it through at once.
    unsigned roll = random() % 100;
    if (roll < 20) delayed.push_back(d);
    return roll >= 33;
  });
  constexpr int MESSAGES = 600;
  int to_joiner = 0, to_host = 0;
  std::vector<std::string> host_got, joiner_got;
  for (int round = 0; round < 20000; ++round) {
    // New messages are added only while fewer than 16 wait for an acknowledgement, so sending goes
    // on alongside the resends and the queue stays short.
    if (to_joiner < MESSAGES && host.peers[joe].resend_queue.size() < 16) {
      std::string text = "h" + std::to_string(to_joiner++);
      (void)queue_reliable(host, joe, 0, 1, {text.begin(), text.end()});
    }
    if (to_host < MESSAGES && joiner.peers[0].resend_queue.size() < 16) {
      std::string text = "j" + std::to_string(to_host++);
      (void)queue_reliable(joiner, 0, 1, 0, {text.begin(), text.end()});
    }
    // Seven rounds are 35 ms of the fake clock, time enough for later messages to overtake the
    // ones put aside.
    if (round % 7 == 0) {
      for (auto& d : delayed) network->inject(std::move(d));
      delayed.clear();
    }
    // Both sides read what has arrived before their timers run, so fresh acknowledgements are
    // taken into account before a resend is decided.
    pump_reliable(host);
    pump_reliable(joiner);
    for (; !host.inbox.empty(); host.inbox.pop_front()) host_got.push_back(payload_text(host.inbox.front().payload));
    for (; !joiner.inbox.empty(); joiner.inbox.pop_front())
      joiner_got.push_back(payload_text(joiner.inbox.front().payload));
    game_peer_timers(host);
    game_peer_timers(joiner);
    clock.advance(5ms);
    // Having received everything is not enough to stop: the last acknowledgements may still be
    // lost, and the queues empty only once they get through.
    if (host_got.size() == MESSAGES && joiner_got.size() == MESSAGES && host.peers[joe].resend_queue.empty() &&
        joiner.peers[0].resend_queue.empty())
      break;
  }
  ASSERT_EQ(host_got.size(), size_t(MESSAGES));
  ASSERT_EQ(joiner_got.size(), size_t(MESSAGES));
  for (int i = 0; i < MESSAGES; ++i) {
    // The host collects what the joiner sent and the joiner what the host sent. Comparing by
    // position catches a message that is missing, doubled or out of order.
    EXPECT_EQ(host_got[i], "j" + std::to_string(i));
    EXPECT_EQ(joiner_got[i], "h" + std::to_string(i));
  }
  EXPECT_TRUE(host.peers[joe].resend_queue.empty());
  EXPECT_FALSE(host.peers[joe].gone);
  EXPECT_GT(host.peers[joe].ping_ms, 0.0f);
}
