// tolmar_nettool host [--port P] [--name N] [--players K] [--hold-ms M]
//                     [--score-limit L] [--send N] [--size B] [--send-delay-ms D]
//                     [--tick-ms T] [--no-wait] [--quiet] [--timeout S]
// tolmar_nettool join TARGET [--name N] [--send N] [--size B]
//                     [--send-delay-ms D] [--tick-ms T] [--no-wait] [--quiet]
//                     [--timeout S]
// tolmar_nettool scan [--seconds S]
// tolmar_nettool forward [--port P] [--manual] [--timeout S]
// tolmar_nettool routers
// tolmar_nettool address [--timeout S]
//
// "forward" hosts as the launcher does (router check and public-address
// discovery started, port forwarding asked for unless --manual), prints
// every change of the forwarding status, and once the run and its
// self-test are done says "holding" and waits for a line on standard input
// before it stops the session (which closes the forward). "routers" runs one
// router discovery and prints what it found; "address" prints the public
// address once discovery has one.
//
// Each game message carries a kind byte, the sender, the destination and a
// running number, padded to the size asked for; the receiver checks that
// every sender's numbers arrive one after the other. A host starts the game
// once K players are in its lobby (after holding M ms more); everybody
// sends once the game started (D ms later), as fast as the unacknowledged
// messages allow or, with T, one message to each player every T ms as a
// game does every tick, and, unless told not to wait,
// ends once all messages from every other player arrived (a host once every
// joiner also said it has all of its own). A host says its
// game code once the relay took it (or that it could not). Lines on standard
// output say what happened; the network layer's log goes to standard error.
// Exit codes: 0 done, 1 the session failed, 2 bad arguments or a start
// refused, 3 out of time, 4 a message out of order or damaged.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "net/address_class.h"
#include "net/hosting.h"
#include "net/lan.h"
#include "net/lobby.h"
#include "net/packet.h"
#include "net/portmap.h"
#include "net/public_address.h"
#include "net/score_limit.h"
#include "net/session.h"
#include "net/ssdp.h"

namespace {

using namespace tolmar;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint8_t TOOL_MESSAGE = 0x42;
// A one-byte message a joiner sends the host once it has every message.
constexpr uint8_t DONE_MARK = 0xFE;
constexpr size_t HEADER = 7;  // kind, sender, destination, number
constexpr int32_t PAUSE_AT_UNACKED = 16;  // where the game stops sampling too

struct Options {
  std::string mode;
  std::string target;
  std::string name = "TOOL";
  uint16_t port = GAME_PORT;
  int players = 2;
  int hold_ms = 0;
  int send_delay_ms = 0;
  int tick_ms = 0;
  int score_limit = 0;
  int send = 0;
  size_t size = 32;
  bool wait = true;
  bool quiet = false;
  bool ask_router = true;
  int timeout_s = 60;
  int scan_s = 3;
};

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "tolmar_nettool: %s\n", why);
  std::exit(2);
}

long number_arg(int& i, int argc, char** argv) {
  if (i + 1 >= argc) usage("a number is missing");
  char* end = nullptr;
  long value = std::strtol(argv[++i], &end, 10);
  if (!end || *end) usage("not a number");
  return value;
}

Options parse(int argc, char** argv) {
  Options o;
  if (argc < 2) usage("host, join or scan?");
  o.mode = argv[1];
  int i = 2;
  if (o.mode == "join") {
    if (argc < 3) usage("join what?");
    o.target = argv[i++];
  } else if (o.mode != "host" && o.mode != "scan" && o.mode != "forward" && o.mode != "routers" &&
             o.mode != "address") {
    usage("host, join, scan, forward, routers or address?");
  }
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--port") o.port = static_cast<uint16_t>(number_arg(i, argc, argv));
    else if (arg == "--name" && i + 1 < argc) o.name = argv[++i];
    else if (arg == "--players") o.players = static_cast<int>(number_arg(i, argc, argv));
    else if (arg == "--hold-ms") o.hold_ms = static_cast<int>(number_arg(i, argc, argv));
    else if (arg == "--send-delay-ms") o.send_delay_ms = static_cast<int>(number_arg(i, argc, argv));
    else if (arg == "--tick-ms") o.tick_ms = static_cast<int>(number_arg(i, argc, argv));
    else if (arg == "--score-limit") o.score_limit = static_cast<int>(number_arg(i, argc, argv));
    else if (arg == "--send") o.send = static_cast<int>(number_arg(i, argc, argv));
    else if (arg == "--size") o.size = static_cast<size_t>(number_arg(i, argc, argv));
    else if (arg == "--timeout") o.timeout_s = static_cast<int>(number_arg(i, argc, argv));
    else if (arg == "--seconds") o.scan_s = static_cast<int>(number_arg(i, argc, argv));
    else if (arg == "--no-wait") o.wait = false;
    else if (arg == "--quiet") o.quiet = true;
    else if (arg == "--manual") o.ask_router = false;
    else usage(("unknown option " + arg).c_str());
  }
  if (o.size < HEADER || o.size > MAX_GAME_MESSAGE) usage("--size must be 7..576");
  return o;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class Deadline {
 public:
  explicit Deadline(int seconds) : end_(Clock::now() + std::chrono::seconds(seconds)) {}
  void check() const {
    if (Clock::now() < end_) return;
    say("timed out");
    std::_Exit(3);
  }

 private:
  Clock::time_point end_;
};

