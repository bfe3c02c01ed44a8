// The words of a relay message once it has opened under the game code, as
// the rendezvous threads hand them to their rules: on a host, "join NAME
// ADDRESSES..." adds hole-punch targets; on a joiner still resolving the
// code, "host NAME ADDRESSES..." points the session at the host.
//
// Input: a byte of flags (bit 0 a joiner rather than a host, bit 1 a
// dual-stack socket, bit 2 the rule runs for a session that is gone, bit 3
// the session's stop flag is set), then the opened messages as parts.
//
// A message of the other kind, for a gone or stopped session, or without a
// usable address changes nothing and sends nothing. The host holds at most
// 32 distinct punch targets, each an address of a join message the socket
// can reach, and adds at most 8 a message. A joiner takes one host message
// at most: then it is joining under a clean name's label, its host
// addresses are the message's reachable ones (at most 16), and everything it
// sends, then and on its timers, is a join request to them.
#include <algorithm>
#include <memory>

#include "fuzz_support.h"
#include "net/datagrams.h"
#include "net/dispatch.h"
#include "net/intro.h"
#include "net/lobby.h"
#include "net/memory_socket.h"
#include "net/net_clock.h"
#include "net/net_thread.h"
#include "net/player_name.h"
#include "net/session.h"
#include "runtime/text_scan.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr uint8_t JOINER = 1, DUAL_STACK = 2, GONE = 4, STOPPED = 8;
constexpr size_t MOST_MESSAGES = 16;
constexpr auto PUNCH_FOR = std::chrono::seconds(25);
constexpr auto STEP = std::chrono::milliseconds(1300);
constexpr size_t CLEAN_NAME_LIMIT = 10;

NetInstant NOW;

// What the rules may change, to compare.
struct Seen {
  SessionPhase phase;
  std::string host_label;
  size_t peers;
  std::vector<SocketAddress> host_addresses;
  std::vector<SocketAddress> punch_targets;
  size_t sent;
  bool operator==(const Seen&) const = default;
};

Seen seen(NetSession& s, MemoryNetwork& network) {
  std::vector<SocketAddress> targets;
  for (const PunchTarget& t : s.punch_targets) targets.push_back(t.address);
  return {s.state.phase, s.host_label, s.peers.size(), s.host_addresses, targets, network.sent().size()};
}

std::vector<SocketAddress> message_addresses(std::string_view text, bool dual_stack) {
  std::vector<std::string_view> words = split_white_space(text);
  if (words.size() <= 2) return {};
  return reachable_addresses(parse_address_words({words.begin() + 2, words.end()}), dual_stack);
}

bool clean_name(std::string_view n) {
  return !n.empty() && n.size() <= CLEAN_NAME_LIMIT && std::all_of(n.begin(), n.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_' || c == '.';
  });
}

SocketAddress local(uint16_t port) { return SocketAddress::ipv4(127, 0, 0, 1, port); }

bool holds(const std::vector<SocketAddress>& list, const SocketAddress& address) {
  return std::find(list.begin(), list.end(), address) != list.end();
}

struct Run {
  std::shared_ptr<MemoryNetwork> network = MemoryNetwork::create();
  StopFlag stop;  // the one the rules are handed
  bool joiner = false, dual_stack = false, live = false, taken = false;
  std::vector<SocketAddress> ever_punched;
};

template <class F>
auto with_session(F f) {
  NetStateGuard guard = lock_net_state();
  FUZZ_CHECK(guard.session() != nullptr);
  return f(*guard.session());
}

void joiner_takes(Run& run, std::string_view text) {
  Seen before = with_session([&](NetSession& s) { return seen(s, *run.network); });
  const bool took = apply_host_message(text, run.stop);
  with_session([&](NetSession& s) {
    Seen after = seen(s, *run.network);
    if (!took) return FUZZ_CHECK(after == before);
    std::vector<std::string_view> words = split_white_space(text);
    FUZZ_CHECK(run.live && !run.taken && words.size() > 2 && words[0] == "host");
    run.taken = true;
    std::vector<SocketAddress> reachable = message_addresses(text, run.dual_stack);
    if (reachable.size() > MAX_HOST_ADDRESSES) reachable.resize(MAX_HOST_ADDRESSES);
    FUZZ_CHECK(!reachable.empty() && s.host_addresses == reachable);
    FUZZ_CHECK(s.state.phase == SessionPhase::Joining);
    const std::string_view label = s.host_label, tail = "'S GAME";
    FUZZ_CHECK(label.ends_with(tail) && clean_name(label.substr(0, label.size() - tail.size())));
    FUZZ_CHECK(s.peers.size() == 1 && s.peers[0].address == reachable.front());
    FUZZ_CHECK(after.sent - before.sent <= reachable.size());
  });
}

