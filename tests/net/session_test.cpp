/*
 * Checks how a session and its peers start out, change state, keep time and send, along with the
 * rules for player names and the score limit. The fixture's tests run on a clock that moves only
 * when told to and on an in-memory network, so time stamps compare exactly and sent datagrams can
 * be read back. A test builds a session, acts on it, then looks at its fields, the network's
 * record or the captured log. State reached through lock_net_state() is shared by the whole
 * process, so the fixture empties it after each test.
 */
#include "net/session.h"

#include <gtest/gtest.h>

#include "net/datagram_send.h"
#include "net/player_name.h"
#include "net/score_limit.h"
#include "net_fixture.h"

using namespace tolmar;
using namespace nettest;

namespace {

class Session : public ::testing::Test {
 protected:
  // Runs after tests that stored nothing too, so drop() has to accept an empty state.
  void TearDown() override { lock_net_state().drop(); }
  FakeClock clock;
  std::shared_ptr<MemoryNetwork> network = MemoryNetwork::create();
};

}  // namespace

TEST_F(Session, NewSessionDefaults) {
  SessionSetup setup;
  setup.socket = network->bind(local(23513));
  setup.dual_stack = true;
  setup.is_host = true;
  setup.port = 23513;
  // Outer spaces, the leading run of dashes and dots, and the non-ASCII letter all go, while the
  // underscore stays: "ZO_X".
  setup.own_name = "  -.-Zoë_x  ";
  NewSession made = new_session(std::move(setup));
  NetSession& s = made.session;
  EXPECT_EQ(s.own_name, "ZO_X");
  EXPECT_EQ(s.state, SessionState{SessionPhase::Lobby});
  EXPECT_EQ(s.epoch, clock.now());
  EXPECT_EQ(s.phase_started, clock.now());
  EXPECT_EQ(s.last_join_request, clock.now());
  EXPECT_EQ(s.last_hello_sent, clock.now());
  EXPECT_TRUE(s.is_host);
  EXPECT_TRUE(s.dual_stack);
  EXPECT_EQ(s.port, 23513);
  EXPECT_NE(s.session_id, 0u);
  EXPECT_EQ(s.stun_transaction_id, (std::array<uint8_t, 12>{}));
  EXPECT_EQ(s.own_index, 0);
  EXPECT_EQ(s.player_count, 1);
  EXPECT_FALSE(s.game_code || s.departure_notice || s.public_address);
  EXPECT_FALSE(s.departure_posted || s.first_receive_logged || s.first_send_logged || s.code_publish_failed);
  EXPECT_TRUE(made.stop_flag.same_as(s.stop_flag));
  // The two flags are handles on one state: setting the copy handed out beside the session must
  // show in the session's own.
  made.stop_flag.set();
  EXPECT_TRUE(s.stop_flag.is_set());

  NetSession joiner = memory_session(network, local(6000), false, "");
  EXPECT_EQ(joiner.state.phase, SessionPhase::Resolving);
  EXPECT_EQ(joiner.own_name, "BRAX");
  EXPECT_FALSE(joiner.stop_flag.is_set());
  EXPECT_NE(joiner.session_id, s.session_id);  // drawn at random, not from a clock
}

TEST_F(Session, NewPeerDefaults) {
  Peer p = new_peer(local(7000), "ANN", 55);
  EXPECT_EQ(p.address, local(7000));
  EXPECT_EQ(p.session_id, 55u);
  EXPECT_EQ(p.next_send_seq, 1u);
  EXPECT_EQ(p.next_expected_seq, 1u);
  EXPECT_EQ(p.last_heard, clock.now());
  EXPECT_EQ(p.last_sent, clock.now());
  EXPECT_EQ(p.last_batch, clock.now());
  EXPECT_EQ(p.last_game_message, clock.now());
  EXPECT_EQ(p.ping_ms, 0.0f);
  EXPECT_FALSE(p.gone || p.start_acked);
  EXPECT_EQ(p.player_index, 0);
}

