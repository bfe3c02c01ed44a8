// Router discovery over SSDP and the device descriptions, and the router
// check's status slot.
#include "net/ssdp.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "net/address_class.h"
#include "net/detached_thread.h"
#include "net/http_client.h"
#include "net/route_trace.h"
#include "net/udp_socket.h"
#include "net/upnp.h"
#include "runtime/net_log.h"
#include "runtime/text_filters.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Longer than the 2 seconds that the request's MX header gives devices to answer: a search sent at
// 0.5 s may be answered until 2.5 s.
constexpr auto LISTEN_TIME = 3s;
constexpr auto RECEIVE_WAIT = 250ms;
constexpr int SEARCH_ROUNDS = 3;
constexpr int TRACE_HOPS = 2;
constexpr auto TRACE_WAIT = 1000ms;
constexpr size_t DESCRIPTION_LIMIT = 28;

std::mutex ROUTER_STATUS_LOCK;
// Empty while no check has stored a result; an empty list inside means that a check finished and
// found no router.
std::optional<std::vector<RouterInfo>> ROUTER_STATUS;
// Set by whichever caller starts the check, so that later callers do not start a second one.
std::atomic<bool> ROUTER_CHECK_STARTED{false};

bool is_private_hop(const Ipv4Address& a) {
  // The mask covers 172.16 to 172.31: 31 & 0xF0 is 16, but 32 & 0xF0 is 32.
  return a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168);
}

std::string addresses_text(const std::vector<Ipv4Address>& addresses) {
  std::string text = "[";
  for (size_t i = 0; i < addresses.size(); ++i) text += (i ? ", " : "") + ipv4_text(addresses[i]);
  return text + "]";
}

