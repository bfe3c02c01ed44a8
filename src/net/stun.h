#pragma once
// STUN answers that arrive on the game socket: they tell the session the
// address under which the internet sees it.
#include <span>

#include "net/session.h"

namespace tolmar {

// A Binding Success answer: at least 20 bytes, type 0x0101 and the magic
// cookie at offset 4. Never a game datagram.
bool is_stun_binding_success(std::span<const uint8_t> bytes);
// Called under the lock for every such answer.
void handle_stun_answer(NetSession& session, const SocketAddress& from, std::span<const uint8_t> bytes);

}  // namespace tolmar
