#pragma once
// The in-process twin of the UDP transport: sockets bound to addresses of a
// MemoryNetwork hand datagrams to each other in memory. Tests use it to see
// every datagram sent, to lose or hold some, and to make sends fail.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "net/socket.h"

namespace tolmar {

struct MemoryDatagram {
  SocketAddress from;
  SocketAddress to;
  std::vector<uint8_t> bytes;
};

class MemoryNetwork : public std::enable_shared_from_this<MemoryNetwork> {
 public:
  // Decides the fate of a datagram about to travel: true lets it through.
  // It runs under the network's lock and must not call back into it.
  using Filter = std::function<bool(const MemoryDatagram&)>;

  static std::shared_ptr<MemoryNetwork> create();

  // Binds a socket to `address`; null when a live socket holds it already.
  std::unique_ptr<DatagramSocket> bind(const SocketAddress& address);
  bool is_bound(const SocketAddress& address);

  void set_filter(Filter filter);
  // Every send fails with this error until it is cleared (nullopt).
  void set_send_error(std::optional<SocketError> error);
  // Every datagram sent so far, in order, delivered or not.
  std::vector<MemoryDatagram> sent();
  void clear_sent();
  // Puts a datagram straight into its destination's queue, past the filter
  // and the record of sent datagrams: a late or reordered arrival.
  void inject(MemoryDatagram datagram);

  // Used by the sockets.
  std::optional<SocketError> carry(MemoryDatagram datagram);
  std::optional<MemoryDatagram> take(const SocketAddress& at);
  void unbind(const SocketAddress& address);

 private:
  MemoryNetwork() = default;
  struct Endpoint {
    std::deque<MemoryDatagram> queue;
  };
  std::mutex lock_;
  std::vector<std::pair<SocketAddress, Endpoint>> endpoints_;
  std::vector<MemoryDatagram> sent_;
  Filter filter_;
  std::optional<SocketError> send_error_;

  Endpoint* find(const SocketAddress& address);
};

}  // namespace tolmar
