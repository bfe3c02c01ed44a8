// The system's side of the plain HTTP client: the resolver and a blocking
// TCP exchange with time-outs.
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/tcp_client.h"

namespace tolmar {

namespace {

using Clock = std::chrono::steady_clock;

// When failure is set, the address and length must not be used.
struct Resolved {
  sockaddr_storage address{};
  socklen_t length = 0;
  std::optional<std::string> failure;
};

Resolved resolve_first(const std::string& host_port) {
  Resolved out;
  // Splitting at the last colon keeps a bracketed IPv6 address whole: "[::1]:80" gives "[::1]" and
  // "80", and the brackets are then removed because the resolver does not take them.
  size_t colon = host_port.rfind(':');
  std::string host = host_port.substr(0, colon);
  std::string port = colon == std::string::npos ? "" : host_port.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // At most five digits reach stoul, so it cannot throw; the largest value it sees is 99999, which
  // the range test refuses.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoul(port) > 65535) {
    out.failure = "invalid port value";
    return out;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the resolver may list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int code = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (code != 0) {
    // Only EAI_SYSTEM leaves its reason in errno; the other codes have their own texts.
    out.failure = code == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(code);
    return out;
  }
  if (!found || !found->ai_addr || found->ai_addrlen > sizeof out.address) {
    out.failure = "no address";
  } else {
    std::memcpy(&out.address, found->ai_addr, found->ai_addrlen);
    out.length = found->ai_addrlen;
  }
  ::freeaddrinfo(found);
  return out;
}

int millis_until(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  // Clamped at zero because poll takes a negative time-out as waiting without end.
  return left < 0 ? 0 : static_cast<int>(left);
}

// Non-blocking connect bounded by the time-out; the socket stays non-blocking.
std::optional<std::string> connect_within(int fd, const Resolved& to, std::chrono::milliseconds limit) {
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to.address), to.length) == 0) return std::nullopt;
  if (errno != EINPROGRESS) return std::strerror(errno);
  pollfd waiting{fd, POLLOUT, 0};
  int ready = ::poll(&waiting, 1, static_cast<int>(limit.count()));
  if (ready == 0) return std::strerror(ETIMEDOUT);
  if (ready < 0) return std::strerror(errno);
  // A socket becomes writable when a connect fails as well as when it succeeds, so SO_ERROR
  // decides which happened.
  int error = 0;
  socklen_t len = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return std::strerror(errno);
  if (error != 0) return std::strerror(error);
  return std::nullopt;
}

// The socket must be non-blocking: after an interrupted poll, send is tried anyway and EAGAIN
// simply leads to another round. Partial sends advance the offset until everything is out.
std::optional<std::string> send_all(int fd, const std::string& bytes, Clock::time_point end) {
  size_t done = 0;
  while (done < bytes.size()) {
    pollfd waiting{fd, POLLOUT, 0};
    int ready = ::poll(&waiting, 1, millis_until(end));
    if (ready == 0) return std::strerror(ETIMEDOUT);
    if (ready < 0 && errno != EINTR) return std::strerror(errno);
    // MSG_NOSIGNAL turns a closed connection into an EPIPE error instead of a SIGPIPE that could
    // end the process.
    ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EINTR) return std::strerror(errno);
    if (sent > 0) done += static_cast<size_t>(sent);
  }
  return std::nullopt;
}

// Reads until the peer closes, an error, the idle time-out or the deadline;
// only a reply over the size bound fails.
std::optional<std::string> read_reply(int fd, const TcpExchangeLimits& limits, Clock::time_point end,
                                      std::vector<uint8_t>& reply) {
  uint8_t buffer[8192];
  for (;;) {
    // The idle time starts afresh with each round, but the deadline caps it: with 1500 ms left and
    // a 4000 ms idle limit, poll waits 1500 ms.
    int wait = std::min(millis_until(end), static_cast<int>(limits.idle_timeout.count()));
    pollfd waiting{fd, POLLIN, 0};
    int ready = ::poll(&waiting, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    // A time-out keeps what has arrived and counts as success, so a peer that never closes still
    // yields its reply.
    if (ready <= 0) return std::nullopt;
    ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) return std::nullopt;
    // Checked before appending, so the stored reply never exceeds the bound; a reply of exactly
    // that size passes.
    if (reply.size() + static_cast<size_t>(got) > limits.max_reply_bytes) return "reply too large";
    reply.insert(reply.end(), buffer, buffer + got);
  }
}

}  // namespace

TcpExchangeResult tcp_exchange(const std::string& host_port, const std::string& request,
                               const TcpExchangeLimits& limits) {
  TcpExchangeResult out;
  // Taken before the lookup, so time spent resolving and connecting shortens what is left for
  // sending and reading.
  Clock::time_point end = Clock::now() + limits.overall_deadline;
  Resolved to = resolve_first(host_port);
  if (to.failure) {
    out.failure = to.failure;
    return out;
  }
  int fd = ::socket(to.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    out.failure = std::strerror(errno);
    return out;
  }
  // Each step runs only if the previous one succeeded, and every outcome passes the single close
  // below.
  out.failure = connect_within(fd, to, limits.connect_timeout);
  if (!out.failure) out.failure = send_all(fd, request, end);
  if (!out.failure) out.failure = read_reply(fd, limits, end, out.reply);
  ::close(fd);
  // A failed exchange never hands out a partial reply.
  if (out.failure) out.reply.clear();
  return out;
}

}  // namespace tolmar
