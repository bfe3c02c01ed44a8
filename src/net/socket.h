#pragma once
// The datagram socket seam of the network layer. Two transports stand
// behind it: UDP (udp_socket.h, the one file that speaks to the system's
// sockets) and an in-process twin for tests (memory_socket.h).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "net/address.h"

namespace tolmar {

// What the system reported. `kind` names the kind of failure ("ECONNREFUSED",
// "EADDRINUSE", ...) so that repeated failures of one kind can be told apart
// from new ones; `text` is the system's own message.
struct SocketError {
  int code = 0;
  std::string kind;
  std::string text;
};

enum class ReceiveStatus : uint8_t { datagram, nothing_waiting, error };

struct ReceiveOutcome {
  ReceiveStatus status = ReceiveStatus::nothing_waiting;
  SocketAddress from;
  size_t length = 0;
  SocketError error;  // when status is error
};

class DatagramSocket {
 public:
  virtual ~DatagramSocket() = default;

  // Never blocks; a datagram that cannot go out is lost.
  virtual std::optional<SocketError> send_to(const SocketAddress& to, std::span<const uint8_t> bytes) = 0;
  // Never blocks; a datagram longer than the buffer is an error and is lost.
  virtual ReceiveOutcome receive_from(std::span<uint8_t> buffer) = 0;
  // A second handle of the same socket: both send, both receive, and the
  // socket closes with its last handle.
  virtual std::unique_ptr<DatagramSocket> duplicate(SocketError* error) = 0;
  // The bound port, when it can be read.
  virtual std::optional<uint16_t> local_port() const = 0;

  // Waits up to `limit` of real time for a datagram. This default polls;
  // the UDP transport waits in the system.
  virtual ReceiveOutcome receive_wait(std::span<uint8_t> buffer, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      ReceiveOutcome got = receive_from(buffer);
      if (got.status != ReceiveStatus::nothing_waiting || std::chrono::steady_clock::now() >= end) return got;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The interface that multicast datagrams leave from, and whether they
  // loop back to this machine. False when refused or not supported.
  virtual bool set_multicast_interface(const Ipv4Address& interface_address) { return false; }
  virtual bool set_multicast_loop(bool on) { return false; }
};

}  // namespace tolmar
