// The public-address STUN client: its own socket and exchange, apart from
// the session's STUN on the game socket.
#include <array>
#include <chrono>

#include "net/public_address.h"
#include "net/system_random.h"
#include "net/udp_socket.h"

namespace tolmar {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto ANSWER_WAIT = 700ms;
constexpr int TRIES_PER_SERVER = 2;
constexpr std::array<uint8_t, 4> MAGIC_COOKIE = {0x21, 0x12, 0xA4, 0x42};
constexpr uint16_t XOR_MAPPED_ADDRESS = 0x0020;
constexpr uint16_t MAPPED_ADDRESS = 0x0001;

using TransactionId = std::array<uint8_t, 12>;

enum class AnswerRead : uint8_t { address, no_address, malformed };

struct ReadAnswer {
  AnswerRead kind = AnswerRead::no_address;
  Ipv4Address address{};
};

std::array<uint8_t, 20> binding_request(const TransactionId& id) {
  std::array<uint8_t, 20> request{0x00, 0x01, 0x00, 0x00};
  std::copy(MAGIC_COOKIE.begin(), MAGIC_COOKIE.end(), request.begin() + 4);
  std::copy(id.begin(), id.end(), request.begin() + 8);
  return request;
}

uint16_t be16(std::span<const uint8_t> bytes, size_t at) { return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]); }

ReadAnswer read_answer(std::span<const uint8_t> answer) {
  size_t at = 20;
  while (at + 4 <= answer.size()) {
    uint16_t type = be16(answer, at);
    uint16_t length = be16(answer, at + 2);
    size_t value = at + 4;
    if (value + length > answer.size()) return {AnswerRead::malformed, {}};
    if ((type == XOR_MAPPED_ADDRESS || type == MAPPED_ADDRESS) && length >= 8 && answer[value + 1] == 1) {
      ReadAnswer out{AnswerRead::address, {}};
      for (size_t i = 0; i < 4; ++i)
        out.address[i] = answer[value + 4 + i] ^ (type == XOR_MAPPED_ADDRESS ? MAGIC_COOKIE[i] : 0);
      return out;
    }
    at = value + ((length + 3u) & ~3u);
  }
  return {};
}

std::optional<SocketAddress> first_ipv4(const std::string& server) {
  size_t colon = server.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string port = server.substr(colon + 1);
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  unsigned long number = std::stoul(port);
  if (number > 65535) return std::nullopt;
  for (const SocketAddress& a : resolve_host(server.substr(0, colon), static_cast<uint16_t>(number)))
    if (a.is_ipv4()) return a;
  return std::nullopt;
}

// One wait for the server's answer carrying our id; other datagrams are
// passed over until the wait ends.
std::optional<ReadAnswer> wait_for_answer(DatagramSocket& socket, const SocketAddress& server,
                                          const TransactionId& id) {
  auto end = Clock::now() + ANSWER_WAIT;
  std::array<uint8_t, 512> buffer;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    ReceiveOutcome got = socket.receive_wait(buffer, left);
    if (got.status == ReceiveStatus::error) return std::nullopt;
    if (got.status != ReceiveStatus::datagram || !(got.from == server) || got.length < 24) continue;
    if (!std::equal(id.begin(), id.end(), buffer.begin() + 8)) continue;
    return read_answer(std::span<const uint8_t>(buffer.data(), got.length));
  }
}

}  // namespace

std::optional<std::string> stun_public_address(const std::vector<std::string>& servers) {
  UdpOpenResult opened = open_udp_socket(SocketAddress::ipv4(0, 0, 0, 0, 0), DualStack::off);
  if (!opened.socket) return std::nullopt;
  // Random, so that nobody can answer an exchange they did not see.
  TransactionId id;
  int error = 0;
  if (!fill_system_random(id, &error)) return std::nullopt;
  auto request = binding_request(id);
  for (const std::string& text : servers) {
    auto server = first_ipv4(text);
    if (!server) continue;
    for (int attempt = 0; attempt < TRIES_PER_SERVER; ++attempt) {
      (void)opened.socket->send_to(*server, request);
      auto answer = wait_for_answer(*opened.socket, *server, id);
      if (!answer) continue;
      if (answer->kind == AnswerRead::malformed) return std::nullopt;
      if (answer->kind == AnswerRead::address) return ipv4_text(answer->address);
    }
  }
  return std::nullopt;
}

}  // namespace tolmar
