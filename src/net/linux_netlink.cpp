// The second file of the network layer that speaks to the system: the
// kernel's routing socket, asked for the adapters with their IPv4 addresses
// and default gateways, and for the route toward an address.
#include <linux/if_arp.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "net/adapters.h"

namespace tolmar {

namespace {

// Each recv takes one datagram, which may hold many messages. What does not fit in the buffer is
// lost, so the size must cover a full batch of a dump.
constexpr size_t RECEIVE_BUFFER = 32768;
constexpr time_t ANSWER_LIMIT_S = 1;

using MessageVisitor = std::function<void(const nlmsghdr&)>;

// Owns one netlink descriptor and numbers the requests sent on it. Copying is ruled out because
// two owners would close the same descriptor.
class RouteSocket {
 public:
  RouteSocket() {
    fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    // A constructor has no result to report with; the negative descriptor makes every later ask
    // return false.
    if (fd_ < 0) return;
    // The kernel answers at once; the limit only guards against a hang.
    timeval limit{ANSWER_LIMIT_S, 0};
    (void)::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~RouteSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  RouteSocket(const RouteSocket&) = delete;
  RouteSocket& operator=(const RouteSocket&) = delete;

  // Sends the request and hands every answer to `visit` until the dump ends
  // (or, for a single request, the first answer came). False on any failure.
  bool ask(nlmsghdr* request, const MessageVisitor& visit) {
    if (fd_ < 0) return false;
    // A new number for each request lets the loop below pass over answers that still belong to an
    // earlier one.
    request->nlmsg_seq = ++seq_;
    // The zeroed port id addresses the kernel itself.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd_, request, request->nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
      return false;
    bool dump = (request->nlmsg_flags & NLM_F_DUMP) != 0;
    std::vector<uint8_t> buffer(RECEIVE_BUFFER);
    // A dump may arrive in several datagrams, so reading goes on until NLMSG_DONE.
    for (;;) {
      ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), 0);
      // Also reached when the time limit runs out. The visitor may have seen some messages by
      // then, so on false the caller must throw away what it collected.
      if (got <= 0) return false;
      auto* header = reinterpret_cast<nlmsghdr*>(buffer.data());
      size_t left = static_cast<size_t>(got);
      // NLMSG_OK checks that a whole message lies in the remaining bytes, and NLMSG_NEXT steps to
      // the next one and lowers that count.
      for (; NLMSG_OK(header, left); header = NLMSG_NEXT(header, left)) {
        if (header->nlmsg_seq != seq_) continue;
        if (header->nlmsg_type == NLMSG_DONE) return true;
        // The requests here do not ask for acknowledgements, so this type means a refusal, such as
        // no route to the address.
        if (header->nlmsg_type == NLMSG_ERROR) return false;
        visit(*header);
        if (!dump) return true;
      }
    }
  }

