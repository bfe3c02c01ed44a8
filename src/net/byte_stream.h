#pragma once
// Connected byte streams for the request clients (the relay's HTTPS client
// and the router's plain HTTP one): a stream reads and writes with every
// wait bounded by an instant, and a line reader over it bounds each line and
// the whole reply, so that no server can hold a thread or its memory.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/result.h"

namespace tolmar {

using SteadyInstant = std::chrono::steady_clock::time_point;

// The system's message for a wait that ran out (the read or write time-out).
std::string timed_out_text();

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // At least one byte, at most the buffer's size; 0 at the end of the
  // stream. Fails with timed_out_text() when nothing came by `until`.
  virtual Result<size_t> read_some(std::span<uint8_t> buffer, SteadyInstant until) = 0;
  // All of the bytes, or the error that stopped them.
  virtual Status write_all(std::span<const uint8_t> bytes, SteadyInstant until) = 0;
};

// Anything bytes are read from in turn: a stream, a reply body.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // 0 at the end.
  virtual Result<size_t> read(std::span<uint8_t> buffer) = 0;
};

inline constexpr size_t MAX_LINE_BYTES = 64 * 1024;
inline constexpr size_t MAX_REPLY_BYTES = 1024 * 1024;

// How long one read may wait, an instant by which everything must be done
// (a far one for a stream meant to last), and the most bytes a reply may
// carry in all.
struct ReadBounds {
  std::chrono::milliseconds read_timeout{10000};
  SteadyInstant deadline = SteadyInstant::max();
  size_t max_total = MAX_REPLY_BYTES;
};

// A stream read as a source under those bounds. Past the deadline or the
// byte bound every read fails with the text saying which.
class BoundedSource final : public ByteSource {
 public:
  BoundedSource(ByteStream& stream, ReadBounds bounds) : stream_(stream), bounds_(bounds) {}
  Result<size_t> read(std::span<uint8_t> buffer) override;
  void set_deadline(SteadyInstant deadline) { bounds_.deadline = deadline; }

 private:
  ByteStream& stream_;
  ReadBounds bounds_;
  size_t total_ = 0;
};

// An 8192-byte buffer over a source, for reading lines and bytes.
class LineReader final : public ByteSource {
 public:
  explicit LineReader(ByteSource& source, size_t max_line = MAX_LINE_BYTES);
  // The next line with its LF; at the end of the source what is left (maybe
  // without LF), and "" once nothing is. A line longer than the bound fails.
  Result<std::string> read_line();
  Result<size_t> read(std::span<uint8_t> buffer) override;

 private:
  Result<size_t> fill();
  ByteSource& source_;
  std::vector<uint8_t> buffer_;
  size_t start_ = 0;
  size_t end_ = 0;
  size_t max_line_;
};

}  // namespace tolmar
