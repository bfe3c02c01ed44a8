#pragma once
// Router discovery: finds the home router's UPnP connection service on each
// IPv4 adapter (SSDP search, device description, external address) and
// whether a second router stands in front of it. A background check
// publishes its ranked list in ROUTER_STATUS for the launcher and for port
// forwarding. Log lines go through log_router.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/adapters.h"
#include "net/router_info.h"

namespace tolmar {

inline constexpr std::array<std::string_view, 6> SSDP_SEARCH_TARGETS = {
    "urn:schemas-upnp-org:device:InternetGatewayDevice:1", "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
    "urn:schemas-upnp-org:service:WANIPConnection:1",      "urn:schemas-upnp-org:service:WANIPConnection:2",
    "urn:schemas-upnp-org:service:WANPPPConnection:1",     "upnp:rootdevice"};
inline constexpr std::array<std::string_view, 3> CONNECTION_SERVICE_TYPES = {
    "urn:schemas-upnp-org:service:WANIPConnection:2", "urn:schemas-upnp-org:service:WANIPConnection:1",
    "urn:schemas-upnp-org:service:WANPPPConnection:1"};
inline constexpr Ipv4Address SSDP_GROUP = {239, 255, 255, 250};
inline constexpr uint16_t SSDP_PORT = 1900;
// Answers name at most this many devices worth fetching per adapter.
inline constexpr size_t MAX_SSDP_LOCATIONS = 16;

// Runs the whole discovery; blocks for several seconds. Never fails.
std::vector<RouterInfo> discover_upnp_router();

void router_check_main();
// Starts the background check unless one was started already.
void start_router_check_thread();
// Forgets the last result and starts a fresh check.
void check_router_once();
// The last finished check's list; none while no check has finished.
std::optional<std::vector<RouterInfo>> router_status();

// "router: " + text through net_log.
void log_router(std::string_view text);

// --- the pieces, for tests ---

std::string ssdp_search_request(std::string_view target);
// The LOCATION values of one SSDP answer, in order.
std::vector<std::string> ssdp_location_urls(std::span<const uint8_t> datagram);
// The address of hop '1' or '2' in the route-trace lines.
std::optional<Ipv4Address> parse_route_trace_hops(std::string_view text, char hop);
// Hop 2 when both hops are private and hop 2 ends in .1 or .254.
std::optional<Ipv4Address> router_in_front_of(const std::optional<Ipv4Address>& hop1,
                                              const std::optional<Ipv4Address>& hop2);

struct RouterCandidate {
  std::string control_url;
  std::string service_type;
  std::string description;
};
// What a device description at `location` offers; none without a
// connection service.
std::optional<RouterCandidate> candidate_from_description(std::string_view location, std::string_view description);
// Whether `url` is plain HTTP to a dotted address on the adapter's network:
// the only places discovery follows.
bool url_on_adapter_network(std::string_view url, const Ipv4Interface& adapter);
// The internet address of a GetExternalIPAddress reply, logging what is
// wrong with one that gives none.
std::optional<Ipv4Address> external_address_from_reply(std::string_view reply);
// Rust-debug-like quoting of the start of a text, for log lines.
std::string quoted_prefix(std::string_view text, size_t max_bytes);

}  // namespace tolmar
