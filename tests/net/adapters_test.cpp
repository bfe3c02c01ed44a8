// The machine's adapters: the rules applied to what the system reports, the
// address classes and router ranking, and the real listing inside a network
// namespace made for the test.
#include "net/adapters.h"

#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "net/address_class.h"
#include "net/hosting.h"
#include "private_network.h"

using namespace tolmar;
using namespace nettest;

namespace {

Ipv4Address a4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return {a, b, c, d}; }

// A plain adapter that passes every rule: up, no VPN mark, one private address with a /24 prefix
// and no gateway. Each test changes only what it is about.
SystemAdapter adapter(std::string name, std::string description = "", LinkKind kind = LinkKind::other) {
  SystemAdapter out;
  out.name = std::move(name);
  out.description = std::move(description);
  out.kind = kind;
  out.up = true;
  out.interface_index = 4;
  out.addresses = {{a4(192, 168, 1, 20), 24}};
  return out;
}

// An empty address means the router did not report one, which the rules treat differently from a
// reported 0.0.0.0.
RouterInfo router(std::optional<Ipv4Address> internet, std::optional<Ipv4Address> in_front = std::nullopt) {
  RouterInfo out;
  out.internet_address = internet;
  out.router_in_front = in_front;
  return out;
}

// The pointer leads into the caller's list and holds only as long as that list is unchanged; null
// means no adapter has the name.
const LocalAdapter* named(const std::vector<LocalAdapter>& list, const std::string& name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const LocalAdapter& a) { return a.name == name; });
  return it == list.end() ? nullptr : &*it;
}

}  // namespace

