#pragma once
// A socket address as the network layer holds it: IPv4 or IPv6, with the
// port in host order. Peers are matched to datagrams by equality of these.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmar {

enum class AddressFamily : uint8_t { ipv4, ipv6 };

// An IPv4 address alone, in network order.
using Ipv4Address = std::array<uint8_t, 4>;

// "a.b.c.d"
std::string ipv4_text(const Ipv4Address& address);

struct SocketAddress {
  AddressFamily family = AddressFamily::ipv4;
  // IPv4: the first 4 bytes; IPv6: all 16, in network order.
  std::array<uint8_t, 16> bytes{};
  uint16_t port = 0;
  uint32_t flowinfo = 0;  // IPv6 only
  uint32_t scope_id = 0;  // IPv6 only

  static SocketAddress ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port);
  static SocketAddress ipv4(const Ipv4Address& address, uint16_t port);
  static SocketAddress ipv6(const std::array<uint8_t, 16>& bytes, uint16_t port, uint32_t flowinfo = 0,
                            uint32_t scope_id = 0);

  bool is_ipv4() const { return family == AddressFamily::ipv4; }
  // ::ffff:a.b.c.d
  bool is_ipv4_mapped() const;
  // The IPv4 address behind an IPv4 address or an IPv4-mapped IPv6 one.
  std::optional<Ipv4Address> ipv4_octets() const;
};

// IPv4: address and port; IPv6: address, port, flow information and scope.
bool operator==(const SocketAddress& a, const SocketAddress& b);

// An IPv4 address as ::ffff:a.b.c.d with the same port, flow and scope 0;
// any other address unchanged.
SocketAddress to_ipv4_mapped(const SocketAddress& address);

// "a.b.c.d:port", or "[v6]:port" with "%scope" inside the brackets when the
// scope is set.
std::string address_text(const SocketAddress& address);
// The address alone, without port or brackets.
std::string host_text(const SocketAddress& address);
// The text forms come from the system's converters (posix_backend.cpp).
// Reads the numeric forms that address_text writes ("a.b.c.d:port",
// "[v6]:port", "[v6%scope]:port"); no name lookup.
std::optional<SocketAddress> parse_socket_address(std::string_view text);

}  // namespace tolmar
