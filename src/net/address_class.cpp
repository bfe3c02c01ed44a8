/*
 * Sorts IPv4 addresses into public and not public, applies that to what is known of a router, and
 * reads dotted text strictly. The two default-route questions go to the system through the socket
 * and adapter code.
 */
#include "net/address_class.h"

#include "net/adapters.h"
#include "net/udp_socket.h"

namespace tolmar {

bool is_public_ipv4(const Ipv4Address& a) {
  if (a == Ipv4Address{0, 0, 0, 0}) return false;
  if (a[0] == 10 || a[0] == 127) return false;
  if (a[0] == 169 && a[1] == 254) return false;
  // The mask keeps the upper four bits, so 172.16 to 172.31 match: 20 gives 16, while 32 stays 32.
  if (a[0] == 172 && (a[1] & 0xF0) == 16) return false;
  if (a[0] == 192 && a[1] == 168) return false;
  // The shared range of carrier NAT, 100.64 to 100.127: 100 masked with 0xC0 gives 64.
  if (a[0] == 100 && (a[1] & 0xC0) == 64) return false;
  return true;
}

std::optional<Ipv4Address> parse_dotted_ipv4(std::string_view text) {
  Ipv4Address out{};
  size_t at = 0;
  for (size_t octet = 0; octet < 4; ++octet) {
    if (octet > 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    size_t begin = at;
    uint32_t value = 0;
    // Stops after a fourth digit, enough to refuse the octet while the value stays at 9999 or
    // less.
    while (at < text.size() && at - begin < 4 && text[at] >= '0' && text[at] <= '9')
      value = value * 10 + static_cast<uint32_t>(text[at++] - '0');
    size_t digits = at - begin;
    if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text[begin] == '0')) return std::nullopt;
    out[octet] = static_cast<uint8_t>(value);
  }
  if (at != text.size()) return std::nullopt;
  return out;
}

std::string optional_ipv4_text(const std::optional<Ipv4Address>& address) {
  return address ? "Some(" + ipv4_text(*address) + ")" : "None";
}

// Not the opposite of is_public_adapter_address: with neither an internet address nor a router in
// front known, both answer false.
bool is_private_adapter_address(const RouterInfo& router) {
  if (router.internet_address) return !is_public_ipv4(*router.internet_address);
  return router.router_in_front.has_value();
}

bool is_public_adapter_address(const RouterInfo& router) {
  return router.internet_address && is_public_ipv4(*router.internet_address);
}

std::optional<Ipv4Address> default_route_ipv4() {
  auto local = local_address_toward(SocketAddress::ipv4(ROUTE_PROBE_IPV4, ROUTE_PROBE_PORT));
  if (!local || !local->is_ipv4()) return std::nullopt;
  return local->ipv4_octets();
}

std::optional<Ipv4Address> default_gateway_ipv4() {
  auto adapter = default_route_adapter();
  if (!adapter) return std::nullopt;
  // Empty too when the adapter is found but has no gateway.
  return adapter->gateway;
}

}  // namespace tolmar
