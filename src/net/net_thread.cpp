/*
 * Runs the network thread of a session. The thread first resolves a host name if it was given one,
 * then repeats rounds: it drains the socket without the lock, then handles the arrivals and the
 * session's timers with it. A thread belongs to the session that shares its stop flag and ends
 * when the lock shows another session or none. start_net_thread also counts the thread, so that
 * wait_for_net_threads can tell when the sockets have been let go.
 */
#include "net/net_thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "net/datagram_send.h"
#include "net/datagrams.h"
#include "net/dispatch.h"
#include "net/lobby.h"
#include "net/udp_socket.h"
#include "runtime/net_log.h"
#include "runtime/text_scan.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

using namespace std::chrono_literals;

constexpr int RESOLVE_ATTEMPTS = 4;
constexpr auto RESOLVE_RETRY = 1200ms;
constexpr auto IDLE_SLEEP = 2ms;
// As high as a thread goes without real-time scheduling, like the clock's.
constexpr int NET_THREAD_NICE = -10;

std::atomic<int> RUNNING_THREADS{0};

// Counts the thread from its start to the moment its socket is closed.
struct RunningMark {
  RunningMark() { RUNNING_THREADS.fetch_add(1); }
  ~RunningMark() { RUNNING_THREADS.fetch_sub(1); }
  // A copy would lower the count twice for one thread.
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;
};

struct Arrival {
  SocketAddress from;
  std::vector<uint8_t> bytes;
};

std::vector<SocketAddress> resolve_with_retries(const HostTarget& target, const StopFlag& stop) {
  for (int attempt = 1; attempt <= RESOLVE_ATTEMPTS; ++attempt) {
    std::vector<SocketAddress> found = resolve_host(target.host, target.port);
    if (!found.empty()) return found;
    // Tested before the log line and the pause, so a stop does not wait another 1.2 seconds. The
    // empty result is not mistaken for a failed lookup, because apply_resolution checks the flag
    // first.
    if (stop.is_set()) return {};
    net_log("net: cannot resolve " + target.host + " (try " + std::to_string(attempt) + ")");
    std::this_thread::sleep_for(RESOLVE_RETRY);
  }
  return {};
}

// IPv4 first (kept in the resolver's order), without repeats in a row.
std::vector<SocketAddress> order_resolved(std::vector<SocketAddress> found) {
  std::stable_partition(found.begin(), found.end(), [](const SocketAddress& a) { return a.is_ipv4(); });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// What resolving did to the session; false when the thread must end.
bool apply_resolution(const HostTarget& target, const std::vector<SocketAddress>& found, const StopFlag& stop) {
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  // Resolving ran without the lock and may have taken seconds, so the session can have been
  // dropped or replaced meanwhile.
  if (!session || stop.is_set() || !session->stop_flag.same_as(stop)) return false;
  std::vector<SocketAddress> usable = reachable_addresses(order_resolved(found), session->dual_stack);
  if (!usable.empty()) {
    // The first usable address stands in for the host until a reply comes; reply_from_host can
    // then move the peer to another address of the list.
    if (session->peers.empty()) session->peers.push_back(new_peer(usable.front(), upper_ascii(target.host), 0));
    session->host_addresses = usable;
    set_session_state(*session, SessionState(SessionPhase::Joining));
    for (const SocketAddress& to : usable) send_join_request(*session, to);
  } else if (!found.empty()) {
    // The name did resolve, but the filter left nothing: the addresses are IPv6 and the socket
    // handles only IPv4.
    set_session_state(*session, SessionState::failed("THIS COMPUTER HAS NO IPV6; USE THE HOST'S IPV4 ADDRESS"));
  } else {
    set_session_state(*session, SessionState::failed("CANNOT FIND '" + upper_ascii(target.host) +
                                                     "'. CHECK THE SPELLING AND YOUR INTERNET CONNECTION."));
  }
  // True even after a failed lookup: the session is still ours, and the thread goes on with its
  // rounds until it is stopped.
  return true;
}

// Everything waiting, up to one round's worth; any error ends the drain.
std::vector<Arrival> drain(DatagramSocket& socket) {
  std::vector<Arrival> arrivals;
  uint8_t buffer[MAX_RECEIVE_BYTES];
  // The bound keeps a steady stream of datagrams from holding up the timers. What is left stays in
  // the socket for the next round.
  while (arrivals.size() < MAX_DATAGRAMS_PER_ROUND) {
    ReceiveOutcome got = socket.receive_from(buffer);
    if (got.status != ReceiveStatus::datagram) break;
    arrivals.push_back({got.from, std::vector<uint8_t>(buffer, buffer + got.length)});
  }
  return arrivals;
}

// The variable only has to exist; its value is not looked at.
std::chrono::seconds stats_interval() { return std::getenv("TOLMAR_NETLOG") ? 1s : 5s; }

std::string peer_stats_text(const Peer& peer, NetInstant now) {
  auto heard = std::chrono::duration_cast<std::chrono::milliseconds>(now - peer.last_heard).count();
  char rtt[32];
  std::snprintf(rtt, sizeof rtt, "%.0f", static_cast<double>(peer.ping_ms));
  return "[idx" + std::to_string(peer.player_index) + " next" + std::to_string(peer.next_send_seq) + " unacked" +
         std::to_string(peer.resend_queue.size()) + " expect" + std::to_string(peer.next_expected_seq) + " ooo" +
         std::to_string(peer.reorder.size()) + " rtt" + rtt + " heard" + std::to_string(std::max<int64_t>(heard, 0)) +
         "ms closed" + (peer.gone ? "true" : "false") + "]";
}

// One round under the lock; false when the session is no longer ours.
bool run_round(const std::vector<Arrival>& arrivals, const StopFlag& stop, NetInstant& last_stats) {
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  // A session stored after ours was dropped has threads of its own.
  if (!session || !session->stop_flag.same_as(stop)) return false;
  // Arrivals come before the timers, so a reply or acknowledgement that is already here counts
  // before a time-out is judged.
  for (const Arrival& arrival : arrivals) handle_datagram(*session, arrival.from, arrival.bytes);
  session_tick(*session);
  NetInstant now = net_now();
  // last_stats stands still outside the game, so after a long lobby the first line appears as soon
  // as the game begins.
  if (session->state.phase == SessionPhase::Game && now - last_stats > stats_interval()) {
    last_stats = now;
    net_log(net_stats_line(*session));
  }
  return true;
}

}  // namespace

