#pragma once
// Reliable ordered delivery of the game's messages between the host and
// each joiner: per-peer sequence numbers, a resend queue sent whole in every
// batch, cumulative acknowledgements, a bounded reorder buffer, the host's
// forwarding between joiners, and the rules that declare a peer gone. All of
// it runs under the NET_STATE lock.
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/datagrams.h"
#include "net/session.h"

namespace tolmar {

inline constexpr size_t MAX_REORDER_ENTRIES = 4096;
// The game's quit message, posted for a departed player.
inline constexpr uint8_t QUIT_MESSAGE = 255;

enum class QueueResult : uint8_t { sent, peer_gone, too_long, no_peer };

// Queues a message for the peer at `peer_pos` and sends a batch at once. A
// payload over MAX_RELIABLE_PAYLOAD could never fit a batch and would stall
// the queue behind it: it is refused (logged once per run).
QueueResult queue_reliable(NetSession& session, size_t peer_pos, uint8_t sender, uint8_t dest,
                           std::vector<uint8_t> payload);
// One reliable datagram with as much of the peer's queue as fits, oldest
// first; an empty queue still sends the bare acknowledgement and count 0.
void send_reliable_batch(NetSession& session, size_t peer_pos);
// Removes what `ack` acknowledges and updates the peer's round-trip time.
void handle_ack(std::vector<Peer>& peers, size_t peer_pos, uint32_t ack);
// The entries of a reliable datagram from the peer at `peer_pos`: delivered
// in order, early ones held back, duplicates dropped; then acknowledged.
// Only in the game, and only entries the peer may write (see
// entry_allowed); the others are dropped, counted in REJECTED_ENTRIES, and
// leave the sequence where it was. A starting host takes a joiner's own
// message as proof that its game start arrived.
void receive_reliable_entries(NetSession& session, size_t peer_pos, const ReliableDatagram& datagram);
// Whether `peer` may have written `entry`: a joiner speaks only as its own
// player; the host as itself or forwarding another player's message, and
// then only to this player.
bool entry_allowed(const NetSession& session, const Peer& peer, const ReliableEntry& entry);
// Forwards a message to another joiner (host) or queues it for the game; a
// quit message is the network layer's own and is dropped from a peer.
void deliver_game_message(NetSession& session, size_t peer_pos, uint8_t sender, uint8_t dest,
                          std::vector<uint8_t> payload);
// Records the first departure text and posts one quit message per session.
void post_departure(NetSession& session, uint8_t player_index, std::string text);
// Lobby: removes the peers silent for 6 s or more.
void prune_silent_peers(std::vector<Peer>& peers);
// Game: the silence, resend and keep-alive rules for every peer not gone.
void game_peer_timers(NetSession& session);
// 1.5 round trips (150 ms before any sample), kept within 30..500 ms.
uint32_t resend_interval_ms(float ping_ms);

// The dispatcher's entry points for a DGRAM_RELIABLE or DGRAM_ACK body from
// the known peer at `peer_pos`. A body too short for its acknowledgement is
// dropped and counted in MALFORMED_DATAGRAMS, as is a reliable datagram
// whose entries run past its end (its complete entries still count).
void handle_reliable_datagram(NetSession& session, size_t peer_pos, std::span<const uint8_t> body);
void handle_ack_datagram(NetSession& session, size_t peer_pos, std::span<const uint8_t> body);
// A reliable datagram from an address that is no peer (a stranger, or a
// peer pruned meanwhile): its entries are counted and dropped.
void reject_foreign_entries(std::span<const uint8_t> body);

extern std::atomic<uint32_t> MALFORMED_DATAGRAMS;
// Reliable entries dropped because their sender may not speak for the player
// they name, or because they came before the game could take them.
extern std::atomic<uint32_t> REJECTED_ENTRIES;

}  // namespace tolmar
