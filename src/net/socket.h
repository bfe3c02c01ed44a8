#pragma once
// The datagram socket seam of the network layer. Two transports stand
// behind it: UDP (udp_socket.h, the one file that speaks to the system's
// sockets) and an in-process twin for tests (memory_socket.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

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
};

}  // namespace tolmar
