// This build sends no STUN requests yet, so no answer can be one of ours.
#include "net/stun.h"

namespace tolmar {

void handle_stun_answer(NetSession& session, const SocketAddress& from, std::span<const uint8_t> bytes) {}

}  // namespace tolmar
