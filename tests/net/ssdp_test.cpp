// Router discovery: the search and its answers, route-trace hops, device
// descriptions, external-address replies, and a whole discovery against a
// router made here, well behaved or flooding.
#include "net/ssdp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "fake_servers.h"
#include "net/route_trace.h"
#include "net_fixture.h"
#include "private_network.h"

namespace {

using namespace tolmar;
using namespace std::chrono_literals;
using nettest::FakeHttpServer;
using nettest::FakeUdpPeer;

// Returns a view, not a copy, so the string must outlive it. A temporary passed straight into a
// call lives until that whole expression ends, which is long enough here.
std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Ssdp, SearchRequestAndLocationsOfAnswers) {
  EXPECT_EQ(ssdp_search_request("upnp:rootdevice"),
            "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 2\r\n"
            "ST: upnp:rootdevice\r\n\r\n");
  // The header name must match whole but in any letter case, and spaces around name and value are
  // ignored. So "LOCATIONS" is passed over, as is the last line, which has no colon. A line may
  // end in a bare line feed.
  std::string answer =
      "HTTP/1.1 200 OK\r\nST: x\r\nLocation:  http://10.0.0.1:5000/a.xml \r\nLOCATIONS: no\r\n"
      "  location : http://10.0.0.1/b.xml\nlocation\r\n";
  EXPECT_EQ(ssdp_location_urls(bytes_of(answer)),
            (std::vector<std::string>{"http://10.0.0.1:5000/a.xml", "http://10.0.0.1/b.xml"}));
  EXPECT_TRUE(ssdp_location_urls(bytes_of("\xFF\xFE garbage")).empty());
}

