/*
 * Sorts each received datagram and applies it to the session. STUN answers and port probes are
 * taken out first, as they need no known sender; the rest is bundled with the sender's peer
 * position and handed on by type. Whether a datagram then has any effect depends on this machine's
 * role, the session phase and whether the sender is a peer. Handlers may erase peers or change the
 * phase, so a position found for one datagram must not be kept for the next.
 */
#include "net/dispatch.h"

#include <algorithm>

#include "net/datagram_send.h"
#include "net/datagrams.h"
#include "net/lobby.h"
#include "net/port_test.h"
#include "net/reliable.h"
#include "net/score_limit.h"
#include "net/stun.h"
#include "runtime/net_log.h"

namespace tolmar {

std::atomic<uint32_t> PORT_PROBE_TOKEN{0};
std::atomic<bool> PORT_PROBE_RETURNED{false};

namespace {

constexpr const char* HOST_CLOSED = "THE HOST CLOSED THE GAME";

// Lives for one handle_datagram call only: it refers to the caller's objects, and `peer` is an
// index that goes stale once a peer is erased.
struct Received {
  NetSession& session;
  const SocketAddress& from;
  std::optional<size_t> peer;  // the known sender's position
  std::span<const uint8_t> body;
};

bool in_phase(const NetSession& session, SessionPhase a, SessionPhase b) {
  return session.state.phase == a || session.state.phase == b;
}

bool is_host_address(const NetSession& session, const SocketAddress& address) {
  const auto& list = session.host_addresses;
  return std::find(list.begin(), list.end(), address) != list.end();
}

void on_port_probe(std::span<const uint8_t> body) {
  if (auto token = read_port_probe(body)) note_port_probe(*token);
}

// A game start that could not index the game's player tables (no joiner,
// more players than a game takes, or a slot that is not a joiner's) is a
// broken datagram: it is dropped.
bool game_start_fits(const GameStart& start) {
  // The upper bound is MAX_PEERS plus the host, and index 0 is the host's own. With 2 players,
  // only index 1 fits.
  return start.player_count >= 2 && start.player_count <= MAX_PEERS + 1 && start.player_index >= 1 &&
         start.player_index < start.player_count;
}

void on_game_start(Received& r) {
  NetSession& session = r.session;
  auto start = read_game_start(r.body);
  if (!start || !game_start_fits(*start)) {
    MALFORMED_DATAGRAMS.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  set_score_limit(start->score_limit);
  // A repeated start that arrives during the game is not logged again.
  if (session.state.phase != SessionPhase::Game)
    net_log("net: score limit " + std::to_string(SCORE_LIMIT.load()));
  // Only the first start assigns the indices and enters the game; a repeat in the Game phase skips
  // this and is just acknowledged.
  if (in_phase(session, SessionPhase::Joining, SessionPhase::Lobby)) {
    session.player_count = start->player_count;
    session.own_index = start->player_index;
    // The sender is the host, which has index 0. The dereference relies on dispatch_by_type
    // calling this only for a known peer.
    session.peers[*r.peer].player_index = 0;
    enter_game(session);
  }
  // Every start is answered, so that a lost acknowledgement is made good.
  send_datagram(session, r.from, build_start_ack());
}

void on_close(Received& r) {
  NetSession& session = r.session;
  bool normal = read_close(r.body) == CloseReason::normal;
  // dispatch_by_type passes on closes from known peers only, so the position is set.
  size_t pos = *r.peer;
  switch (session.state.phase) {
    case SessionPhase::Joining:
      if (!session.is_host) set_session_state(session, SessionState::failed(HOST_CLOSED));
      return;
    case SessionPhase::Lobby:
      // Erasing shifts the peers behind it: with three peers, closing position 1 moves the one at
      // 2 down to 1. The position is therefore not used again before returning.
      if (session.is_host)
        session.peers.erase(session.peers.begin() + static_cast<std::ptrdiff_t>(pos));
      else
        set_session_state(session, SessionState::failed(HOST_CLOSED));
      return;
    case SessionPhase::Starting:
      if (session.is_host) session.peers.erase(session.peers.begin() + static_cast<std::ptrdiff_t>(pos));
      return;
    case SessionPhase::Game: {
      Peer& peer = session.peers[pos];
      // During a game the entry is marked rather than erased, so the other peers keep their
      // positions; send_close skips it from here on.
      peer.gone = true;
      // A normal leave needs no notice where the game goes on without it. A
      // joiner's game cannot: every message goes through its host.
      if (normal && session.is_host) return;
      // Reached for an abnormal close on the host, and for every close on a joiner.
      post_departure(session, peer.player_index, peer.name + " LEFT THE GAME");
      return;
    }
    case SessionPhase::Resolving:
    case SessionPhase::Failed:
      return;
  }
}

void on_refusal(Received& r) {
  NetSession& session = r.session;
  if (session.is_host || !in_phase(session, SessionPhase::Joining, SessionPhase::Lobby)) return;
  // Only the host may turn a joiner away; anybody else's refusal is noise.
  if (!r.peer && !is_host_address(session, r.from)) return;
  // The host's text becomes the failure message; an unreadable one gives an empty message.
  set_session_state(session, SessionState::failed(read_refusal(r.body)));
}

void on_host_hello(Received& r) {
  NetSession& session = r.session;
  if (session.is_host || session.state.phase != SessionPhase::Joining) return;
  if (!is_host_address(session, r.from)) {
    // The cap keeps the list from growing with every new sender. An address added below also
    // counts as the host's when a refusal comes from it.
    if (session.host_addresses.size() >= MAX_HOST_ADDRESSES) return;
    net_log("net: host reached us from " + address_text(r.from));
    session.host_addresses.push_back(r.from);
  }
  send_join_request(session, r.from);
}

// One row per type the protocol knows; a long switch reads best here.
void dispatch_by_type(Received& r, uint8_t type) {
  NetSession& session = r.session;
  switch (type) {
    case DGRAM_RELIABLE:
      // Without a peer position there is no reliable state to apply the entries to, so they go to
      // a separate path.
      if (!r.peer) {
        reject_foreign_entries(r.body);
        return;
      }
      handle_reliable_datagram(session, *r.peer, r.body);
      return;
    case DGRAM_ACK:
      if (r.peer) handle_ack_datagram(session, *r.peer, r.body);
      return;
    case DGRAM_JOIN_REQUEST:
      // The position may be empty here: a first request comes from an unknown address, a repeated
      // one from a known peer.
      if (session.is_host) answer_join_request(session, r.from, r.peer, r.body);
      return;
    case DGRAM_JOIN_REPLY:
      if (!session.is_host) handle_join_reply(session, r.from, r.body);
      return;
    case DGRAM_GAME_START:
      if (!session.is_host && r.peer) on_game_start(r);
      return;
    case DGRAM_START_ACK:
      if (session.is_host && r.peer) session.peers[*r.peer].start_acked = true;
      return;
    case DGRAM_CLOSE:
      if (r.peer) on_close(r);
      return;
    case DGRAM_REFUSAL:
      on_refusal(r);
      return;
    case DGRAM_LAN_QUERY:
      // Only an open lobby answers, so a host that is starting or playing stays silent to LAN
      // searches.
      if (session.is_host && session.state.phase == SessionPhase::Lobby)
        send_datagram(session, r.from, build_lan_reply(session));
      return;
    case DGRAM_HOST_HELLO:
      on_host_hello(r);
      return;
    default:
      return;
  }
}

}  // namespace

std::optional<size_t> find_peer(const NetSession& session, const SocketAddress& address) {
  for (size_t pos = 0; pos < session.peers.size(); ++pos)
    if (session.peers[pos].address == address) return pos;
  return std::nullopt;
}

void handle_datagram(NetSession& session, const SocketAddress& from, std::span<const uint8_t> bytes) {
  // Tested first because STUN answers share the game's socket but lack its magic, so
  // parse_datagram would drop them.
  if (is_stun_binding_success(bytes)) {
    handle_stun_answer(session, from, bytes);
    return;
  }
  auto view = parse_datagram(bytes);
  if (!view) return;
  // Handled before the peer lookup, so a probe never refreshes last_heard.
  if (view->type == DGRAM_PORT_PROBE) {
    on_port_probe(view->body);
    return;
  }
  Received r{session, from, find_peer(session, from), view->body};
  // Any datagram with a valid header counts as a sign of life, even if its type is then ignored in
  // this phase.
  if (r.peer) session.peers[*r.peer].last_heard = net_now();
  dispatch_by_type(r, view->type);
}

}  // namespace tolmar
