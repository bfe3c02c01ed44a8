/*
 * Moves a session through its phases and keeps its datagrams flowing until the game begins.
 * session_tick picks the step for the current phase; that step resends what is due and turns a
 * time-out into Failed with a text for the player. The other moves come from outside the tick:
 * handle_join_reply takes a joiner from Joining to Lobby, and start_hosted_game takes a host from
 * Lobby to Starting. Resends are paced by comparing time stamps in the session and its peers with
 * the current instant, so the tick can run as often as it likes.
 */
#include "net/lobby.h"

#include <algorithm>
#include <chrono>

#include "net/datagram_send.h"
#include "net/datagrams.h"
#include "net/dispatch.h"
#include "net/net_thread.h"
#include "net/player_name.h"
#include "net/reliable.h"
#include "net/score_limit.h"
#include "runtime/text_scan.h"

namespace tolmar {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr auto CODE_LOOKUP_LIMIT = seconds(15);
constexpr auto JOIN_LIMIT = seconds(10);
constexpr auto JOIN_REQUEST_INTERVAL = milliseconds(300);
constexpr auto HELLO_INTERVAL = milliseconds(150);
constexpr auto JOIN_REPLY_INTERVAL = milliseconds(500);
// At one reply per 500 ms the host sends about twelve in this time, so a few lost datagrams do not
// end the lobby.
constexpr auto HOST_SILENCE_LIMIT = seconds(6);
constexpr auto LOBBY_JOIN_REQUEST_INTERVAL = milliseconds(500);
// With a resend every 100 ms, a silent joiner is sent roughly fifty starts before the host gives
// up.
constexpr auto START_LIMIT = seconds(5);
constexpr auto START_RESEND_INTERVAL = milliseconds(100);
constexpr auto SILENT_AFTER = seconds(1);

void fail(NetSession& session, std::string text) { set_session_state(session, SessionState::failed(std::move(text))); }

bool any_private_host_address(const NetSession& session) {
  return std::any_of(session.host_addresses.begin(), session.host_addresses.end(), is_private_host_address);
}

void resolving_tick(NetSession& session, NetInstant now) {
  // Only a lookup by code is timed here. A join by address resolves its name in net_thread_main
  // before the rounds begin, and apply_resolution leaves this phase whether or not it found
  // anything.
  if (session.game_code && now - session.phase_started > CODE_LOOKUP_LIMIT)
    fail(session, "NO GAME FOUND WITH CODE " + session.game_code->text() +
                      ". CHECK THE CODE, AND THAT YOUR FRIEND IS STILL HOSTING.");
}

// Why nobody answered a join by address, as far as this side can tell.
std::string no_answer_text(const NetSession& session) {
  bool private_host = any_private_host_address(session);
  // Sends that failed toward a local address point at this machine's firewall.
  if (SEND_FAILURES.load() != 0 && private_host)
    return "THIS COMPUTER COULD NOT REACH THE HOST. CHECK THAT YOUR FIREWALL ALLOWS THE GAME ON YOUR LOCAL NETWORK, "
           "THEN TRY AGAIN.";
  std::string label = upper_ascii(session.host_label);
  // A private address lies on a local network, where forwarding a port on the router would not
  // help, so that advice is kept for the last case.
  if (private_host) return "NO ANSWER FROM " + label + ". IS THE GAME STILL HOSTED THERE?";
  return "NO ANSWER FROM " + label + ". CHECK THE ADDRESS, AND THAT THE HOST FORWARDS UDP PORT " +
         std::to_string(session.port) + " ON THEIR ROUTER.";
}

void joining_tick(NetSession& session, NetInstant now) {
  if (now - session.phase_started > JOIN_LIMIT) {
    // With a game code the addresses came from the lookup, so the player has no address to check
    // and is pointed at the routers instead.
    if (session.game_code)
      fail(session,
           "FOUND THE GAME, BUT COULDN'T GET THROUGH THE ROUTERS BETWEEN YOU. ASK THE HOST TO TRY ROUTER: "
           "AUTO-OPEN, OR TO FORWARD UDP 23513.");
    else
      fail(session, no_answer_text(session));
    return;
  }
  // Tested once before the loop, so that each address gets its request in the same tick, although
  // the first send already stamps the session.
  if (now - session.last_join_request <= JOIN_REQUEST_INTERVAL) return;
  // Copied: sending stamps the session, and the list must not move meanwhile.
  std::vector<SocketAddress> targets = session.host_addresses;
  for (const SocketAddress& to : targets) send_join_request(session, to);
}

void send_hellos(NetSession& session, NetInstant now) {
  if (session.punch_targets.empty() || now - session.last_hello_sent <= HELLO_INTERVAL) return;
  session.last_hello_sent = now;
  // Expired targets are dropped only when a hello is due. If none remain, the loop below sends
  // nothing and the next call returns at once.
  std::erase_if(session.punch_targets, [&](const PunchTarget& t) { return t.deadline <= now; });
  std::vector<uint8_t> hello = build_host_hello(session.session_id);
  std::vector<PunchTarget> targets = session.punch_targets;
  // A target that has become a peer is skipped, as host_lobby_tick sends it join replies. It stays
  // in the list until its deadline and is greeted again if the peer is pruned before then.
  for (const PunchTarget& target : targets)
    if (!find_peer(session, target.address)) send_datagram(session, target.address, hello);
}

void host_lobby_tick(NetSession& session, NetInstant now) {
  send_hellos(session, now);
  // Must come before the loop: pruning can shorten the list, and the loop hands positions in it to
  // send_join_reply.
  prune_silent_peers(session.peers);
  for (size_t pos = 0; pos < session.peers.size(); ++pos)
    if (now - session.peers[pos].last_sent > JOIN_REPLY_INTERVAL) send_join_reply(session, pos);
}

void joiner_lobby_tick(NetSession& session, NetInstant now) {
  if (session.peers.empty()) return;
  const Peer& host = session.peers.front();
  if (now - host.last_heard > HOST_SILENCE_LIMIT) {
    fail(session, "LOST CONNECTION TO THE HOST");
    return;
  }
  // Requests go on after the joiner is admitted. Each one gives the host a fresh clock value to
  // echo and the joiner's current ping, and draws a reply that keeps last_heard recent.
  if (now - session.last_join_request > LOBBY_JOIN_REQUEST_INTERVAL) {
    SocketAddress to = host.address;
    send_join_request(session, to);
  }
}

void starting_tick(NetSession& session, NetInstant now) {
  // Judged before the time limit, so a last acknowledgement handled earlier in the same round
  // still starts the game. An empty peer list counts as acknowledged.
  bool all_acked =
      std::all_of(session.peers.begin(), session.peers.end(), [](const Peer& p) { return p.start_acked; });
  if (all_acked) {
    enter_game(session);
    return;
  }
  if (now - session.phase_started <= START_LIMIT) {
    for (Peer& peer : session.peers) {
      // On its own timer: acknowledgements to a streaming joiner refresh
      // last_sent far more often than a start is due.
      if (peer.start_acked || now - peer.last_start_sent <= START_RESEND_INTERVAL) continue;
      // Built anew for each peer, because it carries that peer's own player index.
      send_datagram(session, peer.address, build_game_start(session.player_count, peer.player_index, score_limit_byte()));
      peer.last_start_sent = now;
      peer.last_sent = now;
    }
    return;
  }
  // One missing acknowledgement ends the start for everybody. The names are gathered before the
  // close goes out, so nothing it does to the peers can alter the text.
  std::string names = join_names(unacknowledged_peer_names(session.peers));
  send_close(session, CloseReason::normal);
  fail(session, names + " DID NOT ANSWER");
}

void refuse(NetSession& session, const SocketAddress& to, std::string_view reason) {
  send_datagram(session, to, build_refusal(reason));
}

// Where the request's sender stands once it is admitted; none when it is
// turned away or ignored.
std::optional<size_t> admit_joiner(NetSession& session, const SocketAddress& from, std::optional<size_t> known,
                                   const JoinRequest& request) {
  bool lobby = session.state.phase == SessionPhase::Lobby;
  if (known) {
    // Same address and same session id is a repeated request. The peer keeps its place in any
    // phase, so resends do not create a second entry.
    if (session.peers[*known].session_id == request.session_id) return known;
    // The joiner's program restarted on the same address.
    if (!lobby) {
      refuse(session, from, REFUSAL_STARTED);
      return std::nullopt;
    }
    // Later peers move down one place and the old position is void; the joiner is appended again
    // below. Player indexes do not suffer, since start_hosted_game assigns them from the positions
    // at the start.
    session.peers.erase(session.peers.begin() + static_cast<std::ptrdiff_t>(*known));
  } else {
    // The same joiner, reaching us by a second address.
    for (const Peer& peer : session.peers)
      if (peer.session_id == request.session_id) return std::nullopt;
    // Comes after the duplicate check, so an admitted joiner's second address is ignored and not
    // told that the game has started.
    if (!lobby) {
      refuse(session, from, REFUSAL_STARTED);
      return std::nullopt;
    }
  }
  if (session.peers.size() >= MAX_PEERS) {
    refuse(session, from, REFUSAL_FULL);
    return std::nullopt;
  }
  session.peers.push_back(new_peer(from, clean_player_name(request.name), request.session_id));
  return session.peers.size() - 1;
}

float ping_sample(const NetSession& session, uint32_t echo, NetInstant now) {
  // Both values are widened to signed 64 bits, so an echo ahead of the clock gives a negative
  // number instead of wrapping. Clock 5040 and echo 5000 give 40; zero or less becomes 1, because
  // handle_join_reply reads a ping of 0 as not yet measured.
  int64_t sample = int64_t{session_clock_ms(session, now)} - int64_t{echo};
  return sample <= 0 ? 1.0f : static_cast<float>(sample);
}

// Steps 4 and 5 of a join reply: the host peer, moved to the address that
// answered when that is one the host announced.
bool reply_from_host(NetSession& session, const SocketAddress& from) {
  // Needs a non-empty peer list; handle_join_reply adds the host peer first.
  Peer& host = session.peers.front();
  if (from == host.address) return true;
  // The host may change address only while joining. The first accepted reply moves the session to
  // Lobby, and from then on replies from other addresses are dropped.
  if (session.state.phase != SessionPhase::Joining) return false;
  auto& list = session.host_addresses;
  if (std::find(list.begin(), list.end(), from) == list.end()) return false;
  host.address = from;
  return true;
}

}  // namespace

