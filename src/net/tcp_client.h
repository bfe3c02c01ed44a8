#pragma once
// One request over a fresh TCP connection, for the port-mapping code's plain
// HTTP: connect, send everything, read until the server closes. The bounds
// keep a hostile or broken peer from holding the calling thread or memory.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolmar {

struct TcpExchangeLimits {
  std::chrono::milliseconds connect_timeout{2000};
  // Reading ends (without failing) after this long without data...
  std::chrono::milliseconds idle_timeout{4000};
  // ...or once this long has passed since the exchange began.
  std::chrono::milliseconds overall_deadline{10000};
  // A reply longer than this is a failure.
  size_t max_reply_bytes = 1 << 20;
};

struct TcpExchangeResult {
  std::vector<uint8_t> reply;
  std::optional<std::string> failure;  // the system's text, or "reply too large"
};

// `host_port` is "host:port" (a name, a dotted address or a bracketed IPv6
// address); the first address the system resolver gives is used, whatever
// its family. Fails with "no address" when the resolver finds none.
TcpExchangeResult tcp_exchange(const std::string& host_port, const std::string& request,
                               const TcpExchangeLimits& limits = {});

}  // namespace tolmar
