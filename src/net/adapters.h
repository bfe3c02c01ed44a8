#pragma once
// The machine's own network as hosting, joining, LAN discovery, router
// discovery and the launcher ask about it: IPv4 adapters that are up with
// their broadcast addresses and gateways, which of them is a VPN or tunnel,
// which carries the default route, and the global IPv6 address the machine
// sends from. Every call asks the system afresh; any thread may call.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/address.h"
#include "net/router_info.h"

namespace tolmar {

// The public name resolvers toward which the routes are looked up; nothing
// is ever sent to them.
inline constexpr uint16_t ROUTE_PROBE_PORT = 53;
inline constexpr Ipv4Address ROUTE_PROBE_IPV4 = {1, 1, 1, 1};
inline constexpr std::array<uint8_t, 16> ROUTE_PROBE_IPV6 = {0x26, 0x06, 0x47, 0x00, 0x47, 0x00, 0, 0,
                                                             0,    0,    0,    0,    0,    0,    0x11, 0x11};

// One IPv4 unicast address of one adapter that is up.
struct LocalAdapter {
  std::string name;
  Ipv4Address address{};
  Ipv4Address broadcast{};
  uint32_t interface_index = 0;
  std::optional<Ipv4Address> gateway;
  bool is_vpn = false;
  uint8_t prefix_length = 32;  // of the address's own network
};

struct Ipv4Interface {
  std::string name;
  Ipv4Address address{};
  std::optional<Ipv4Address> broadcast;
  uint8_t prefix_length = 32;
};

// Whether `other` lies in the network of `address`/`prefix_length`.
bool same_ipv4_network(const Ipv4Address& address, uint8_t prefix_length, const Ipv4Address& other);

// What the system reports of one adapter, before the rules below apply.
enum class LinkKind : uint8_t { other, loopback, ppp, tunnel };
struct SystemAddress {
  Ipv4Address address{};
  uint8_t prefix_length = 32;
};
struct SystemAdapter {
  std::string name;
  std::string description;
  LinkKind kind = LinkKind::other;
  bool up = false;
  uint32_t interface_index = 0;
  std::optional<Ipv4Address> gateway;
  std::vector<SystemAddress> addresses;
};

// From the system's records: adapters that are up and not loopback, one
// record per usable IPv4 address (no 127/8, no 169.254/16), VPN marked.
std::vector<LocalAdapter> local_adapters_from(const std::vector<SystemAdapter>& adapters);
bool is_vpn_adapter(const SystemAdapter& adapter);
// The records that are not VPNs, as interfaces.
std::vector<Ipv4Interface> ipv4_interfaces_from(const std::vector<LocalAdapter>& adapters);
// The address with every host bit of its prefix set.
Ipv4Address broadcast_address(const Ipv4Address& address, uint8_t prefix_length);

std::vector<LocalAdapter> list_adapters();
std::optional<LocalAdapter> default_route_adapter();
// The adapters that are not VPNs.
std::vector<Ipv4Interface> local_ipv4_list();
std::optional<std::array<uint8_t, 16>> outgoing_ipv6_address();
// The default-route adapter's name when it is a VPN.
std::optional<std::string> default_route_vpn_name();

// Router discovery's order: true when `a` goes before `b`.
bool rank_router_result(const RouterInfo& a, const RouterInfo& b);

// --- the system's side (linux_netlink.cpp) ---

// Every adapter in the system's order, with its IPv4 addresses; empty on
// any failure.
std::vector<SystemAdapter> query_system_adapters();
// The interface the system would send through toward `destination`.
std::optional<uint32_t> best_interface_toward(const Ipv4Address& destination);

}  // namespace tolmar
