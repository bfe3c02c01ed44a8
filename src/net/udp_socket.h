#pragma once
// The UDP transport: real sockets of the system, non-blocking and not
// inherited by child processes. posix_backend.cpp is the one file of this
// folder that includes the system's socket headers.
#include <memory>

#include "net/socket.h"

namespace tolmar {

enum class DualStack : uint8_t { off, on };

struct UdpOpenResult {
  std::unique_ptr<DatagramSocket> socket;  // null on failure
  SocketError error;
};

// Opens a UDP socket bound to `local` (its family decides IPv4 or IPv6).
// With DualStack::on an IPv6 socket also takes IPv4-mapped addresses.
UdpOpenResult open_udp_socket(const SocketAddress& local, DualStack dual_stack);

}  // namespace tolmar