TEST_F(Session, StateChangesAreLoggedEveryTime) {
  NetSession joiner = memory_session(network, local(6000), false);
  StderrCapture log;
  set_session_state(joiner, SessionState(SessionPhase::Lobby));
  // The second change is to the phase already held. It still restarts phase_started and writes a
  // second log line.
  clock.advance(3s);
  set_session_state(joiner, SessionState(SessionPhase::Lobby));
  EXPECT_EQ(joiner.phase_started, clock.now());
  set_session_state(joiner, SessionState::failed("LOST CONNECTION TO THE HOST"));
  joiner.is_host = true;
  // Quotes, backslashes and line breaks are escaped in the log, which keeps one state change on
  // one line. The state itself keeps the raw text.
  set_session_state(joiner, SessionState::failed("SAY \"HI\"\\\n"));
  std::string text = log.text();
  EXPECT_EQ(log.count("] net: join -> Lobby\n"), 2) << text;
  EXPECT_EQ(log.count("] net: join -> Failed(\"LOST CONNECTION TO THE HOST\")\n"), 1) << text;
  EXPECT_EQ(log.count("] net: host -> Failed(\"SAY \\\"HI\\\"\\\\\\n\")\n"), 1) << text;
  EXPECT_EQ(joiner.state.failure, "SAY \"HI\"\\\n");
}

TEST_F(Session, ClockCountsMillisecondsFromTheEpoch) {
  NetSession s = memory_session(network, local(6000), false);
  EXPECT_EQ(session_clock_ms(s, s.epoch), 0u);
  // 1999.999 ms counts as 1999: the fraction is cut off, not rounded. A time before the epoch
  // gives 0 rather than a huge unsigned number.
  EXPECT_EQ(session_clock_ms(s, s.epoch + 1999999us), 1999u);
  EXPECT_EQ(session_clock_ms(s, s.epoch - 1s), 0u);
  EXPECT_EQ(session_clock_ms(s, s.epoch + 4294967297ms), 1u);  // wraps modulo 2^32
}

TEST_F(Session, StoringANewSessionClosesTheOldOneFirst) {
  lock_net_state().store(memory_session(network, local(1111), true, "FIRST"));
  EXPECT_TRUE(network->is_bound(local(1111)));
  {
    // The guard lives in its own block, so it is released before the lock is taken again below.
    // Checking the old port while it is still held shows that store() itself closed the old
    // socket.
    NetStateGuard guard = lock_net_state();
    guard.store(memory_session(network, local(2222), true, "SECOND"));
    EXPECT_FALSE(network->is_bound(local(1111)));
    ASSERT_TRUE(guard.session());
    EXPECT_EQ(guard.session()->own_name, "SECOND");
  }
  lock_net_state().drop();
  EXPECT_FALSE(network->is_bound(local(2222)));
  EXPECT_EQ(lock_net_state().session(), nullptr);
}

TEST_F(Session, AnnounceLeaveClosesToEveryPeerStillThere) {
  announce_leave();  // no session: nothing happens
  NetSession host = memory_session(network, local(23513), true);
  host.peers.push_back(new_peer(local(6001), "A", 1));
  host.peers.push_back(new_peer(local(6002), "B", 2));
  host.peers.push_back(new_peer(local(6003), "C", 3));
  host.peers[1].gone = true;
  // Copied before the session is moved away. The copy shares its state with the stored session, so
  // it still shows what announce_leave() does.
  StopFlag stop = host.stop_flag;
  lock_net_state().store(std::move(host));
  announce_leave();
  auto sent = network->sent();
  // Two peers remain and each gets three copies: entries 0 to 2 go to 6001, 3 to 5 to 6003, and
  // none to the peer marked gone.
  ASSERT_EQ(sent.size(), 6u);
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].to, local(i < 3 ? 6001 : 6003));
    EXPECT_EQ(sent[i].bytes, bytes_of({'T', 'L', 15, 1}));
  }
  EXPECT_TRUE(stop.is_set());
  EXPECT_NE(lock_net_state().session(), nullptr);  // the process ends next; the session stays
}

