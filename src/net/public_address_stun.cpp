// The public-address STUN client: its own socket and exchange, apart from
// the session's STUN on the game socket, with the message helpers shared.
#include <chrono>

#include "net/public_address.h"
#include "net/stun.h"
#include "net/udp_socket.h"

namespace tolmar {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto ANSWER_WAIT = 700ms;
constexpr int TRIES_PER_SERVER = 2;
constexpr size_t MIN_ANSWER_BYTES = 24;

// One wait for the server's answer carrying our id; other datagrams are
// passed over until the wait ends.
std::optional<StunMapped> wait_for_answer(DatagramSocket& socket, const SocketAddress& server,
                                          const StunTransactionId& id) {
  auto end = Clock::now() + ANSWER_WAIT;
  std::array<uint8_t, 512> buffer;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    ReceiveOutcome got = socket.receive_wait(buffer, left);
    if (got.status == ReceiveStatus::error) return std::nullopt;
    if (got.status != ReceiveStatus::datagram || !(got.from == server) || got.length < MIN_ANSWER_BYTES) continue;
    if (!std::equal(id.begin(), id.end(), buffer.begin() + 8)) continue;
    return read_stun_mapped_address(std::span<const uint8_t>(buffer.data(), got.length));
  }
}

}  // namespace

std::optional<std::string> stun_public_address(const std::vector<std::string>& servers) {
  UdpOpenResult opened = open_udp_socket(SocketAddress::ipv4(0, 0, 0, 0, 0), DualStack::off);
  if (!opened.socket) return std::nullopt;
  // Random, so that nobody can answer an exchange they did not see.
  StunTransactionId id = new_stun_transaction_id();
  auto request = build_stun_binding_request(id);
  for (const SocketAddress& server : resolve_ipv4(servers)) {
    for (int attempt = 0; attempt < TRIES_PER_SERVER; ++attempt) {
      (void)opened.socket->send_to(server, request);
      auto answer = wait_for_answer(*opened.socket, server, id);
      if (!answer) continue;
      if (answer->outcome == StunMapping::overrun) return std::nullopt;
      if (answer->outcome == StunMapping::found) return host_text(answer->address);
    }
  }
  return std::nullopt;
}

}  // namespace tolmar
