// Hosting and joining: the typed address rules, the game socket, and whole
// sessions with their network thread on real sockets inside a network
// namespace made for the test.
#include "net/hosting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "net/datagram_send.h"
#include "net/net_thread.h"
#include "net/packet.h"
#include "net/udp_socket.h"
#include "net_fixture.h"
#include "private_network.h"
#include "wait_until.h"

using namespace tolmar;
using namespace nettest;

namespace {

using testsupport::wait_until;

// Runs hosting and joining through the calls a game would make, then checks the outcome in the
// lobby view, in the locked session state and in what was written to stderr. The session is one
// shared state for the whole process: a new host or join replaces the one before, and each test
// that starts a session ends it before returning. Tests that open real sockets first enter the
// private network, while the resolver test uses an in-memory network and starts the thread itself.
// The network thread changes the state in its own time, so results that depend on it are polled
// for with a time limit.
SessionPhase phase() {
  auto view = lobby_view();
  // With no session the answer is Failed, so a poll can call this at any moment without touching
  // an empty view.
  return view ? view->state.phase : SessionPhase::Failed;
}

// The next datagram of a game type at a hand-held socket.
struct Caught {
  SocketAddress from;
  uint8_t type = 0;
  std::vector<uint8_t> body;
};
// Datagrams of other types that arrive while waiting are thrown away, so calls must follow the
// order in which the peer sends. The short 100 ms receives let the loop look at its 30 s limit
// even when nothing comes in.
std::optional<Caught> catch_type(DatagramSocket& socket, uint8_t type) {
  uint8_t buffer[MAX_RECEIVE_BYTES];
  auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end) {
    ReceiveOutcome got = socket.receive_wait(buffer, 100ms);
    if (got.status != ReceiveStatus::datagram) continue;
    auto view = parse_datagram({buffer, got.length});
    // The body is copied into a vector because the receive buffer goes away with this call.
    if (view && view->type == type) return Caught{got.from, type, {view->body.begin(), view->body.end()}};
  }
  return std::nullopt;
}

