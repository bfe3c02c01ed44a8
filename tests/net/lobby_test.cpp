// The lobby handshake and the dispatcher, between a host held in NET_STATE
// and joiner sessions beside it, on the in-process transport with a clock
// stepped by hand.
#include "net/lobby.h"

#include <gtest/gtest.h>

#include "net/datagram_send.h"
#include "net/dispatch.h"
#include "net/packet.h"
#include "net/score_limit.h"
#include "net/stun.h"
#include "net_fixture.h"

using namespace tolmar;
using namespace nettest;

namespace {

// The address the host is bound to and the only one the joiners know at first.
const SocketAddress HOST = SocketAddress::ipv4(10, 0, 0, 1, 23513);

SocketAddress joiner_address(int n) { return SocketAddress::ipv4(10, 0, 0, static_cast<uint8_t>(10 + n), 40000); }

// Nothing moves by itself here: a datagram waits at its receiver until that side is pumped, and
// timers see only the steps of the fake clock. The order of pump calls in a test is therefore the
// order of events, and swapping two of them changes what is tested.
class Lobby : public ::testing::Test {
 protected:
  void SetUp() override {
    // The score limit is one value for the whole process, so it is cleared before and after each
    // test.
    set_score_limit(0);
    lock_net_state().store(memory_session(network, HOST, true, "Hosty"));
  }
  void TearDown() override {
    lock_net_state().drop();
    set_score_limit(0);
  }

  // A joiner whose typed address resolved to the host, as the network thread leaves it.
  NetSession joiner(int n, const std::string& name) {
    NetSession s = memory_session(network, joiner_address(n), false, name);
    // Stands for the host until it answers: the name is the address as typed and the session id is
    // 0. The first join reply puts the real name in its place.
    s.peers.push_back(new_peer(HOST, "10.0.0.1", 0));
    s.host_addresses = {HOST};
    s.host_label = "10.0.0.1";
    s.port = HOST.port;
    set_session_state(s, SessionState(SessionPhase::Joining));
    // Sent at once, so the request carries the clock of this moment. A test that advances the
    // clock before pumping the host thereby sets the round-trip time.
    send_join_request(s, HOST);
    return s;
  }

  // Everything waiting at the host, dispatched and followed by a timer round.
  void pump_host() {
    NetStateGuard guard = lock_net_state();
    // Datagrams are handled before the timers run, so a peer whose message is already waiting is
    // not judged silent in the same round. The lock is held for both steps.
    drain(*guard.session());
    session_tick(*guard.session());
  }
  void pump(NetSession& s) {
    drain(s);
    session_tick(s);
  }
  static void drain(NetSession& s) {
    uint8_t buffer[MAX_RECEIVE_BYTES];
    for (;;) {
      ReceiveOutcome got = s.socket->receive_from(buffer);
      // An empty queue and a failed receive both end the loop.
      if (got.status != ReceiveStatus::datagram) return;
      handle_datagram(s, got.from, {buffer, got.length});
    }
  }
  template <class F>
  auto with_host(F f) {
    NetStateGuard guard = lock_net_state();
    return f(*guard.session());
  }
  SessionPhase host_phase() {
    return with_host([](NetSession& h) { return h.state.phase; });
  }
  size_t host_peers() {
    return with_host([](NetSession& h) { return h.peers.size(); });
  }
  // The bodies of datagrams of one type sent to `to`.
  std::vector<std::vector<uint8_t>> sent(const SocketAddress& to, uint8_t type) {
    // A datagram starts with two header letters and a type byte, so the body begins at byte 3.
    // Shorter datagrams are skipped before byte 2 is read.
    std::vector<std::vector<uint8_t>> out;
    for (const MemoryDatagram& d : network->sent())
      if (d.to == to && d.bytes.size() >= 3 && d.bytes[2] == type) out.emplace_back(d.bytes.begin() + 3, d.bytes.end());
    return out;
  }
  // Into the lobby: request, reply.
  void enter_lobby(NetSession& s) {
    // The host must go first: it reads the request and answers, and only then does the joiner have
    // a reply to read.
    pump_host();
    pump(s);
    ASSERT_EQ(s.state.phase, SessionPhase::Lobby);
  }

