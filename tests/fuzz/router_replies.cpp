// What port forwarding and router discovery read from the home network and
// the address echoes: NAT-PMP answers, SSDP answers, device descriptions,
// SOAP replies and faults, plain HTTP replies (plain or chunked), the
// route-trace tool's output, and an echo service's body.
//
// Each reader refuses or gives a bounded, consistent answer: a URL it keeps
// is one line of valid text, a name is printable, a URL followed is plain
// HTTP to the adapter's network, an address it accepts reads back as itself.
//
// Input: a byte whose low bits pick the reader, then its bytes; the device
// description takes two parts (the LOCATION it came from, its text).
#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "net/address.h"
#include "net/address_class.h"
#include "net/http_client.h"
#include "net/natpmp.h"
#include "net/public_address.h"
#include "net/route_trace.h"
#include "net/ssdp.h"
#include "net/upnp.h"
#include "runtime/utf8.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr size_t NAME_LIMIT = 28;
const Ipv4Interface ADAPTER{"eth0", {192, 168, 1, 20}, Ipv4Address{192, 168, 1, 255}, 24};

std::string_view text_of(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool one_trimmed_line(std::string_view text) {
  auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  if (text.find('\n') != std::string_view::npos) return false;
  return text.empty() || (!white(text.front()) && !white(text.back()));
}

bool fit_for_a_request(std::string_view url) {
  return std::none_of(url.begin(), url.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
  });
}

bool printable_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}

void read_natpmp(std::span<const uint8_t> bytes) {
  auto port = natpmp_read_answer(bytes);
  if (!port) return;
  FUZZ_CHECK(bytes.size() == 16 && bytes[1] == 0x81 && bytes[2] == 0 && bytes[3] == 0);
  FUZZ_CHECK(*port == (bytes[10] << 8 | bytes[11]));
}

void read_url(std::string_view url) {
  auto target = parse_http_url(url);
  bool followed = url_on_adapter_network(url, ADAPTER);
  if (!target) {
    FUZZ_CHECK(!followed);
    return;
  }
  FUZZ_CHECK(url.starts_with("http://") && fit_for_a_request(url));
  FUZZ_CHECK(target->path.starts_with('/'));
  FUZZ_CHECK(target->authority.find('/') == std::string::npos);
  FUZZ_CHECK(target->connect_to.find(':') != std::string::npos);
  if (!followed) return;
  auto host = parse_dotted_ipv4(authority_host(target->authority));
  FUZZ_CHECK(host && same_ipv4_network(ADAPTER.address, ADAPTER.prefix_length, *host));
}

