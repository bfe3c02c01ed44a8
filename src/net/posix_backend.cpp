// The one file of the network layer that speaks to the system's sockets:
// UDP sockets, TCP connections, the resolver, the numeric text forms of
// addresses, and the system's random source.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/address.h"
#include "net/system_random.h"
#include "net/tcp.h"
#include "net/udp_socket.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

// Turns the program's own address, datagram and stream types into POSIX socket calls and back.
// Opening a UDP socket or connecting a TCP stream hands the descriptor to an object that closes it
// in its destructor. These sockets are nonblocking: a UDP receive returns at once or after a
// single poll, while the TCP calls loop around wait_ready until an absolute deadline. Failures
// come back as values with the system's error text, except where missing random numbers end the
// program.
SocketError error_from_errno(int code) {
  SocketError error;
  error.code = code;
  const char* name = strerrorname_np(code);
  error.kind = name ? name : "errno " + std::to_string(code);
  error.text = std::strerror(code);
  return error;
}

// The returned length differs by family and must go to the system call along with the structure.
// Ports are stored in network order, while the address bytes are already in it and are copied as
// they are. The clearing leaves no stray stack bytes in the padding.
socklen_t to_sockaddr(const SocketAddress& address, sockaddr_storage& out) {
  std::memset(&out, 0, sizeof out);
  if (address.is_ipv4()) {
    auto& v4 = reinterpret_cast<sockaddr_in&>(out);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(address.port);
    std::memcpy(&v4.sin_addr, address.bytes.data(), 4);
    return sizeof v4;
  }
  auto& v6 = reinterpret_cast<sockaddr_in6&>(out);
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(address.port);
  v6.sin6_flowinfo = htonl(address.flowinfo);
  v6.sin6_scope_id = address.scope_id;
  std::memcpy(&v6.sin6_addr, address.bytes.data(), 16);
  return sizeof v6;
}

// A family other than IPv4 or IPv6 gives nothing, which callers treat as an unusable address. The
// ntoh calls undo the order that to_sockaddr applied.
std::optional<SocketAddress> from_sockaddr(const sockaddr_storage& in) {
  if (in.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(in);
    SocketAddress out;
    std::memcpy(out.bytes.data(), &v4.sin_addr, 4);
    out.port = ntohs(v4.sin_port);
    return out;
  }
  if (in.ss_family != AF_INET6) return std::nullopt;
  const auto& v6 = reinterpret_cast<const sockaddr_in6&>(in);
  std::array<uint8_t, 16> bytes{};
  std::memcpy(bytes.data(), &v6.sin6_addr, 16);
  return SocketAddress::ipv6(bytes, ntohs(v6.sin6_port), ntohl(v6.sin6_flowinfo), v6.sin6_scope_id);
}

// Owns its descriptor from construction on and closes it once. Copying is deleted because two
// owners would close the same number, perhaps after the system had reused it; duplicate makes a
// second owner with a descriptor of its own.
class UdpSocket final : public DatagramSocket {
 public:
  explicit UdpSocket(int fd) : fd_(fd) {}
  ~UdpSocket() override { ::close(fd_); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  std::optional<SocketError> send_to(const SocketAddress& to, std::span<const uint8_t> bytes) override {
    sockaddr_storage addr;
    socklen_t len = to_sockaddr(to, addr);
    ssize_t sent = ::sendto(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&addr), len);
    if (sent < 0) return error_from_errno(errno);
    return std::nullopt;
  }

