// The packet interface as the game, the launcher, the overlay and the exit
// list see it, with the session in NET_STATE on the in-process transport.
#include "net/packet.h"

#include <gtest/gtest.h>

#include <thread>

#include "net/lobby.h"
#include "net/score_limit.h"
#include "net_fixture.h"
#include "runtime/net_log.h"

using namespace tolmar;
using namespace nettest;

namespace {

const SocketAddress HOST = SocketAddress::ipv4(10, 0, 0, 1, 23513);
const SocketAddress JOE = SocketAddress::ipv4(10, 0, 0, 11, 40000);
const SocketAddress MAY = SocketAddress::ipv4(10, 0, 0, 12, 40000);

// What the fake layers above saw.
struct Seen {
  // Static members, because the hooks are lambdas without captures. They outlive each test, so
  // SetUp has to reset them.
  static inline uint64_t frame_age_ms = 0;
  static inline uint64_t tick_wait_ms = 0;
  static inline bool escape_down = false;
  static inline int presents = 0;
  static inline int idles = 0;
  static inline int quick_exits = 0;
  static inline std::vector<std::string> lines;
  static inline std::optional<NetPlayerSet> players;
  static void reset() {
    frame_age_ms = 0;
    tick_wait_ms = 0;
    escape_down = false;
    presents = idles = quick_exits = 0;
    lines.clear();
    players.reset();
  }
};

// Stands in for the platform and the game by recording what the packet layer asks of them. Taking
// the Escape key also clears it, so a test can tell from escape_down whether the key was consumed.
// Setting the overlay lines reports whether they changed, as the notice tests need for their count
// of presented frames.
void install_fake_layers() {
  NetPlatformHooks platform;
  platform.idle = [] { ++Seen::idles; };
  platform.frame_age_ms = [] { return Seen::frame_age_ms; };
  platform.take_escape_key = [] { return std::exchange(Seen::escape_down, false); };
  platform.present_frame = [] { ++Seen::presents; };
  platform.set_overlay_lines = [](std::vector<std::string> lines) {
    bool changed = lines != Seen::lines;
    Seen::lines = std::move(lines);
    return changed;
  };
  install_net_platform_hooks(platform);
  NetGameHooks game;
  game.set_players = [](const NetPlayerSet& set) { Seen::players = set; };
  game.set_quick_exit = [] { ++Seen::quick_exits; };
  game.tick_wait_ms = [] { return Seen::tick_wait_ms; };
  install_net_game_hooks(game);
}

class PacketBase : public ::testing::Test {
 protected:
  void SetUp() override {
    Seen::reset();
    install_fake_layers();
  }
  // The session goes first, while the fake hooks are still installed, and then both sets of hooks
  // are emptied so that nothing reaches the next test.
  void TearDown() override {
    lock_net_state().drop();
    install_net_platform_hooks({});
    install_net_game_hooks({});
  }

  // A host in the game with Joe (player 1) and May (player 2).
  void store_host_game() {
    NetSession s = memory_session(network, HOST, true, "Hosty");
    for (auto [address, name] : {std::pair{JOE, "JOE"}, std::pair{MAY, "MAY"}}) {
      s.peers.push_back(new_peer(address, name, 7));
      // The size is read after the push, so Joe at position 0 becomes player 1 and May at position
      // 1 becomes player 2. Player 0 is the host itself.
      s.peers.back().player_index = static_cast<uint8_t>(s.peers.size());
    }
    s.player_count = 3;
    s.state.phase = SessionPhase::Game;
    lock_net_state().store(std::move(s));
  }
  // Joe's side of the same game.
  void store_joiner_game() {
    NetSession s = memory_session(network, JOE, false, "Joe");
    // A joiner has a single peer, the host, whatever the number of players.
    s.peers.push_back(new_peer(HOST, "HOSTY", 0));
    s.own_index = 1;
    s.player_count = 3;
    s.state.phase = SessionPhase::Game;
    lock_net_state().store(std::move(s));
  }
  // Runs f while the guard is held. A session must be stored, since the pointer is not checked.
  // The plain auto return type hands back a copy, never a reference into the guarded session.
  template <class F>
  auto with_session(F f) {
    NetStateGuard guard = lock_net_state();
    return f(*guard.session());
  }
  // Reads back the reliable entries last sent to one address. The type is the third byte and the
  // body follows it. The caller owns keep, which holds the datagram bytes for as long as the
  // entries are used; when it grows, the inner vectors move but their bytes stay in place.
  std::vector<ReliableEntry> entries_sent_to(const SocketAddress& to, std::vector<std::vector<uint8_t>>& keep) {
    std::vector<ReliableEntry> out;
    for (const MemoryDatagram& d : network->sent()) {
      if (!(d.to == to) || d.bytes.size() < 3 || d.bytes[2] != DGRAM_RELIABLE) continue;
      keep.push_back(d.bytes);
      auto datagram = read_reliable({keep.back().data() + 3, keep.back().size() - 3});
      out = datagram->entries;  // the last batch holds the whole queue
    }
    return out;
  }