// Says once what became of a hosted game's code: shown, or not published.
void tell_code(const LobbyView& view) {
  static std::string last_code;
  static bool told_failure = false;
  if (view.code && *view.code != last_code) say("code: " + *view.code);
  last_code = view.code.value_or("");
  if (view.code_publish_failed && !told_failure) say("code publish failed");
  told_failure = told_failure || view.code_publish_failed;
}

// Waits for the session to reach `phase`; ends the run when it fails.
LobbyView wait_for(SessionPhase phase, const Deadline& deadline, size_t players = 0) {
  static std::string last_roster;
  for (;;) {
    auto view = lobby_view();
    if (!view) usage("the session is gone");
    if (view->is_host) tell_code(*view);
    if (view->state.phase == SessionPhase::Failed) {
      say("failed: " + view->state.failure);
      std::exit(1);
    }
    std::string roster;
    for (const RosterEntry& row : view->players) roster += (roster.empty() ? "" : ", ") + row.name;
    if (roster != last_roster) say("lobby: " + roster);
    last_roster = roster;
    if (view->state.phase == phase && view->players.size() >= players) return *view;
    deadline.check();
    std::this_thread::sleep_for(5ms);
  }
}

std::vector<uint8_t> message(uint8_t from, uint8_t to, uint32_t number, size_t size) {
  std::vector<uint8_t> bytes(size, static_cast<uint8_t>(number * 7 + to));
  bytes[0] = TOOL_MESSAGE;
  bytes[1] = from;
  bytes[2] = to;
  std::memcpy(bytes.data() + 3, &number, 4);
  return bytes;
}

struct Play {
  explicit Play(const Options& options) : o(options) {}
  const Options& o;
  uint8_t me = 0;
  uint8_t count = 1;
  std::map<int, uint32_t> sent;      // by destination
  std::map<int, uint32_t> received;  // by sender
  std::map<int, bool> finished;      // by joiner: said it has everything

  bool all_sent() const {
    for (int p = 0; p < count; ++p)
      if (p != me && sent.at(p) < static_cast<uint32_t>(o.send)) return false;
    return true;
  }
  bool all_received() const {
    for (int p = 0; p < count; ++p)
      if (p != me && received.at(p) < static_cast<uint32_t>(o.send)) return false;
    return true;
  }

  void send_round() {
    for (int p = 0; p < count; ++p) {
      if (p == me || sent[p] >= static_cast<uint32_t>(o.send)) continue;
      auto bytes = message(me, static_cast<uint8_t>(p), sent[p] + 1, o.size);
      net_send_packet(p, bytes.data(), static_cast<int32_t>(bytes.size()));
      ++sent[p];
    }
  }

  void check(int16_t sender, const uint8_t* bytes, int32_t length) {
    if (length == 1 && bytes[0] == DONE_MARK) {
      finished[sender] = true;
      return;
    }
    if (length == 1 && bytes[0] == 255) {
      if (finished[sender]) return;  // it had everything and went
      say("player " + std::to_string(sender) + " left");
      std::exit(1);
    }
    uint32_t number = 0;
    if (length >= static_cast<int32_t>(HEADER)) std::memcpy(&number, bytes + 3, 4);
    auto expected = message(static_cast<uint8_t>(sender), me, received[sender] + 1, static_cast<size_t>(length));
    if (length < static_cast<int32_t>(HEADER) || std::memcmp(bytes, expected.data(), expected.size()) != 0) {
      say("out of order or damaged from " + std::to_string(sender) + ": #" + std::to_string(number) +
          " where #" + std::to_string(received[sender] + 1) + " was due");
      std::exit(4);
    }
    ++received[sender];
    if (!o.quiet) say("recv from " + std::to_string(sender) + ": #" + std::to_string(number) + " (" +
                      std::to_string(length) + " bytes)");
  }

  void receive_all() {
    int16_t sender = 0;
    uint8_t buffer[MAX_GAME_MESSAGE];
    for (int32_t length; (length = net_receive_packet(&sender, buffer)) > 0;) check(sender, buffer, length);
  }

  // Joiners' messages to each other pass through the host, so a host that
  // left as soon as it had its own would strand the ones still on their way:
  // each joiner says when it has everything, and the host forwards until all
  // of them have.
  void see_everyone_through(const Deadline& deadline) {
    if (me != 0) {
      uint8_t mark = DONE_MARK;
      net_send_packet(0, &mark, 1);
      return;
    }
    for (;;) {
      receive_all();
      bool all = true;
      for (int p = 1; p < count; ++p) all = all && finished[p];
      if (all) return;
      deadline.check();
      std::this_thread::sleep_for(1ms);
    }
  }