  FakeClock clock;
  std::shared_ptr<MemoryNetwork> network = MemoryNetwork::create();
};

// A reliable datagram with one entry, as a peer would send it.
std::vector<uint8_t> reliable_datagram(uint32_t seq, uint8_t sender, uint8_t dest, const std::string& text) {
  std::vector<uint8_t> datagram = {'T', 'L', DGRAM_RELIABLE};
  auto body = reliable_body(0, {{seq, sender, dest, text}});
  datagram.insert(datagram.end(), body.begin(), body.end());
  return datagram;
}

// What the host's game reads, as "sender:text".
std::vector<std::string> host_game_reads() {
  std::vector<std::string> out;
  int16_t sender = -1;
  uint8_t buffer[MAX_GAME_MESSAGE];
  // Zero or a negative result means that nothing is left. Each call empties the host's inbox, so
  // the next one returns only what has arrived since.
  for (int32_t n; (n = net_receive_packet(&sender, buffer)) > 0;)
    out.push_back(std::to_string(sender) + ":" + std::string(buffer, buffer + n));
  return out;
}

// Reads the inbox directly, because net_receive_packet serves the session held in the shared state
// and a joiner lives beside it. The inbox is empty afterwards.
std::vector<std::string> inbox_reads(NetSession& s) {
  std::vector<std::string> out;
  for (; !s.inbox.empty(); s.inbox.pop_front())
    out.push_back(std::to_string(s.inbox.front().sender) + ":" + payload_text(s.inbox.front().payload));
  return out;
}

std::vector<std::string> numbered(const std::string& prefix, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

std::vector<uint8_t> join_request_body(uint8_t version, uint32_t session_id, const std::string& name) {
  // The layout is version, session id, clock (500), ping estimate (40) and name. The header and
  // the fields up to the clock take 3 + 1 + 4 + 4 = 12 bytes, which is where a later test cuts the
  // request.
  ByteWriter w(DGRAM_JOIN_REQUEST);
  w.u8(version);
  w.u32(session_id);
  w.u32(500);
  w.u32(40);
  w.text(name);
  return w.take();
}

}  // namespace

TEST_F(Lobby, JoinerReachesTheLobbyAndTheHostKeepsItsRosterCurrent) {
  StderrCapture log;
  set_score_limit(20);
  NetSession ann = joiner(1, "ann");
  // The request left at clock 0 and carried 1 in its place, so the echo read at 40 ms gives 40 - 1
  // = 39 ms.
  clock.advance(40ms);
  enter_lobby(ann);
  // The request carried clock 1 (never 0) and no estimate yet; its echo came back 40 ms later.
  EXPECT_EQ(ann.roster, (std::vector<RosterEntry>{{"HOSTY", 39}, {"ANN", 0}}));
  EXPECT_EQ(ann.peers[0].name, "HOSTY");
  EXPECT_EQ(ann.peers[0].ping_ms, 39.0f);
  EXPECT_EQ(SCORE_LIMIT.load(), 20);
  with_host([](NetSession& h) {
    ASSERT_EQ(h.peers.size(), 1u);
    EXPECT_EQ(h.peers[0].name, "ANN");
    EXPECT_EQ(h.peers[0].echoed_time, 0u);  // sent back and cleared
  });
  EXPECT_EQ(log.count("net: join -> Lobby"), 1);

  // A second joiner shows up in the first one's roster with the next reply.
  NetSession bob = joiner(2, "bob");
  enter_lobby(bob);
  // Just past the half second after which the host sends its replies again. The host is pumped
  // first so that Ann finds the new roster waiting.
  clock.advance(501ms);
  pump_host();
  pump(ann);
  // The host and two joiners, in the order they joined, so Bob is the last entry.
  ASSERT_EQ(ann.roster.size(), 3u);
  EXPECT_EQ(ann.roster[2].name, "BOB");
  // The joiner repeats its request every half second to stay listed.
  network->clear_sent();
  clock.advance(501ms);
  pump(ann);
  EXPECT_EQ(sent(HOST, DGRAM_JOIN_REQUEST).size(), 1u);
}

TEST_F(Lobby, RequestsThatAreTurnedAwayOrIgnored) {
  SocketAddress stranger = SocketAddress::ipv4(10, 0, 0, 99, 5000);
  // Hands one request to the host as if the stranger had sent it and says what came back: the text
  // of a refusal, "(reply)" for a join reply, or "(none)". Clearing the record first keeps earlier
  // answers out of the result.
  auto answer = [&](const std::vector<uint8_t>& request) {
    network->clear_sent();
    with_host([&](NetSession& h) { handle_datagram(h, stranger, request); });
    auto refusals = sent(stranger, DGRAM_REFUSAL);
    if (!refusals.empty()) return read_refusal(refusals[0]);
    return std::string(sent(stranger, DGRAM_JOIN_REPLY).empty() ? "(none)" : "(reply)");
  };
  std::vector<uint8_t> v2 = join_request_body(2, 77, "X");
  EXPECT_EQ(answer(v2), "THE HOST RUNS A DIFFERENT VERSION");
  // The version is wrong here as well, yet no refusal follows: a request too short to read is
  // dropped before its version is considered.
  std::vector<uint8_t> cut(v2.begin(), v2.begin() + 12);  // up to the clock field
  EXPECT_EQ(answer(cut), "(none)");
  EXPECT_EQ(answer(join_request_body(1, 77, "X")), "(reply)");
  // The same joiner from another address is ignored rather than listed twice.
  with_host([&](NetSession& h) { handle_datagram(h, SocketAddress::ipv4(10, 0, 0, 98, 5000), join_request_body(1, 77, "X")); });
  // Session id 77 is already listed under the stranger's first address, so the request from the
  // second address adds no peer.
  EXPECT_EQ(host_peers(), 1u);

  // Six more joiners after the stranger make seven peers, which with the host is a full game of
  // eight. The clock stands still, so none of them is dropped for silence although their sessions
  // end with each pass.
  for (int n = 1; n < 7; ++n) {
    NetSession s = joiner(n, "P" + std::to_string(n));
    pump_host();
  }
  EXPECT_EQ(host_peers(), 7u);
  // A new port makes this a new address. From the old one the request would come from a peer
  // already listed, not from an eighth joiner.
  stranger.port = 5001;
  EXPECT_EQ(answer(join_request_body(1, 78, "EIGHTH")), "THAT GAME IS FULL");
  EXPECT_EQ(host_peers(), 7u);
  // The game is still full as well, so this also shows that the text about a started game goes
  // before the one about a full game.
  with_host([](NetSession& h) { set_session_state(h, SessionState(SessionPhase::Game)); });
  stranger.port = 5002;
  EXPECT_EQ(answer(join_request_body(1, 79, "LATE")), "THAT GAME HAS ALREADY STARTED");
}

TEST_F(Lobby, RestartedJoinerReplacesItsOldRecord) {
  NetSession ann = joiner(1, "ann");
  enter_lobby(ann);
  // Stands for a connection already in use. A new joiner counts from 1, so keeping 9 here would
  // leave the two sides with different sequence numbers.
  with_host([&](NetSession& h) { h.peers[0].next_send_seq = 9; });
  // Supplies only a fresh session id. The request below comes from Ann's old address, and that
  // pair, known address and new id, is how a restart is recognised.
  NetSession again = memory_session(network, SocketAddress::ipv4(10, 0, 0, 50, 1), false, "ann2");
  with_host([&](NetSession& h) {
    handle_datagram(h, joiner_address(1), join_request_body(1, again.session_id, "ann2"));
    ASSERT_EQ(h.peers.size(), 1u);
    EXPECT_EQ(h.peers[0].name, "ANN2");
    EXPECT_EQ(h.peers[0].session_id, again.session_id);
    EXPECT_EQ(h.peers[0].next_send_seq, 1u);
  });
}

TEST_F(Lobby, SilentPeersAndHostsAreLetGo) {
  NetSession ann = joiner(1, "ann");
  NetSession bob = joiner(2, "bob");
  enter_lobby(ann);
  enter_lobby(bob);
  // Bob goes quiet; Ann keeps asking. After 6 s the host lists Ann only.
  for (int i = 0; i < 13; ++i) {
    // 13 steps of 501 ms make 6513 ms, past the 6 s limit for Bob. Each step also passes Ann's
    // half-second timer, so her request reaches the host in every round.
    clock.advance(501ms);
    pump(ann);
    pump_host();
  }
  with_host([](NetSession& h) {
    ASSERT_EQ(h.peers.size(), 1u);
    EXPECT_EQ(h.peers[0].name, "ANN");
  });
  pump(ann);
  EXPECT_EQ(ann.roster.size(), 2u);
  // And a joiner whose host falls silent fails a little after 6 s.
  clock.advance(6s);
  // Ann has just read the host's latest reply, so exactly 6 s of silence have passed. That is
  // still allowed; one millisecond more is not.
  pump(ann);
  EXPECT_EQ(ann.state.phase, SessionPhase::Lobby);
  clock.advance(1ms);
  pump(ann);
  EXPECT_EQ(ann.state, SessionState::failed("LOST CONNECTION TO THE HOST"));
}

TEST_F(Lobby, GameStartsWhenEveryJoinerAcknowledges) {
  StderrCapture log;
  set_score_limit(300);
  NetSession ann = joiner(1, "ann");
  NetSession bob = joiner(2, "bob");
  enter_lobby(ann);
  enter_lobby(bob);
  // This only changes the host's state; the start messages go out with its next timer round.
  start_hosted_game();
  EXPECT_EQ(host_phase(), SessionPhase::Starting);
  pump_host();
  pump(ann);
  EXPECT_EQ(ann.state.phase, SessionPhase::Game);
  // Indices follow the order of the host's peers, Ann 1 and Bob 2, with 0 for the host itself. The
  // count of 3 includes the host.
  EXPECT_EQ(ann.own_index, 1);
  EXPECT_EQ(ann.player_count, 3);
  // The host's limit was 300, but the start message carries no more than 255, and that is the
  // value a joiner takes over.
  EXPECT_EQ(SCORE_LIMIT.load(), 255);
  pump_host();
  EXPECT_EQ(host_phase(), SessionPhase::Starting);  // Bob has not answered yet
  pump(bob);
  EXPECT_EQ(bob.own_index, 2);
  pump_host();
  EXPECT_EQ(host_phase(), SessionPhase::Game);
  // A repeated start is only acknowledged again.
  network->clear_sent();
  // Same count and index but a score limit of 7. The log check at the end still finds two lines,
  // one from each joiner's first start, so the repeated one did not apply its limit.
  with_host([&](NetSession& h) { send_datagram(h, joiner_address(1), build_game_start(3, 1, 7)); });
  pump(ann);
  EXPECT_EQ(sent(HOST, DGRAM_START_ACK).size(), 1u);
  EXPECT_EQ(ann.state.phase, SessionPhase::Game);
  EXPECT_EQ(log.count("net: score limit"), 2);
}

TEST_F(Lobby, GameStartsThatCannotBeTakenAreDropped) {
  NetSession ann = joiner(1, "ann");
  enter_lobby(ann);
  struct Case {
    uint8_t count, index;
  };
  // A game of one is too small, index 0 belongs to the host, index 3 lies outside 0 to 2 in a game
  // of three, and nine players are more than the eight a game can have.
  for (Case c : {Case{1, 0}, Case{3, 0}, Case{3, 3}, Case{9, 2}}) {
    with_host([&](NetSession& h) { send_datagram(h, joiner_address(1), build_game_start(c.count, c.index, 0)); });
    pump(ann);
    EXPECT_EQ(ann.state.phase, SessionPhase::Lobby) << int(c.count) << " " << int(c.index);
  }
  // Nor from anybody but the host.
  MemoryDatagram fake{SocketAddress::ipv4(10, 0, 0, 99, 1), joiner_address(1), build_game_start(2, 1, 0)};
  network->inject(fake);
  pump(ann);
  EXPECT_EQ(ann.state.phase, SessionPhase::Lobby);
}

TEST_F(Lobby, JoinerThatNeverAcknowledgesFailsTheStart) {
  NetSession ann = joiner(1, "ann");
  enter_lobby(ann);
  start_hosted_game();
  network->clear_sent();
  for (int i = 0; i < 50; ++i) {
    // Each step is a little over the 100 ms resend time, and 50 of them make 5050 ms, which is
    // enough for the host to give up. Ann is never pumped, so she never acknowledges.
    clock.advance(101ms);
    pump_host();
  }
  // A lower bound rather than an exact count, because the resends end in the round in which the
  // start fails.
  EXPECT_GE(sent(joiner_address(1), DGRAM_GAME_START).size(), 45u);
  EXPECT_EQ(host_phase(), SessionPhase::Failed);
  EXPECT_EQ(with_host([](NetSession& h) { return h.state.failure; }), "ANN DID NOT ANSWER");
  // The close is sent three times, since a datagram may be lost and nobody confirms this one.
  EXPECT_EQ(sent(joiner_address(1), DGRAM_CLOSE).size(), 3u);
}

TEST_F(Lobby, ClosesByStateAndSide) {
  struct Case {
    SessionPhase phase;
    bool host_side;
    uint8_t players;
    CloseReason reason;
    const char* expect;  // the joiner's failure, "removed", "gone", or a departure text
  };
  // Before the game a closing host ends the joiner's session, while a closing joiner is just taken
  // off the host's list. During the game the record stays and is marked gone; whether a departure
  // text follows depends on the reason and on whether it was the host who left.
  const Case cases[] = {
      {SessionPhase::Joining, false, 1, CloseReason::normal, "THE HOST CLOSED THE GAME"},
      {SessionPhase::Lobby, false, 1, CloseReason::normal, "THE HOST CLOSED THE GAME"},
      {SessionPhase::Lobby, true, 1, CloseReason::normal, "removed"},
      {SessionPhase::Starting, true, 1, CloseReason::normal, "removed"},
      {SessionPhase::Game, true, 3, CloseReason::normal, "gone"},
      {SessionPhase::Game, true, 3, CloseReason::window_closed, "ANN LEFT THE GAME"},
      {SessionPhase::Game, false, 3, CloseReason::normal, "HOSTY LEFT THE GAME"},
      // Without its host a joiner's game cannot go on, two players or more.
      {SessionPhase::Game, false, 2, CloseReason::normal, "HOSTY LEFT THE GAME"},
  };
  for (const Case& c : cases) {
    NetSession ann = joiner(1, "ann");
    enter_lobby(ann);
    // Taken only after enter_lobby, which locks the state itself while it pumps the host.
    NetStateGuard guard = lock_net_state();
    NetSession& h = *guard.session();
    NetSession& receiver = c.host_side ? h : ann;
    // The phase and the player data are set by hand, so that each row tests the close alone
    // without playing a whole start.
    set_session_state(receiver, SessionState(c.phase));
    receiver.player_count = c.players;
    // The peer is the one who closes: seen from the host that is player 1, seen from the joiner it
    // is the host, player 0.
    receiver.peers[0].player_index = c.host_side ? 1 : 0;
    handle_datagram(receiver, c.host_side ? joiner_address(1) : HOST, build_close(c.reason));
    // The order of these checks matters. A departure notice is looked for before the gone mark,
    // because a peer that causes a notice is marked gone too and would otherwise be reported as
    // just "gone".
    std::string got;
    if (receiver.state.phase == SessionPhase::Failed)
      got = receiver.state.failure;
    else if (receiver.peers.empty())
      got = "removed";
    else if (receiver.departure_notice)
      got = *receiver.departure_notice;
    else if (receiver.peers[0].gone)
      got = "gone";
    EXPECT_EQ(got, c.expect) << int(c.phase) << " host " << c.host_side;
    // A departure notice comes with exactly one message in the inbox, which is how the game learns
    // of it. Without a notice the inbox stays empty.
    EXPECT_EQ(receiver.inbox.size(), receiver.departure_notice ? 1u : 0u);
    guard.drop();  // lets go of the host's address before a fresh host takes it
    guard.store(memory_session(network, HOST, true, "Hosty"));
  }
}

TEST_F(Lobby, RefusalsAreTakenFromTheHostOnly) {
  NetSession ann = joiner(1, "ann");
  // The port is the host's but the address is not, so a refusal is judged by the full address.
  network->inject({SocketAddress::ipv4(10, 0, 0, 66, 23513), joiner_address(1), build_refusal("GO AWAY")});
  pump(ann);
  EXPECT_EQ(ann.state.phase, SessionPhase::Joining);
  network->inject({HOST, joiner_address(1), build_refusal(REFUSAL_FULL)});
  pump(ann);
  EXPECT_EQ(ann.state, SessionState::failed("THAT GAME IS FULL"));
}

TEST_F(Lobby, HostHellosOpenNewPathsWithinBounds) {
  StderrCapture log;
  NetSession ann = joiner(1, "ann");
  SocketAddress other = SocketAddress::ipv4(203, 0, 113, 7, 23513);
  // Removes the request sent while joining, so that only what the hello causes is counted.
  network->clear_sent();
  network->inject({other, joiner_address(1), build_host_hello(1)});
  pump(ann);
  // The new address is added behind the first and gets a join request at once, without waiting for
  // a timer.
  EXPECT_EQ(ann.host_addresses, (std::vector<SocketAddress>{HOST, other}));
  EXPECT_EQ(sent(other, DGRAM_JOIN_REQUEST).size(), 1u);
  EXPECT_EQ(log.count("net: host reached us from 203.0.113.7:23513"), 1);
  // A reply from an announced address moves the host there while joining.
  std::vector<uint8_t> datagram = with_host([&](NetSession& h) {
    // Lists Ann by hand so that the host can build a reply for her. The same bytes are then sent
    // from two addresses, which leaves the source as the only difference.
    h.peers.push_back(new_peer(joiner_address(1), "ANN", ann.session_id));
    return build_join_reply(h, 0, clock.now());
  });
  network->inject({SocketAddress::ipv4(198, 51, 100, 1, 1), joiner_address(1), datagram});
  pump(ann);
  EXPECT_EQ(ann.state.phase, SessionPhase::Joining);  // not an address of the host
  network->inject({other, joiner_address(1), datagram});
  pump(ann);
  EXPECT_EQ(ann.state.phase, SessionPhase::Lobby);
  // The host's record now points to the address that answered, so further traffic takes the path
  // known to work.
  EXPECT_EQ(ann.peers[0].address, other);
  // Hellos only while joining, and no more than the list can hold.
  NetSession bob = joiner(2, "bob");
  // Forty different addresses are offered on top of the host's own, and the list stops growing at
  // its bound.
  for (int i = 0; i < 40; ++i)
    network->inject({SocketAddress::ipv4(198, 51, 100, static_cast<uint8_t>(i), 9), joiner_address(2), build_host_hello(1)});
  pump(bob);
  EXPECT_EQ(bob.host_addresses.size(), MAX_HOST_ADDRESSES);
}

TEST_F(Lobby, PunchTargetsAreGreetedUntilTheirDeadline) {
  SocketAddress a = SocketAddress::ipv4(203, 0, 113, 1, 1000);
  SocketAddress b = SocketAddress::ipv4(203, 0, 113, 2, 1000);
  with_host([&](NetSession& h) {
    // On an IPv4 socket the targets are stored unmapped, so they compare equal to a and b below.
    h.dual_stack = false;
    std::vector<SocketAddress> first = {a, b};
    add_punch_targets(h, first, clock.now() + 1s);
    add_punch_targets(h, first, clock.now() + 25s);  // known ones keep their deadline
    // Makes b a peer while it is still a punch target. Its path is open by then, so it needs no
    // greeting.
    h.peers.push_back(new_peer(b, "B", 5));
  });
  network->clear_sent();
  pump_host();
  EXPECT_EQ(sent(a, DGRAM_HOST_HELLO).size(), 0u);  // not 150 ms yet
  // The greeting timer has passed 150 ms and the 1 s deadline is still ahead, so one hello goes
  // out to a.
  clock.advance(151ms);
  pump_host();
  EXPECT_EQ(sent(a, DGRAM_HOST_HELLO).size(), 1u);
  EXPECT_EQ(sent(b, DGRAM_HOST_HELLO).size(), 0u);  // already a peer
  // 1151 ms in all, past the deadline. The target is removed before the round greets anyone, so
  // the count for a stays at 1.
  clock.advance(1s);
  pump_host();
  EXPECT_EQ(sent(a, DGRAM_HOST_HELLO).size(), 1u);
  EXPECT_EQ(with_host([](NetSession& h) { return h.punch_targets.size(); }), 0u);

  // Bounds: 8 from one message, 32 in all; IPv6 skipped on an IPv4 socket,
  // IPv4 mapped on a dual-stack one.
  with_host([&](NetSession& h) {
    std::vector<SocketAddress> many;
    // Put first on purpose: the skipped IPv6 address does not use up one of the eight places, so
    // eight of the twelve IPv4 addresses still get in.
    many.push_back(SocketAddress::ipv6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 9));
    for (int i = 0; i < 12; ++i) many.push_back(SocketAddress::ipv4(198, 51, 100, static_cast<uint8_t>(i), 9));
    add_punch_targets(h, many, clock.now() + 25s);
    EXPECT_EQ(h.punch_targets.size(), MAX_PUNCH_TARGETS_PER_MESSAGE);
    EXPECT_TRUE(h.punch_targets[0].address.is_ipv4());
    h.dual_stack = true;
    // Eight targets are held already and 6 x 8 = 48 different ones are offered. That would make
    // 56, but the list stops at 32.
    for (int m = 0; m < 6; ++m) {
      std::vector<SocketAddress> more;
      for (int i = 0; i < 8; ++i)
        more.push_back(SocketAddress::ipv4(192, 0, 2, static_cast<uint8_t>(m * 8 + i), 9));
      add_punch_targets(h, more, clock.now() + 25s);
    }
    EXPECT_EQ(h.punch_targets.size(), MAX_PUNCH_TARGETS);
    EXPECT_TRUE(h.punch_targets.back().address.is_ipv4_mapped());
  });
}