// The cut of `text` at or below `max_bytes` that ends on a whole character.
std::string_view whole_character_prefix(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // text[cut] is the first byte left out. If it continues a character, the cut moves back to that
  // character's start: "abc" plus a two-byte letter, cut at 4, gives "abc".
  size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

struct RouteHops {
  std::optional<Ipv4Address> hop1;
  std::optional<Ipv4Address> hop2;
};

RouteHops trace_first_hops(const Ipv4Interface& adapter) {
  RouteHops hops;
  auto output = run_route_trace(ROUTE_PROBE_IPV4, TRACE_HOPS, TRACE_WAIT);
  // A failed trace leaves both hops empty; discovery then relies on the multicast search alone.
  if (!output) return hops;
  hops.hop1 = parse_route_trace_hops(*output, '1');
  hops.hop2 = parse_route_trace_hops(*output, '2');
  log_router(adapter.name + ": first hops " + optional_ipv4_text(hops.hop1) + ", " + optional_ipv4_text(hops.hop2));
  return hops;
}

void send_search_round(DatagramSocket& socket, const std::vector<Ipv4Address>& asked) {
  // Must match the header written by ssdp_search_request exactly. If find came back empty-handed,
  // replace would throw.
  const std::string group_host = "HOST: 239.255.255.250:1900";
  for (std::string_view target : SSDP_SEARCH_TARGETS) {
    std::string request = ssdp_search_request(target);
    auto bytes = [](const std::string& text) {
      return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    (void)socket.send_to(SocketAddress::ipv4(SSDP_GROUP, SSDP_PORT), bytes(request));
    // Besides the multicast, each known router gets its own copy of the search, with the HOST
    // header naming that router instead of the group.
    for (const Ipv4Address& router : asked) {
      std::string direct = request;
      direct.replace(direct.find(group_host), group_host.size(), "HOST: " + ipv4_text(router) + ":1900");
      (void)socket.send_to(SocketAddress::ipv4(router, SSDP_PORT), bytes(direct));
    }
  }
}

void keep_locations(std::span<const uint8_t> datagram, const Ipv4Interface& adapter,
                    std::vector<std::string>& locations) {
  for (std::string& url : ssdp_location_urls(datagram)) {
    // Checked before each addition, so however many replies arrive, the number of descriptions to
    // fetch stays bounded.
    if (locations.size() >= MAX_SSDP_LOCATIONS) return;
    // A reply may name any address; only URLs on the adapter's own network are kept for fetching.
    if (!url_on_adapter_network(url, adapter)) continue;
    if (std::find(locations.begin(), locations.end(), url) == locations.end()) locations.push_back(std::move(url));
  }
}

// Searches and listens for the fixed time, however much arrives.
std::vector<std::string> search_locations(DatagramSocket& socket, const Ipv4Interface& adapter,
                                          const std::vector<Ipv4Address>& asked) {
  std::vector<std::string> locations;
  auto deadline = Clock::now() + LISTEN_TIME;
  int rounds = 0;
  std::vector<uint8_t> buffer(2048);
  while (Clock::now() < deadline) {
    // A new round goes out only when the inner loop has run dry. On a silent network the three
    // rounds leave at about 0, 250 and 500 ms, and the rest of the time is spent listening.
    if (rounds < SEARCH_ROUNDS) {
      send_search_round(socket, asked);
      ++rounds;
    }
    while (Clock::now() < deadline) {
      // Shortens the last wait so that it does not run past the deadline.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      ReceiveOutcome got = socket.receive_wait(buffer, std::min<std::chrono::milliseconds>(RECEIVE_WAIT, left));
      if (got.status != ReceiveStatus::datagram) break;
      keep_locations(std::span<const uint8_t>(buffer.data(), got.length), adapter, locations);
    }
  }
  return locations;
}

std::vector<RouterCandidate> fetch_candidates(const std::vector<std::string>& locations,
                                              const Ipv4Interface& adapter) {
  std::vector<RouterCandidate> candidates;
  for (const std::string& location : locations) {
    HttpResult got = http_request(location, "GET", std::nullopt, {});
    if (!got.reply || got.reply->status != 200) continue;
    auto candidate = candidate_from_description(location, got.reply->body);
    // The control URL needs its own check: an absolute controlURL or a URLBase can point to
    // another host than the location just fetched.
    if (!candidate || !url_on_adapter_network(candidate->control_url, adapter)) continue;
    // Several locations can lead to the same control point; the first one is kept.
    bool known = std::any_of(candidates.begin(), candidates.end(),
                             [&](const RouterCandidate& c) { return c.control_url == candidate->control_url; });
    if (!known) candidates.push_back(std::move(*candidate));
  }
  return candidates;
}

// Nothing comes back when the call fails or the reply holds no usable address. The router is still
// listed then, just without its internet address.
std::optional<Ipv4Address> ask_external_address(const RouterCandidate& candidate) {
  SoapResult answer = upnp_soap_call(candidate.control_url, candidate.service_type, "GetExternalIPAddress", "");
  if (!answer.ok()) {
    log_router("GetExternalIPAddress at " + candidate.control_url + ": " + answer.failure);
    return std::nullopt;
  }
  return external_address_from_reply(*answer.body);
}

// Traces the route first, because the hops found there are the routers that the search asks
// directly. The socket is needed only for the search; descriptions and control calls go over HTTP.
void discover_on_adapter(const Ipv4Interface& adapter, std::vector<RouterInfo>& result) {
  RouteHops hops = trace_first_hops(adapter);
  auto in_front = router_in_front_of(hops.hop1, hops.hop2);
  std::vector<Ipv4Address> asked;
  if (hops.hop1) asked.push_back(*hops.hop1);
  if (in_front) asked.push_back(*in_front);
  std::vector<RouterCandidate> candidates;
  // Bound to this adapter's address so that the search belongs to its network; port 0 lets the
  // system pick a free port.
  UdpOpenResult opened = open_udp_socket(SocketAddress::ipv4(adapter.address, 0), DualStack::off);
  if (opened.socket) {
    (void)opened.socket->set_multicast_interface(adapter.address);
    candidates = fetch_candidates(search_locations(*opened.socket, adapter, asked), adapter);
  }
  if (candidates.empty())
    log_router("no UPnP answer on " + adapter.name + " (routers asked directly: " + addresses_text(asked) + ")");
  for (const RouterCandidate& candidate : candidates) {
    // The result list is shared by all adapters, so a router reached over both Wi-Fi and Ethernet
    // appears once, under the adapter that found it first. Skipping it here also saves a second
    // address query.
    bool known = std::any_of(result.begin(), result.end(),
                             [&](const RouterInfo& r) { return r.control_url == candidate.control_url; });
    if (known) continue;
    // Filled by position, so the values must follow the order of RouterInfo's fields.
    RouterInfo info{candidate.description, candidate.control_url, candidate.service_type, adapter.address,
                    ask_external_address(candidate), in_front};
    log_router("found " + info.description + " via " + ipv4_text(adapter.address) + " on " + adapter.name + " (" +
               info.service_type + "), internet address " + optional_ipv4_text(info.internet_address) +
               ", router in front: " + optional_ipv4_text(in_front));
    result.push_back(std::move(info));
  }
}

}  // namespace

void log_router(std::string_view text) { net_log("router: " + std::string(text)); }

std::string ssdp_search_request(std::string_view target) {
  // The empty line at the end closes the header block; a search has no body.
  return "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 2\r\nST: " +
         std::string(target) + "\r\n\r\n";
}

std::vector<std::string> ssdp_location_urls(std::span<const uint8_t> datagram) {
  std::string text = decode_utf8(std::string_view(reinterpret_cast<const char*>(datagram.data()), datagram.size()));
  std::vector<std::string> urls;
  for (std::string_view line : split_lines(text)) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = trim_white_space(line.substr(0, colon));
    if (key.size() == 8 && upper_ascii(key) == "LOCATION") urls.emplace_back(trim_white_space(line.substr(colon + 1)));
  }
  return urls;
}