TEST(Adapters, VpnMarks) {
  struct Case {
    SystemAdapter adapter;
    bool vpn;
  };
  // A mark may stand in the name or the description, in either case of letters, and the link kind
  // alone is enough for ppp and tunnel. "tapper" shows that "tap" does not count when it merely
  // begins a longer word.
  const Case cases[] = {
      {adapter("Ethernet 2", "TAP-Windows Adapter V9"), true},
      {adapter("tAp-home"), true},
      {adapter("Ethernet", "tapper card"), false},
      {adapter("wg0", "wireguard"), true},
      {adapter("NordLynx"), true},
      {adapter("Office VPN"), true},
      {adapter("ppp0", "", LinkKind::ppp), true},
      {adapter("gre1", "", LinkKind::tunnel), true},
      {adapter("eth0", "veth"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_vpn_adapter(c.adapter), c.vpn) << c.adapter.name;
}

TEST(Adapters, RecordsFromWhatTheSystemReports) {
  SystemAdapter eth = adapter("eth0");
  eth.gateway = a4(192, 168, 1, 1);
  // Of these four the loopback and link-local addresses are dropped and the other two become
  // records in their given order. The prefix of 0 is there for the edge of the broadcast
  // calculation.
  eth.addresses = {{a4(127, 0, 0, 1), 8}, {a4(169, 254, 3, 4), 16}, {a4(192, 168, 1, 20), 24}, {a4(10, 1, 2, 3), 0}};
  SystemAdapter down = adapter("eth1");
  down.up = false;
  SystemAdapter loop = adapter("lo", "", LinkKind::loopback);
  SystemAdapter vpn = adapter("tun0", "", LinkKind::tunnel);
  vpn.addresses = {{a4(10, 8, 0, 2), 32}, {a4(10, 8, 0, 3), 40}};
  auto list = local_adapters_from({eth, down, loop, vpn});
  // Two records come from eth0 and two from tun0; the adapter that is down and the loopback one
  // give none.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].address, a4(192, 168, 1, 20));
  // The broadcast address is the address with all host bits set: a /24 keeps 192.168.1 and turns
  // the last byte into 255. A prefix of 32 has no host bits, so the address is its own broadcast.
  EXPECT_EQ(list[0].broadcast, a4(192, 168, 1, 255));
  EXPECT_EQ(list[0].gateway, a4(192, 168, 1, 1));
  EXPECT_EQ(list[0].interface_index, 4u);
  EXPECT_FALSE(list[0].is_vpn);
  EXPECT_EQ(list[1].broadcast, a4(255, 255, 255, 255));  // prefix 0
  EXPECT_EQ(list[1].name, "eth0");
  EXPECT_EQ(list[2].broadcast, a4(10, 8, 0, 2));  // prefix 32
  EXPECT_EQ(list[3].broadcast, a4(10, 8, 0, 3));  // longer than 32 counts as 32
  EXPECT_TRUE(list[3].is_vpn);
  // This second step leaves out the VPN records, so only the two of eth0 remain.
  auto interfaces = ipv4_interfaces_from(list);
  ASSERT_EQ(interfaces.size(), 2u);
  EXPECT_EQ(interfaces[1].broadcast, a4(255, 255, 255, 255));
  // With nothing but a VPN the result is empty; there is no falling back to the VPN's addresses.
  EXPECT_TRUE(ipv4_interfaces_from(local_adapters_from({vpn})).empty());
}

TEST(AddressClasses, PublicAndPrivate) {
  struct Case {
    Ipv4Address address;
    bool is_public;
  };
  const Case cases[] = {
      {a4(0, 0, 0, 0), false},         {a4(0, 0, 0, 1), true},         {a4(10, 255, 0, 1), false},
      {a4(127, 0, 0, 2), false},       {a4(169, 254, 9, 9), false},    {a4(172, 31, 255, 255), false},
      {a4(172, 32, 0, 1), true},       {a4(192, 168, 0, 1), false},    {a4(192, 169, 0, 1), true},
      {a4(100, 72, 1, 9), false},      {a4(100, 127, 255, 255), false}, {a4(100, 128, 0, 1), true},
      {a4(224, 0, 0, 1), true},        {a4(255, 255, 255, 255), true}, {a4(203, 0, 113, 7), true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_public_ipv4(c.address), c.is_public) << ipv4_text(c.address);

  EXPECT_TRUE(is_private_adapter_address(router(a4(100, 72, 1, 9))));
  EXPECT_FALSE(is_private_adapter_address(router(a4(100, 128, 0, 1))));
  EXPECT_TRUE(is_private_adapter_address(router(a4(0, 0, 0, 0))));
  // Private and public are not opposites: a router that reports nothing is neither. A private
  // router in front is enough to make it private, but a public one in front does not make it
  // public.
  EXPECT_FALSE(is_private_adapter_address(router(std::nullopt)));
  EXPECT_FALSE(is_public_adapter_address(router(std::nullopt)));
  EXPECT_TRUE(is_private_adapter_address(router(std::nullopt, a4(192, 168, 0, 1))));
  EXPECT_FALSE(is_public_adapter_address(router(std::nullopt, a4(8, 8, 8, 8))));
  EXPECT_TRUE(is_public_adapter_address(router(a4(203, 0, 113, 7))));
}

TEST(AddressClasses, RouterRanking) {
  RouterInfo public_one = router(a4(203, 0, 113, 7));
  RouterInfo private_one = router(a4(10, 0, 0, 2));
  RouterInfo unknown = router(std::nullopt);
  RouterInfo behind = router(std::nullopt, a4(192, 168, 1, 1));
  RouterInfo lan_reported = router(a4(192, 168, 0, 5));
  // True means that the first router goes before the second. The order is public, then unknown,
  // then private.
  EXPECT_TRUE(rank_router_result(public_one, private_one));
  EXPECT_FALSE(rank_router_result(private_one, public_one));
  EXPECT_TRUE(rank_router_result(unknown, lan_reported));
  // False both ways makes the two equal in rank, whether the private address is the router's own
  // or that of the router in front.
  EXPECT_FALSE(rank_router_result(behind, lan_reported));
  EXPECT_FALSE(rank_router_result(lan_reported, behind));
  behind.description = "FIRST";
  lan_reported.description = "SECOND";
  public_one.description = "PUBLIC";
  std::vector<RouterInfo> found = {behind, lan_reported, unknown, public_one};
  // The stable sort keeps equal routers in the order they were found, so FIRST stays ahead of
  // SECOND.
  std::stable_sort(found.begin(), found.end(), rank_router_result);
  EXPECT_EQ(found[0].description, "PUBLIC");
  // The unknown router has no description set, so it is recognised by having neither address.
  EXPECT_FALSE(found[1].internet_address || found[1].router_in_front);
  EXPECT_EQ(found[2].description, "FIRST");
  EXPECT_EQ(found[3].description, "SECOND");
}

TEST(Adapters, TheSystemsOwnListInANamespace) {
  // A fatal failure inside a helper returns only from that helper. The macro ends this test as
  // well, so the commands below do not go on to change the network outside the namespace.
  ASSERT_NO_FATAL_FAILURE(enter_private_network());
  // Loopback alone: nothing to list, no route out.
  EXPECT_TRUE(list_adapters().empty());
  EXPECT_FALSE(default_route_adapter());
  EXPECT_FALSE(default_route_ipv4());
  EXPECT_FALSE(local_address_text());
  EXPECT_FALSE(outgoing_ipv6_address());

  // Both ends of the pair stay in this namespace and are listed as two adapters. The second is a
  // plain veth whose name alone marks it as a VPN.
  ASSERT_NO_FATAL_FAILURE(add_veth_pair("lan0", "10.9.0.1/24", "myvpn0", "10.9.1.1/24"));
  ASSERT_TRUE(ip("route add default via 10.9.0.254 dev lan0"));
  // A tun device carries no carrier until a program holds it open.
  int tun = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
  ASSERT_GE(tun, 0);
  ifreq request{};
  // IFF_TUN asks for a device that carries IP packets, and IFF_NO_PI leaves out the extra header
  // before each packet.
  request.ifr_flags = IFF_TUN | IFF_NO_PI;
  // The structure starts zeroed and one byte less than the field is copied, so the name always
  // ends in a NUL.
  std::strncpy(request.ifr_name, "tun7", IFNAMSIZ - 1);
  ASSERT_EQ(::ioctl(tun, TUNSETIFF, &request), 0);
  ASSERT_TRUE(ip("addr add 10.9.2.1/24 dev tun7"));
  ASSERT_TRUE(ip("link set tun7 up"));

  auto list = list_adapters();
  ASSERT_EQ(list.size(), 3u);
  const LocalAdapter* lan = named(list, "lan0");
  ASSERT_TRUE(lan);
  EXPECT_EQ(lan->address, a4(10, 9, 0, 1));
  EXPECT_EQ(lan->broadcast, a4(10, 9, 0, 255));
  EXPECT_EQ(lan->gateway, a4(10, 9, 0, 254));
  EXPECT_EQ(lan->interface_index, if_nametoindex("lan0"));
  EXPECT_FALSE(lan->is_vpn);
  ASSERT_TRUE(named(list, "myvpn0"));
  EXPECT_TRUE(named(list, "myvpn0")->is_vpn);
  // The gateway comes from the default route, which at this point runs through lan0 alone.
  EXPECT_FALSE(named(list, "myvpn0")->gateway);
  ASSERT_TRUE(named(list, "tun7"));
  EXPECT_TRUE(named(list, "tun7")->is_vpn);

  // The plain list drops myvpn0 and tun7, leaving one of the three adapters.
  auto interfaces = local_ipv4_list();
  ASSERT_EQ(interfaces.size(), 1u);
  EXPECT_EQ(interfaces[0].name, "lan0");
  EXPECT_EQ(local_address_text(), "10.9.0.1");
  EXPECT_EQ(default_route_adapter()->name, "lan0");
  EXPECT_EQ(default_route_ipv4(), a4(10, 9, 0, 1));
  EXPECT_EQ(default_gateway_ipv4(), a4(10, 9, 0, 254));
  EXPECT_FALSE(default_route_vpn_name());

  // The new default route names a device and no gateway, so the VPN's name is found while the
  // gateway comes back empty.
  ASSERT_TRUE(ip("route replace default dev tun7"));
  EXPECT_EQ(default_route_vpn_name(), "tun7");
  EXPECT_FALSE(default_gateway_ipv4());

  // Without nodad the address would stay tentative while the kernel looks for duplicates, and
  // might not yet be usable as a source address.
  ASSERT_TRUE(ip("-6 addr add 2001:db8::5/64 dev lan0 nodad"));
  ASSERT_TRUE(ip("-6 route add default via 2001:db8::1 dev lan0"));
  auto v6 = outgoing_ipv6_address();
  ASSERT_TRUE(v6);
  // The bytes are in network order: 2001:db8::5 starts with 0x20 and ends with 5.
  EXPECT_EQ((*v6)[0], 0x20);
  EXPECT_EQ((*v6)[15], 5);
  ::close(tun);
}
