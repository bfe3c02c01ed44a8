/*
 * Bytes flow from a ByteStream through BoundedSource, which limits each wait and the total size,
 * into LineReader, which hands them out as lines or raw chunks. Both LineReader paths drain the
 * same buffer, so body bytes that arrived along with a header line still reach a later read.
 * Neither class owns what it reads from, so the stream and the source must outlive them.
 */
#include "net/byte_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tolmar {

namespace {

constexpr size_t BUFFER_BYTES = 8192;
constexpr const char* PAST_DEADLINE = "no answer within the request's time limit";

std::string too_long_text(const char* what, size_t bound) {
  return std::string(what) + " longer than " + std::to_string(bound) + " bytes";
}

}  // namespace

std::string timed_out_text() { return std::strerror(ETIMEDOUT); }

Result<size_t> BoundedSource::read(std::span<uint8_t> buffer) {
  SteadyInstant now = std::chrono::steady_clock::now();
  if (now >= bounds_.deadline) return Error{PAST_DEADLINE};
  // The nearer limit wins: with 3 s left to the deadline and a 10 s read time-out, the wait is 3
  // s.
  SteadyInstant until = std::min(now + bounds_.read_timeout, bounds_.deadline);
  // At the bound one more byte is asked for: the end of the stream is
  // still fine there, anything else is too much.
  uint8_t probe[1];
  bool at_bound = total_ >= bounds_.max_total;
  std::span<uint8_t> into = at_bound ? std::span<uint8_t>(probe) : buffer.first(std::min(buffer.size(), bounds_.max_total - total_));
  Result<size_t> got = stream_.read_some(into, until);
  if (!got) {
    // Only a wait cut short by the deadline is reworded; a plain read time-out keeps the stream's
    // own error.
    bool deadline_hit = std::chrono::steady_clock::now() >= bounds_.deadline && until == bounds_.deadline;
    return deadline_hit ? Error{PAST_DEADLINE} : got;
  }
  if (at_bound && got.value() > 0) return Error{too_long_text("reply", bounds_.max_total)};
  total_ += got.value();
  return got;
}

LineReader::LineReader(ByteSource& source, size_t max_line)
    : source_(source), buffer_(BUFFER_BYTES), max_line_(max_line) {}

Result<size_t> LineReader::fill() {
  // Callers arrive with the buffer drained, so the reset offers its whole length. They advance
  // end_ themselves.
  if (start_ == end_) start_ = end_ = 0;
  return source_.read(std::span<uint8_t>(buffer_).subspan(end_));
}

Result<std::string> LineReader::read_line() {
  std::string line;
  for (;;) {
    auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(start_);
    auto stop = buffer_.begin() + static_cast<std::ptrdiff_t>(end_);
    auto lf = std::find(begin, stop, uint8_t{'\n'});
    size_t take = static_cast<size_t>((lf == stop ? stop : lf + 1) - begin);
    // Checked before appending, so a line never grows past the bound; the LF counts too.
    if (line.size() + take > max_line_) return Error{too_long_text("line", max_line_)};
    line.append(begin, begin + static_cast<std::ptrdiff_t>(take));
    start_ += take;
    if (lf != stop) return line;
    start_ = end_ = 0;
    Result<size_t> got = fill();
    if (!got) return got.error();
    if (got.value() == 0) return line;
    end_ += got.value();
  }
}

Result<size_t> LineReader::read(std::span<uint8_t> buffer) {
  if (buffer.empty()) return size_t{0};
  if (start_ == end_) {
    // A large read goes straight through rather than through the buffer.
    if (buffer.size() >= buffer_.size()) return source_.read(buffer);
    Result<size_t> got = fill();
    if (!got || got.value() == 0) return got;
    end_ += got.value();
  }
  size_t take = std::min(buffer.size(), end_ - start_);
  std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(start_), take, buffer.begin());
  start_ += take;
  return take;
}

}  // namespace tolmar