 private:
  int fd_ = -1;
  uint32_t seq_ = 0;
};

// The attributes of one message, each within the message's bounds.
template <class Body>
void for_each_attribute(const nlmsghdr& header, const std::function<void(const rtattr&)>& visit) {
  // What remains after the header and the padded body is attributes. For rtmsg that start is 16 +
  // 12 = 28 bytes, so a message of 36 bytes leaves 8: one attribute with a 4-byte header and a
  // 4-byte value. A negative result means the message is too short for its body.
  int length = static_cast<int>(header.nlmsg_len) - static_cast<int>(NLMSG_SPACE(sizeof(Body)));
  if (length < 0) return;
  auto* attribute = reinterpret_cast<const rtattr*>(reinterpret_cast<const uint8_t*>(NLMSG_DATA(&header)) +
                                                    NLMSG_ALIGN(sizeof(Body)));
  for (; RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) visit(*attribute);
}

std::optional<Ipv4Address> ipv4_attribute(const rtattr& attribute) {
  // The exact size is required, so a 16-byte IPv6 address yields nothing instead of its first four
  // bytes.
  if (RTA_PAYLOAD(&attribute) != 4) return std::nullopt;
  Ipv4Address out;
  std::memcpy(out.data(), RTA_DATA(&attribute), 4);
  return out;
}

std::optional<uint32_t> u32_attribute(const rtattr& attribute) {
  if (RTA_PAYLOAD(&attribute) != 4) return std::nullopt;
  uint32_t out;
  // The kernel writes such numbers in the machine's own byte order, so no swap is needed.
  std::memcpy(&out, RTA_DATA(&attribute), 4);
  return out;
}

std::string text_attribute(const rtattr& attribute) {
  const char* text = static_cast<const char*>(RTA_DATA(&attribute));
  // The length is bounded by the payload, so a text without a closing zero is not read past its
  // end.
  return std::string(text, strnlen(text, RTA_PAYLOAD(&attribute)));
}

// The driver's kind ("wireguard", "tun", "veth", ...) inside the link info.
std::string link_kind(const rtattr& info) {
  std::string kind;
  // The payload of the link info is itself a run of attributes, walked in the same way as those of
  // a message.
  int length = static_cast<int>(RTA_PAYLOAD(&info));
  for (auto* a = static_cast<const rtattr*>(RTA_DATA(&info)); RTA_OK(a, length); a = RTA_NEXT(a, length))
    if (a->rta_type == IFLA_INFO_KIND) kind = text_attribute(*a);
  return kind;
}

LinkKind kind_of(const ifinfomsg& link) {
  // Tested before the hardware type, so a loopback link is never classed as anything else.
  if ((link.ifi_flags & IFF_LOOPBACK) || link.ifi_type == ARPHRD_LOOPBACK) return LinkKind::loopback;
  switch (link.ifi_type) {
    case ARPHRD_PPP:
      return LinkKind::ppp;
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case ARPHRD_IP6GRE:
    case ARPHRD_NONE:  // tun devices and WireGuard carry bare IP packets
      return LinkKind::tunnel;
    default:
      return LinkKind::other;
  }
}

template <class Body>
struct Request {
  // The kernel reads these fields as one block of bytes, so their order matters: the body follows
  // the header, and the attributes follow the body. How much is sent is set by nlmsg_len, not by
  // the size of the struct.
  nlmsghdr header;
  Body body;
  uint8_t attributes[64];
};

template <class Body>
Request<Body> dump_request(uint16_t type, uint8_t family) {
  Request<Body> request{};
  // Covers header and body only; the zeroed attribute space is not sent with a dump.
  request.header.nlmsg_len = NLMSG_LENGTH(sizeof(Body));
  request.header.nlmsg_type = type;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  std::memcpy(&request.body, &family, 1);  // every body starts with its family byte
  return request;
}

bool read_links(RouteSocket& socket, std::vector<SystemAdapter>& adapters) {
  auto request = dump_request<ifinfomsg>(RTM_GETLINK, AF_UNSPEC);
  return socket.ask(&request.header, [&](const nlmsghdr& header) {
    // The length is checked before the cast, as the body is read straight from the receive buffer.
    if (header.nlmsg_type != RTM_NEWLINK || header.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) return;
    const auto& link = *static_cast<const ifinfomsg*>(NLMSG_DATA(&header));
    SystemAdapter adapter;
    adapter.interface_index = static_cast<uint32_t>(link.ifi_index);
    adapter.kind = kind_of(link);
    // IFF_UP says the link is switched on, IFF_RUNNING that it is working; an unplugged cable can
    // leave the first without the second.
    adapter.up = (link.ifi_flags & IFF_UP) && (link.ifi_flags & IFF_RUNNING);
    for_each_attribute<ifinfomsg>(header, [&](const rtattr& a) {
      if (a.rta_type == IFLA_IFNAME) adapter.name = text_attribute(a);
      if (a.rta_type == IFLA_LINKINFO) adapter.description = link_kind(a);
    });
    adapters.push_back(std::move(adapter));
  });
}

// The pointer holds only until the vector grows. Its callers use it at once and add no adapters.
SystemAdapter* adapter_of(std::vector<SystemAdapter>& adapters, uint32_t index) {
  for (SystemAdapter& adapter : adapters)
    if (adapter.interface_index == index) return &adapter;
  return nullptr;
}

bool read_addresses(RouteSocket& socket, std::vector<SystemAdapter>& adapters) {
  auto request = dump_request<ifaddrmsg>(RTM_GETADDR, AF_INET);
  return socket.ask(&request.header, [&](const nlmsghdr& header) {
    if (header.nlmsg_type != RTM_NEWADDR || header.nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg))) return;
    const auto& message = *static_cast<const ifaddrmsg*>(NLMSG_DATA(&header));
    if (message.ifa_family != AF_INET) return;
    std::optional<Ipv4Address> local, address;
    for_each_attribute<ifaddrmsg>(header, [&](const rtattr& a) {
      if (a.rta_type == IFA_LOCAL) local = ipv4_attribute(a);
      if (a.rta_type == IFA_ADDRESS) address = ipv4_attribute(a);
    });
    // On a point-to-point link IFA_ADDRESS is the far end; IFA_LOCAL is ours.
    auto own = local ? local : address;
    SystemAdapter* adapter = adapter_of(adapters, message.ifa_index);
    // An address whose adapter is not in the list is dropped, for instance if the adapter appeared
    // after the links were read.
    if (own && adapter) adapter->addresses.push_back({*own, message.ifa_prefixlen});
  });
}