  std::shared_ptr<MemoryNetwork> network = MemoryNetwork::create();
};

class Packet : public PacketBase {
 protected:
  // Holds time still from before SetUp until after TearDown, so time passes for the session only
  // when a test calls advance.
  FakeClock clock;
};

}  // namespace

TEST_F(Packet, JoinerMessagesGoThroughTheHost) {
  StderrCapture log;
  store_joiner_game();
  const uint8_t hello[] = {'h', 'i'};
  net_send_packet(2, hello, 2);
  net_send_packet(0, hello, 1);
  std::vector<std::vector<uint8_t>> keep;
  auto entries = entries_sent_to(HOST, keep);
  // Both messages travel to the host's address, and the dest field of each entry names the player
  // it is meant for.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].sender, 1);
  EXPECT_EQ(entries[0].dest, 2);
  EXPECT_EQ(std::string(entries[0].payload.begin(), entries[0].payload.end()), "hi");
  EXPECT_EQ(entries[1].dest, 0);
  EXPECT_EQ(log.count("net: first game message to player 2"), 1);
  // The shorter text also matches the line for player 2, so a count of one shows that the message
  // to player 0 wrote no line of its own.
  EXPECT_EQ(log.count("net: first game message"), 1);
  EXPECT_EQ(max_unacked_messages(), 2);
  // A null pointer or a zero length queues nothing: the two earlier messages, still
  // unacknowledged, remain the whole queue.
  net_send_packet(2, nullptr, 2);
  net_send_packet(2, hello, 0);
  EXPECT_EQ(max_unacked_messages(), 2);
}

// The once-only lines are once per run, so one test holds them all.
TEST_F(Packet, UndeliverableMessagesAreDroppedWithOneLineEach) {
  StderrCapture log;
  store_host_game();
  const uint8_t byte[] = {7};
  net_send_packet(0, byte, 1);    // ourselves
  net_send_packet(-1, byte, 1);   // nobody
  net_send_packet(256, byte, 1);  // ourselves again, as 8 bits
  net_send_packet(5, byte, 1);
  net_send_packet(5, byte, 1);
  net_send_packet(40, byte, 1);
  net_send_packet(50, byte, 1);  // shares the mark of every index from 31
  // A peer marked gone stays in the list but no longer counts as a link.
  with_session([](NetSession& s) { s.peers[1].gone = true; });
  net_send_packet(2, byte, 1);
  with_session([](NetSession& s) { s.state.phase = SessionPhase::Lobby; });
  net_send_packet(1, byte, 1);
  EXPECT_TRUE(network->sent().empty());
  // Counted only now: reading the capture ends it.
  EXPECT_EQ(log.count("net: dropped game message to 0 (phase Game, me 0)"), 1);
  // Several sends were dropped for this reason, to the own index, to nobody and in the lobby
  // phase, yet only the first wrote a line.
  EXPECT_EQ(log.count("net: dropped game message"), 1);
  // The line end in the text keeps player 5 from matching player 50. The second send to 5 adds no
  // line, and 50 stays silent because 40 already used their common mark.
  EXPECT_EQ(log.count("net: no link for player 5\n"), 1);
  EXPECT_EQ(log.count("net: no link for player 40\n"), 1);
  EXPECT_EQ(log.count("net: no link for player 50"), 0);
  EXPECT_EQ(log.count("net: no link for player 2\n"), 1);
}