TEST(Ssdp, RouteTraceHopsAndTheRouterInFront) {
  // Hop 2 has two rows. The first timed out and holds no address, so the search has to go on to
  // the second.
  std::string tracert =
      "Tracing route to 1.1.1.1 over a maximum of 2 hops\r\n\r\n"
      "  1    <1 ms    <1 ms    <1 ms  10.0.0.1\r\n"
      "  2     *        *        *     Request timed out.\r\n"
      "  2     3 ms     2 ms     2 ms  192.168.1.254\r\n";
  EXPECT_EQ(parse_route_trace_hops(tracert, '1'), (Ipv4Address{10, 0, 0, 1}));
  EXPECT_EQ(parse_route_trace_hops(tracert, '2'), (Ipv4Address{192, 168, 1, 254}));
  // None of these rows gives hop 1: five number groups are not an address, 12 is another hop
  // although it starts with 1, and the last row has no address at all.
  EXPECT_FALSE(parse_route_trace_hops("  1  x  1.2.3.4.5\n 12  1.2.3.4\n1\n", '1'));
  // The tool's own output becomes such lines.
  std::string tool = "traceroute to 1.1.1.1 (1.1.1.1), 2 hops max, 60 byte packets\n"
                     " 1  192.168.77.1  0.061 ms\n 2  *\n 3  100.128.0.2  0.1 ms !N\n";
  // Only the hop number and its address survive. The heading, the timings and the "!N" mark go,
  // and a lone star becomes the time-out text that the parser already reads as no address.
  std::string lines = route_trace_hop_lines(tool);
  EXPECT_EQ(lines, "1  192.168.77.1\n2  Request timed out.\n3  100.128.0.2\n");
  EXPECT_EQ(parse_route_trace_hops(lines, '1'), (Ipv4Address{192, 168, 77, 1}));
  EXPECT_FALSE(parse_route_trace_hops(lines, '2'));

  using H = std::optional<Ipv4Address>;
  struct Case {
    H hop1, hop2, want;
  };
  const Case cases[] = {
      {Ipv4Address{10, 0, 0, 1}, Ipv4Address{192, 168, 1, 254}, Ipv4Address{192, 168, 1, 254}},
      {Ipv4Address{192, 168, 0, 1}, Ipv4Address{172, 20, 0, 1}, Ipv4Address{172, 20, 0, 1}},
      {Ipv4Address{10, 0, 0, 1}, Ipv4Address{192, 168, 1, 7}, std::nullopt},
      {Ipv4Address{100, 128, 0, 1}, Ipv4Address{192, 168, 1, 1}, std::nullopt},
      {Ipv4Address{10, 0, 0, 1}, Ipv4Address{100, 64, 0, 1}, std::nullopt},
      {std::nullopt, Ipv4Address{192, 168, 1, 1}, std::nullopt},
      {Ipv4Address{10, 0, 0, 1}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(router_in_front_of(c.hop1, c.hop2), c.want);
}

// `extra` lands directly under the root, ahead of the device, which is where a URLBase belongs.
// The friendly name is left empty on purpose: the router's name then has to come from the model
// name.
std::string description(const std::string& services, const std::string& extra = "") {
  return "<?xml version=\"1.0\"?><root>" + extra + "<device><friendlyName></friendlyName><modelName>gw-3000"
         "</modelName><serviceList>" + services + "</serviceList></device></root>";
}

// Both texts go in unescaped, so they must not hold characters that XML reserves.
std::string service(const std::string& type, const std::string& control) {
  return "<service><serviceType>" + type + "</serviceType><controlURL>" + control + "</controlURL></service>";
}

TEST(Ssdp, DescriptionsGiveServiceControlUrlAndName) {
  const std::string loc = "http://192.168.1.1:5000/rootDesc.xml";
  struct Case {
    const char* what;
    std::string description;
    std::string control_url;
    std::string service_type;
  };
  // A relative control URL is joined to the URLBase if there is one, otherwise to the host and
  // port of the description's own location. That is why port 49000 replaces 5000 in the second
  // case. The join leaves exactly one slash, whether the base ends with one or, as with "ctl/PPP",
  // neither side has one.
  const Case cases[] = {
      {"relative, no base", description(service("urn:schemas-upnp-org:service:WANIPConnection:1", "/ctl/IPConn")),
       "http://192.168.1.1:5000/ctl/IPConn", "urn:schemas-upnp-org:service:WANIPConnection:1"},
      {"base with trailing slash",
       description(service("urn:schemas-upnp-org:service:WANIPConnection:1", "/ctl/IPConn"),
                   "<URLBase>http://192.168.1.1:49000/</URLBase>"),
       "http://192.168.1.1:49000/ctl/IPConn", "urn:schemas-upnp-org:service:WANIPConnection:1"},
      {"absolute", description(service("urn:schemas-upnp-org:service:WANIPConnection:1", "http://192.168.1.1:1/c")),
       "http://192.168.1.1:1/c", "urn:schemas-upnp-org:service:WANIPConnection:1"},
      {"PPP only", description(service("urn:schemas-upnp-org:service:WANPPPConnection:1", "ctl/PPP")),
       "http://192.168.1.1:5000/ctl/PPP", "urn:schemas-upnp-org:service:WANPPPConnection:1"},
      {"IP:2 preferred",
       description(service("urn:schemas-upnp-org:service:WANIPConnection:1", "/one") +
                   service("urn:schemas-upnp-org:service:WANIPConnection:2", "/two")),
       "http://192.168.1.1:5000/two", "urn:schemas-upnp-org:service:WANIPConnection:2"},
      // A service without a control URL of its own must not borrow the next one's.
      {"no control in the matching service",
       description("<service><serviceType>urn:schemas-upnp-org:service:WANIPConnection:2</serviceType></service>" +
                   service("urn:schemas-upnp-org:service:WANIPConnection:1", "/one")),
       "http://192.168.1.1:5000/one", "urn:schemas-upnp-org:service:WANIPConnection:1"},
  };
  for (const Case& c : cases) {
    auto candidate = candidate_from_description(loc, c.description);
    // Ends the test at once, because the lines below dereference the candidate.
    ASSERT_TRUE(candidate) << c.what;
    EXPECT_EQ(candidate->control_url, c.control_url) << c.what;
    EXPECT_EQ(candidate->service_type, c.service_type) << c.what;
    // The empty friendly name is passed over and the model name "gw-3000" is used, in capitals.
    EXPECT_EQ(candidate->description, "GW-3000") << c.what;
  }
  // A router that offers no WAN connection service gives no candidate, even with a control URL
  // present.
  EXPECT_FALSE(candidate_from_description(loc, description(service("urn:x:service:Layer3Forwarding:1", "/l3"))));

  // Dereferences without a check, which holds because the description built here contains a usable
  // service whatever names are passed in.
  auto named = [&](const std::string& names) {
    return candidate_from_description(
               loc, "<root>" + names + service("urn:schemas-upnp-org:service:WANIPConnection:1", "/c") + "</root>")
        ->description;
  };
  // Names are cut at 28 characters.
  EXPECT_EQ(named("<friendlyName>" + std::string(40, 'x') + "</friendlyName>"), std::string(28, 'X'));
  // Both bytes of each accented letter and the tab are dropped without a replacement. "Box ", "t"
  // and "1" remain, giving "BOX T1".
  EXPECT_EQ(named("<friendlyName>Box \xC3\xA9t\xC3\xA9\t1</friendlyName>"), "BOX T1");
  // An element that is present but empty does not stop the search for a name, so the manufacturer
  // is used.
  EXPECT_EQ(named("<modelName></modelName><manufacturer>Acme</manufacturer>"), "ACME");
  EXPECT_EQ(named(""), "YOUR ROUTER");
  // A name that is there but has nothing printable is still the name taken.
  EXPECT_EQ(named("<friendlyName>\xAF\xE4\xB8\xAD</friendlyName><modelName>M1</modelName>"), "");
}

TEST(Ssdp, DiscoveryFollowsOnlyAddressesOnTheAdaptersNetwork) {
  Ipv4Interface adapter{"eth0", {192, 168, 1, 20}, Ipv4Address{192, 168, 1, 255}, 24};
  EXPECT_TRUE(url_on_adapter_network("http://192.168.1.1:5000/rootDesc.xml", adapter));
  EXPECT_TRUE(url_on_adapter_network("http://192.168.1.254", adapter));
  EXPECT_FALSE(url_on_adapter_network("http://192.168.2.1:5000/", adapter));
  EXPECT_FALSE(url_on_adapter_network("http://router.lan:5000/", adapter));
  EXPECT_FALSE(url_on_adapter_network("http://127.0.0.1:5000/", adapter));
  EXPECT_FALSE(url_on_adapter_network("https://192.168.1.1/", adapter));
  EXPECT_FALSE(url_on_adapter_network("http://192.168.1.1@10.0.0.1/", adapter));
  // A line break in a URL would end the request line early and start another header, so the URL is
  // refused although its host fits.
  EXPECT_FALSE(url_on_adapter_network("http://192.168.1.1/ctl\r\nX-Injected: 1", adapter));
}

TEST(Ssdp, ExternalAddressReplies) {
  nettest::StderrCapture log;
  EXPECT_EQ(external_address_from_reply("<u:R><NewExternalIPAddress>100.128.0.1</NewExternalIPAddress></u:R>"),
            (Ipv4Address{100, 128, 0, 1}));
  // Well formed, but it means that the router has no address, so it is refused like a malformed
  // one.
  EXPECT_FALSE(external_address_from_reply("<NewExternalIPAddress>0.0.0.0</NewExternalIPAddress>"));
  EXPECT_FALSE(external_address_from_reply("<NewExternalIPAddress>1.2.3.4 5</NewExternalIPAddress>"));
  // Without the element there is no value to quote, so this reply gets a log line of its own,
  // checked below.
  EXPECT_FALSE(external_address_from_reply("<Other>\"x\"\n</Other>"));
  std::string text = log.text();
  EXPECT_NE(text.find("router: GetExternalIPAddress said Some(\"0.0.0.0\") in \"<NewExternalIPAddress>0.0.0.0"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("router: GetExternalIPAddress: unexpected reply \"<Other>\\\"x\\\"\\n</Other>\""),
            std::string::npos)
      << text;
  // The limit counts bytes. Three would cut the two-byte letter in half, so it is left out
  // entirely.
  EXPECT_EQ(quoted_prefix("ab\xC3\xA9", 3), "\"ab\"");
}

// A router beside this machine: its end of the link is named like a VPN
// adapter so that discovery leaves it out and searches from the other end.
struct RouterLink {
  // The private network is entered first, so the link and the kernel settings are made inside it.
  // Linux applies the larger of the "all" and the per-interface rp_filter values, which is why
  // both are set to 0.
  RouterLink() {
    nettest::enter_private_network();
    nettest::add_veth_pair("eth7", "10.77.0.2/24", "vpn7", "10.77.0.1/24");
    // Both ends are this machine's: the router's end must take datagrams
    // whose sender is a local address.
    EXPECT_EQ(std::system("sysctl -q -w net.ipv4.conf.vpn7.accept_local=1 net.ipv4.conf.all.rp_filter=0 "
                          "net.ipv4.conf.vpn7.rp_filter=0"),
              0);
  }
};

// Builds the whole HTTP response, status line included, since the fake server's handler writes raw
// bytes to the connection.
std::string soap_external(const std::string& address) {
  return "HTTP/1.1 200 OK\r\n\r\n<s:Envelope><s:Body><u:GetExternalIPAddressResponse><NewExternalIPAddress>" +
         address + "</NewExternalIPAddress></u:GetExternalIPAddressResponse></s:Body></s:Envelope>";
}

// Joins the SSDP group on the router's end and answers each search.
std::unique_ptr<FakeUdpPeer> ssdp_responder(FakeUdpPeer::Handler handler) {
  // Bound to every address because a search is sent to the group's address, not to 10.77.0.1.
  // Joining the group with that address then picks the router's end of the link.
  auto peer = std::make_unique<FakeUdpPeer>("0.0.0.0", 1900, std::move(handler));
  EXPECT_TRUE(peer->ok());
  EXPECT_TRUE(peer->join_multicast("239.255.255.250", "10.77.0.1"));
  return peer;
}

TEST(Ssdp, DiscoveryFindsTheRouterAndItsInternetAddress) {
  // The temporary is gone after this line, but the link stays: RouterLink has no destructor to
  // take it down.
  ASSERT_NO_FATAL_FAILURE(RouterLink());
  FakeHttpServer router(
      [](int fd, const std::string& request) {
        // One server plays both parts: this path serves the description, and any other request is
        // taken as the question for the external address.
        if (request.starts_with("GET /rootDesc.xml"))
          nettest::write_all(fd, "HTTP/1.1 200 OK\r\n\r\n" + description(service(
                                                                  "urn:schemas-upnp-org:service:WANIPConnection:1",
                                                                  "/ctl/IPConn")));
        else
          nettest::write_all(fd, soap_external("100.128.0.1"));
      },
      "10.77.0.1");
  // The responder's handler uses this by reference from its own callback, so it is declared before
  // the responder and outlives it.
  std::string location = router.url("/rootDesc.xml");
  auto ssdp = ssdp_responder([&](int fd, const sockaddr_in& from, const std::vector<uint8_t>& bytes) {
    std::string search(bytes.begin(), bytes.end());
    if (!search.starts_with("M-SEARCH")) return;
    std::string answer = "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\nLOCATION: " + location + "\r\n\r\n";
    nettest::send_datagram(fd, from, {answer.begin(), answer.end()});
  });
  nettest::StderrCapture log;
  auto start = std::chrono::steady_clock::now();
  auto found = discover_upnp_router();
  auto took = std::chrono::steady_clock::now() - start;
  std::string text = log.text();
  // Each search is answered, yet the same location must lead to one router only.
  ASSERT_EQ(found.size(), 1u) << text;
  EXPECT_EQ(found[0].description, "GW-3000");
  EXPECT_EQ(found[0].control_url, router.url("/ctl/IPConn"));
  // This is the searching machine's end of the link, not the router's 10.77.0.1.
  EXPECT_EQ(found[0].adapter_address, (Ipv4Address{10, 77, 0, 2}));
  EXPECT_EQ(found[0].internet_address, (Ipv4Address{100, 128, 0, 1}));
  EXPECT_FALSE(found[0].router_in_front);
  EXPECT_NE(text.find("router: found GW-3000 via 10.77.0.2 on eth7 (urn:schemas-upnp-org:service:WANIPConnection:1), "
                      "internet address Some(100.128.0.1), router in front: None"),
            std::string::npos)
      << text;
  // The router answers straight away, so a run this long shows that discovery does not return on
  // the first answer.
  EXPECT_GE(took, 2900ms);
  EXPECT_LT(took, 6s);
}

TEST(Ssdp, AFloodOfAnswersEndsWithTheListeningTimeAndSixteenLocations) {
  ASSERT_NO_FATAL_FAILURE(RouterLink());
  FakeHttpServer router(
      [](int fd, const std::string& request) {
        // Each path gets the same description, so the many locations all lead to one control URL
        // and must come out as a single router.
        if (request.starts_with("GET "))
          nettest::write_all(fd, "HTTP/1.1 200 OK\r\n\r\n" + description(service(
                                                                  "urn:schemas-upnp-org:service:WANIPConnection:1",
                                                                  "/ctl/IPConn")));
        else
          nettest::write_all(fd, soap_external("100.128.0.1"));
      },
      "10.77.0.1");
  std::atomic<bool> stop{false};
  std::thread flood;
  auto ssdp = ssdp_responder([&](int fd, const sockaddr_in& from, const std::vector<uint8_t>&) {
    // Later searches find the thread already running and start no second one.
    if (flood.joinable()) return;
    // The socket and the sender are captured by value because the thread goes on after this
    // handler has returned. The flag and the server are references to the test's own variables,
    // which stay until the thread is joined.
    flood = std::thread([&, fd, from] {
      // Off the adapter's network first: never fetched.
      std::string away = "HTTP/1.1 200 OK\r\nLOCATION: http://10.78.0.1/rootDesc.xml\r\n\r\n";
      nettest::send_datagram(fd, from, {away.begin(), away.end()});
      for (int i = 0; !stop; ++i) {
        // The path has a new number each time, so no location can be dropped as a repeat, and only
        // the limit holds the count down.
        std::string answer = "HTTP/1.1 200 OK\r\nLOCATION: " + router.url("/d" + std::to_string(i)) + "\r\n\r\n";
        nettest::send_datagram(fd, from, {answer.begin(), answer.end()});
        std::this_thread::sleep_for(1ms);
      }
    });
  });
  nettest::StderrCapture log;
  auto start = std::chrono::steady_clock::now();
  auto found = discover_upnp_router();
  auto took = std::chrono::steady_clock::now() - start;
  // Must be set before the join, since the thread loops until it sees it. The responder goes last
  // because the thread sends on its socket.
  stop = true;
  if (flood.joinable()) flood.join();
  ssdp.reset();
  ASSERT_EQ(found.size(), 1u) << log.text();
  size_t fetched = 0;
  // The requests also include the question for the external address, so only fetches of the
  // numbered descriptions are counted.
  for (const std::string& r : router.requests()) fetched += r.starts_with("GET /d") ? 1 : 0;
  // The full number is reached although the address off the network came first, so a refused
  // location does not use up a place.
  EXPECT_EQ(fetched, MAX_SSDP_LOCATIONS);
  // Answers keep coming until the test stops them, so discovery has to end by its own time limit
  // and not wait for a quiet moment.
  EXPECT_LT(took, 5s);
}

}  // namespace
