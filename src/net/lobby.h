#pragma once
// Before a game: the session timer that the network thread runs every
// round, the host's answer to join requests, the joiner's handling of join
// replies, the launcher's start of a hosted game, and the name lists of the
// notices. Everything but start_hosted_game runs with NET_STATE held.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/session.h"

namespace tolmar {

// Hole-punch targets: at most this many taken from one relay message, and
// at most this many held at once.
inline constexpr size_t MAX_PUNCH_TARGETS_PER_MESSAGE = 8;
inline constexpr size_t MAX_PUNCH_TARGETS = 32;

// The timers of the session's state: time-outs, resends of join requests,
// join replies, hellos and game starts, and the game's peer timers.
void session_tick(NetSession& session);

// Host: a join request from `from`; `known` is its position when it is a peer.
void answer_join_request(NetSession& session, const SocketAddress& from, std::optional<size_t> known,
                         std::span<const uint8_t> body);
// Joiner: a join reply from `from`.
void handle_join_reply(NetSession& session, const SocketAddress& from, std::span<const uint8_t> body);

// Moves the session into the game. The game's inbound queues start empty
// there: nothing received before may reach it.
void enter_game(NetSession& session);

// The launcher's start command: takes the lock itself. Does nothing unless
// this side hosts a lobby with at least one joiner.
void start_hosted_game();

// Peers not gone that delivered no game message for more than a second.
std::vector<std::string> silent_peer_names(const std::vector<Peer>& peers);
// Peers that have not acknowledged the game start.
std::vector<std::string> unacknowledged_peer_names(const std::vector<Peer>& peers);
std::string join_names(const std::vector<std::string>& names);

// An IPv4 (or IPv4-mapped) address of a private or link-local range.
bool is_private_host_address(const SocketAddress& address);

// Adds joiner addresses to greet until `deadline`, in the form the socket
// sends to; addresses already held keep their deadline. Bounded by the two
// limits above.
void add_punch_targets(NetSession& session, std::span<const SocketAddress> addresses, NetInstant deadline);

}  // namespace tolmar