// Puts the two letters and the type byte in front of a reliable body, so the test can act as a
// peer without a session of its own.
std::vector<uint8_t> reliable_datagram(uint32_t ack, const std::vector<Entry>& entries) {
  std::vector<uint8_t> out = {'T', 'L', DGRAM_RELIABLE};
  std::vector<uint8_t> body = reliable_body(ack, entries);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

TEST(JoinTarget, TypedAddressesComeApart) {
  struct Case {
    const char* text;
    const char* host;  // null: nothing left to join
    uint16_t port;
  };
  const Case cases[] = {
      {"udp://192.168.1.5:23600/", "192.168.1.5", 23600},
      {"https://host.example/games/1", "host.example", 23513},
      {"http://host.example:24000", "host.example", 24000},
      {"  host.example.  ", "host.example", 23513},
      {"host.example.:24000", "host.example.", 24000},
      {"[fe80::1]:5000", "fe80::1", 5000},
      {"[fe80::1]5000", "fe80::1", 5000},
      {"[fe80::1]::5000", "fe80::1", 5000},
      {"[fe80::1]", "fe80::1", 23513},
      {"[fe80::1]:x", "fe80::1", 23513},
      {"[fe80::1]:+5000", "fe80::1", 5000},
      {"fe80::1", "fe80::1", 23513},
      {"10.0.0.2:99999", "10.0.0.2", 23513},
      {"10.0.0.2:+24000", "10.0.0.2", 24000},
      {"10.0.0.2:", "10.0.0.2", 23513},
      {"UDP://10.0.0.2", "UDP", 23513},  // schemes are matched in lower case only
      {"STAR_GATE", "STAR_GATE", 23513},
      {"[]", nullptr, 0},
      {":5000", nullptr, 0},
      {"   ", nullptr, 0},
      {"udp://", nullptr, 0},
      {"...", nullptr, 0},
  };
  for (const Case& c : cases) {
    auto target = parse_join_target(c.text);
    if (!c.host) {
      EXPECT_FALSE(target) << c.text;
      continue;
    }
    ASSERT_TRUE(target) << c.text;
    EXPECT_EQ(target->host, c.host) << c.text;
    EXPECT_EQ(target->port, c.port) << c.text;
  }
}

TEST(Hosting, PortsInUseAndTheHostedLobby) {
  ASSERT_NO_FATAL_FAILURE(enter_private_network());
  StderrCapture log;
  std::array<uint8_t, 16> any{};
  // This socket holds the port for IPv6 alone and the next holder does so for IPv4 alone. Either
  // one must be enough to refuse hosting, and a refusal must leave no session behind.
  auto v6_holder = open_udp_socket(SocketAddress::ipv6(any, 24001), DualStack::off);
  ASSERT_TRUE(v6_holder.socket);
  EXPECT_EQ(host_game(24001, "x", false), "PORT 24001 IS ALREADY IN USE");
  auto v4_holder = open_udp_socket(SocketAddress::ipv4(0, 0, 0, 0, 24002), DualStack::off);
  ASSERT_TRUE(v4_holder.socket);
  EXPECT_EQ(host_game(24002, "x", false), "PORT 24002 IS ALREADY IN USE");
  EXPECT_FALSE(lobby_view());

  setenv("TOLMAR_TEST_CODE", "wxyz 2345", 1);
  ASSERT_FALSE(host_game(24003, " -Hosty ", true));
  unsetenv("TOLMAR_TEST_CODE");
  auto view = lobby_view();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->is_host);
  EXPECT_EQ(view->state.phase, SessionPhase::Lobby);
  EXPECT_EQ(view->port, 24003);
  EXPECT_EQ(view->label, "");
  // The typed " -Hosty " was trimmed, lost its leading dash and was put in capitals before it
  // entered the roster.
  EXPECT_EQ(view->players, (std::vector<RosterEntry>{{"HOSTY", 0}}));
  EXPECT_FALSE(view->code);  // shown only once the relay took it
  {
    // The block ends the guard's life here, so the lock is not held during the wait below, which
    // depends on the network thread.
    NetStateGuard guard = lock_net_state();
    EXPECT_TRUE(guard.session()->dual_stack);
  }
  // After the 2 s of gathering the post fails: the lobby says so.
  ASSERT_TRUE(wait_until([] { return lobby_view()->code_publish_failed; }, 60s));
  EXPECT_FALSE(lobby_view()->code);
  // A second start replaces the first, which lets go of its port.
  ASSERT_FALSE(host_game(24003, "again", false));
  EXPECT_EQ(lobby_view()->players[0].name, "AGAIN");
  stop_session();
  EXPECT_FALSE(lobby_view());
  // Free again once the network thread has seen the session go.
  EXPECT_TRUE(wait_until([] { return bind_game_socket(24003).opened.socket != nullptr; }));
  // Only the first session asked for a code. The second, started with false, must not add another
  // failure line.
  EXPECT_EQ(log.count("intro: could not publish the game code: "), 1);
}

TEST(Joining, ByCodeOrByAddress) {
  ASSERT_NO_FATAL_FAILURE(enter_private_network());
  StderrCapture log;
  for (const char* empty : {"  ", "udp://", "[]", ":5000"}) EXPECT_EQ(join_game(empty, "x"), "TYPE THE HOST'S ADDRESS FIRST");
  EXPECT_FALSE(lobby_view());

  // A space between the two words, or nothing at all, still makes a game code, shown as STAR-GATE.
  // With an underscore the text is no code and is joined as a host name on the default port.
  ASSERT_FALSE(join_game("star gate", "Joe"));
  auto view = lobby_view();
  EXPECT_EQ(view->label, "GAME STAR-GATE");
  EXPECT_EQ(view->code, "STAR-GATE");
  // The relay cannot be reached: the joiner keeps waiting and trying.
  EXPECT_TRUE(wait_until([&] { return log.count_so_far("intro: relay unreachable: ") >= 1; }, 60s));
  // An unreachable relay is not a failure of the session: the phase stays at Resolving.
  EXPECT_EQ(phase(), SessionPhase::Resolving);
  EXPECT_GE(log.count("intro: relay unreachable: "), 1);

  ASSERT_FALSE(join_game("stargate", "Joe"));
  EXPECT_EQ(lobby_view()->label, "GAME STAR-GATE");
  ASSERT_FALSE(join_game("STAR_GATE", "Joe"));
  // The view is fetched again because the one above describes the first join, which has been
  // replaced since.
  view = lobby_view();
  EXPECT_EQ(view->label, "STAR_GATE");
  EXPECT_FALSE(view->code);
  EXPECT_EQ(view->port, 23513);
  stop_session();
}