// The first default route through each adapter names its gateway.
bool read_gateways(RouteSocket& socket, std::vector<SystemAdapter>& adapters) {
  auto request = dump_request<rtmsg>(RTM_GETROUTE, AF_INET);
  return socket.ask(&request.header, [&](const nlmsghdr& header) {
    if (header.nlmsg_type != RTM_NEWROUTE || header.nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) return;
    const auto& route = *static_cast<const rtmsg*>(NLMSG_DATA(&header));
    // A destination length of 0 bits matches every address, which makes it a default route. Other
    // tables are left out, so only the main table names gateways.
    if (route.rtm_family != AF_INET || route.rtm_dst_len != 0 || route.rtm_table != RT_TABLE_MAIN) return;
    std::optional<Ipv4Address> gateway;
    std::optional<uint32_t> oif;
    for_each_attribute<rtmsg>(header, [&](const rtattr& a) {
      if (a.rta_type == RTA_GATEWAY) gateway = ipv4_attribute(a);
      if (a.rta_type == RTA_OIF) oif = u32_attribute(a);
    });
    SystemAdapter* adapter = oif ? adapter_of(adapters, *oif) : nullptr;
    // A route without a gateway leaves the place free for a later one; once set, the gateway is
    // not replaced.
    if (gateway && adapter && !adapter->gateway) adapter->gateway = gateway;
  });
}

}  // namespace

std::vector<SystemAdapter> query_system_adapters() {
  RouteSocket socket;
  std::vector<SystemAdapter> adapters;
  // The links must be read first, because addresses and gateways are attached to adapters already
  // in the list. The chain stops at the first failure and the partial list is discarded, so an
  // empty result can mean failure as well as no adapters.
  if (!read_links(socket, adapters) || !read_addresses(socket, adapters) || !read_gateways(socket, adapters))
    return {};
  return adapters;
}

std::optional<uint32_t> best_interface_toward(const Ipv4Address& destination) {
  Request<rtmsg> request{};
  request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
  request.header.nlmsg_type = RTM_GETROUTE;
  request.header.nlmsg_flags = NLM_F_REQUEST;
  request.body.rtm_family = AF_INET;
  // All 32 bits count: the route wanted is the one to this single host.
  request.body.rtm_dst_len = 32;
  // The attribute starts where the padded header and body end, at byte 28.
  auto* attribute = reinterpret_cast<rtattr*>(reinterpret_cast<uint8_t*>(&request.header) +
                                              NLMSG_ALIGN(request.header.nlmsg_len));
  attribute->rta_type = RTA_DST;
  attribute->rta_len = RTA_LENGTH(4);
  std::memcpy(RTA_DATA(attribute), destination.data(), 4);
  // Raised only now, because the attribute's place was worked out from the old length. The
  // attribute takes 4 + 4 = 8 bytes, so the request grows from 28 to 36.
  request.header.nlmsg_len = NLMSG_ALIGN(request.header.nlmsg_len) + RTA_ALIGN(attribute->rta_len);
  RouteSocket socket;
  std::optional<uint32_t> oif;
  // Without the dump flag, ask returns after the first answer, which is the route the kernel would
  // choose.
  bool answered = socket.ask(&request.header, [&](const nlmsghdr& header) {
    if (header.nlmsg_type != RTM_NEWROUTE || header.nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) return;
    for_each_attribute<rtmsg>(header, [&](const rtattr& a) {
      if (a.rta_type == RTA_OIF) oif = u32_attribute(a);
    });
  });
  if (!answered) return std::nullopt;
  // Still empty if the answer named no outgoing adapter.
  return oif;
}

}  // namespace tolmar
