#pragma once
// Helpers of the network tests: a hand-stepped clock, a captured standard
// error, and sessions on the in-process transport.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "net/datagrams.h"
#include "net/memory_socket.h"
#include "net/net_clock.h"
#include "net/reliable.h"
#include "net/session.h"

namespace nettest {

using namespace std::chrono_literals;

// The clock of every session while a test holds it; steps only by hand.
class FakeClock {
 public:
  FakeClock() {
    now_ = tolmar::NetInstant(std::chrono::hours(1000));
    tolmar::set_net_clock(+[] { return now_; });
  }
  ~FakeClock() { tolmar::set_net_clock(nullptr); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;
  void advance(std::chrono::nanoseconds step) { now_ += step; }
  tolmar::NetInstant now() const { return now_; }

 private:
  static inline tolmar::NetInstant now_;
};

// Everything written to standard error while it lives.
class StderrCapture {
 public:
  StderrCapture() {
    file_ = std::tmpfile();
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() {
    restore();
    std::fclose(file_);
  }
  std::string text() {
    restore();
    std::string out;
    std::rewind(file_);
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
    return out;
  }
  // How many lines hold `needle`.
  int count(const std::string& needle) { return count_in(text(), needle); }
  // The same while the capture goes on: what was written so far is read
  // without moving the shared file position the writers use.
  int count_so_far(const std::string& needle) const {
    std::string all;
    char buf[512];
    off_t at = 0;
    for (ssize_t n; (n = pread(fileno(file_), buf, sizeof buf, at)) > 0; at += n) all.append(buf, static_cast<size_t>(n));
    return count_in(all, needle);
  }

 private:
  static int count_in(const std::string& all, const std::string& needle) {
    int n = 0;
    for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
    return n;
  }
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_ = -1;
};

inline tolmar::SocketAddress local(uint16_t port) { return tolmar::SocketAddress::ipv4(127, 0, 0, 1, port); }

// A session bound to `address` on the in-process network.
inline tolmar::NetSession memory_session(const std::shared_ptr<tolmar::MemoryNetwork>& network,
                                         const tolmar::SocketAddress& address, bool is_host,
                                         const std::string& name = "TESTER") {
  tolmar::SessionSetup setup;
  setup.socket = network->bind(address);
  setup.is_host = is_host;
  setup.port = address.port;
  setup.own_name = name;
  return tolmar::new_session(std::move(setup)).session;
}

inline std::vector<uint8_t> bytes_of(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// A reliable datagram body written byte by byte, apart from the builders.
struct Entry {
  uint32_t seq;
  uint8_t sender;
  uint8_t dest;
  std::string payload;
};
inline std::vector<uint8_t> reliable_body(uint32_t ack, const std::vector<Entry>& entries) {
  std::vector<uint8_t> out;
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(ack >> s));
  out.push_back(static_cast<uint8_t>(entries.size()));
  for (const Entry& e : entries) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(e.seq >> s));
    out.push_back(e.sender);
    out.push_back(e.dest);
    out.push_back(static_cast<uint8_t>(e.payload.size()));
    out.push_back(static_cast<uint8_t>(e.payload.size() >> 8));
    out.insert(out.end(), e.payload.begin(), e.payload.end());
  }
  return out;
}

// What the network thread will do with reliable traffic, in brief: drain the
// socket and hand acknowledgements and entries of known peers to the layer.
inline int pump_reliable(tolmar::NetSession& session) {
  int handled = 0;
  uint8_t buffer[tolmar::MAX_RECEIVE_BYTES];
  for (;;) {
    auto got = session.socket->receive_from(buffer);
    if (got.status != tolmar::ReceiveStatus::datagram) return handled;
    auto view = tolmar::parse_datagram({buffer, got.length});
    if (!view) continue;
    for (size_t pos = 0; pos < session.peers.size(); ++pos) {
      if (!(session.peers[pos].address == got.from)) continue;
      session.peers[pos].last_heard = tolmar::net_now();
      if (view->type == tolmar::DGRAM_RELIABLE) tolmar::handle_reliable_datagram(session, pos, view->body);
      if (view->type == tolmar::DGRAM_ACK) tolmar::handle_ack_datagram(session, pos, view->body);
      ++handled;
      break;
    }
  }
}

inline std::string payload_text(const std::vector<uint8_t>& payload) { return {payload.begin(), payload.end()}; }

}  // namespace nettest
