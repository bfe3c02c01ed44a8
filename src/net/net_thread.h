#pragma once
// The network thread of a session ("brax-net"): it resolves a typed host
// name, then drains the game socket, dispatches what arrived, runs the
// session's timers and writes the statistics line, until the session is
// gone or its stop flag is set.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/session.h"
#include "net/socket.h"

namespace tolmar {

// A host typed by the user, to be resolved by the thread.
struct HostTarget {
  std::string host;
  uint16_t port = 0;
};

// At most this many datagrams are taken per round before the timers run.
inline constexpr size_t MAX_DATAGRAMS_PER_ROUND = 256;

// Starts the detached thread with its own handle of the game socket; ends
// the program when no thread can be made.
void start_net_thread(std::unique_ptr<DatagramSocket> socket, StopFlag stop, std::optional<HostTarget> target);
void net_thread_main(std::unique_ptr<DatagramSocket> socket, StopFlag stop, std::optional<HostTarget> target);
// Waits up to `limit` until no network thread holds a socket any more; true
// when none does. A stopped session's thread lets go of its handle of the
// game socket within a round, and the port must be free before a new
// session binds it again.
bool wait_for_net_threads(std::chrono::milliseconds limit);
// A higher priority for the calling thread (best effort).
void raise_net_thread_priority();

// The addresses in the form the game socket sends to: on a dual-stack
// socket all of them, IPv4 ones as IPv4-mapped IPv6; on an IPv4 socket only
// the IPv4 ones. The order stays.
std::vector<SocketAddress> reachable_addresses(const std::vector<SocketAddress>& addresses, bool dual_stack);

// The statistics line of a session in the game.
std::string net_stats_line(const NetSession& session);

}  // namespace tolmar
