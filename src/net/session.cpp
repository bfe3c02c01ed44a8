/*
 * Creates the process's one network session, keeps it behind a mutex and moves it from phase to
 * phase. new_session builds the session without touching the shared slot; a guard from
 * lock_net_state then stores it, hands out a pointer to it or drops it. The session and the handle
 * returned beside it share one stop mark, so setting it through either is seen through both.
 */
#include "net/session.h"

#include <cstdio>

#include "net/datagram_send.h"
#include "net/player_name.h"
#include "net/system_random.h"
#include "runtime/net_log.h"

namespace tolmar {

namespace {

// Never destroyed on purpose: a network thread may still take the lock
// while the process runs its exit handlers.
struct NetStateSlot {
  std::mutex lock;
  std::optional<NetSession> session;
};

NetStateSlot& net_state() {
  static NetStateSlot* slot = new NetStateSlot;
  return *slot;
}

const char* phase_name(SessionPhase phase) {
  switch (phase) {
    case SessionPhase::Resolving:
      return "Resolving";
    case SessionPhase::Joining:
      return "Joining";
    case SessionPhase::Lobby:
      return "Lobby";
    case SessionPhase::Starting:
      return "Starting";
    case SessionPhase::Game:
      return "Game";
    case SessionPhase::Failed:
      return "Failed";
  }
  return "?";
}

// Double quotes around the text, with quotes, backslashes and control
// characters escaped, so a failure text reads unambiguously in the log.
std::string debug_quoted(const std::string& text) {
  std::string out = "\"";
  // The unsigned type matters: as negative chars, UTF-8 bytes would count as below 0x20 and be
  // escaped instead of copied.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char escape[12];
          std::snprintf(escape, sizeof escape, "\\u{%x}", c);
          out += escape;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

// Never 0: that value stands for "no session" in a host peer.
uint32_t new_session_id() {
  uint32_t id = system_random_u32();
  return id ? id : 1;
}

}  // namespace

std::string session_state_debug(const SessionState& state) {
  std::string out = phase_name(state.phase);
  if (state.phase == SessionPhase::Failed) out += "(" + debug_quoted(state.failure) + ")";
  return out;
}

NewSession new_session(SessionSetup setup) {
  // One reading serves all the timers, so the session clock and the phase clock start at the same
  // instant.
  NetInstant now = net_now();
  NetSession session;
  session.own_name = clean_player_name(setup.own_name);
  session.host_label = std::move(setup.host_label);
  session.state.phase = setup.is_host ? SessionPhase::Lobby : SessionPhase::Resolving;
  session.epoch = now;
  session.phase_started = now;
  session.last_join_request = now;
  session.last_hello_sent = now;
  session.socket = std::move(setup.socket);
  session.session_id = new_session_id();
  session.port = setup.port;
  session.is_host = setup.is_host;
  session.dual_stack = setup.dual_stack;
  // Copied before the session is moved from, because the move takes the session's own pointer to
  // the mark with it.
  StopFlag handle = session.stop_flag;
  return NewSession{std::move(session), handle};
}

// All time stamps start at the present, so a peer that has not sent anything yet does not look
// long silent.
Peer new_peer(const SocketAddress& address, std::string name, uint32_t session_id) {
  NetInstant now = net_now();
  Peer peer;
  peer.name = std::move(name);
  peer.last_heard = now;
  peer.last_sent = now;
  peer.last_batch = now;
  peer.last_game_message = now;
  peer.last_start_sent = now;
  peer.address = address;
  peer.session_id = session_id;
  return peer;
}

void set_session_state(NetSession& session, SessionState state) {
  // Logged first, because the next line moves the failure text out of the parameter.
  net_log(std::string("net: ") + (session.is_host ? "host" : "join") + " -> " + session_state_debug(state));
  session.state = std::move(state);
  session.phase_started = net_now();
}

uint32_t session_clock_ms(const NetSession& session, NetInstant now) {
  // Without this, a negative difference would turn into a huge unsigned clock value.
  if (now < session.epoch) return 0;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - session.epoch).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));  // wraps after 49 days, as peers expect
}

void NetStateGuard::store(NetSession session) {
  slot_.reset();
  slot_.emplace(std::move(session));
}

NetStateGuard lock_net_state() {
  NetStateSlot& slot = net_state();
  // The guard refers to the slot itself, so session() sees a replaced or dropped session after
  // retake().
  return NetStateGuard(std::unique_lock(slot.lock), slot.session);
}

void announce_leave() {
  // Held to the end, so the session told to close is also the one whose threads are stopped.
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  if (!session) return;
  send_close(*session, CloseReason::window_closed);
  session->stop_flag.set();
}

}  // namespace tolmar
