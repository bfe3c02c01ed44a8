// The NAT-PMP client.
#include "net/natpmp.h"

#include <chrono>

#include "net/udp_socket.h"

namespace tolmar {

namespace {

constexpr int TRIES = 3;
// Three tries of this length make a silent gateway cost about 750 ms.
constexpr std::chrono::milliseconds TRY_WAIT{250};
constexpr uint8_t OPCODE_MAP_UDP = 1;
constexpr uint8_t ANSWER_BIT = 0x80;

enum class Heard : uint8_t { nothing, answer };

// Waits one try's time for a datagram from the gateway; others are passed over.
Heard wait_for_gateway(DatagramSocket& socket, const SocketAddress& gateway, std::span<uint8_t> buffer,
                       size_t& length) {
  // A fixed end for the whole try, so datagrams from other senders cannot prolong it.
  auto end = std::chrono::steady_clock::now() + TRY_WAIT;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // The cast rounds down, so a remainder under one millisecond ends the try.
    if (left.count() <= 0) return Heard::nothing;
    ReceiveOutcome got = socket.receive_wait(buffer, left);
    if (got.status == ReceiveStatus::datagram && got.from == gateway) {
      length = got.length;
      return Heard::answer;
    }
    // An error ends this try only; natpmp_map_port then sends the request again while tries
    // remain.
    if (got.status == ReceiveStatus::error) return Heard::nothing;
  }
}

}  // namespace

std::array<uint8_t, 12> natpmp_request(uint16_t port, uint32_t lifetime_seconds) {
  // Numbers go high byte first. Port 23513 is 0x5BD9 and becomes 0x5B, 0xD9, written once as the
  // internal and once as the external port.
  return {0,
          OPCODE_MAP_UDP,
          0,
          0,
          static_cast<uint8_t>(port >> 8),
          static_cast<uint8_t>(port),
          static_cast<uint8_t>(port >> 8),
          static_cast<uint8_t>(port),
          static_cast<uint8_t>(lifetime_seconds >> 24),
          static_cast<uint8_t>(lifetime_seconds >> 16),
          static_cast<uint8_t>(lifetime_seconds >> 8),
          static_cast<uint8_t>(lifetime_seconds)};
}

std::optional<uint16_t> natpmp_read_answer(std::span<const uint8_t> answer) {
  // A success answer has 16 bytes, the request's opcode with the top bit set (0x81) and a result
  // code of zero in bytes 2 and 3.
  if (answer.size() != 16 || answer[1] != (ANSWER_BIT | OPCODE_MAP_UDP) || answer[2] != 0 || answer[3] != 0)
    return std::nullopt;
  return static_cast<uint16_t>(answer[10] << 8 | answer[11]);
}

std::optional<uint16_t> natpmp_map_port(const Ipv4Address& gateway, uint16_t port, uint32_t lifetime_seconds) {
  UdpOpenResult opened = open_udp_socket(SocketAddress::ipv4(0, 0, 0, 0, 0), DualStack::off);
  if (!opened.socket) return std::nullopt;
  SocketAddress to = SocketAddress::ipv4(gateway, NATPMP_PORT);
  auto request = natpmp_request(port, lifetime_seconds);
  for (int attempt = 0; attempt < TRIES; ++attempt) {
    (void)opened.socket->send_to(to, request);
    // Roomier than an answer, so that a longer datagram shows as one.
    uint8_t buffer[64];
    size_t length = 0;
    // The first datagram from the gateway settles the matter: a refusal returns none without
    // another try.
    if (wait_for_gateway(*opened.socket, to, buffer, length) == Heard::answer)
      return natpmp_read_answer(std::span<const uint8_t>(buffer, length));
  }
  return std::nullopt;
}

}  // namespace tolmar