void read_ssdp_answer(std::span<const uint8_t> bytes) {
  auto urls = ssdp_location_urls(bytes);
  FUZZ_CHECK(urls.size() <= static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  for (const std::string& url : urls) {
    FUZZ_CHECK(is_valid_utf8(url));
    FUZZ_CHECK(one_trimmed_line(url));
    read_url(url);
  }
}

void read_description(std::span<const uint8_t> bytes) {
  auto parts = split_parts(bytes, 2);
  std::string_view location = parts.size() == 2 ? text_of(parts[0]) : "http://192.168.1.1:5000/rootDesc.xml";
  auto candidate = candidate_from_description(location, text_of(parts.back()));
  if (!candidate) return;
  FUZZ_CHECK(std::find(CONNECTION_SERVICE_TYPES.begin(), CONNECTION_SERVICE_TYPES.end(), candidate->service_type) !=
             CONNECTION_SERVICE_TYPES.end());
  // A control URL may still be anything the router wrote: discovery follows
  // it only when read_url's filter takes it.
  FUZZ_CHECK(!candidate->control_url.empty());
  // Empty when the name the router gave holds no printable character.
  FUZZ_CHECK(candidate->description.size() <= NAME_LIMIT);
  FUZZ_CHECK(printable_ascii(candidate->description));
  read_url(candidate->control_url);
}

void read_soap(std::span<const uint8_t> bytes) {
  std::string_view body = text_of(bytes.size() < 2 ? bytes : bytes.subspan(2));
  uint16_t status = bytes.size() < 2 ? 500 : static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  std::string failure = soap_failure_text(status, body);
  // The code's and the description's texts may overlap, each at most the body.
  FUZZ_CHECK(!failure.empty() && failure.size() <= 2 * body.size() + 10);
  if (auto address = external_address_from_reply(body)) FUZZ_CHECK(*address != (Ipv4Address{0, 0, 0, 0}));
  std::string quoted = quoted_prefix(body, 300);
  FUZZ_CHECK(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
  FUZZ_CHECK(std::none_of(quoted.begin(), quoted.end(), [](char c) { return c == '\n' || c == '\r' || c == 0; }));
  if (is_valid_utf8(body)) FUZZ_CHECK(is_valid_utf8(quoted));
}

void read_http_reply(std::string_view raw) {
  HttpResult got = parse_http_reply(raw);
  FUZZ_CHECK(got.reply.has_value() != !got.failure.empty());
  if (got.reply) FUZZ_CHECK(is_valid_utf8(got.reply->body));
  FUZZ_CHECK(decode_chunked(raw).size() <= raw.size());
  if (got.reply && got.reply->status == 200) {
    if (auto address = echo_body_address(got.reply->body)) FUZZ_CHECK(echo_body_address(*address) == address);
  }
}

void read_route_trace(std::string_view output) {
  std::string lines = route_trace_hop_lines(output);
  FUZZ_CHECK(is_valid_utf8(lines) || !is_valid_utf8(output));
  for (size_t at = 0; at < lines.size();) {
    size_t end = lines.find('\n', at);
    FUZZ_CHECK(end != std::string::npos);
    std::string_view line = std::string_view(lines).substr(at, end - at);
    size_t gap = line.find("  ");
    FUZZ_CHECK(gap != std::string_view::npos && gap > 0);
    FUZZ_CHECK(line.substr(0, gap).find_first_not_of("0123456789") == std::string_view::npos);
    std::string_view answer = line.substr(gap + 2);
    // A word shaped like an address passes here; the hop reader judges its values.
    FUZZ_CHECK(answer == "Request timed out." ||
               (!answer.empty() && answer.find_first_not_of("0123456789.") == std::string_view::npos));
    at = end + 1;
  }
  std::optional<Ipv4Address> hops[2];
  for (char hop : {'1', '2'}) {
    for (std::string_view text : {output, std::string_view(lines)}) {
      auto address = parse_route_trace_hops(text, hop);
      // Addresses are read strictly (no leading zeros), so one found is written as it stands.
      if (address) FUZZ_CHECK(text.find(ipv4_text(*address)) != std::string_view::npos);
    }
    hops[hop - '1'] = parse_route_trace_hops(lines, hop);
  }
  if (auto in_front = router_in_front_of(hops[0], hops[1])) {
    FUZZ_CHECK(in_front == hops[1]);
    FUZZ_CHECK((*in_front)[3] == 1 || (*in_front)[3] == 254);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  switch (data[0] % 6) {
    case 0:
      read_natpmp(rest);
      break;
    case 1:
      read_ssdp_answer(rest);
      break;
    case 2:
      read_description(rest);
      break;
    case 3:
      read_soap(rest);
      break;
    case 4:
      read_http_reply(text_of(rest));
      break;
    default:
      read_route_trace(text_of(rest));
      break;
  }
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add("natpmp-answer", Bytes{0, 0, 0x81, 0, 0, 0, 0, 0, 0x1C, 0x20, 0x5B, 0xD9, 0x5B, 0xD9, 0, 0, 0x1C, 0x20});
  seeds.add("ssdp-answer", tagged(1, "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: upnp:rootdevice\r\n"
                                     "Location:  http://192.168.1.1:5000/rootDesc.xml \r\nSERVER: box/1.0\r\n\r\n"));
  std::string service = "<service><serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
                        "<controlURL>/ctl/IPConn</controlURL></service>";
  std::string description = "<?xml version=\"1.0\"?><root><URLBase>http://192.168.1.1:49000/</URLBase><device>"
                            "<friendlyName>Box \xC3\xA9t\xC3\xA9</friendlyName><serviceList>" + service +
                            "</serviceList></device></root>";
  Bytes joined = join_parts({Bytes{}, Bytes(description.begin(), description.end())});
  std::string location = "http://192.168.1.1:5000/rootDesc.xml";
  joined.insert(joined.begin(), location.begin(), location.end());
  joined.insert(joined.begin(), 2);
  seeds.add("description", joined);
  seeds.add("soap-address", tagged(3, std::string("\xC8\x00", 2) +
                                          "<s:Envelope><s:Body><u:GetExternalIPAddressResponse><NewExternalIPAddress>"
                                          " 203.0.113.9 </NewExternalIPAddress></u:GetExternalIPAddressResponse>"
                                          "</s:Body></s:Envelope>"));
  seeds.add("soap-fault", tagged(3, std::string("\xF4\x01", 2) +
                                        "<s:Fault><detail><UPnPError><errorCode>718</errorCode><errorDescription>"
                                        "ConflictInMappingEntry</errorDescription></UPnPError></detail></s:Fault>"));
  seeds.add("http-chunked", tagged(4, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                      "5;x=y\r\n203.0\r\n8\r\n.113.77\n\r\n0\r\n\r\n"));
  seeds.add("http-plain", tagged(4, "HTTP/1.0 404 Not Found\r\nContent-Length: 2\r\n\r\nno"));
  seeds.add("route-trace", tagged(5, "traceroute to 1.1.1.1 (1.1.1.1), 2 hops max, 60 byte packets\n"
                                     " 1  10.0.0.1  0.061 ms\n 2  *\n 2  192.168.1.254  0.1 ms !N\n"));
}
