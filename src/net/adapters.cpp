/*
 * Turns the system's raw adapter records into the lists and single answers the network code asks
 * for. query_system_adapters feeds local_adapters_from, which filters and marks the records; the
 * default route is then found by matching its interface index against that list. The address
 * arithmetic works on 32-bit values with the first octet on top. No state is kept between calls.
 */
#include "net/adapters.h"

#include <algorithm>
#include <string_view>

#include "net/address_class.h"
#include "net/udp_socket.h"
#include "runtime/text_scan.h"

namespace tolmar {

namespace {

// Words in an adapter's names that mark a VPN or tunnel client.
constexpr std::string_view VPN_WORDS[] = {"vpn", "tap-", "wireguard", "wintun", "tunnel", "openvpn", "nordlynx"};

// The text is lowered first and the words are stored in lower case, so "TAP-Windows Adapter"
// matches "tap-".
bool holds_vpn_word(std::string_view text) {
  std::string lower = lower_ascii(text);
  return std::any_of(std::begin(VPN_WORDS), std::end(VPN_WORDS),
                     [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

bool usable_unicast(const Ipv4Address& a) { return a[0] != 127 && !(a[0] == 169 && a[1] == 254); }

uint32_t to_u32(const Ipv4Address& a) {
  return uint32_t(a[0]) << 24 | uint32_t(a[1]) << 16 | uint32_t(a[2]) << 8 | uint32_t(a[3]);
}

Ipv4Address from_u32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

// Public first; then, among the rest, those with no sign of a second NAT.
struct RouterRank {
  bool is_public;
  bool second;
};

RouterRank rank_of(const RouterInfo& router) {
  bool is_public = router.internet_address && is_public_ipv4(*router.internet_address);
  // A known address that is not public means another NAT lies beyond this router. Without a known
  // address, a router found in front is the only sign.
  bool second = router.internet_address ? !is_public : router.router_in_front.has_value();
  return {is_public, second};
}

}  // namespace

bool is_vpn_adapter(const SystemAdapter& adapter) {
  if (adapter.kind == LinkKind::ppp || adapter.kind == LinkKind::tunnel) return true;
  return holds_vpn_word(adapter.description) || holds_vpn_word(adapter.name);
}

Ipv4Address broadcast_address(const Ipv4Address& address, uint8_t prefix_length) {
  uint32_t prefix = std::min<uint32_t>(prefix_length, 32);
  uint32_t host_mask = prefix == 0 ? 0xFFFFFFFFu : prefix == 32 ? 0 : (1u << (32 - prefix)) - 1;
  return from_u32(to_u32(address) | host_mask);
}

bool same_ipv4_network(const Ipv4Address& address, uint8_t prefix_length, const Ipv4Address& other) {
  uint32_t prefix = std::min<uint32_t>(prefix_length, 32);
  uint32_t mask = prefix == 0 ? 0 : ~uint32_t(0) << (32 - prefix);
  return (to_u32(address) & mask) == (to_u32(other) & mask);
}

// An adapter with two usable addresses gives two records with the same name, index and gateway, in
// the system's order.
std::vector<LocalAdapter> local_adapters_from(const std::vector<SystemAdapter>& adapters) {
  std::vector<LocalAdapter> out;
  for (const SystemAdapter& adapter : adapters) {
    if (!adapter.up || adapter.kind == LinkKind::loopback) continue;
    bool vpn = is_vpn_adapter(adapter);
    for (const SystemAddress& a : adapter.addresses) {
      if (!usable_unicast(a.address)) continue;
      out.push_back({adapter.name, a.address, broadcast_address(a.address, a.prefix_length), adapter.interface_index,
                     adapter.gateway, vpn, std::min<uint8_t>(a.prefix_length, 32)});
    }
  }
  return out;
}

std::vector<LocalAdapter> list_adapters() { return local_adapters_from(query_system_adapters()); }

std::optional<LocalAdapter> default_route_adapter() {
  auto index = best_interface_toward(ROUTE_PROBE_IPV4);
  if (!index) return std::nullopt;
  // The first record with the index wins when the adapter has several addresses. The route and the
  // list are separate queries, so an adapter that went down between them, or has no usable
  // address, gives no answer.
  for (LocalAdapter& adapter : list_adapters())
    if (adapter.interface_index == *index) return std::move(adapter);
  return std::nullopt;
}

std::vector<Ipv4Interface> ipv4_interfaces_from(const std::vector<LocalAdapter>& adapters) {
  std::vector<Ipv4Interface> out;
  for (const LocalAdapter& adapter : adapters)
    if (!adapter.is_vpn) out.push_back({adapter.name, adapter.address, adapter.broadcast, adapter.prefix_length});
  return out;
}

std::vector<Ipv4Interface> local_ipv4_list() { return ipv4_interfaces_from(list_adapters()); }

std::optional<std::array<uint8_t, 16>> outgoing_ipv6_address() {
  // The mask keeps the top three bits: 0x26 gives 0x20 and passes, while link-local 0xFE and
  // unique local 0xFD give 0xE0 and do not.
  auto local = local_address_toward(SocketAddress::ipv6(ROUTE_PROBE_IPV6, ROUTE_PROBE_PORT));
  // Only a global unicast address (2000::/3) is one the internet can answer.
  if (!local || local->is_ipv4() || (local->bytes[0] & 0xE0) != 0x20) return std::nullopt;
  return local->bytes;
}

std::optional<std::string> default_route_vpn_name() {
  auto adapter = default_route_adapter();
  if (!adapter || !adapter->is_vpn) return std::nullopt;
  return adapter->name;
}

// Equal ranks answer false both ways, as a sort's comparison must.
bool rank_router_result(const RouterInfo& a, const RouterInfo& b) {
  RouterRank ra = rank_of(a);
  RouterRank rb = rank_of(b);
  if (ra.is_public != rb.is_public) return ra.is_public;
  return !ra.second && rb.second;
}

}  // namespace tolmar
