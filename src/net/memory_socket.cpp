/*
 * Passes datagrams between sockets of one process through queues, one per bound address. A send
 * goes through carry, which records the datagram, asks the filter and appends it to the
 * destination's queue; a receive takes the front of the socket's own queue. One lock guards the
 * bindings, queues, record and settings, so sockets may be used from several threads. Each socket
 * keeps the network alive through its Binding, whose destructor frees the address.
 */
#include "net/memory_socket.h"

#include <algorithm>

namespace tolmar {

namespace {

// One bound address; every handle of a socket shares it, and the address is
// released with the last handle, as a system socket closes with its last
// descriptor.
struct Binding {
  Binding(std::shared_ptr<MemoryNetwork> network, const SocketAddress& address)
      : network(std::move(network)), address(address) {}
  // unbind takes the network's lock, which is not recursive, so the last handle of a socket must
  // not be dropped by code that holds it, such as a filter.
  ~Binding() { network->unbind(address); }
  // A copy would release the address twice, the first time while another handle still uses it.
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
  std::shared_ptr<MemoryNetwork> network;
  SocketAddress address;
};

class MemorySocket final : public DatagramSocket {
 public:
  explicit MemorySocket(std::shared_ptr<Binding> binding) : binding_(std::move(binding)) {}

  std::optional<SocketError> send_to(const SocketAddress& to, std::span<const uint8_t> bytes) override {
    return binding_->network->carry({binding_->address, to, {bytes.begin(), bytes.end()}});
  }

  ReceiveOutcome receive_from(std::span<uint8_t> buffer) override {
    ReceiveOutcome out;
    auto datagram = binding_->network->take(binding_->address);
    // Nothing waiting is not an error: the outcome goes back as constructed, without blocking.
    if (!datagram) return out;
    // take has already removed the datagram, so one that does not fit is lost and the next receive
    // gets the one behind it.
    if (datagram->bytes.size() > buffer.size()) {
      out.status = ReceiveStatus::error;
      out.error = {90, "EMSGSIZE", "Message too long"};
      return out;
    }
    std::copy(datagram->bytes.begin(), datagram->bytes.end(), buffer.begin());
    out.status = ReceiveStatus::datagram;
    out.from = datagram->from;
    out.length = datagram->bytes.size();
    return out;
  }

  // The duplicate shares address and queue, so a datagram goes to whichever handle receives first.
  std::unique_ptr<DatagramSocket> duplicate(SocketError*) override { return std::make_unique<MemorySocket>(binding_); }

  std::optional<uint16_t> local_port() const override { return binding_->address.port; }

  // Accepted and otherwise without effect: the in-process network has no
  // interfaces, and every datagram is recorded wherever it goes.
  bool set_multicast_interface(const Ipv4Address&) override { return true; }
  bool set_multicast_loop(bool) override { return true; }

 private:
  std::shared_ptr<Binding> binding_;
};

}  // namespace

// The constructor is private, which rules out make_shared. The network must be owned by a
// shared_ptr, since bind calls shared_from_this.
std::shared_ptr<MemoryNetwork> MemoryNetwork::create() { return std::shared_ptr<MemoryNetwork>(new MemoryNetwork()); }

// The caller holds the lock, and the pointer is good only that long: a bind or unbind can move the
// entries.
MemoryNetwork::Endpoint* MemoryNetwork::find(const SocketAddress& address) {
  for (auto& [bound, endpoint] : endpoints_)
    if (bound == address) return &endpoint;
  return nullptr;
}

std::unique_ptr<DatagramSocket> MemoryNetwork::bind(const SocketAddress& address) {
  {
    std::lock_guard guard(lock_);
    if (find(address)) return nullptr;
    endpoints_.emplace_back(address, Endpoint{});
  }
  // Created after the lock is released: if the next allocation throws, the Binding's destructor
  // takes the lock again.
  auto binding = std::make_shared<Binding>(shared_from_this(), address);
  return std::make_unique<MemorySocket>(std::move(binding));
}

bool MemoryNetwork::is_bound(const SocketAddress& address) {
  std::lock_guard guard(lock_);
  return find(address) != nullptr;
}

void MemoryNetwork::unbind(const SocketAddress& address) {
  std::lock_guard guard(lock_);
  // Datagrams still queued for the address are discarded with it.
  std::erase_if(endpoints_, [&](const auto& entry) { return entry.first == address; });
}

void MemoryNetwork::set_filter(Filter filter) {
  std::lock_guard guard(lock_);
  filter_ = std::move(filter);
}

void MemoryNetwork::set_send_error(std::optional<SocketError> error) {
  std::lock_guard guard(lock_);
  send_error_ = std::move(error);
}

std::vector<MemoryDatagram> MemoryNetwork::sent() {
  std::lock_guard guard(lock_);
  return sent_;
}

void MemoryNetwork::clear_sent() {
  std::lock_guard guard(lock_);
  sent_.clear();
}

std::optional<SocketError> MemoryNetwork::carry(MemoryDatagram datagram) {
  std::lock_guard guard(lock_);
  // A send that fails this way is not recorded and does not reach the filter.
  if (send_error_) return send_error_;
  sent_.push_back(datagram);
  // A filtered datagram still counts as sent, as UDP does not tell the sender about a loss.
  if (filter_ && !filter_(datagram)) return std::nullopt;
  // Like UDP: nobody bound there means the datagram is simply lost.
  if (Endpoint* endpoint = find(datagram.to)) endpoint->queue.push_back(std::move(datagram));
  return std::nullopt;
}

void MemoryNetwork::inject(MemoryDatagram datagram) {
  std::lock_guard guard(lock_);
  if (Endpoint* endpoint = find(datagram.to)) endpoint->queue.push_back(std::move(datagram));
}

std::optional<MemoryDatagram> MemoryNetwork::take(const SocketAddress& at) {
  std::lock_guard guard(lock_);
  Endpoint* endpoint = find(at);
  if (!endpoint || endpoint->queue.empty()) return std::nullopt;
  MemoryDatagram datagram = std::move(endpoint->queue.front());
  endpoint->queue.pop_front();
  return datagram;
}

}  // namespace tolmar