TEST(Joining, NameThatNeverResolves) {
  ASSERT_NO_FATAL_FAILURE(enter_private_network());
  StderrCapture log;
  // The clock starts before the join, so the measured time covers every try and the lower bound
  // further down proves that the tries are spaced out rather than made in one burst.
  auto start = std::chrono::steady_clock::now();
  ASSERT_FALSE(join_game("nosuch.invalid", "Joe"));
  ASSERT_TRUE(wait_until([] { return phase() == SessionPhase::Failed; }, 60s));
  auto waited = std::chrono::steady_clock::now() - start;
  // The player's message shows the name in capitals, while the log lines counted below keep it as
  // typed.
  EXPECT_EQ(lobby_view()->state.failure,
            "CANNOT FIND 'NOSUCH.INVALID'. CHECK THE SPELLING AND YOUR INTERNET CONNECTION.");
  stop_session();
  EXPECT_GE(waited, 4700ms);
  for (int attempt = 1; attempt <= 4; ++attempt)
    EXPECT_EQ(log.count("net: cannot resolve nosuch.invalid (try " + std::to_string(attempt) + ")"), 1);
}

TEST(Joining, ResolvedAddressesInTheFormTheSocketTakes) {
  FakeClock clock;
  auto network = MemoryNetwork::create();
  struct Case {
    bool dual_stack;
    const char* host;
    const char* failure;  // or null: joining the first address
  };
  const Case cases[] = {
      {false, "::1", "THIS COMPUTER HAS NO IPV6; USE THE HOST'S IPV4 ADDRESS"},
      {false, "127.0.0.1", nullptr},
      {true, "127.0.0.1", nullptr},
      {true, "::1", nullptr},
  };
  for (const Case& c : cases) {
    NetSession s = memory_session(network, local(7000), false, "Joe");
    s.dual_stack = c.dual_stack;
    // The flag is copied before the session is moved into the shared state. The copies act on one
    // flag, so setting this one later stops the thread.
    StopFlag stop = s.stop_flag;
    // The session must be in place before the thread starts, since that is where the thread
    // reports what it resolved.
    lock_net_state().store(std::move(s));
    auto thread_socket = network->bind(local(7001));
    std::thread thread(net_thread_main, std::move(thread_socket), stop, HostTarget{c.host, 24010});
    ASSERT_TRUE(wait_until([] { return phase() != SessionPhase::Resolving; }));
    {
      // The guard lives only in this block. Held until the join below, it could keep the thread
      // waiting for the lock and the join would never return.
      NetStateGuard guard = lock_net_state();
      NetSession& joined = *guard.session();
      if (c.failure) {
        EXPECT_EQ(joined.state, SessionState::failed(c.failure));
      } else {
        EXPECT_EQ(joined.state.phase, SessionPhase::Joining);
        ASSERT_EQ(joined.peers.size(), 1u);
        EXPECT_EQ(joined.peers[0].name, c.host);
        EXPECT_EQ(joined.host_addresses.size(), 1u);
        EXPECT_EQ(joined.host_addresses[0].is_ipv4(), !c.dual_stack);
        EXPECT_EQ(joined.host_addresses[0].port, 24010);
      }
    }
    // Stop, join, then drop: the session stays in place until its thread has ended.
    stop.set();
    thread.join();
    lock_net_state().drop();
  }
  // Without dual stack the IPv6 address is left out; with it both stay in the given order and the
  // IPv4 one is mapped.
  EXPECT_EQ(reachable_addresses({local(1), SocketAddress::ipv6({0x20, 1}, 2)}, false),
            (std::vector<SocketAddress>{local(1)}));
  EXPECT_EQ(reachable_addresses({SocketAddress::ipv6({0x20, 1}, 2), local(1)}, true),
            (std::vector<SocketAddress>{SocketAddress::ipv6({0x20, 1}, 2), to_ipv4_mapped(local(1))}));
}