TEST_F(Lobby, JoiningTimesOutWithTheTextThatFits) {
  struct Case {
    bool code;
    SocketAddress host;
    bool send_failed;
    std::string expect;
  };
  const SocketAddress public_host = SocketAddress::ipv4(203, 0, 113, 5, 23600);
  // The first row shows that joining by code has a text of its own. Otherwise it depends on the
  // host's address: a private one gets the firewall text if sends failed and the plain question if
  // not, while a public one gets the router text even with failed sends.
  const Case cases[] = {
      {true, public_host, false,
       "FOUND THE GAME, BUT COULDN'T GET THROUGH THE ROUTERS BETWEEN YOU. ASK THE HOST TO TRY ROUTER: AUTO-OPEN, OR "
       "TO FORWARD UDP 23513."},
      {false, HOST, true,
       "THIS COMPUTER COULD NOT REACH THE HOST. CHECK THAT YOUR FIREWALL ALLOWS THE GAME ON YOUR LOCAL NETWORK, THEN "
       "TRY AGAIN."},
      {false, HOST, false, "NO ANSWER FROM HOST.LAN. IS THE GAME STILL HOSTED THERE?"},
      {false, public_host, true,
       "NO ANSWER FROM HOST.LAN. CHECK THE ADDRESS, AND THAT THE HOST FORWARDS UDP PORT 23600 ON THEIR ROUTER."},
  };
  for (const Case& c : cases) {
    // Built without the joiner() helper, because each row needs its own label, port and address
    // list and no request sent beforehand.
    NetSession s = memory_session(network, joiner_address(3), false, "X");
    s.host_label = "host.lan";
    s.port = c.host.port;
    s.host_addresses = {c.host};
    if (c.code) s.game_code = parse_game_code("STARGATE");
    set_session_state(s, SessionState(SessionPhase::Joining));
    // This counter is shared by the whole process, so it is set anew for each row and cleared
    // after the loop.
    SEND_FAILURES.store(c.send_failed ? 2 : 0);
    network->clear_sent();
    // 33 steps of 301 ms make 9933 ms, just short of the 10 s limit, and each step is long enough
    // for one more request. The 100 ms after that bring it to 10033 ms.
    for (int i = 0; i < 33; ++i) {
      clock.advance(301ms);
      session_tick(s);
    }
    EXPECT_EQ(s.state.phase, SessionPhase::Joining);
    EXPECT_EQ(sent(c.host, DGRAM_JOIN_REQUEST).size(), 33u);
    clock.advance(100ms);
    session_tick(s);
    EXPECT_EQ(s.state, SessionState::failed(c.expect));
  }
  SEND_FAILURES.store(0);
  // No host address has been found for this code, so the session is still resolving and the longer
  // limit of 15 s applies.
  NetSession waiting = memory_session(network, joiner_address(4), false, "X");
  waiting.game_code = parse_game_code("STARGATE");
  clock.advance(15s);
  // Exactly 15 s is still within the limit; the next millisecond ends the wait.
  session_tick(waiting);
  EXPECT_EQ(waiting.state.phase, SessionPhase::Resolving);
  clock.advance(1ms);
  session_tick(waiting);
  EXPECT_EQ(waiting.state,
            SessionState::failed("NO GAME FOUND WITH CODE STAR-GATE. CHECK THE CODE, AND THAT YOUR FRIEND IS STILL HOSTING."));
}

