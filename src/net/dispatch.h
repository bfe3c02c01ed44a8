#pragma once
// The dispatcher of received datagrams: every datagram the network thread
// drains from the game socket comes here, under the NET_STATE lock, and is
// handed on by its type and its sender.
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "net/session.h"

namespace tolmar {

// The port self-test's token (0 matches nothing) and the mark set when a
// probe carrying it comes back. Written without the session lock.
extern std::atomic<uint32_t> PORT_PROBE_TOKEN;
extern std::atomic<bool> PORT_PROBE_RETURNED;

// Host addresses a joiner learns from hellos: at most this many, so that
// strangers cannot grow the list or make it send join requests at will.
inline constexpr size_t MAX_HOST_ADDRESSES = 16;

void handle_datagram(NetSession& session, const SocketAddress& from, std::span<const uint8_t> bytes);

// The position in `peers` of the peer at `address`, gone ones included.
std::optional<size_t> find_peer(const NetSession& session, const SocketAddress& address);

}  // namespace tolmar