  ReceiveOutcome receive_from(std::span<uint8_t> buffer) override {
    ReceiveOutcome out;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    // MSG_TRUNC makes the answer the datagram's whole length, so a longer one shows.
    ssize_t got = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                             reinterpret_cast<sockaddr*>(&addr), &len);
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return out;
      out.status = ReceiveStatus::error;
      out.error = error_from_errno(errno);
      return out;
    }
    auto from = from_sockaddr(addr);
    // With a 1200-byte buffer a 1500-byte datagram makes got 1500, and it is reported as EMSGSIZE
    // rather than handed on cut short. It has left the queue by then, so it cannot be read again.
    // A sender of another address family gets the same error.
    if (static_cast<size_t>(got) > buffer.size() || !from) {
      out.status = ReceiveStatus::error;
      out.error = error_from_errno(EMSGSIZE);
      return out;
    }
    out.status = ReceiveStatus::datagram;
    out.from = *from;
    out.length = static_cast<size_t>(got);
    return out;
  }

  std::unique_ptr<DatagramSocket> duplicate(SocketError* error) override {
    // Both descriptors refer to one socket, so they share its port, options and receive queue: a
    // datagram read through one is gone for the other. The socket lives until both are closed.
    int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
      if (error) *error = error_from_errno(errno);
      return nullptr;
    }
    return std::make_unique<UdpSocket>(copy);
  }

  ReceiveOutcome receive_wait(std::span<uint8_t> buffer, std::chrono::milliseconds limit) override {
    pollfd waiting{fd_, POLLIN, 0};
    int ready = ::poll(&waiting, 1, static_cast<int>(limit.count()));
    // A timeout or an interrupted poll falls through to a receive that does not wait, so the usual
    // result is then an empty outcome, possibly before the limit has passed.
    if (ready < 0 && errno != EINTR) {
      ReceiveOutcome out;
      out.status = ReceiveStatus::error;
      out.error = error_from_errno(errno);
      return out;
    }
    return receive_from(buffer);
  }

  bool set_multicast_interface(const Ipv4Address& interface_address) override {
    in_addr address;
    std::memcpy(&address, interface_address.data(), 4);
    return ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof address) == 0;
  }

  bool set_multicast_loop(bool on) override {
    int value = on ? 1 : 0;
    return ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_LOOP, &value, sizeof value) == 0;
  }

  std::optional<uint16_t> local_port() const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return std::nullopt;
    auto local = from_sockaddr(addr);
    if (!local) return std::nullopt;
    return local->port;
  }

 private:
  int fd_;
};

UdpOpenResult failed_open(int fd, int code) {
  // The code arrives by value, read from errno before this close can change it; -1 means no
  // descriptor was opened.
  if (fd >= 0) ::close(fd);
  return UdpOpenResult{nullptr, error_from_errno(code)};
}

}  // namespace

namespace {

bool set_flag_option(int fd, int option) {
  int one = 1;
  return ::setsockopt(fd, SOL_SOCKET, option, &one, sizeof one) == 0;
}

// The options asked for before binding; false when a required one was refused.
bool apply_socket_options(int fd, const UdpOptions& options) {
  bool ok = true;
  // The call stands left of && so that a refused first option does not keep the second from being
  // tried.
  if (options.reuse_address) ok = set_flag_option(fd, SO_REUSEADDR) && ok;
  if (options.broadcast) ok = set_flag_option(fd, SO_BROADCAST) && ok;
  return ok || !options.options_required;
}

// A refused membership, say for an interface that has gone, is passed over so that the others and
// the socket itself still work.
void join_memberships(int fd, const std::vector<MulticastMembership>& memberships) {
  for (const MulticastMembership& m : memberships) {
    ip_mreq request{};
    std::memcpy(&request.imr_multiaddr, m.group.data(), 4);
    std::memcpy(&request.imr_interface, m.interface_address.data(), 4);
    (void)::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
  }
}

}  // namespace

UdpOpenResult open_udp_socket(const SocketAddress& local, DualStack dual_stack, const UdpOptions& options) {
  int family = local.is_ipv4() ? AF_INET : AF_INET6;
  int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
  if (fd < 0) return failed_open(-1, errno);
  if (family == AF_INET6) {
    // Set explicitly because the system's default can be changed, and before bind, after which it
    // is fixed. With 0 the socket also takes IPv4 traffic, whose senders appear as IPv4-mapped
    // IPv6 addresses.
    int v6only = dual_stack == DualStack::on ? 0 : 1;
    if (::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only) != 0) return failed_open(fd, errno);
  }
  if (!apply_socket_options(fd, options)) return failed_open(fd, errno);
  sockaddr_storage addr;
  socklen_t len = to_sockaddr(local, addr);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0) return failed_open(fd, errno);
  if (family == AF_INET) join_memberships(fd, options.memberships);
  return UdpOpenResult{std::make_unique<UdpSocket>(fd), {}};
}

// No datagram is sent, so an answer does not show that the remote host can be reached.
std::optional<SocketAddress> local_address_toward(const SocketAddress& remote) {
  int family = remote.is_ipv4() ? AF_INET : AF_INET6;
  int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return std::nullopt;
  sockaddr_storage addr;
  socklen_t len = to_sockaddr(remote, addr);
  std::optional<SocketAddress> local;
  // A UDP connect only picks the route and the source address.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
    sockaddr_storage own{};
    socklen_t own_len = sizeof own;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &own_len) == 0) local = from_sockaddr(own);
  }
  ::close(fd);
  return local;
}