std::vector<SocketAddress> reachable_addresses(const std::vector<SocketAddress>& addresses, bool dual_stack) {
  std::vector<SocketAddress> out;
  for (const SocketAddress& address : addresses) {
    // A dual-stack socket is an IPv6 socket and reaches IPv4 hosts through their mapped form.
    // Without dual stack, only IPv4 addresses are kept.
    if (dual_stack)
      out.push_back(to_ipv4_mapped(address));
    else if (address.is_ipv4())
      out.push_back(address);
  }
  return out;
}

std::string net_stats_line(const NetSession& session) {
  NetInstant now = net_now();
  std::string peers;
  for (const Peer& peer : session.peers) peers += (peers.empty() ? "" : " ") + peer_stats_text(peer, now);
  return "net " + session_state_debug(session.state) + " me" + std::to_string(session.own_index) + " total" +
         std::to_string(session.player_count) + " inbox" + std::to_string(session.inbox.size()) + " " + peers;
}

// Linux applies this to the calling thread alone, so it has to be called from the network thread
// itself.
void raise_net_thread_priority() {
  // Best effort: without the right to raise it the thread keeps its level.
  // Linux sleeps are precise to well under a millisecond without asking.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), NET_THREAD_NICE);
}

void net_thread_main(std::unique_ptr<DatagramSocket> socket, StopFlag stop, std::optional<HostTarget> target) {
  raise_net_thread_priority();
  if (target && !apply_resolution(*target, resolve_with_retries(*target, stop), stop)) return;
  if (stop.is_set()) return;
  NetInstant last_stats = net_now();
  for (;;) {
    std::vector<Arrival> arrivals = drain(*socket);
    if (!run_round(arrivals, stop, last_stats)) return;
    // Sleeps only after an empty round, so a backlog is worked off at once. The lock was released
    // when run_round returned, leaving other threads free to take it.
    if (arrivals.empty()) std::this_thread::sleep_for(IDLE_SLEEP);
    if (stop.is_set()) return;
  }
}

bool wait_for_net_threads(std::chrono::milliseconds limit) {
  // Uses the system's clock and not net_now, because a clock stepped by hand might not advance
  // while this loop waits.
  auto end = std::chrono::steady_clock::now() + limit;
  while (RUNNING_THREADS.load() > 0) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

void start_net_thread(std::unique_ptr<DatagramSocket> socket, StopFlag stop, std::optional<HostTarget> target) {
  // Taken here, so that a wait right after the start already sees it.
  auto mark = std::make_shared<RunningMark>();
  try {
    std::thread thread([socket = std::move(socket), stop, target, mark]() mutable {
      pthread_setname_np(pthread_self(), "brax-net");
      net_thread_main(std::move(socket), std::move(stop), std::move(target));
      // The socket was moved into net_thread_main and is destroyed by now, so the count drops only
      // after this thread has let it go.
      mark.reset();
    });
    // Nobody joins the thread; its end is seen through the count alone.
    thread.detach();
  } catch (const std::system_error& error) {
    std::string message = std::string("cannot start network thread: ") + error.what();
    fatal_exit(message.c_str());
  }
}

}  // namespace tolmar
