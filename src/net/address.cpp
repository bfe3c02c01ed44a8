/*
 * Builds socket addresses, compares them and converts between plain IPv4 and its IPv4-mapped IPv6
 * form. Both families share one 16-byte array, so the family decides which bytes count. The
 * factories start from a zeroed address, which leaves the unused bytes, flow and scope at 0.
 */
#include "net/address.h"

#include <algorithm>

namespace tolmar {

namespace {

constexpr std::array<uint8_t, 12> MAPPED_PREFIX = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

}  // namespace

SocketAddress SocketAddress::ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
  SocketAddress out;
  out.family = AddressFamily::ipv4;
  out.bytes[0] = a;
  out.bytes[1] = b;
  out.bytes[2] = c;
  out.bytes[3] = d;
  out.port = port;
  return out;
}

SocketAddress SocketAddress::ipv4(const Ipv4Address& address, uint16_t port) {
  return ipv4(address[0], address[1], address[2], address[3], port);
}

SocketAddress SocketAddress::ipv6(const std::array<uint8_t, 16>& bytes, uint16_t port, uint32_t flowinfo,
                                  uint32_t scope_id) {
  SocketAddress out;
  out.family = AddressFamily::ipv6;
  out.bytes = bytes;
  out.port = port;
  out.flowinfo = flowinfo;
  out.scope_id = scope_id;
  return out;
}

bool SocketAddress::is_ipv4_mapped() const {
  return family == AddressFamily::ipv6 && std::equal(MAPPED_PREFIX.begin(), MAPPED_PREFIX.end(), bytes.begin());
}

std::optional<Ipv4Address> SocketAddress::ipv4_octets() const {
  // The octets sit at the front of a plain IPv4 address, but behind the 12-byte prefix of a mapped
  // one.
  size_t at = 0;
  if (is_ipv4_mapped()) {
    at = 12;
  } else if (!is_ipv4()) {
    return std::nullopt;
  }
  return Ipv4Address{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

std::string ipv4_text(const Ipv4Address& address) {
  return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
         std::to_string(address[3]);
}

bool operator==(const SocketAddress& a, const SocketAddress& b) {
  if (a.family != b.family || a.port != b.port) return false;
  if (a.is_ipv4()) return std::equal(a.bytes.begin(), a.bytes.begin() + 4, b.bytes.begin());
  return a.bytes == b.bytes && a.flowinfo == b.flowinfo && a.scope_id == b.scope_id;
}

SocketAddress to_ipv4_mapped(const SocketAddress& address) {
  // An IPv6 address, mapped or not, passes through, so converting twice does no harm.
  if (!address.is_ipv4()) return address;
  std::array<uint8_t, 16> bytes{};
  std::copy(MAPPED_PREFIX.begin(), MAPPED_PREFIX.end(), bytes.begin());
  std::copy(address.bytes.begin(), address.bytes.begin() + 4, bytes.begin() + 12);
  return SocketAddress::ipv6(bytes, address.port);
}

}  // namespace tolmar