namespace {

// The resolver's answer in its order, each with `port`; frees the answer.
std::vector<SocketAddress> take_addresses(addrinfo* found, uint16_t port) {
  std::vector<SocketAddress> out;
  for (addrinfo* at = found; at; at = at->ai_next) {
    if (!at->ai_addr || at->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage addr{};
    std::memcpy(&addr, at->ai_addr, at->ai_addrlen);
    if (auto address = from_sockaddr(addr)) {
      // The lookups pass no service name, so the resolver's entries carry port 0 until this line.
      address->port = port;
      out.push_back(*address);
    }
  }
  ::freeaddrinfo(found);
  return out;
}

}  // namespace

std::vector<SocketAddress> resolve_host(const std::string& host, uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the resolver may list each address once per type, and callers would try
  // it repeatedly.
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return {};
  return take_addresses(found, port);
}

std::string host_text(const SocketAddress& address) {
  char text[INET6_ADDRSTRLEN] = {};
  int family = address.is_ipv4() ? AF_INET : AF_INET6;
  if (!::inet_ntop(family, address.bytes.data(), text, sizeof text)) return {};
  return text;
}

std::string address_text(const SocketAddress& address) {
  std::string port = ":" + std::to_string(address.port);
  if (address.is_ipv4()) return host_text(address) + port;
  // The scope goes inside the brackets, as %3 for scope 3, where parse_socket_address looks for
  // it; zero means none and is left out.
  std::string scope = address.scope_id ? "%" + std::to_string(address.scope_id) : "";
  return "[" + host_text(address) + scope + "]" + port;
}

std::optional<SocketAddress> parse_socket_address(std::string_view text) {
  size_t colon = text.rfind(':');
  // The last colon separates the port, so the colons of an IPv6 address do not matter. Colon and
  // digits may take 6 characters, as in :65535, which keeps the number at 99999 at most, far from
  // overflowing; 65536 to 99999 are refused further down.
  if (colon == std::string_view::npos || colon + 1 >= text.size() || text.size() - colon > 6) return std::nullopt;
  uint32_t port = 0;
  for (char c : text.substr(colon + 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port > 65535) return std::nullopt;
  std::string host(text.substr(0, colon));
  SocketAddress out;
  out.port = static_cast<uint16_t>(port);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    out.family = AddressFamily::ipv6;
    size_t percent = host.find('%');
    if (percent != std::string::npos) {
      std::string scope = host.substr(percent + 1);
      // Nine digits reach 999999999 at most, which fits 32 bits and keeps stoul from throwing.
      if (scope.empty() || scope.size() > 9 || scope.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
      out.scope_id = static_cast<uint32_t>(std::stoul(scope));
      host.resize(percent);
    }
    if (::inet_pton(AF_INET6, host.c_str(), out.bytes.data()) != 1) return std::nullopt;
    return out;
  }
  if (::inet_pton(AF_INET, host.c_str(), out.bytes.data()) != 1) return std::nullopt;
  return out;
}

bool fill_system_random(std::span<uint8_t> bytes, int* error_code) {
  size_t done = 0;
  while (done < bytes.size()) {
    // getrandom may deliver less than asked for, so the loop goes on behind what is already there;
    // a signal merely repeats the call.
    ssize_t got = ::getrandom(bytes.data() + done, bytes.size() - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  if (done == bytes.size()) return true;
  // The older device, tried once.
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ssize_t got = ::read(fd, bytes.data(), bytes.size());
    int code = errno;
    ::close(fd);
    if (got == static_cast<ssize_t>(bytes.size())) return true;
    // A short read sets no errno, so EIO stands in for it; a failed one restores the code saved
    // before close.
    errno = got < 0 ? code : EIO;
  }
  if (error_code) *error_code = errno;
  return false;
}

void fill_system_random_or_exit(std::span<uint8_t> bytes, std::string_view purpose) {
  int code = 0;
  if (fill_system_random(bytes, &code)) return;
  std::string message = "cannot " + std::string(purpose) +
                        ": the system's random numbers failed with error " + std::to_string(code);
  fatal_exit(message.c_str());
}

uint32_t system_random_u32() {
  uint8_t bytes[4];
  int code = 0;
  if (!fill_system_random(bytes, &code)) {
    std::string message = "cannot read the system's random numbers: error " + std::to_string(code);
    fatal_exit(message.c_str());
  }
  // The first byte is the lowest: 1, 2, 0, 0 gives 513 on machines of either byte order.
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// --- TCP ---

namespace {

int poll_wait_ms(SteadyInstant until) {
  // With 2.4 ms left the cast gives 2 and the wait is 3; an instant well past gives 0. The cap of
  // one hour keeps the value within int, and wait_ready simply polls again after it.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  // Rounded up, so that a wait never ends a little before its instant.
  return static_cast<int>(std::clamp<int64_t>(left.count() + 1, 0, 60 * 60 * 1000));
}

Error errno_error(int code) { return Error{std::strerror(code)}; }

// Waits until `fd` is ready for `events` or `until` passes.
Status wait_ready(int fd, short events, SteadyInstant until) {
  for (;;) {
    if (std::chrono::steady_clock::now() >= until) return errno_error(ETIMEDOUT);
    pollfd waiting{fd, events, 0};
    int ready = ::poll(&waiting, 1, poll_wait_ms(until));
    // poll also answers on an error or hang-up, so success means that the next call will not
    // block, not that it will succeed.
    if (ready > 0) return ok_status();
    if (ready < 0 && errno != EINTR) return errno_error(errno);
  }
}

}  // namespace

Result<std::vector<SocketAddress>> resolve_tcp_host(const std::string& host, uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  int failed = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (failed == EAI_SYSTEM) return errno_error(errno);
  if (failed != 0) return Error{::gai_strerror(failed)};
  return take_addresses(found, port);
}

TcpStream::~TcpStream() { ::close(fd_); }

Status TcpStream::wait_until_ready(WaitFor direction, SteadyInstant until) const {
  return wait_ready(fd_, direction == WaitFor::reading ? POLLIN : POLLOUT, until);
}

Result<size_t> TcpStream::read_some(std::span<uint8_t> buffer, SteadyInstant until) {
  for (;;) {
    // Tried before the deadline is looked at, so bytes already there are read even when it has
    // passed. Zero means the peer has closed its side. The descriptor must be nonblocking, as
    // connect_tcp makes it, or recv could wait past the deadline.
    ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno_error(errno);
    if (Status ready = wait_until_ready(WaitFor::reading, until); !ready) return ready.error();
  }
}

Status TcpStream::write_all(std::span<const uint8_t> bytes, SteadyInstant until) {
  while (!bytes.empty()) {
    ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      // Of 1000 bytes a send may take 600, and the next round offers the other 400. After a
      // failure the peer may have part of the data, and the result does not say how much.
      bytes = bytes.subspan(static_cast<size_t>(sent));
      continue;
    }
    if (sent == 0) return Error{"failed to write whole buffer"};
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno_error(errno);
    if (Status ready = wait_until_ready(WaitFor::writing, until); !ready) return ready;
  }
  return ok_status();
}

Result<std::unique_ptr<TcpStream>> connect_tcp(const SocketAddress& to, std::chrono::milliseconds timeout) {
  SteadyInstant until = std::chrono::steady_clock::now() + timeout;
  int fd = ::socket(to.is_ipv4() ? AF_INET : AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) return errno_error(errno);
  // Ownership passes before connecting, so that each failing return below closes the descriptor.
  auto stream = std::make_unique<TcpStream>(fd);
  sockaddr_storage addr;
  socklen_t len = to_sockaddr(to, addr);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) return stream;
  // An interrupted connect goes on in the background just as one in progress does, and both are
  // waited for in the same way.
  if (errno != EINPROGRESS && errno != EINTR) return errno_error(errno);
  if (Status ready = wait_ready(fd, POLLOUT, until); !ready) return ready.error();
  int pending = 0;
  socklen_t pending_len = sizeof pending;
  // The socket also becomes writable when the connection fails; SO_ERROR tells the two apart.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &pending_len) != 0) return errno_error(errno);
  if (pending != 0) return errno_error(pending);
  return stream;
}

Result<std::unique_ptr<TcpStream>> connect_first(const std::vector<SocketAddress>& addresses,
                                                 std::chrono::milliseconds per_attempt, SteadyInstant deadline) {
  Error last{"no address"};
  for (const SocketAddress& address : addresses) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A spent deadline reads as an attempt that timed out.
    if (left <= std::chrono::milliseconds(0)) return errno_error(ETIMEDOUT);
    // With 5 s per attempt and 2 s left before the deadline, this one gets 2 s.
    auto connected = connect_tcp(address, std::min(per_attempt, left));
    if (connected) return connected;
    // If every address fails, the caller sees the error of the last one tried; an empty list
    // leaves the initial text.
    last = connected.error();
  }
  return last;
}

}  // namespace tolmar
