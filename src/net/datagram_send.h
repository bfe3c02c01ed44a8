#pragma once
// Sending game datagrams from the session's socket, under the NET_STATE
// lock. Sends never block: a datagram that cannot go out is lost, counted,
// and its kind of failure logged once per run.
#include <atomic>
#include <cstdint>
#include <span>

#include "net/datagrams.h"
#include "net/session.h"

namespace tolmar {

// Failed sends since the last join started (the joiner's time-out reads it).
extern std::atomic<uint32_t> SEND_FAILURES;

void send_datagram(NetSession& session, const SocketAddress& to, std::span<const uint8_t> bytes);

// A join request to `to`; stamps last_join_request.
void send_join_request(NetSession& session, const SocketAddress& to);
// A join reply to the peer at `peer_pos`, carrying and then clearing its
// echoed clock; stamps its last_sent.
void send_join_reply(NetSession& session, size_t peer_pos);
// The peer's acknowledgement (also a keep-alive); stamps its last_sent.
void send_ack(NetSession& session, size_t peer_pos);
// The close datagram, three times, to every peer that is not gone.
void send_close(NetSession& session, CloseReason reason);

}  // namespace tolmar