bool is_private_host_address(const SocketAddress& address) {
  auto v4 = address.ipv4_octets();
  if (!v4) return false;
  auto [a, b, c, d] = *v4;
  // The mask accepts second octets 16 to 31: 31 & 0xF0 is 16, while 32 & 0xF0 is 32 and fails.
  return a == 10 || (a == 172 && (b & 0xF0) == 16) || (a == 192 && b == 168) || (a == 169 && b == 254);
}

void session_tick(NetSession& session) {
  NetInstant now = net_now();
  switch (session.state.phase) {
    case SessionPhase::Resolving:
      resolving_tick(session, now);
      return;
    case SessionPhase::Joining:
      joining_tick(session, now);
      return;
    case SessionPhase::Lobby:
      if (session.is_host)
        host_lobby_tick(session, now);
      else
        joiner_lobby_tick(session, now);
      return;
    case SessionPhase::Starting:
      starting_tick(session, now);
      return;
    case SessionPhase::Game:
      game_peer_timers(session);
      return;
    case SessionPhase::Failed:
      return;
  }
}

void answer_join_request(NetSession& session, const SocketAddress& from, std::optional<size_t> known,
                         std::span<const uint8_t> body) {
  auto request = read_join_request(body);
  // An unreadable request gets no answer at all; a refusal goes only to a sender whose request
  // could be parsed.
  if (!request) return;
  if (request->version != DGRAM_PROTOCOL_VERSION) {
    refuse(session, from, REFUSAL_VERSION);
    return;
  }
  auto pos = admit_joiner(session, from, known, *request);
  if (!pos) return;
  Peer& peer = session.peers[*pos];
  // The joiner's own clock value, kept to be echoed. The joiner subtracts it from its clock in
  // ping_sample, so the two machines' clocks need not agree.
  peer.echoed_time = request->clock_ms;
  peer.ping_ms = static_cast<float>(request->ping_ms);
  // In the lobby the answer goes out at once instead of waiting for host_lobby_tick. In later
  // phases a known peer's request only updates the two fields above.
  if (session.state.phase == SessionPhase::Lobby) send_join_reply(session, *pos);
}

