// The rendezvous rules for opened relay messages on sessions of the
// in-process transport: the host's hole-punch targets and the joiner's turn
// toward the host. The threads and the relay itself are played end to end
// by relay_play.py.
#include "net/intro.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "net/datagrams.h"
#include "net/lobby.h"
#include "net/packet.h"
#include "net_fixture.h"

using namespace tolmar;
using namespace nettest;

namespace {

// Puts one session into the shared net state for as long as the object lives. The apply functions
// are handed only a text and a stop flag, so they find their session there, and the tests read the
// outcome back through with().
struct Stored {
  std::shared_ptr<MemoryNetwork> network = MemoryNetwork::create();
  StopFlag stop;

  Stored(bool is_host, bool dual_stack) {
    NetSession s = memory_session(network, local(23513), is_host, is_host ? "HOSTY" : "JOE");
    s.dual_stack = dual_stack;
    // Copied out before the session is moved away, because s must not be read after the move.
    stop = s.stop_flag;
    lock_net_state().store(std::move(s));
  }
  // Leaves no session behind, so the next test starts with an empty net state.
  ~Stored() { lock_net_state().drop(); }

  template <class F>
  auto with(F f) {
    // The lock is held while f runs, so f must not call anything that takes it again. The result
    // comes back by value and stays usable once the lock is released.
    NetStateGuard guard = lock_net_state();
    return f(*guard.session());
  }
};

// The views point at string literals, which outlive the call, so returning them in a vector leaves
// nothing dangling.
std::vector<std::string_view> words(std::initializer_list<std::string_view> list) { return list; }

}  // namespace

TEST(IntroMessages, TextsAndAddressWords) {
  // With no addresses the text still ends in the space after the name.
  EXPECT_EQ(intro_message("host", "HOSTY", {}), "host HOSTY ");
  EXPECT_EQ(intro_message("join", "JOE", {"10.0.0.2:23513", "[2001:db8::7]:23513"}),
            "join JOE 10.0.0.2:23513 [2001:db8::7]:23513");
  auto parsed = parse_address_words(words({"JOE", "203.0.113.5:23513", "10.0.0.2", "[2001:db8::7]:9", "[::1]",
                                           "host:1", "1.2.3.4:70000", "10.0.0.3:1"}));
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(address_text(parsed[0]), "203.0.113.5:23513");
  EXPECT_EQ(address_text(parsed[1]), "[2001:db8::7]:9");
  EXPECT_EQ(address_text(parsed[2]), "10.0.0.3:1");
}

TEST(IntroHostRule, JoinMessagesBecomePunchTargets) {
  FakeClock clock;
  StderrCapture log;
  Stored host(true, true);
  apply_join_message("join JOE 203.0.113.9:23513 [2001:db8::7]:23513", host.stop);
  auto first_deadline = host.with([](NetSession& s) {
    EXPECT_EQ(s.punch_targets.size(), 2u);
    EXPECT_EQ(s.punch_targets[0].address, to_ipv4_mapped(SocketAddress::ipv4(203, 0, 113, 9, 23513)));
    return s.punch_targets[0].deadline;
  });
  // The fake clock has not moved since the call, so the deadline is exactly 25 s after the
  // message.
  EXPECT_EQ(first_deadline, clock.now() + 25s);
  // Again later: the held address keeps its deadline; a new port is new.
  clock.advance(10s);
  // One address is already held and the other differs only in its port, so two targets become
  // three. The new one expires 35 s after the start of the test, the old one still at 25 s.
  apply_join_message("join JOE 203.0.113.9:23513 203.0.113.9:23600", host.stop);
  host.with([&](NetSession& s) {
    EXPECT_EQ(s.punch_targets.size(), 3u);
    EXPECT_EQ(s.punch_targets[0].deadline, first_deadline);
    EXPECT_EQ(s.punch_targets[2].deadline, clock.now() + 25s);
    return 0;
  });
  // Other kinds of message, the host's own among them, are ignored.
  apply_join_message("host HOSTY 198.51.100.1:1", host.stop);
  // The kind word is matched by case, so JOIN is not a join message.
  apply_join_message("JOIN JOE 198.51.100.1:1", host.stop);
  // A bare join does count as a join message: it is logged with ? for the name and an empty list,
  // but adds no target.
  apply_join_message("join", host.stop);
  EXPECT_EQ(host.with([](NetSession& s) { return s.punch_targets.size(); }), 3u);
  EXPECT_EQ(log.count("intro: JOE wants to join from [203.0.113.9:23513, [2001:db8::7]:23513]"), 1);
  EXPECT_EQ(log.count("intro: ? wants to join from []"), 1);
  // Two messages from JOE and the bare join make three lines; the host and JOIN messages log
  // nothing.
  EXPECT_EQ(log.count("wants to join"), 3);
}