TEST_F(Lobby, ReplyEchoesGiveRoundTripSamples) {
  NetSession ann = joiner(1, "ann");
  enter_lobby(ann);
  // A reply written by hand with a chosen echo. After the echo come the number of roster entries,
  // here 2, and a name and a ping for each.
  auto reply_with_echo = [&](uint32_t echo) {
    ByteWriter w(DGRAM_JOIN_REPLY);
    w.u32(0);
    w.u32(echo);
    w.u8(2);
    w.text("Hosty");
    w.u16(0);
    w.text("x-y z!");
    w.u16(70);
    return w.take();
  };
  // Zero means that nothing has been measured yet, so the next sample is taken whole instead of
  // being averaged in.
  ann.peers[0].ping_ms = 0;
  // The clock now reads 1000, so an echo of 900 gives a round trip of 100 ms.
  clock.advance(1000ms);
  network->inject({HOST, joiner_address(1), reply_with_echo(900)});
  pump(ann);
  EXPECT_FLOAT_EQ(ann.peers[0].ping_ms, 100.0f);
  network->inject({HOST, joiner_address(1), reply_with_echo(5000)});  // ahead of our clock
  pump(ann);
  // An echo of 5000 at clock 1000 would be a negative time, so it counts as the smallest sample, 1
  // ms. A new sample weighs one quarter: 0.25 + 75 = 75.25.
  EXPECT_FLOAT_EQ(ann.peers[0].ping_ms, 0.25f * 1 + 0.75f * 100);
  // The 0 sent for the host is replaced by Ann's own measurement, 75.25 cut to 75. Bob's place
  // shows how names are cleaned: capitals throughout, with the exclamation mark removed.
  EXPECT_EQ(ann.roster, (std::vector<RosterEntry>{{"HOSTY", 75}, {"X-Y Z", 70}}));
}