void handle_join_reply(NetSession& session, const SocketAddress& from, std::span<const uint8_t> body) {
  if (session.state.phase != SessionPhase::Joining && session.state.phase != SessionPhase::Lobby) return;
  auto reply = read_join_reply(body);
  if (!reply) return;
  // Without a peer yet, the sender of this first reply becomes the host entry that reply_from_host
  // and the code below read.
  if (session.peers.empty()) session.peers.push_back(new_peer(from, "", 0));
  if (!reply_from_host(session, from)) return;
  NetInstant now = net_now();
  Peer& host = session.peers.front();
  // Stamped only once the sender is accepted, so replies from elsewhere cannot put off the silence
  // limit.
  host.last_heard = now;
  if (reply->echo != 0) {
    float sample = ping_sample(session, reply->echo, now);
    // The first sample is taken whole, later ones are smoothed: a ping of 80 and a sample of 40
    // give 10 + 60 = 70.
    host.ping_ms = host.ping_ms == 0 ? sample : 0.25f * sample + 0.75f * host.ping_ms;
  }
  // Names come from another machine: they get the same cleaning as our own.
  for (RosterEntry& row : reply->roster) row.name = clean_player_name(row.name);
  if (reply->score_limit) set_score_limit(*reply->score_limit);
  // The first roster row is the host's. Its ping is replaced by the one measured here, and its
  // name is copied to the peer before the roster is moved away.
  if (!reply->roster.empty()) {
    reply->roster.front().ping_ms = saturate_to_u32(host.ping_ms);
    host.name = reply->roster.front().name;
  }
  session.roster = std::move(reply->roster);
  // Left to the end because reply_from_host accepts a new address only in Joining. Replies that
  // arrive later in the lobby just refresh the roster and ping.
  if (session.state.phase == SessionPhase::Joining) set_session_state(session, SessionState(SessionPhase::Lobby));
}