TEST_F(Session, SendFailuresAreCountedAndLoggedOncePerKind) {
  NetSession s = memory_session(network, local(6000), false);
  // The counter belongs to the process and may already hold failures from other tests, so only the
  // difference is checked.
  uint32_t before = SEND_FAILURES.load();
  StderrCapture log;
  network->set_send_error(SocketError{111, "ECONNREFUSED-test", "Connection refused"});
  send_datagram(s, local(7000), build_start_ack());
  send_datagram(s, local(7000), build_start_ack());
  network->set_send_error(SocketError{101, "ENETUNREACH-test", "Network is unreachable"});
  send_datagram(s, local(7001), build_start_ack());
  network->set_send_error(std::nullopt);
  send_datagram(s, local(7001), build_start_ack());
  // Three sends fail and the fourth succeeds. The repeated "Connection refused" is counted but not
  // logged, hence three failures and two lines.
  EXPECT_EQ(SEND_FAILURES.load() - before, 3u);
  EXPECT_EQ(log.count("net: send to 127.0.0.1:7000 failed: Connection refused\n"), 1);
  EXPECT_EQ(log.count("net: send to 127.0.0.1:7001 failed: Network is unreachable\n"), 1);
  EXPECT_EQ(log.count("failed"), 2);
}

TEST_F(Session, JoinReplyResetsTheEchoAndStampsTheSend) {
  NetSession host = memory_session(network, local(23513), true);
  host.peers.push_back(new_peer(local(6001), "A", 1));
  // The reply must carry this 77 and then clear it, so the same time is not echoed twice.
  host.peers[0].echoed_time = 77;
  clock.advance(2s);
  send_join_reply(host, 0);
  EXPECT_EQ(host.peers[0].echoed_time, 0u);
  EXPECT_EQ(host.peers[0].last_sent, clock.now());
  auto reply = network->sent().at(0).bytes;
  // The reader takes the body only, which begins after the first three bytes.
  EXPECT_EQ(read_join_reply({reply.data() + 3, reply.size() - 3})->echo, 77u);
  clock.advance(1s);
  send_ack(host, 0);
  EXPECT_EQ(host.peers[0].last_sent, clock.now());
  // An acknowledgement counts as something sent to the peer, but not as a batch.
  EXPECT_NE(host.peers[0].last_batch, clock.now());
  send_join_request(host, local(6001));
  EXPECT_EQ(host.last_join_request, clock.now());
}

TEST(PlayerName, CleaningRule) {
  // Outer spaces are trimmed before the leading dashes, so "-- a" keeps its inner space and gives
  // " A". A tab is dropped, not turned into a space, 13 letters are cut to 10, and a name with
  // nothing left becomes "BRAX".
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  -.-Zoë_x  ", "ZO_X"}, {"...", "BRAX"},        {"-- a", " A"}, {"abcdefghijklm", "ABCDEFGHIJ"}, {"", "BRAX"},
      {"a\tb", "AB"},           {"Ann Lee", "ANN LEE"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_player_name(c.in), c.out) << c.in;
}

TEST(ScoreLimit, StoredNeverNegativeAndSentAsAByte) {
  set_score_limit(-5);
  EXPECT_EQ(SCORE_LIMIT.load(), 0);
  // 300 is stored whole and only capped at 255 when it is turned into a byte for sending.
  set_score_limit(300);
  EXPECT_EQ(SCORE_LIMIT.load(), 300);
  EXPECT_EQ(score_limit_byte(), 255);
  set_score_limit(20);
  EXPECT_EQ(score_limit_byte(), 20);
  // The limit is global, so it is put back to 0 for whatever runs next.
  set_score_limit(0);
}

TEST(ScoreLimit, OverrideText) {
  // The whole text must be one number that fits in 32 bits, signs allowed: 2147483648 is one too
  // many, while -2147483648 just fits. Negative values pass here, since set_score_limit() is what
  // raises them to 0.
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"25", 25},
      {"-3", -3},
      {"+7", 7},
      {"25 ", std::nullopt},
      {"1e3", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483648", INT32_MIN},
      {"", std::nullopt},
      {"-", std::nullopt},
      {" 5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_score_limit_override(c.text), c.value) << c.text;
}