TEST_F(Packet, ReceivedMessagesAreCutForTheGame) {
  int16_t sender = -1;
  uint8_t buffer[MAX_GAME_MESSAGE + 64] = {};
  // Without a session the call returns 0, just as it does below with a session whose inbox is
  // empty.
  EXPECT_EQ(net_receive_packet(&sender, buffer), 0);
  store_host_game();
  EXPECT_EQ(net_receive_packet(&sender, buffer), 0);
  with_session([](NetSession& s) {
    // 600 bytes are more than a game message may hold. The buffer has 64 spare zero bytes, so a
    // copy that ran past the limit would show at index MAX_GAME_MESSAGE.
    s.inbox.push_back({2, std::vector<uint8_t>(600, 9)});
    s.inbox.push_back({1, {QUIT_MESSAGE}});
  });
  EXPECT_EQ(net_receive_packet(&sender, buffer), MAX_GAME_MESSAGE);
  EXPECT_EQ(sender, 2);
  EXPECT_EQ(buffer[MAX_GAME_MESSAGE - 1], 9);
  EXPECT_EQ(buffer[MAX_GAME_MESSAGE], 0);
  // A quit message that is not the posted departure stops nothing.
  EXPECT_EQ(net_receive_packet(&sender, buffer), 1);
  EXPECT_EQ(Seen::quick_exits, 0);
  // The posted departure arrives through the same inbox as a quit message from player 2, and
  // receiving it is what triggers the quick exit.
  with_session([](NetSession& s) { post_departure(s, 2, "MAY LEFT THE GAME"); });
  EXPECT_EQ(net_receive_packet(&sender, buffer), 1);
  EXPECT_EQ(sender, 2);
  EXPECT_EQ(buffer[0], QUIT_MESSAGE);
  EXPECT_EQ(Seen::quick_exits, 1);
}

TEST_F(Packet, LongestQueueOfThePeersStillThere) {
  EXPECT_EQ(max_unacked_messages(), 0);
  store_host_game();
  with_session([](NetSession& s) {
    // May's queue of 20 is the longer one, but she is gone, so the answer is Joe's 5.
    s.peers[0].resend_queue.resize(5);
    s.peers[1].resend_queue.resize(20);
    s.peers[1].gone = true;
  });
  EXPECT_EQ(max_unacked_messages(), 5);
}

