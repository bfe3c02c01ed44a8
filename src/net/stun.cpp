/*
 * Learns the address the internet sees for the game socket and combines it with this machine's own
 * addresses. The gathering thread resolves the servers, sends requests through the session's
 * socket, then polls session.public_address. The answer handler fills that field from an answer
 * that matches the asked servers and the latest transaction id. Session state is read and written
 * under the net state lock, and the gatherer checks its stop flag against the session's each time
 * it takes the lock, so a replaced session is left alone.
 */
#include "net/stun.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "net/adapters.h"
#include "net/datagram_send.h"
#include "net/system_random.h"
#include "net/udp_socket.h"
#include "runtime/net_log.h"

namespace tolmar {

namespace {

using namespace std::chrono_literals;

constexpr uint16_t XOR_MAPPED_ADDRESS = 0x0020;
constexpr uint16_t MAPPED_ADDRESS = 0x0001;
constexpr uint8_t FAMILY_IPV4 = 0x01;
// The 20-byte header plus one 4-byte attribute header; anything shorter cannot hold an attribute.
constexpr size_t MIN_ANSWER_BYTES = 24;
// 40 steps of 50 ms bound the wait at about 2 s; the second request goes out at step 10, after
// about 500 ms.
constexpr int WAIT_STEPS = 40;
constexpr int RESEND_AT_STEP = 10;
constexpr auto WAIT_STEP = 50ms;

// The caller must make sure that at + 1 lies inside the bytes; there is no bounds check here.
uint16_t be16(std::span<const uint8_t> bytes, size_t at) { return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]); }

// The address of a mapped-address value of the IPv4 family.
SocketAddress mapped_value(uint16_t type, std::span<const uint8_t> value) {
  // The value holds a reserved byte, the family, the port at offset 2 and the address at offset 4,
  // so it must be at least 8 bytes long. In the XOR form the port is masked with the cookie's
  // first two bytes: 0x112B ^ 0x2112 gives 0x3039, port 12345.
  bool xored = type == XOR_MAPPED_ADDRESS;
  uint16_t port = be16(value, 2);
  if (xored) port ^= static_cast<uint16_t>(STUN_MAGIC_COOKIE[0] << 8 | STUN_MAGIC_COOKIE[1]);
  Ipv4Address address{};
  for (size_t k = 0; k < 4; ++k) address[k] = static_cast<uint8_t>(value[4 + k] ^ (xored ? STUN_MAGIC_COOKIE[k] : 0));
  return SocketAddress::ipv4(address, port);
}

// Compares with the addresses exactly as they were sent to, which on a dual-stack socket is the
// IPv4-mapped form.
bool is_server_asked(const NetSession& session, const SocketAddress& from) {
  const auto& asked = session.stun_servers_asked;
  return std::find(asked.begin(), asked.end(), from) != asked.end();
}

// Asks again under the lock, when the session is still the one gathering.
void request_under_lock(const std::vector<SocketAddress>& servers, const StopFlag& stop) {
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  if (session && session->stop_flag.same_as(stop)) send_stun_requests(*session, servers);
}

bool public_address_known(const StopFlag& stop) {
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  return session && session->stop_flag.same_as(stop) && session->public_address;
}

}  // namespace

std::vector<std::string> stun_servers() {
  const char* set = std::getenv("TOLMAR_STUN_SERVERS");
  if (!set) return {DEFAULT_STUN_SERVERS.begin(), DEFAULT_STUN_SERVERS.end()};
  std::vector<std::string> out;
  std::string current;
  // The terminating zero also acts as a separator, so the last entry is stored before returning.
  // Empty pieces are dropped: "a:1, b:2" gives two entries, although a comma and a blank stand
  // between them.
  for (const char* c = set;; ++c) {
    if (*c == '\0' || *c == ',' || *c == ' ' || *c == '\t') {
      if (!current.empty()) out.push_back(current);
      current.clear();
      if (*c == '\0') return out;
    } else {
      current += *c;
    }
  }
}

StunTransactionId new_stun_transaction_id() {
  StunTransactionId id{};
  fill_system_random_or_exit(id, "make a STUN request");
  return id;
}

std::array<uint8_t, STUN_HEADER_BYTES> build_stun_binding_request(const StunTransactionId& id) {
  // Type 0x0001 and length 0, as no attributes follow; the remaining bytes start as zero and are
  // filled by the two copies.
  std::array<uint8_t, STUN_HEADER_BYTES> request{0x00, 0x01, 0x00, 0x00};
  std::copy(STUN_MAGIC_COOKIE.begin(), STUN_MAGIC_COOKIE.end(), request.begin() + 4);
  std::copy(id.begin(), id.end(), request.begin() + 8);
  return request;
}

bool is_stun_binding_success(std::span<const uint8_t> bytes) {
  // The size test comes first because the later tests read up to byte 7 without checking.
  return bytes.size() >= STUN_HEADER_BYTES && bytes[0] == 0x01 && bytes[1] == 0x01 &&
         std::equal(STUN_MAGIC_COOKIE.begin(), STUN_MAGIC_COOKIE.end(), bytes.begin() + 4);
}

