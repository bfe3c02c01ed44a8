#pragma once
// Address classes of IPv4: which addresses are public, and the small
// questions built on them about routers and this machine's route out.
#include <optional>
#include <string>
#include <string_view>

#include "net/address.h"
#include "net/router_info.h"

namespace tolmar {

// False for 0.0.0.0 and the private, loopback, link-local and carrier-grade
// NAT ranges; every other address (multicast and broadcast too) is public.
bool is_public_ipv4(const Ipv4Address& address);

// Exactly "a.b.c.d": four decimal octets of at most 255, no leading zeros,
// nothing around them.
std::optional<Ipv4Address> parse_dotted_ipv4(std::string_view text);
// "Some(a.b.c.d)" or "None", as the router log lines write optional addresses.
std::string optional_ipv4_text(const std::optional<Ipv4Address>& address);

// The router sits behind another NAT, as far as this machine can tell.
bool is_private_adapter_address(const RouterInfo& router);
// The router reported a public internet address.
bool is_public_adapter_address(const RouterInfo& router);

// The local IPv4 address from which the machine reaches the internet.
std::optional<Ipv4Address> default_route_ipv4();
// The gateway of the default-route adapter.
std::optional<Ipv4Address> default_gateway_ipv4();

}  // namespace tolmar