// The joiner's whole road over real UDP, with the test playing the host by
// hand: request, reply, start, a game message, and the host's departure.
TEST(Joining, ThroughTheLobbyIntoTheGameAgainstAHandMadeHost) {
  ASSERT_NO_FATAL_FAILURE(enter_private_network());
  setenv("TOLMAR_NETLOG", "1", 1);
  StderrCapture log;
  auto opened = open_udp_socket(SocketAddress::ipv4(127, 0, 0, 1, 24020), DualStack::off);
  ASSERT_TRUE(opened.socket);
  DatagramSocket& host = *opened.socket;
  ASSERT_FALSE(join_game("127.0.0.1:24020", "Joe"));

  auto request = catch_type(host, DGRAM_JOIN_REQUEST);
  ASSERT_TRUE(request);
  auto fields = read_join_request(request->body);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->name, "JOE");
  // The joiner's own clock value goes back to it unchanged. Two pairs of a name and a number
  // follow, and the closing 15 comes out as the lobby's score limit.
  ByteWriter reply(DGRAM_JOIN_REPLY);
  reply.u32(100);
  reply.u32(fields->clock_ms);
  reply.u8(2);
  reply.text("Hand");
  reply.u16(0);
  reply.text("Joe");
  reply.u16(3);
  reply.u8(15);
  // Sending hands back an error if there is one, so a false result means the datagram went out.
  ASSERT_FALSE(host.send_to(request->from, reply.take()));
  ASSERT_TRUE(wait_until([] { return phase() == SessionPhase::Lobby; }));
  EXPECT_EQ(lobby_view()->players[0].name, "HAND");
  EXPECT_EQ(lobby_view()->score_limit, 15);

  // The three numbers turn up again in the log: 3 as the total, 2 as the joiner's own index, and 9
  // as the score limit in place of the lobby's 15.
  ASSERT_FALSE(host.send_to(request->from, build_game_start(3, 2, 9)));
  ASSERT_TRUE(catch_type(host, DGRAM_START_ACK));
  // No wait is needed here: the joiner is in the game phase by the time its acknowledgement can be
  // read.
  ASSERT_EQ(phase(), SessionPhase::Game);
  net_game_started();

  // The entry carries number 1 and comes from player 0. The joiner hands over its five bytes and
  // acknowledges number 1, after which it expects 2, as the statistics line shows.
  ASSERT_FALSE(host.send_to(request->from, reliable_datagram(0, {{1, 0, 2, "hello"}})));
  int16_t sender = -1;
  uint8_t buffer[MAX_GAME_MESSAGE];
  ASSERT_TRUE(wait_until([&] { return net_receive_packet(&sender, buffer) == 5; }));
  EXPECT_EQ(sender, 0);
  EXPECT_EQ(std::string(buffer, buffer + 5), "hello");
  auto ack = catch_type(host, DGRAM_ACK);
  ASSERT_TRUE(ack);
  EXPECT_EQ(read_ack(ack->body), 1u);

  // Keep it talking until the one-second statistics line comes.
  const std::string stats = "net Game me2 total3 inbox0 [idx0 next1 unacked0 expect2 ooo0 rtt";
  // Each round sends another acknowledgement of 0, as the joiner has sent nothing reliable yet. A
  // successful send gives false, so the negation lets the round go on to look at the log.
  EXPECT_TRUE(wait_until(
      [&] { return !host.send_to(request->from, build_ack(0)) && log.count_so_far(stats) >= 1; }, 60s, 100ms));
  ASSERT_FALSE(host.send_to(request->from, build_close(CloseReason::window_closed)));
  // The host's departure reaches the game as an ordinary message of one byte, through the same
  // call as the others.
  ASSERT_TRUE(wait_until([&] { return net_receive_packet(&sender, buffer) == 1; }));
  EXPECT_EQ(buffer[0], QUIT_MESSAGE);
  stop_session();
  unsetenv("TOLMAR_NETLOG");
  EXPECT_EQ(log.count("net: join -> Game"), 1);
  EXPECT_GE(log.count("net Game me2 total3 inbox0 [idx0 next1 unacked0 expect2 ooo0 rtt"), 1);
  EXPECT_EQ(log.count("net: score limit 9"), 1);
}