StunMapped read_stun_mapped_address(std::span<const uint8_t> bytes) {
  // The header's length field is not trusted: attributes run to the end.
  size_t at = STUN_HEADER_BYTES;
  while (bytes.size() >= at + 4) {
    uint16_t type = be16(bytes, at);
    uint16_t length = be16(bytes, at + 2);
    // The loop condition keeps this subtraction from wrapping. A length that reaches past the end
    // leaves no reliable place for the next attribute, so reading stops.
    if (bytes.size() - at - 4 < length) return {StunMapping::overrun, {}};
    std::span<const uint8_t> value = bytes.subspan(at + 4, length);
    if ((type == XOR_MAPPED_ADDRESS || type == MAPPED_ADDRESS) && length >= 8 && value[1] == FAMILY_IPV4)
      return {StunMapping::found, mapped_value(type, value)};
    // Values are padded to a multiple of four: length 5 advances by 4 + 8 = 12 bytes. If the last
    // padding is absent, the position passes the end and the loop condition stops there.
    at += 4 + ((length + 3u) & ~size_t{3});
  }
  return {StunMapping::none, {}};
}

std::vector<SocketAddress> resolve_ipv4(const std::vector<std::string>& texts) {
  std::vector<SocketAddress> out;
  for (const std::string& text : texts) {
    // The last colon splits host from port.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) continue;
    char* end = nullptr;
    unsigned long port = std::strtoul(text.c_str() + colon + 1, &end, 10);
    // An empty port needs its own test, since strtoul would return 0 with the end pointer at the
    // terminator and look like a success.
    if (colon + 1 == text.size() || *end != '\0' || port > 0xFFFF) continue;
    for (const SocketAddress& found : resolve_host(text.substr(0, colon), static_cast<uint16_t>(port)))
      if (found.is_ipv4()) {
        out.push_back(found);
        break;
      }
  }
  return out;
}

void send_stun_requests(NetSession& session, const std::vector<SocketAddress>& servers) {
  // Each round replaces the id and the list of servers, so a late answer to an earlier round no
  // longer matches and is ignored.
  session.stun_transaction_id = new_stun_transaction_id();
  auto request = build_stun_binding_request(session.stun_transaction_id);
  session.stun_servers_asked.clear();
  for (const SocketAddress& server : servers) {
    SocketAddress to = session.dual_stack ? to_ipv4_mapped(server) : server;
    // Stored in the form used for sending, because the sender of an answer is compared with this
    // list.
    session.stun_servers_asked.push_back(to);
    send_datagram(session, to, request);
  }
}

void handle_stun_answer(NetSession& session, const SocketAddress& from, std::span<const uint8_t> bytes) {
  // The length test also covers the id comparison below, which reads bytes 8 to 19. Message type
  // and cookie are not tested here; the caller must have done that.
  if (bytes.size() < MIN_ANSWER_BYTES || !is_server_asked(session, from)) return;
  if (!std::equal(session.stun_transaction_id.begin(), session.stun_transaction_id.end(), bytes.begin() + 8)) return;
  StunMapped mapped = read_stun_mapped_address(bytes);
  if (mapped.outcome != StunMapping::found) return;
  // Logs only a first or changed address, so repeated answers from several servers do not repeat
  // the line.
  if (!session.public_address || !(*session.public_address == mapped.address))
    net_log("net: internet sees this game at " + address_text(mapped.address));
  session.public_address = mapped.address;
}

std::vector<std::string> gather_own_addresses(const StopFlag& stop) {
  std::vector<SocketAddress> servers = resolve_ipv4(stun_servers());
  request_under_lock(servers, stop);
  for (int step = 0; step < WAIT_STEPS; ++step) {
    // The lock is held only for the check and not during the sleep, so the answer handler can run
    // in between.
    if (stop.is_set() || public_address_known(stop)) break;
    // The network thread may have started after the first requests went.
    if (step == RESEND_AT_STEP) request_under_lock(servers, stop);
    std::this_thread::sleep_for(WAIT_STEP);
  }
  // The system is asked before the lock is taken: it never waits in there.
  auto ipv6 = outgoing_ipv6_address();
  std::vector<Ipv4Interface> lan = local_ipv4_list();
  NetStateGuard guard = lock_net_state();
  NetSession* session = guard.session();
  std::vector<std::string> out;
  // The session may have ended or been replaced during the wait; the result is then an empty list.
  if (!session || !session->stop_flag.same_as(stop)) return out;
  // The socket's actual port is preferred over the configured one. It goes with the IPv6 and LAN
  // addresses, while the public address carries the port the STUN server saw.
  uint16_t port = session->socket ? session->socket->local_port().value_or(session->port) : session->port;
  if (session->public_address) out.push_back(address_text(*session->public_address));
  if (session->dual_stack && ipv6) out.push_back(address_text(SocketAddress::ipv6(*ipv6, port)));
  for (const Ipv4Interface& entry : lan) out.push_back(address_text(SocketAddress::ipv4(entry.address, port)));
  return out;
}

}  // namespace tolmar
