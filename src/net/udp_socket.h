#pragma once
// The UDP transport: real sockets of the system, non-blocking and not
// inherited by child processes. posix_backend.cpp is the one file of this
// folder that includes the system's socket headers.
#include <memory>
#include <string>
#include <vector>

#include "net/socket.h"

namespace tolmar {

enum class DualStack : uint8_t { off, on };

struct UdpOpenResult {
  std::unique_ptr<DatagramSocket> socket;  // null on failure
  SocketError error;
};

struct MulticastMembership {
  Ipv4Address group;
  Ipv4Address interface_address;
};

// What the LAN discovery sockets need beyond a plain one.
struct UdpOptions {
  bool reuse_address = false;
  bool broadcast = false;
  // When false, a refused option above is passed over instead of failing.
  bool options_required = true;
  // Joined after binding; a refused membership is passed over.
  std::vector<MulticastMembership> memberships;
};

// Opens a UDP socket bound to `local` (its family decides IPv4 or IPv6).
// With DualStack::on an IPv6 socket also takes IPv4-mapped addresses.
UdpOpenResult open_udp_socket(const SocketAddress& local, DualStack dual_stack, const UdpOptions& options = {});

// The local address the system would send from toward `remote`: a UDP
// socket bound to the wildcard of that family and connected there (nothing
// is sent). None when any step fails.
std::optional<SocketAddress> local_address_toward(const SocketAddress& remote);

// The system resolver's addresses for `host`, each with `port`, in its
// order; empty when it finds none.
std::vector<SocketAddress> resolve_host(const std::string& host, uint16_t port);

}  // namespace tolmar
