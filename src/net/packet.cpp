/*
 * Carries game messages between the game and the peers of the current session, and ends that
 * session on request or at process exit. Outgoing bytes are copied, matched to a link and queued
 * for reliable delivery; incoming ones are taken from the session's inbox, and that same polling
 * call also drives the platform's idle work and the waiting notice. The session is looked up anew
 * under each guard, because it may have been dropped since the last one. Platform and game hooks
 * may be unset, so each is tested before it is called.
 */
#include "net/packet.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "net/datagram_send.h"
#include "net/lobby.h"
#include "net/portmap.h"
#include "net/reliable.h"
#include "net/score_limit.h"
#include "runtime/net_log.h"

namespace tolmar {

namespace {

using namespace std::chrono_literals;

constexpr uint32_t IDLE_PUMP_INTERVAL_MS = 10;
constexpr uint64_t OUTAGE_NOTICE_MS = 1500;
constexpr uint64_t OUTAGE_LEAVE_MS = 8000;
constexpr auto OUTAGE_PRESENT_INTERVAL = 250ms;
constexpr auto EXIT_WAIT = 1500ms;
constexpr auto EXIT_POLL = 5ms;
// Highest bit of the 32-bit mask of logged destinations; players 0 to 30 have a bit each, larger
// numbers share this one.
constexpr uint32_t SHARED_LINK_MARK = 31;

std::atomic<uint32_t> IDLE_PUMP_MS{0};
// Never cleared, so one dropped message is logged per process, not per session.
std::atomic<bool> DROP_LOGGED{false};
std::atomic<uint32_t> UNKNOWN_DEST_LOGGED{0};
std::once_flag EXIT_HANDLER_ONCE;

// When the waiting notice last presented a frame; behind a lock of its own.
struct OutagePump {
  std::mutex lock;
  std::optional<NetInstant> last;
};
OutagePump& outage_pump() {
  // Never deleted, so it stays usable while static objects are being destroyed at exit.
  static OutagePump* pump = new OutagePump;
  return *pump;
}

uint32_t process_clock_ms() { return static_cast<uint32_t>(milliseconds_since_start()); }

// The peer that carries messages for `dest`: on the host that player's own
// peer, on a joiner always the host, which relays.
std::optional<size_t> link_for(const NetSession& session, uint8_t dest) {
  // The answer is a position in the peer list, valid only while the caller keeps holding the lock.
  const auto& peers = session.peers;
  if (!session.is_host) {
    if (!peers.empty() && !peers.front().gone) return 0;
    return std::nullopt;
  }
  for (size_t pos = 0; pos < peers.size(); ++pos)
    if (peers[pos].player_index == dest && !peers[pos].gone) return pos;
  return std::nullopt;
}

void log_no_link(int32_t dest) {
  // Player 3 gets bit 3; player 40 is capped to bit 31, which keeps the shift within the mask.
  uint32_t bit = 1u << std::min<uint32_t>(static_cast<uint32_t>(dest), SHARED_LINK_MARK);
  // The old mask comes back from the same atomic step that sets the bit, so two threads cannot
  // both log one player.
  if (UNKNOWN_DEST_LOGGED.fetch_or(bit) & bit) return;
  net_log("net: no link for player " + std::to_string(dest));
}

void log_dropped(int32_t dest, const NetSession& session) {
  if (DROP_LOGGED.exchange(true)) return;
  net_log("net: dropped game message to " + std::to_string(dest) + " (phase " + session_state_debug(session.state) +
          ", me " + std::to_string(session.own_index) + ")");
}

void idle_pump() {
  uint32_t now = process_clock_ms();
  // Wrapping arithmetic: the 32-bit clock turns over after 49 days.
  if (now - IDLE_PUMP_MS.load() < IDLE_PUMP_INTERVAL_MS) return;
  // Stamped before the hook runs, so a nested call from inside it returns at once during the next
  // 10 ms.
  IDLE_PUMP_MS.store(now);
  if (auto idle = net_platform_hooks().idle) idle();
}

bool outage_frame_due(bool lines_changed) {
  OutagePump& pump = outage_pump();
  std::lock_guard hold(pump.lock);
  NetInstant now = net_now();
  // New text is shown at once; unchanged text waits until more than 250 ms have passed, so the
  // polling game does not present a frame on each call.
  if (!lines_changed && pump.last && now - *pump.last <= OUTAGE_PRESENT_INTERVAL) return false;
  pump.last = now;
  return true;
}

uint8_t first_live_player(const NetSession& session) {
  for (const Peer& peer : session.peers)
    if (!peer.gone) return peer.player_index;
  return 0;
}

// The game stands still: say for whom, offer Escape after a while, and keep
// the window alive. The lock is let go while a frame is presented.
void outage_notice(NetStateGuard& guard, uint64_t age_ms) {
  const NetPlatformHooks& hooks = net_platform_hooks();
  // The caller has checked that a session exists. This reference must not be used after the
  // release further down, since another thread may drop the session meanwhile.
  NetSession& session = *guard.session();
  std::vector<std::string> silent = silent_peer_names(session.peers);
  std::string names = silent.empty() ? "THE OTHER PLAYERS" : join_names(silent);
  std::vector<std::string> lines{"WAITING FOR " + names + "..."};
  if (age_ms >= OUTAGE_LEAVE_MS) lines.push_back("PRESS ESC TO LEAVE THE GAME");
  // Built before the lines are moved into the hook, because the log line still needs the text.
  std::string shown = lines.size() > 1 ? lines[0] + " " + lines[1] : lines[0];
  bool changed = hooks.set_overlay_lines && hooks.set_overlay_lines(std::move(lines));
  if (changed) net_log("net: waiting notice: " + shown);
  // The age is tested first, so an Escape pressed before 8 seconds is not consumed here.
  if (age_ms >= OUTAGE_LEAVE_MS && hooks.take_escape_key && hooks.take_escape_key())
    post_departure(session, first_live_player(session), "YOU LEFT THE GAME: NO ANSWER FROM " + names);
  if (!outage_frame_due(changed) || !hooks.present_frame) return;
  guard.release();
  hooks.present_frame();
  guard.retake();
}

// How long the game has stood still: no frame shown (a wait outside the
// frame loop), or frames shown while no tick could run.
uint64_t standstill_ms() {
  const NetPlatformHooks& platform = net_platform_hooks();
  const NetGameHooks& game = net_game_hooks();
  uint64_t frames = platform.frame_age_ms ? platform.frame_age_ms() : 0;
  uint64_t ticks = game.tick_wait_ms ? game.tick_wait_ms() : 0;
  // Either kind of standstill is enough: frames 20 ms old with ticks stuck for 2000 ms give 2000.
  // A missing hook counts as 0.
  return std::max(frames, ticks);
}

// Needs a guard that holds a session. On return the lock is held again, but it may have been let
// go in between, so callers must fetch the session pointer anew.
void update_outage_notice(NetStateGuard& guard) {
  const NetPlatformHooks& hooks = net_platform_hooks();
  uint64_t age = standstill_ms();
  if (age >= OUTAGE_NOTICE_MS && guard.session()->state.phase == SessionPhase::Game)
    outage_notice(guard, age);
  else if (hooks.set_overlay_lines && hooks.set_overlay_lines({}))
    net_log("net: waiting notice removed");
}

bool exit_wait_over(const NetSession& session, NetInstant deadline) {
  // Outside a game, after a departure or without peers there is nothing worth waiting for.
  if (session.state.phase != SessionPhase::Game || session.departure_notice || session.peers.empty()) return true;
  // Peers already gone are skipped, as their leftover queues would otherwise hold up the exit
  // until the deadline.
  bool all_sent = std::all_of(session.peers.begin(), session.peers.end(),
                              [](const Peer& p) { return p.gone || p.resend_queue.empty(); });
  return all_sent || net_now() >= deadline;
}

// Waits while messages are still out; false when the session is gone.
bool wait_for_last_messages() {
  NetInstant deadline = net_now() + EXIT_WAIT;
  for (;;) {
    {
      // The guard ends with this block, before the sleep, so other threads can take the lock and
      // empty the queues.
      NetStateGuard guard = lock_net_state();
      NetSession* session = guard.session();
      if (!session) return false;
      if (exit_wait_over(*session, deadline)) return true;
    }
    std::this_thread::sleep_for(EXIT_POLL);
  }
}

}  // namespace

void net_send_packet(int32_t dest, const uint8_t* bytes, int32_t length) {
  if (!bytes || length <= 0) return;
  // Copied before the lock is taken, which keeps the allocation outside it and frees the caller to
  // reuse its buffer.
  std::vector<uint8_t> payload(bytes, bytes + length);
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  if (!session) return;
  auto dest8 = static_cast<uint8_t>(dest);
  if (session->state.phase != SessionPhase::Game || dest < 0 || dest8 == session->own_index) {
    log_dropped(dest, *session);
    return;
  }
  auto link = link_for(*session, dest8);
  if (!link) {
    log_no_link(dest);
    return;
  }
  if (!session->first_send_logged) {
    session->first_send_logged = true;
    net_log("net: first game message to player " + std::to_string(dest));
  }
  (void)queue_reliable(*session, *link, session->own_index, dest8, std::move(payload));
}

int32_t net_receive_packet(int16_t* sender, uint8_t* buffer) {
  // Runs before the lock is taken, so the idle hook is not called with it held.
  idle_pump();
  NetStateGuard guard = lock_net_state();
  if (!guard.session()) return 0;
  update_outage_notice(guard);
  // Fetched again because the notice may have released the lock to present a frame, and the
  // session can be gone by now.
  NetSession* session = guard.session();
  if (!session || session->inbox.empty() || !sender || !buffer) return 0;
  GamePacket packet = std::move(session->inbox.front());
  session->inbox.pop_front();
  bool quit = packet.payload.size() == 1 && packet.payload[0] == QUIT_MESSAGE;
  if (quit && session->departure_posted && session->departure_notice) {
    if (auto set_quick_exit = net_game_hooks().set_quick_exit) set_quick_exit();
  }
  // The rest of a longer message is lost: of 600 bytes, 576 are copied and the packet is already
  // off the inbox.
  size_t length = std::min<size_t>(packet.payload.size(), MAX_GAME_MESSAGE);
  std::memcpy(buffer, packet.payload.data(), length);
  *sender = packet.sender;
  return static_cast<int32_t>(length);
}

int32_t max_unacked_messages() {
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  if (!session) return 0;
  size_t most = 0;
  for (const Peer& peer : session->peers)
    if (!peer.gone) most = std::max(most, peer.resend_queue.size());
  return static_cast<int32_t>(most);
}

NetPlayerSet build_player_set(uint8_t count, uint8_t own) {
  NetPlayerSet set;
  set.connection_list[0] = count;
  for (size_t i = 1; i < std::size(set.connection_list); ++i) set.connection_list[i] = -1;
  // A count of 4 gives 4, 1, 2, 3 and then -1 in the remaining slots; a count of 1 lists no other
  // player. The second test keeps the slot at 16 or below.
  for (int i = 0; i + 2 <= count && i + 1 < 17; ++i) set.connection_list[1 + i] = static_cast<int16_t>(i + 1);
  set.first_player = 0;
  set.local_player = own;
  return set;
}

void net_game_started() {
  // These defaults describe a game alone and stand when no session is in its game phase.
  uint8_t count = 1;
  uint8_t own = 0;
  {
    NetStateGuard guard = lock_net_state();
    NetSession* session = guard.session();
    if (session && session->state.phase == SessionPhase::Game) {
      count = session->player_count;
      own = session->own_index;
    }
  }
  if (auto set_players = net_game_hooks().set_players) set_players(build_player_set(count, own));
  // After the relaunch handler registered earlier, so it runs before it.
  if (count >= 2) std::call_once(EXIT_HANDLER_ONCE, [] { std::atexit(net_exit_handler); });
  net_log("net: game started its network: " + std::to_string(count) + " players, I am player " + std::to_string(own));
}

void stop_session() {
  // Done before the session is looked up, so forwarding stops even when there is none.
  stop_port_forwarding();
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  if (!session) return;
  // The goodbye needs the live session, so it goes out before the stop flag is set and the session
  // dropped.
  send_close(*session, CloseReason::normal);
  session->stop_flag.set();
  guard.drop();
}

std::optional<LobbyView> lobby_view() {
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  if (!session) return std::nullopt;
  LobbyView view;
  view.label = session->host_label;
  if (session->is_host) {
    view.players.push_back({session->own_name, 0});
    for (const Peer& peer : session->peers) view.players.push_back({peer.name, saturate_to_u32(peer.ping_ms)});
  } else {
    view.players = session->roster;
  }
  if (session->game_code) view.code = session->game_code->text();
  view.state = session->state;
  view.score_limit = effective_score_limit();
  view.port = session->port;
  view.is_host = session->is_host;
  view.code_publish_failed = session->code_publish_failed;
  return view;
}

std::vector<PeerStatsRow> peer_stats_rows(const std::vector<Peer>& peers) {
  NetInstant now = net_now();
  std::vector<PeerStatsRow> rows;
  for (const Peer& peer : peers) {
    if (peer.gone) continue;
    // One reading of the clock serves all rows; a negative difference is raised to 0 before it
    // becomes unsigned.
    auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(now - peer.last_heard).count();
    rows.push_back({peer.name, static_cast<uint64_t>(std::max<int64_t>(silent, 0)),
                    saturate_to_u32(std::round(peer.ping_ms)), peer.resend_count});
  }
  return rows;
}

std::optional<PeerStats> peer_stats() {
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  if (!session || session->state.phase != SessionPhase::Game) return std::nullopt;
  return PeerStats{peer_stats_rows(session->peers), session->player_count, session->is_host};
}

void net_exit_handler() {
  if (!wait_for_last_messages()) return;
  std::optional<std::string> notice;
  bool was_host = false;
  {
    // The lock was free since the wait ended, so the session is checked once more.
    NetStateGuard guard = lock_net_state();
    NetSession* session = guard.session();
    if (!session) return;
    send_close(*session, CloseReason::normal);
    session->stop_flag.set();
    // Moved out before the drop, since the note is stored after the session is gone.
    notice = std::move(session->departure_notice);
    was_host = session->is_host;
    if (was_host) stop_port_forwarding();
    guard.drop();
  }
  if (notice) NET_RELAUNCH_NOTE.store({std::move(*notice), was_host});
}

std::optional<RelaunchNote> take_relaunch_note() { return NET_RELAUNCH_NOTE.take(); }

}  // namespace tolmar