std::optional<Ipv4Address> parse_route_trace_hops(std::string_view text, char hop) {
  for (std::string_view line : split_lines(text)) {
    std::string_view rest = trim_white_space(line);
    size_t first_end = rest.find_first_of(" \t\r\n\f\v");
    size_t last_begin = rest.find_last_of(" \t\r\n\f\v");
    // The whole first word is compared, so hop '1' does not match a line that starts with "10".
    // Lines of a single word are skipped.
    if (first_end == std::string_view::npos || rest.substr(0, first_end) != std::string_view(&hop, 1)) continue;
    std::string_view last = rest.substr(last_begin + 1);
    if (auto address = last.size() <= 15 ? parse_dotted_ipv4(last) : std::nullopt) return address;
  }
  return std::nullopt;
}

std::optional<Ipv4Address> router_in_front_of(const std::optional<Ipv4Address>& hop1,
                                              const std::optional<Ipv4Address>& hop2) {
  if (!hop1 || !hop2 || !is_private_hop(*hop1) || !is_private_hop(*hop2)) return std::nullopt;
  if ((*hop2)[3] != 1 && (*hop2)[3] != 254) return std::nullopt;
  return hop2;
}

std::optional<RouterCandidate> candidate_from_description(std::string_view location, std::string_view description) {
  RouterCandidate out;
  std::optional<std::string> control;
  // The order of the list decides which service wins when a device offers several. A type without
  // a control URL is passed over for the next one.
  for (std::string_view type : CONNECTION_SERVICE_TYPES) {
    size_t at = description.find("<serviceType>" + std::string(type) + "</serviceType>");
    if (at == std::string_view::npos) continue;
    std::string_view service = description.substr(at);
    // Ends the text at this service's closing tag, so that the control URL of a following service
    // is not taken by mistake.
    service = service.substr(0, service.find("</service>"));
    control = xml_tag_text(service, "controlURL");
    if (control) {
      out.service_type = std::string(type);
      break;
    }
  }
  if (!control) return std::nullopt;
  std::string base;
  if (auto url_base = xml_tag_text(description, "URLBase")) {
    base = *url_base;
  } else {
    std::string_view rest = location;
    while (rest.starts_with("http://")) rest.remove_prefix(7);
    base = "http://" + std::string(rest.substr(0, rest.find('/')));
  }
  if (control->starts_with("http")) {
    out.control_url = *control;
  } else {
    std::string_view trimmed_base = base;
    while (trimmed_base.ends_with('/')) trimmed_base.remove_suffix(1);
    std::string_view path = *control;
    while (path.starts_with('/')) path.remove_prefix(1);
    out.control_url = std::string(trimmed_base) + "/" + std::string(path);
  }
  std::string name = "YOUR ROUTER";
  // The first tag with text wins, from the most specific name to the least; an empty tag counts as
  // missing.
  for (std::string_view tag : {"friendlyName", "modelName", "manufacturer"}) {
    auto value = xml_tag_text(description, tag);
    if (value && !value->empty()) {
      name = *value;
      break;
    }
  }
  out.description = keep_printable_ascii(upper_ascii(name), DESCRIPTION_LIMIT);
  return out;
}