TEST_F(Packet, GameStartHandsOverThePlayerSet) {
  StderrCapture log;
  // With no session the game still gets a player set, for one player who is player 0.
  net_game_started();
  ASSERT_TRUE(Seen::players);
  EXPECT_EQ(Seen::players->connection_list[0], 1);
  EXPECT_EQ(Seen::players->connection_list[1], -1);
  EXPECT_EQ(Seen::players->local_player, 0);
  store_joiner_game();
  with_session([](NetSession& s) { s.own_index = 2; });
  net_game_started();
  // The first element is the number of players, then come the indexes of the players other than 0,
  // and -1 fills the rest. Three players give 3, 1, 2.
  const int16_t expected[17] = {3, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_TRUE(std::equal(expected, expected + 17, Seen::players->connection_list));
  EXPECT_EQ(Seen::players->first_player, 0);
  EXPECT_EQ(Seen::players->local_player, 2);
  EXPECT_EQ(log.count("net: game started its network: 1 players, I am player 0"), 1);
  EXPECT_EQ(log.count("net: game started its network: 3 players, I am player 2"), 1);
  NetPlayerSet eight = build_player_set(8, 7);
  EXPECT_EQ(eight.connection_list[7], 7);
  EXPECT_EQ(eight.connection_list[8], -1);
}

TEST_F(Packet, WaitingNoticeWhileTheGameStandsStill) {
  store_host_game();
  int16_t sender;
  uint8_t buffer[MAX_GAME_MESSAGE];
  // One millisecond under the limit of 1500: no notice is due, and lines left from before are
  // cleared.
  Seen::frame_age_ms = 1499;
  Seen::lines = {"OLD"};
  (void)net_receive_packet(&sender, buffer);
  EXPECT_TRUE(Seen::lines.empty());
  // Everybody was heard from within the second: the notice names nobody.
  Seen::frame_age_ms = 1600;
  (void)net_receive_packet(&sender, buffer);
  EXPECT_EQ(Seen::lines, std::vector<std::string>{"WAITING FOR THE OTHER PLAYERS..."});
  EXPECT_EQ(Seen::presents, 1);
  (void)net_receive_packet(&sender, buffer);
  EXPECT_EQ(Seen::presents, 1);  // the same lines, shown less than 250 ms ago
  clock.advance(251ms);
  (void)net_receive_packet(&sender, buffer);
  EXPECT_EQ(Seen::presents, 2);
  // Joe went quiet; May keeps talking.
  clock.advance(800ms);
  // The clock has moved 251 + 800 = 1051 ms since the game was stored, so Joe has been quiet for
  // over a second. May's time is set to now, which leaves only Joe to be named.
  with_session([&](NetSession& s) { s.peers[1].last_game_message = clock.now(); });
  (void)net_receive_packet(&sender, buffer);
  EXPECT_EQ(Seen::lines, std::vector<std::string>{"WAITING FOR JOE..."});
  EXPECT_EQ(Seen::presents, 3);  // changed lines show at once
  // Escape does nothing before 8 s.
  Seen::escape_down = true;
  // At 7999 ms the key must stay untaken, not merely be ignored; the same press then works at 8000
  // ms.
  Seen::frame_age_ms = 7999;
  (void)net_receive_packet(&sender, buffer);
  EXPECT_TRUE(Seen::escape_down);
  Seen::frame_age_ms = 8000;
  (void)net_receive_packet(&sender, buffer);
  EXPECT_EQ(Seen::lines, (std::vector<std::string>{"WAITING FOR JOE...", "PRESS ESC TO LEAVE THE GAME"}));
  EXPECT_FALSE(Seen::escape_down);
  with_session([](NetSession& s) {
    EXPECT_EQ(s.departure_notice, "YOU LEFT THE GAME: NO ANSWER FROM JOE");
    // Escape posts the departure and the same receive call delivers its quit message, so the inbox
    // is empty again and the quick exit has already been asked for.
    ASSERT_EQ(s.inbox.size(), 0u);  // taken by that very call
  });
  EXPECT_EQ(Seen::quick_exits, 1);
  Seen::escape_down = true;
  EXPECT_EQ(net_receive_packet(&sender, buffer), 0);  // posted once only
}

// The frame loop keeps showing frames while a player's input is missing:
// the ticks it could not run count as much as the frames not shown.
TEST_F(Packet, WaitingNoticeWhileFramesGoOnButNoTickRuns) {
  store_host_game();
  int16_t sender;
  uint8_t buffer[MAX_GAME_MESSAGE];
  StderrCapture log;
  // The frame age stays 0 throughout this test, so the notice depends on the tick wait alone.
  Seen::tick_wait_ms = 1499;
  (void)net_receive_packet(&sender, buffer);
  EXPECT_TRUE(Seen::lines.empty());
  Seen::tick_wait_ms = 1500;
  (void)net_receive_packet(&sender, buffer);
  EXPECT_EQ(Seen::lines, std::vector<std::string>{"WAITING FOR THE OTHER PLAYERS..."});
  Seen::tick_wait_ms = 8000;
  Seen::escape_down = true;
  (void)net_receive_packet(&sender, buffer);
  EXPECT_EQ(Seen::lines.size(), 2u);
  EXPECT_FALSE(Seen::escape_down) << "Escape leaves the game after 8 s as it does without frames";
  with_session([](NetSession& s) { EXPECT_TRUE(s.departure_notice.has_value()); });
  Seen::tick_wait_ms = 0;
  (void)net_receive_packet(&sender, buffer);
  EXPECT_TRUE(Seen::lines.empty()) << "a tick ran: the notice goes";
  // The line end tells the plain notice from the longer one with the Escape hint, which begins
  // with the same words.
  EXPECT_EQ(log.count("net: waiting notice: WAITING FOR THE OTHER PLAYERS...\n"), 1);
  EXPECT_EQ(log.count("net: waiting notice: WAITING FOR THE OTHER PLAYERS... PRESS ESC TO LEAVE THE GAME"), 1);
  EXPECT_EQ(log.count("net: waiting notice removed"), 1);
}

TEST_F(Packet, IdleCallsAreSpacedOut) {
  (void)milliseconds_since_start();  // start-up sets the start instant
  int16_t sender;
  uint8_t buffer[MAX_GAME_MESSAGE];
  // Two calls within the spacing idle once. A busy machine may stop the test
  // between them for longer than that: such a pair proves nothing and is
  // tried again.
  bool close_pair = false;
  for (int attempt = 0; attempt < 100 && !close_pair; ++attempt) {
    std::this_thread::sleep_for(15ms);
    const int before = Seen::idles;
    // Measured from before the first call until after the second, so a pair that counts as close
    // had both calls within 10 ms.
    const uint64_t from = milliseconds_since_start();
    (void)net_receive_packet(&sender, buffer);
    (void)net_receive_packet(&sender, buffer);
    close_pair = milliseconds_since_start() - from < 10;
    // Holds for slow pairs too, because the sleep of 15 ms before the first call is longer than
    // the spacing.
    EXPECT_GE(Seen::idles - before, 1) << "attempt " << attempt;
    if (close_pair) EXPECT_EQ(Seen::idles - before, 1) << "attempt " << attempt;
  }
  ASSERT_TRUE(close_pair);
  const int before = Seen::idles;
  std::this_thread::sleep_for(15ms);
  (void)net_receive_packet(&sender, buffer);
  EXPECT_EQ(Seen::idles - before, 1);
}

TEST_F(Packet, LauncherAndOverlayViews) {
  EXPECT_FALSE(lobby_view());
  EXPECT_FALSE(peer_stats());
  store_host_game();
  set_score_limit(12);
  with_session([&](NetSession& s) {
    set_session_state(s, SessionState(SessionPhase::Lobby));
    // The code is given in lower case and the view shows it in capitals.
    s.game_code = parse_game_code("abcd-efgh");
    s.code_publish_failed = true;
    s.peers[0].ping_ms = 12.5f;
    // Far above what 32 bits can hold; the roster shows the largest value instead of a wrapped
    // one.
    s.peers[1].ping_ms = 5e12f;
  });
  auto view = lobby_view();
  ASSERT_TRUE(view);
  // The lobby cuts 12.5 ms down to 12, whereas the overlay's statistics below round the same ping
  // to 13. The host lists itself first, with ping 0.
  EXPECT_EQ(view->players, (std::vector<RosterEntry>{{"HOSTY", 0}, {"JOE", 12}, {"MAY", UINT32_MAX}}));
  EXPECT_EQ(view->code, "ABCD-EFGH");
  EXPECT_EQ(view->score_limit, 12);
  EXPECT_EQ(view->port, 23513);
  EXPECT_TRUE(view->is_host);
  EXPECT_TRUE(view->code_publish_failed);
  // The statistics exist only in the game phase, so a session in the lobby gives none.
  EXPECT_FALSE(peer_stats());
  with_session([&](NetSession& s) {
    set_session_state(s, SessionState(SessionPhase::Game));
    s.peers[0].resend_count = 4;
    s.peers[1].gone = true;
  });
  clock.advance(1234ms);
  auto stats = peer_stats();
  ASSERT_TRUE(stats);
  // May is gone and gets no row, though the player count below remains 3.
  ASSERT_EQ(stats->rows.size(), 1u);
  EXPECT_EQ(stats->rows[0].name, "JOE");
  EXPECT_EQ(stats->rows[0].ping_ms, 13u);  // halves away from zero
  EXPECT_EQ(stats->rows[0].silent_ms, 1234u);
  EXPECT_EQ(stats->rows[0].resend_count, 4u);
  EXPECT_EQ(stats->player_count, 3);
  // The limit is not part of the session, so dropping the session would not reset it for later
  // tests.
  set_score_limit(0);
  lock_net_state().drop();
  store_joiner_game();
  // A joiner has no peer entries for the other players, so its view comes from the stored roster.
  with_session([](NetSession& s) { s.roster = {{"HOSTY", 30}, {"JOE", 0}}; });
  EXPECT_EQ(lobby_view()->players, (std::vector<RosterEntry>{{"HOSTY", 30}, {"JOE", 0}}));
}

TEST_F(Packet, StoppingSaysGoodbyeAndDropsTheSession) {
  store_host_game();
  // The flag is copied out before the session is dropped; the copy still shows that it was set.
  StopFlag stop = with_session([](NetSession& s) {
    s.peers[1].gone = true;
    return s.stop_flag;
  });
  stop_session();
  EXPECT_FALSE(lobby_view());
  EXPECT_TRUE(stop.is_set());
  int to_joe = 0, to_may = 0;
  for (const MemoryDatagram& d : network->sent()) {
    EXPECT_EQ(d.bytes, build_close(CloseReason::normal));
    to_joe += d.to == JOE;
    to_may += d.to == MAY;
  }
  // The goodbye is sent three times, and not at all to a peer that has already gone.
  EXPECT_EQ(to_joe, 3);
  EXPECT_EQ(to_may, 0);
}

// The exit handler waits on the real clock.
class ExitHandler : public PacketBase {};

TEST_F(ExitHandler, SilentPeerHoldsTheExitUpToItsLimit) {
  store_host_game();
  // Nobody reads Joe's socket, so this message is never acknowledged and the exit handler has to
  // wait out its full limit.
  with_session([](NetSession& s) { (void)queue_reliable(s, 0, 0, 1, {1, 2, 3}); });
  auto start = std::chrono::steady_clock::now();
  net_exit_handler();
  auto held = std::chrono::steady_clock::now() - start;
  EXPECT_GE(held, 1450ms);
  EXPECT_LE(held, 2500ms);
  EXPECT_FALSE(lobby_view());
  EXPECT_FALSE(take_relaunch_note());
  int closes = 0;
  for (const MemoryDatagram& d : network->sent()) closes += d.bytes == build_close(CloseReason::normal);
  // Three closes to each of the two peers, both still present.
  EXPECT_EQ(closes, 6);
}

TEST_F(ExitHandler, NothingOutstandingOrAlreadyLeftEndsAtOnce) {
  store_host_game();
  auto start = std::chrono::steady_clock::now();
  net_exit_handler();
  EXPECT_LE(std::chrono::steady_clock::now() - start, 200ms);
  EXPECT_FALSE(take_relaunch_note());

  store_joiner_game();
  with_session([](NetSession& s) {
    (void)queue_reliable(s, 0, 1, 0, {1});
    // The message queued for the host is still unacknowledged, but a posted departure ends the
    // wait: the exit takes at most 200 ms, not about 1.5 s.
    post_departure(s, 0, "LOST CONNECTION TO HOSTY");
  });
  start = std::chrono::steady_clock::now();
  net_exit_handler();
  EXPECT_LE(std::chrono::steady_clock::now() - start, 200ms);
  auto note = take_relaunch_note();
  ASSERT_TRUE(note);
  EXPECT_EQ(note->text, "LOST CONNECTION TO HOSTY");
  EXPECT_FALSE(note->was_host);
  // Taking the note removes it, so it can be shown only once.
  EXPECT_FALSE(take_relaunch_note());
  net_exit_handler();  // without a session
}