TEST(IntroHostRule, Ipv4SocketSkipsIpv6JoinersButSaysSo) {
  FakeClock clock;
  StderrCapture log;
  Stored host(true, false);
  apply_join_message("join JOE [2001:db8::7]:23513", host.stop);
  EXPECT_TRUE(host.with([](NetSession& s) { return s.punch_targets.empty(); }));
  EXPECT_EQ(log.count("intro: JOE wants to join from [[2001:db8::7]:23513]"), 1);
  // Once the stop flag is set, even an address this IPv4 socket could use adds no target.
  host.stop.set();
  apply_join_message("join JOE 203.0.113.9:23513", host.stop);
  EXPECT_TRUE(host.with([](NetSession& s) { return s.punch_targets.empty(); }));
}

TEST(IntroJoinerRule, FirstHostMessageTurnsTheSessionTowardTheHost) {
  FakeClock clock;
  StderrCapture log;
  Stored joiner(false, false);
  // Kept in a variable so that the host's address stays bound for the whole test.
  auto host_socket = joiner.network->bind(SocketAddress::ipv4(203, 0, 113, 5, 23513));
  // Without a usable address the joiner keeps waiting.
  EXPECT_FALSE(apply_host_message("host BIG ", joiner.stop));
  // An IPv6 address alone is of no use to an IPv4 socket, so this counts as a message without
  // addresses.
  EXPECT_FALSE(apply_host_message("host BIG [2001:db8::7]:23513", joiner.stop));
  EXPECT_FALSE(apply_host_message("join BIG 203.0.113.5:23513", joiner.stop));
  EXPECT_EQ(joiner.with([](NetSession& s) { return s.state.phase; }), SessionPhase::Resolving);

  // The first word after the kind is the host's name. JOE is then passed over as no address, and
  // the IPv6 address is left out because this socket is IPv4 only.
  EXPECT_TRUE(apply_host_message("host BIG JOE 203.0.113.5:23513 [2001:db8::7]:23513", joiner.stop));
  joiner.with([](NetSession& s) {
    EXPECT_EQ(s.state.phase, SessionPhase::Joining);
    EXPECT_EQ(s.host_label, "BIG'S GAME");
    EXPECT_EQ(s.host_addresses, std::vector<SocketAddress>{SocketAddress::ipv4(203, 0, 113, 5, 23513)});
    EXPECT_EQ(s.peers.size(), 1u);
    EXPECT_EQ(s.peers[0].name, "BIG");
    return 0;
  });
  auto sent = joiner.network->sent();
  // The request goes out from within the call, without waiting for a timer round. The assertion
  // also guards the sent[0] reads below.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, SocketAddress::ipv4(203, 0, 113, 5, 23513));
  EXPECT_EQ(parse_datagram(sent[0].bytes)->type, DGRAM_JOIN_REQUEST);
  EXPECT_EQ(log.count("intro: found BIG's game at [203.0.113.5:23513]"), 1);

  // The host's republication finds the session joining: nothing changes.
  EXPECT_FALSE(apply_host_message("host OTHER 203.0.113.6:23513", joiner.stop));
  EXPECT_EQ(joiner.with([](NetSession& s) { return s.host_label; }), "BIG'S GAME");
  EXPECT_EQ(joiner.network->sent().size(), 1u);
}

TEST(IntroJoinerRule, DualStackJoinerTakesEveryAddressMapped) {
  FakeClock clock;
  StderrCapture log;
  Stored joiner(false, true);
  EXPECT_FALSE(apply_host_message("host", joiner.stop));
  // Tabs and runs of spaces separate words just as a single space does.
  EXPECT_TRUE(apply_host_message("host HOSTY\t203.0.113.5:23513  [2001:db8::7]:23513", joiner.stop));
  joiner.with([](NetSession& s) {
    EXPECT_EQ(s.host_addresses.size(), 2u);
    EXPECT_TRUE(s.host_addresses[0].is_ipv4_mapped());
    EXPECT_EQ(s.host_label, "HOSTY'S GAME");
    return 0;
  });
  // One join request for each of the two addresses.
  EXPECT_EQ(joiner.network->sent().size(), 2u);
  EXPECT_EQ(log.count("intro: found HOSTY's game at [[::ffff:203.0.113.5]:23513, [2001:db8::7]:23513]"), 1);
}

// No thread can start once the default stack is too large to map: hosting
// or joining by code then ends the program with the rendezvous thread's
// own text.
TEST(IntroThreads, AThreadThatCannotStartEndsTheProgram) {
  // The default stack size belongs to the whole process. EXPECT_EXIT runs this in a child process,
  // so the tests that follow keep the normal default.
  auto start_without_threads = [](void (*start)(const GameCode&, const std::string&, const StopFlag&)) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // This is 32 TiB. The shift is done in size_t because shifting a plain int by 45 would be
    // undefined.
    pthread_attr_setstacksize(&attr, size_t{1} << 45);
    pthread_setattr_default_np(&attr);
    start(*parse_game_code("7K4Q-M2XP"), "JOE", StopFlag{});
  };
  EXPECT_EXIT(start_without_threads(&start_host_intro), ::testing::ExitedWithCode(1), "cannot start intro thread");
  EXPECT_EXIT(start_without_threads(&start_join_intro), ::testing::ExitedWithCode(1), "cannot start intro thread");
}