bool url_on_adapter_network(std::string_view url, const Ipv4Interface& adapter) {
  auto target = parse_http_url(url);
  if (!target) return false;
  auto host = parse_dotted_ipv4(authority_host(target->authority));
  return host && same_ipv4_network(adapter.address, adapter.prefix_length, *host);
}

std::optional<Ipv4Address> external_address_from_reply(std::string_view reply) {
  auto element = xml_tag_text(reply, "NewExternalIPAddress");
  if (!element) {
    log_router("GetExternalIPAddress: unexpected reply " + quoted_prefix(reply, 300));
    return std::nullopt;
  }
  auto address = element->size() <= 15 ? parse_dotted_ipv4(*element) : std::nullopt;
  if (address && *address != Ipv4Address{0, 0, 0, 0}) return address;
  log_router("GetExternalIPAddress said Some(" + quoted_prefix(*element, element->size()) + ") in " +
             quoted_prefix(reply, 400));
  return std::nullopt;
}

// Keeps text from a router on one log line. The limit counts bytes before escaping, so the result
// can be longer than max_bytes.
std::string quoted_prefix(std::string_view text, size_t max_bytes) {
  std::string out = "\"";
  for (char c : whole_character_prefix(text, max_bytes)) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char escaped[12];
      std::snprintf(escaped, sizeof escaped, "\\u{%x}", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::vector<RouterInfo> discover_upnp_router() {
  std::vector<RouterInfo> result;
  auto adapters = local_ipv4_list();
  if (adapters.empty()) log_router("no Wi-Fi/Ethernet networks");
  for (const Ipv4Interface& adapter : adapters) discover_on_adapter(adapter, result);
  if (result.empty()) log_router("no UPnP router answered");
  // The stable sort keeps routers of equal rank in the order in which they were found.
  std::stable_sort(result.begin(), result.end(), rank_router_result);
  return result;
}

void router_check_main() {
  // Runs before the lock is taken: discovery lasts seconds for each adapter, and router_status
  // would otherwise block that long.
  auto list = discover_upnp_router();
  std::lock_guard<std::mutex> hold(ROUTER_STATUS_LOCK);
  ROUTER_STATUS = std::move(list);
}

void start_router_check_thread() {
  // The exchange reads and sets the flag in one step, so of two threads calling together only one
  // starts a check.
  if (ROUTER_CHECK_STARTED.exchange(true)) return;
  spawn_detached(router_check_main);
}

// Makes a fresh check possible after an earlier one. The old result is cleared before the new
// thread starts; cleared afterwards, it could wipe out what that thread had just stored.
void check_router_once() {
  {
    std::lock_guard<std::mutex> hold(ROUTER_STATUS_LOCK);
    ROUTER_STATUS.reset();
  }
  ROUTER_CHECK_STARTED.store(false, std::memory_order_release);
  start_router_check_thread();
}

std::optional<std::vector<RouterInfo>> router_status() {
  std::lock_guard<std::mutex> hold(ROUTER_STATUS_LOCK);
  // Returns a copy made under the lock, so the caller can go on reading its list while a later
  // check replaces the shared one.
  return ROUTER_STATUS;
}

}  // namespace tolmar
