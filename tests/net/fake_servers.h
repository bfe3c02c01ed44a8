/*
 * Each server binds its socket in the constructor, notes in ok() whether that worked, and then
 * starts a thread that waits for traffic with a short poll so that it notices the stop flag.
 * Handlers run on that thread, one request at a time, so whatever a handler shares with the test
 * needs its own synchronisation. A slow handler holds up later requests as well as the destructor,
 * which waits for the thread to finish.
 */
#pragma once
// Small stand-ins for routers and internet services, for the port-mapping
// tests: a TCP server that answers each connection by a handler of the
// test's, and a UDP peer that answers each datagram likewise. Both run on a
// thread of their own and stop when destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

inline sockaddr_in inet_address(const std::string& dotted, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, dotted.c_str(), &a.sin_addr);
  return a;
}

// A send may take only part of the data, so it repeats from where the last one stopped.
// MSG_NOSIGNAL turns a write to a connection the client has closed into an error return, where
// SIGPIPE would end the whole test process; on an error the rest is dropped.
inline void write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Reads one request: the head, then as many body bytes as Content-Length says.
inline std::string read_request(int fd) {
  std::string got;
  char buffer[4096];
  // The largest value stands for "length not known yet" and keeps the loop reading until the end
  // of the head has been found.
  size_t want = std::string::npos;
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    // A client that stalls for three seconds or hangs up ends the read, and the caller gets
    // whatever has arrived so far.
    if (::poll(&p, 1, 3000) <= 0) break;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
    size_t blank = got.find("\r\n\r\n");
    // The target is worked out once, when the blank line first shows up, possibly after several
    // receives.
    if (blank != std::string::npos && want == std::string::npos) {
      size_t length = 0;
      size_t at = got.find("Content-Length: ");
      // Skips the 16 characters of the header's name, colon and space. The match is case-sensitive
      // and counts only inside the head; without it the body length is taken as 0.
      if (at != std::string::npos && at < blank) length = std::stoul(got.substr(at + 16));
      // The 4 is the blank line itself. With the head ending at 50 and a length of 20, reading
      // stops at 74 bytes or more.
      want = blank + 4 + length;
    }
  }
  return got;
}

class FakeHttpServer {
 public:
  // The handler writes the reply to the connection; it is closed after.
  using Handler = std::function<void(int fd, const std::string& request)>;

  // Port 0 lets the system pick a free port. The real one is read back from the socket, so tests
  // should ask port() or url() and not reuse the argument.
  explicit FakeHttpServer(Handler handler, const std::string& address = "127.0.0.1", uint16_t port = 0)
      : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = inet_address(address, port);
    ok_ = ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listen_fd_, 16) == 0;
    socklen_t len = sizeof a;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    address_ = address;
    // Started last, once the socket and the fields are set. The socket is already listening, so a
    // client can connect as soon as the constructor returns.
    thread_ = std::thread([this] { serve(); });
  }
  // The thread is joined before the socket is closed, so it never polls a descriptor that has been
  // closed or reused. An idle server stops within about 50 ms.
  ~FakeHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_fd_);
  }
  bool ok() const { return ok_; }
  uint16_t port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://" + address_ + ":" + std::to_string(port_) + path;
  }
  // Returns a copy made under the lock, since the server thread may be adding to the list
  // meanwhile.
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string request = read_request(fd);
      {
        // The request is recorded before the handler answers, so a test that has its reply will
        // find the request in the list. The lock ends with this block and is not held while the
        // handler runs.
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back(request);
      }
      handler_(fd, request);
      ::close(fd);
    }
  }

  Handler handler_;
  int listen_fd_ = -1;
  bool ok_ = false;
  uint16_t port_ = 0;
  std::string address_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

class FakeUdpPeer {
 public:
  // Called for every datagram with the socket to answer from.
  using Handler = std::function<void(int fd, const sockaddr_in& from, const std::vector<uint8_t>& bytes)>;

  FakeUdpPeer(const std::string& address, uint16_t port, Handler handler) : handler_(std::move(handler)) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = inet_address(address, port);
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeUdpPeer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  bool ok() const { return ok_; }
  int received() const { return received_; }
  // Joins the group on the one interface that has the given address. Returns false when the system
  // refuses.
  bool join_multicast(const std::string& group, const std::string& interface_address) {
    ip_mreq request{};
    inet_pton(AF_INET, group.c_str(), &request.imr_multiaddr);
    inet_pton(AF_INET, interface_address.c_str(), &request.imr_interface);
    return ::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
  }

 private:
  void serve() {
    std::vector<uint8_t> buffer(4096);
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      sockaddr_in from{};
      // recvfrom overwrites the length with the size of the sender's address, so it is set afresh
      // for each datagram.
      socklen_t len = sizeof from;
      ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0) continue;
      // Counted before the handler runs, so a test that has received an answer sees its datagram
      // in received(). An empty datagram has n == 0 and is counted and handled too.
      ++received_;
      // The handler gets its own copy of exactly the bytes that arrived, up to the buffer's 4096.
      handler_(fd_, from, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n));
    }
  }

  Handler handler_;
  int fd_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> received_{0};
  std::thread thread_;
};

inline void send_datagram(int fd, const sockaddr_in& to, const std::vector<uint8_t>& bytes) {
  ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

}  // namespace nettest