void enter_game(NetSession& session) {
  session.inbox.clear();
  for (Peer& peer : session.peers) peer.reorder.clear();
  set_session_state(session, SessionState(SessionPhase::Game));
}

void start_hosted_game() {
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  if (!session || !session->is_host || session->state.phase != SessionPhase::Lobby || session->peers.empty()) return;
  NetInstant now = net_now();
  // The host counts as a player with index 0, and joiners follow in list order: three peers give a
  // count of 4 and indexes 1 to 3.
  session->player_count = static_cast<uint8_t>(session->peers.size() + 1);
  session->own_index = 0;
  for (size_t i = 0; i < session->peers.size(); ++i) {
    Peer& peer = session->peers[i];
    peer.player_index = static_cast<uint8_t>(i + 1);
    // So that the first game start goes out at the next timer round.
    peer.last_start_sent = now - seconds(1);
    peer.last_sent = now - seconds(1);
    // Silence is counted from the start of the game, not from the last lobby datagram.
    peer.last_heard = now;
  }
  set_session_state(*session, SessionState(SessionPhase::Starting));
}

std::vector<std::string> silent_peer_names(const std::vector<Peer>& peers) {
  NetInstant now = net_now();
  std::vector<std::string> names;
  for (const Peer& peer : peers)
    if (!peer.gone && now - peer.last_game_message > SILENT_AFTER) names.push_back(peer.name);
  return names;
}

std::vector<std::string> unacknowledged_peer_names(const std::vector<Peer>& peers) {
  std::vector<std::string> names;
  for (const Peer& peer : peers)
    if (!peer.start_acked) names.push_back(peer.name);
  return names;
}

std::string join_names(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

void add_punch_targets(NetSession& session, std::span<const SocketAddress> addresses, NetInstant deadline) {
  std::vector<SocketAddress> usable =
      reachable_addresses({addresses.begin(), addresses.end()}, session.dual_stack);
  // Cut after the filter, so addresses this socket cannot send to do not use up the eight places.
  if (usable.size() > MAX_PUNCH_TARGETS_PER_MESSAGE) usable.resize(MAX_PUNCH_TARGETS_PER_MESSAGE);
  auto& targets = session.punch_targets;
  for (const SocketAddress& address : usable) {
    bool held = std::any_of(targets.begin(), targets.end(), [&](const PunchTarget& t) { return t.address == address; });
    // The total limit is tested for each address: with 30 held and 8 new ones, the first two are
    // added and the rest dropped.
    if (!held && targets.size() < MAX_PUNCH_TARGETS) targets.push_back({address, deadline});
  }
}

}  // namespace tolmar