TEST_F(Lobby, PortProbesAndStrayDatagrams) {
  SocketAddress anyone = SocketAddress::ipv4(198, 51, 100, 3, 3);
  PORT_PROBE_RETURNED.store(false);
  // Zero means that no probe is under way, so a probe carrying 0 must not count as returned
  // although the two values are equal.
  PORT_PROBE_TOKEN.store(0);
  with_host([&](NetSession& h) { handle_datagram(h, anyone, build_port_probe(0)); });
  EXPECT_FALSE(PORT_PROBE_RETURNED.load());
  PORT_PROBE_TOKEN.store(0xC0FFEE);
  with_host([&](NetSession& h) {
    // Off by one in the last digit: only the exact token counts.
    handle_datagram(h, anyone, build_port_probe(0xC0FFEF));
    EXPECT_FALSE(PORT_PROBE_RETURNED.load());
    handle_datagram(h, anyone, build_port_probe(0xC0FFEE));
    EXPECT_TRUE(PORT_PROBE_RETURNED.load());
    // A start acknowledgement from a stranger changes nothing.
    h.peers.push_back(new_peer(joiner_address(1), "ANN", 3));
    handle_datagram(h, anyone, build_start_ack());
    EXPECT_FALSE(h.peers[0].start_acked);
    // The same message from Ann's own address does count; a sender is matched by address alone
    // here.
    handle_datagram(h, joiner_address(1), build_start_ack());
    EXPECT_TRUE(h.peers[0].start_acked);
    // A LAN query on the game port is answered while the lobby is open.
    network->clear_sent();
    handle_datagram(h, anyone, build_lan_query());
    EXPECT_EQ(sent(anyone, DGRAM_LAN_REPLY).size(), 1u);
  });
  // Both values are shared by the whole process, so they are put back for the tests that follow.
  PORT_PROBE_TOKEN.store(0);
  PORT_PROBE_RETURNED.store(false);
  // A STUN answer is never a game datagram.
  std::vector<uint8_t> stun(20, 0);
  // Bytes 0 and 1 together are 0x0101, the type of a successful STUN Binding response. Bytes 4 to
  // 7 hold the STUN magic cookie, and 20 bytes are the length of a STUN header without attributes.
  stun[0] = stun[1] = 1;
  stun[4] = 0x21, stun[5] = 0x12, stun[6] = 0xA4, stun[7] = 0x42;
  EXPECT_TRUE(is_stun_binding_success(stun));
  // One wrong byte in the cookie is enough for the datagram not to be taken as STUN.
  stun[7] = 0x43;
  EXPECT_FALSE(is_stun_binding_success(stun));
}