  void run(const Deadline& deadline) {
    for (int p = 0; p < count; ++p) sent[p] = received[p] = 0;
    Clock::time_point next_tick = Clock::now();
    while (!all_sent() || (o.wait && !all_received())) {
      if (Clock::now() >= next_tick && max_unacked_messages() < PAUSE_AT_UNACKED) {
        send_round();
        next_tick = Clock::now() + std::chrono::milliseconds(o.tick_ms);
      }
      receive_all();
      deadline.check();
      std::this_thread::sleep_for(1ms);
    }
    if (o.wait) see_everyone_through(deadline);
    for (int p = 0; p < count; ++p)
      if (p != me)
        say("done with player " + std::to_string(p) + ": sent " + std::to_string(sent[p]) + ", received " +
            std::to_string(received[p]) + " in order");
  }
};

void play(const Options& o, const Deadline& deadline) {
  net_game_started();
  Play game(o);
  {
    NetStateGuard guard = lock_net_state();
    NetSession* session = guard.session();
    if (!session) usage("the session is gone");
    game.me = session->own_index;
    game.count = session->player_count;
  }
  say("game: " + std::to_string(game.count) + " players, I am player " + std::to_string(game.me));
  std::this_thread::sleep_for(std::chrono::milliseconds(o.send_delay_ms));
  game.run(deadline);
  say("exiting");
}

void announce_session_id() {
  NetStateGuard guard = lock_net_state();
  if (NetSession* session = guard.session())
    say("session " + std::to_string(session->session_id) + " on port " + std::to_string(session->port));
}

int host(const Options& o) {
  Deadline deadline(o.timeout_s);
  set_score_limit(o.score_limit);
  if (auto failure = host_game(o.port, o.name, false)) {
    say("failed: " + *failure);
    return 2;
  }
  announce_session_id();
  wait_for(SessionPhase::Lobby, deadline, static_cast<size_t>(o.players));
  if (o.hold_ms > 0) {
    say("holding");
    std::this_thread::sleep_for(std::chrono::milliseconds(o.hold_ms));
  }
  start_hosted_game();
  wait_for(SessionPhase::Game, deadline);
  play(o, deadline);
  return 0;
}

int join(const Options& o) {
  Deadline deadline(o.timeout_s);
  if (auto failure = join_game(o.target, o.name)) {
    say("failed: " + *failure);
    return 2;
  }
  wait_for(SessionPhase::Game, deadline);
  play(o, deadline);
  return 0;
}

int scan(const Options& o) {
  auto end = Clock::now() + std::chrono::seconds(o.scan_s);
  std::vector<LanGame> games;
  while (Clock::now() < end) {
    games = scan_lan_games();
    std::this_thread::sleep_for(16ms);
  }
  for (const LanGame& game : games)
    say("game " + game.host_name + " at " + game.address_text + ", " + std::to_string(game.player_count) +
        " players, session " + std::to_string(game.session_id));
  say("found " + std::to_string(games.size()));
  return 0;
}

std::string forward_text(const ForwardStatus& s) {
  return std::string("forward: ") + (s.busy ? "busy" : "done") + ", ok " + s.ok_text.value_or("-") + ", error " +
         s.error_text.value_or("-") + ", behind other nat " + (s.behind_other_nat ? "yes" : "no") + ", self-test " +
         std::to_string(static_cast<int>(s.self_test)) + ", outside port " +
         (s.external_port ? std::to_string(*s.external_port) : "-");
}

int forward(const Options& o) {
  Deadline deadline(o.timeout_s);
  start_public_address_providers();
  start_router_check_thread();
  if (auto failure = host_game(o.port, o.name, o.ask_router)) {
    say("failed: " + *failure);
    return 2;
  }
  std::string last;
  for (;;) {
    ForwardStatus status = forward_status();
    std::string line = forward_text(status);
    if (line != last) say(line);
    last = line;
    if (!status.busy && status.self_test != SelfTest::unknown) break;
    deadline.check();
    std::this_thread::sleep_for(20ms);
  }
  if (auto found = public_address_status()) say("internet address " + found->address + " from " + found->label);
  say("holding");
  std::string line;
  (void)std::getline(std::cin, line);
  stop_session();
  say("stopped");
  return 0;
}

int routers() {
  auto found = discover_upnp_router();
  for (const RouterInfo& r : found)
    say("router " + r.description + " at " + r.control_url + " (" + r.service_type + ") from " +
        ipv4_text(r.adapter_address) + ", internet address " + optional_ipv4_text(r.internet_address) +
        ", in front " + optional_ipv4_text(r.router_in_front));
  say("found " + std::to_string(found.size()));
  return 0;
}

int address(const Options& o) {
  Deadline deadline(o.timeout_s);
  start_public_address_providers();
  for (;;) {
    if (auto found = public_address_status()) {
      say("internet address " + found->address + " from " + found->label);
      return 0;
    }
    deadline.check();
    std::this_thread::sleep_for(20ms);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parse(argc, argv);
  if (o.mode == "host") return host(o);
  if (o.mode == "join") return join(o);
  if (o.mode == "forward") return forward(o);
  if (o.mode == "routers") return routers();
  if (o.mode == "address") return address(o);
  return scan(o);
}
