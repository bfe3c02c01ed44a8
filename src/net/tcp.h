#pragma once
// TCP connections for the request clients, implemented in
// posix_backend.cpp: name lookups that keep the resolver's message, and
// connections with bounded connects, reads and writes.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/address.h"
#include "net/byte_stream.h"
#include "runtime/result.h"

namespace tolmar {

// The resolver's addresses for a TCP service on `host`, each with `port`,
// in its order; the resolver's message when the lookup fails, and an empty
// list when it found nothing.
Result<std::vector<SocketAddress>> resolve_tcp_host(const std::string& host, uint16_t port);

enum class WaitFor : uint8_t { reading, writing };

class TcpStream final : public ByteStream {
 public:
  explicit TcpStream(int fd) : fd_(fd) {}
  ~TcpStream() override;
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;

  Result<size_t> read_some(std::span<uint8_t> buffer, SteadyInstant until) override;
  Status write_all(std::span<const uint8_t> bytes, SteadyInstant until) override;

  // For a protocol layered over the connection (TLS): the descriptor, which
  // stays non-blocking, and a wait until it can be read or written.
  int native_handle() const { return fd_; }
  Status wait_until_ready(WaitFor direction, SteadyInstant until) const;

 private:
  int fd_;
};

// A connection to `to` within `timeout`; the system's message when it is
// refused or the time runs out.
Result<std::unique_ptr<TcpStream>> connect_tcp(const SocketAddress& to, std::chrono::milliseconds timeout);

// The first of `addresses` that accepts, tried in order, each attempt
// within `per_attempt` or what is left until `deadline`, whichever is
// shorter; the last attempt's message when none does, "no address" when the
// list is empty. Once the deadline has passed no further address is tried
// and the answer is the system's time-out message, as a timed-out attempt
// gives.
Result<std::unique_ptr<TcpStream>> connect_first(const std::vector<SocketAddress>& addresses,
                                                 std::chrono::milliseconds per_attempt, SteadyInstant deadline);

}  // namespace tolmar