void host_takes(Run& run, std::string_view text) {
  Seen before = with_session([&](NetSession& s) { return seen(s, *run.network); });
  apply_join_message(text, run.stop);
  with_session([&](NetSession& s) {
    Seen after = seen(s, *run.network);
    std::vector<std::string_view> words = split_white_space(text);
    if (!run.live || words.empty() || words[0] != "join") return FUZZ_CHECK(after == before);
    const std::vector<SocketAddress> added(after.punch_targets.begin() + std::ptrdiff_t(std::min(
                                               before.punch_targets.size(), after.punch_targets.size())),
                                           after.punch_targets.end());
    FUZZ_CHECK(after.punch_targets.size() >= before.punch_targets.size() &&
               std::equal(before.punch_targets.begin(), before.punch_targets.end(), after.punch_targets.begin()));
    FUZZ_CHECK(after.punch_targets.size() <= MAX_PUNCH_TARGETS && added.size() <= MAX_PUNCH_TARGETS_PER_MESSAGE);
    const std::vector<SocketAddress> offered = message_addresses(text, run.dual_stack);
    for (size_t k = 0; k < added.size(); ++k) {
      FUZZ_CHECK(holds(offered, added[k]) && !holds(before.punch_targets, added[k]));
      FUZZ_CHECK(std::count(after.punch_targets.begin(), after.punch_targets.end(), added[k]) == 1);
      FUZZ_CHECK(s.punch_targets[before.punch_targets.size() + k].deadline == NOW + PUNCH_FOR);
      run.ever_punched.push_back(added[k]);
    }
    Seen rest = after;
    rest.punch_targets = before.punch_targets;
    FUZZ_CHECK(rest == before);
  });
}

// Everything sent over the run: join requests to the host's addresses from
// a joiner that took a message, hellos to punch targets from a host.
void check_sent(Run& run) {
  std::vector<MemoryDatagram> sent = run.network->sent();
  if (!run.live) FUZZ_CHECK(sent.empty());
  std::vector<SocketAddress> hosts = with_session([](NetSession& s) { return s.host_addresses; });
  for (const MemoryDatagram& d : sent) {
    std::optional<DatagramView> datagram = parse_datagram(d.bytes);
    FUZZ_CHECK(datagram.has_value());
    if (run.joiner) {
      FUZZ_CHECK(run.taken && datagram->type == DGRAM_JOIN_REQUEST && holds(hosts, d.to));
    } else {
      FUZZ_CHECK(datagram->type == DGRAM_HOST_HELLO && holds(run.ever_punched, d.to));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool clock_set = (set_net_clock(+[] { return NOW; }), true);
  (void)clock_set;
  if (size < 1) return 0;
  NOW = NetInstant(std::chrono::hours(1000));
  Run run;
  const uint8_t flags = data[0];
  run.joiner = flags & JOINER;
  run.dual_stack = flags & DUAL_STACK;
  run.live = !(flags & (GONE | STOPPED));
  SessionSetup setup;
  setup.socket = run.network->bind(local(run.joiner ? 6000 : 23513));
  setup.is_host = !run.joiner;
  setup.port = run.joiner ? 6000 : 23513;
  setup.own_name = run.joiner ? "JOE" : "HOSTY";
  NetSession session = new_session(std::move(setup)).session;
  session.dual_stack = run.dual_stack;
  run.stop = flags & GONE ? StopFlag() : session.stop_flag;
  if (flags & STOPPED) run.stop.set();
  lock_net_state().store(std::move(session));

  for (std::span<const uint8_t> part : split_parts({data + 1, size - 1}, MOST_MESSAGES)) {
    const std::string_view text(reinterpret_cast<const char*>(part.data()), part.size());
    if (run.joiner)
      joiner_takes(run, text);
    else
      host_takes(run, text);
    NOW += STEP;
    with_session([](NetSession& s) { session_tick(s); });
  }
  check_sent(run);
  lock_net_state().drop();
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  auto messages = [](uint8_t flags, std::vector<std::string> texts) {
    std::vector<Bytes> parts;
    for (const std::string& t : texts) parts.emplace_back(t.begin(), t.end());
    Bytes out = join_parts(parts);
    out.insert(out.begin(), flags);
    return out;
  };
  const std::vector<std::string> joins = {"join JOE 203.0.113.9:23513 [2001:db8::7]:23513",
                                          "join JOE 203.0.113.9:23513 203.0.113.9:23600 10.0.0.2",
                                          "host HOSTY 198.51.100.1:1", "join", "join \xC3\xA9t\xC3\xA9 [::1]:9 1.2.3.4:70000"};
  const std::vector<std::string> hosts = {"host BIG ", "join BIG 203.0.113.5:23513",
                                          "host BIG JOE 203.0.113.5:23513 [2001:db8::7]:23513",
                                          "host OTHER\t203.0.113.6:23513  [fe80::1%3]:1"};
  seeds.add("host", messages(0, joins));
  seeds.add("host-dual-stack", messages(DUAL_STACK, joins));
  seeds.add("host-gone", messages(GONE, joins));
  seeds.add("joiner", messages(JOINER, hosts));
  seeds.add("joiner-dual-stack", messages(JOINER | DUAL_STACK, hosts));
  seeds.add("joiner-stopped", messages(JOINER | STOPPED, hosts));
}