TEST_F(Lobby, PrivateHostAddresses) {
  struct Case {
    SocketAddress address;
    bool is_private;
  };
  std::array<uint8_t, 16> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 172, 31, 0, 1};
  // A unique local IPv6 address. It does not count as private here: outside the mapped form, only
  // IPv4 ranges do.
  std::array<uint8_t, 16> v6{0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  const Case cases[] = {
      {SocketAddress::ipv4(10, 1, 2, 3, 1), true},     {SocketAddress::ipv4(172, 16, 0, 1, 1), true},
      {SocketAddress::ipv4(172, 32, 0, 1, 1), false},  {SocketAddress::ipv4(192, 168, 9, 9, 1), true},
      {SocketAddress::ipv4(169, 254, 1, 1, 1), true},  {SocketAddress::ipv4(100, 64, 0, 1, 1), false},
      {SocketAddress::ipv6(mapped, 1), true},          {SocketAddress::ipv6(v6, 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_private_host_address(c.address), c.is_private) << address_text(c.address);
}

// A joiner that streams from the moment its game starts answers the start
// and then sends a batch every 20 ms; the first answer is lost. The host
// still gets into the game, and both sides read everything in order.
TEST_F(Lobby, StartSurvivesItsFirstAcknowledgementLostWhileTheJoinerStreams) {
  NetSession ann = joiner(1, "ann");
  enter_lobby(ann);
  int acks_dropped = 0;
  // The filter sees each datagram and lets it pass by returning true. Only the first start
  // acknowledgement is held back, so the host has to send its start again to get another.
  network->set_filter([&](const MemoryDatagram& d) {
    bool drop = acks_dropped == 0 && d.bytes.size() >= 3 && d.bytes[2] == DGRAM_START_ACK;
    acks_dropped += drop;
    return !drop;
  });
  start_hosted_game();
  constexpr int MESSAGES = 100;
  int ann_sent = 0, host_sent = 0;
  std::vector<std::string> host_got, ann_got;
  // At 20 ms a step, 600 steps are 12 s of game time. The loop ends earlier once both sides have
  // read all 100 messages.
  for (int step = 0; step < 600 && (host_got.size() < MESSAGES || ann_got.size() < MESSAGES); ++step) {
    // Ann begins as soon as her own game runs, while the host is still starting. Her early
    // messages may not be lost for good: the host has to receive them after it enters the game.
    if (ann.state.phase == SessionPhase::Game && ann_sent < MESSAGES) {
      std::string text = "a" + std::to_string(ann_sent++);
      (void)queue_reliable(ann, 0, ann.own_index, 0, {text.begin(), text.end()});
    }
    if (host_phase() == SessionPhase::Game && host_sent < MESSAGES) {
      std::string text = "h" + std::to_string(host_sent++);
      // Sends through the game's own interface, which works on the session in the shared state.
      // The 1 is Ann's player index.
      net_send_packet(1, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    }
    pump_host();
    pump(ann);
    ASSERT_NE(host_phase(), SessionPhase::Failed) << with_host([](NetSession& h) { return h.state.failure; });
    for (const std::string& m : host_game_reads()) host_got.push_back(m);
    for (const std::string& m : inbox_reads(ann)) ann_got.push_back(m);
    clock.advance(20ms);
  }
  EXPECT_EQ(acks_dropped, 1);
  std::vector<std::string> from_ann, from_host;
  // The expected lists carry the sender in front of each text, so a message under the wrong player
  // fails the comparison just as a missing, repeated or misplaced one does.
  for (const std::string& text : numbered("a", MESSAGES)) from_ann.push_back("1:" + text);
  for (const std::string& text : numbered("h", MESSAGES)) from_host.push_back("0:" + text);
  EXPECT_EQ(host_got, from_ann);
  EXPECT_EQ(ann_got, from_host);

  // The host vanishes without a word: Ann's game ends within the silence time.
  lock_net_state().drop();
  NetInstant vanished = clock.now();
  // The 12 s bound only keeps the test from running forever if no departure is posted.
  while (!ann.departure_posted && clock.now() - vanished < 12s) {
    clock.advance(100ms);
    pump(ann);
  }
  // The silence limit is 10 s. The 200 ms allow for two steps of the loop, as the time is noticed
  // only when Ann is pumped.
  EXPECT_LE(clock.now() - vanished, 10s + 200ms);
  EXPECT_EQ(ann.departure_notice, std::optional<std::string>("LOST CONNECTION TO HOSTY"));
  // The departure reaches the game as an ordinary message from player 0 with the single byte 0xff.
  EXPECT_EQ(inbox_reads(ann), (std::vector<std::string>{"0:\xff"}));
}

// Other sends to a joiner (here stamped by hand) never hold its game start back.
TEST_F(Lobby, StartIsResentOnItsOwnTimer) {
  NetSession ann = joiner(1, "ann");
  enter_lobby(ann);
  // Nothing arrives any more, so Ann cannot acknowledge. Dropped datagrams are still recorded as
  // sent, which is what the count at the end relies on.
  network->set_filter([](const MemoryDatagram&) { return false; });
  start_hosted_game();
  network->clear_sent();
  for (int i = 0; i < 10; ++i) {
    // Makes the host believe that it has just sent Ann something. If the start used this general
    // time stamp, it would never become due and the count below would be 0 instead of 10.
    with_host([&](NetSession& h) { h.peers[0].last_sent = clock.now(); });
    pump_host();
    clock.advance(101ms);
  }
  EXPECT_EQ(sent(joiner_address(1), DGRAM_GAME_START).size(), 10u);
}

// A host that gave up waiting for the start closes; the joiner already in
// its game ends it with the departure rather than wait for nobody.
TEST_F(Lobby, JoinerWhoseHostGaveUpTheStartEndsItsGame) {
  NetSession ann = joiner(1, "ann");
  enter_lobby(ann);
  // Nothing of Ann's reaches the host once her game started.
  network->set_filter([&](const MemoryDatagram& d) {
    return !(d.from == joiner_address(1) && ann.state.phase == SessionPhase::Game);
  });
  start_hosted_game();
  // At most 60 x 101 = 6060 ms, longer than the roughly 5 s after which the host gives up.
  for (int i = 0; i < 60 && host_phase() != SessionPhase::Failed; ++i) {
    pump_host();
    pump(ann);
    clock.advance(101ms);
  }
  EXPECT_EQ(with_host([](NetSession& h) { return h.state.failure; }), "ANN DID NOT ANSWER");
  // The host closed in its last round, so Ann needs one more pump to read it.
  pump(ann);
  // The phase stays as it is: a departure during the game is told through the notice and the
  // inbox, not by a failed session.
  EXPECT_EQ(ann.state.phase, SessionPhase::Game);
  EXPECT_TRUE(ann.peers[0].gone);
  EXPECT_EQ(ann.departure_notice, std::optional<std::string>("HOSTY LEFT THE GAME"));
  EXPECT_EQ(inbox_reads(ann), (std::vector<std::string>{"0:\xff"}));
}

// Reliable entries that nobody may send: each is dropped and counted, none
// reaches a game, and the game then starts with empty queues and runs. Every
// forged entry takes sequence number 1, which the real messages use later.
TEST_F(Lobby, ForgedEntriesAreDroppedAndCounted) {
  enum class Stage : uint8_t { lobby, starting, game };
  struct Forged {
    const char* what;
    Stage stage;
    int from;  // the joiner that sends it (1 Ann, 2 Bob, 3 Cat), or 0: the host to Ann
    // What the entry claims, which need not agree with where the datagram comes from. The host has
    // to check the claim against the peer behind the address.
    uint8_t sender, dest;
  };
  // The rules behind the rows: before a side's game runs it takes no entry at all. In the game the
  // host accepts from a joiner only that joiner's own index as sender, and a joiner accepts only
  // entries meant for itself, from another player who exists in the game.
  const Forged cases[] = {
      {"lobby: Ann names the host", Stage::lobby, 1, 0, 0},
      {"lobby: Ann names the index she will get", Stage::lobby, 1, 1, 0},
      {"lobby: Cat, pruned later, names Ann", Stage::lobby, 3, 1, 2},
      {"lobby: the host writes to Ann before her start", Stage::lobby, 0, 0, 1},
      {"starting: Ann in her game, before the host's runs", Stage::starting, 1, 1, 0},
      {"starting: Ann names Bob", Stage::starting, 1, 2, 0},
      {"game: the pruned Cat's address names Ann", Stage::game, 3, 1, 0},
      {"game: Ann names the host", Stage::game, 1, 0, 0},
      {"game: Ann forwards as Bob to the host", Stage::game, 1, 2, 0},
      {"game: Ann forwards as Bob to Bob", Stage::game, 1, 2, 2},
      {"game: the host speaks as Ann to Ann", Stage::game, 0, 1, 1},
      {"game: the host sends Bob's message to Ann", Stage::game, 0, 0, 2},
      {"game: the host names a player beyond the game", Stage::game, 0, 5, 1},
  };
  NetSession ann = joiner(1, "ann");
  NetSession bob = joiner(2, "bob");
  NetSession cat = joiner(3, "cat");
  enter_lobby(ann);
  enter_lobby(bob);
  enter_lobby(cat);
  // Looks in each place an entry could have ended up at the host: the inbox for its own game, a
  // resend queue if it was forwarded, and the reorder store if it was kept for later.
  auto queues_empty = [&] {
    return with_host([](NetSession& h) {
      bool empty = h.inbox.empty();
      for (const Peer& p : h.peers) empty = empty && p.resend_queue.empty() && p.reorder.empty();
      return empty;
    });
  };
  auto forge = [&](Stage stage) {
    for (const Forged& c : cases) {
      if (c.stage != stage) continue;
      // The counter runs on through the whole process, so each row compares with the value just
      // before it.
      uint32_t before = REJECTED_ENTRIES.load();
      network->clear_sent();
      // If a dropped entry still used up its number, the first real message, also number 1, would
      // later look like a repeat and be lost.
      std::vector<uint8_t> datagram = reliable_datagram(1, c.sender, c.dest, "forged");
      if (c.from == 0) {
        network->inject({HOST, joiner_address(1), datagram});
        // Drained without a timer round, so that no periodic message goes out and the check for an
        // empty send record means what it says.
        drain(ann);
        EXPECT_TRUE(ann.inbox.empty()) << c.what;
      } else {
        network->inject({joiner_address(c.from), HOST, datagram});
        with_host([&](NetSession& h) { drain(h); });
        EXPECT_TRUE(queues_empty()) << c.what;
      }
      EXPECT_EQ(REJECTED_ENTRIES.load(), before + 1) << c.what;
      // Before the game an entry is not even answered.
      if (stage != Stage::game) {
        EXPECT_TRUE(network->sent().empty()) << c.what;
      }
    }
  };
  forge(Stage::lobby);

  // Cat falls silent and is let go; Ann and Bob stay.
  for (int i = 0; i < 13; ++i) {
    clock.advance(501ms);
    pump(ann);
    pump(bob);
    pump_host();
  }
  // The rows for the later stages depend on this: with Cat gone, Ann becomes player 1 and Bob
  // player 2, and Cat's address is that of a stranger.
  ASSERT_EQ(host_peers(), 2u);
  // Ann gets her start and her game runs; Bob has not answered yet.
  start_hosted_game();
  pump_host();
  pump(ann);
  ASSERT_EQ(ann.state.phase, SessionPhase::Game);
  // Reads Ann's acknowledgement without running the timers. Bob's is still missing, so the host
  // stays in its starting phase.
  with_host([&](NetSession& h) { drain(h); });
  ASSERT_EQ(host_phase(), SessionPhase::Starting);
  forge(Stage::starting);
  // Pumping Bob at last brings the missing acknowledgement. The bound of 20 steps keeps a start
  // that never completes from hanging the test.
  for (int i = 0; i < 20 && host_phase() != SessionPhase::Game; ++i) {
    pump_host();
    pump(ann);
    pump(bob);
    clock.advance(20ms);
  }
  ASSERT_EQ(host_phase(), SessionPhase::Game);
  EXPECT_TRUE(queues_empty());
  forge(Stage::game);

  // And the game runs: every real message arrives, under its real sender.
  auto send = [](NetSession& s, uint8_t dest, const std::string& text) {
    (void)queue_reliable(s, 0, s.own_index, dest, {text.begin(), text.end()});
  };
  // A joiner has the host as its only peer, so each of these goes to the host first. The message
  // to Bob has to be passed on from there.
  send(ann, 0, "ann to host");
  send(ann, 2, "ann to bob");
  send(bob, 1, "bob to ann");
  const std::string from_host = "host to ann";
  net_send_packet(1, reinterpret_cast<const uint8_t*>(from_host.data()), static_cast<int32_t>(from_host.size()));
  std::vector<std::string> host_got, ann_got, bob_got;
  for (int i = 0; i < 10; ++i) {
    pump_host();
    pump(ann);
    pump(bob);
    for (const std::string& m : host_game_reads()) host_got.push_back(m);
    for (const std::string& m : inbox_reads(ann)) ann_got.push_back(m);
    for (const std::string& m : inbox_reads(bob)) bob_got.push_back(m);
    clock.advance(20ms);
  }
  EXPECT_EQ(host_got, (std::vector<std::string>{"1:ann to host"}));
  // The host's own message was queued before Bob's had arrived to be forwarded, so it comes first.
  EXPECT_EQ(ann_got, (std::vector<std::string>{"0:host to ann", "2:bob to ann"}));
  // Although the host delivered it, the message still carries Ann's index as its sender.
  EXPECT_EQ(bob_got, (std::vector<std::string>{"1:ann to bob"}));
}
