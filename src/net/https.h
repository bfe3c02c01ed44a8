#pragma once
// The relay's request client: one HTTP/1.1 request over a fresh connection
// (TLS for "https://", plain TCP for "http://"), answered with the status
// and a reader of the body, which the caller reads line by line as it
// arrives (the relay's subscription is a stream that lasts). Also the
// reader of one string field of a relay event line.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/byte_stream.h"
#include "runtime/result.h"

namespace tolmar {

// Everything up to the end of the headers must be done within this (a
// request's own deadline); each address gets at most CONNECT_TIMEOUT of it.
inline constexpr std::chrono::seconds REQUEST_DEADLINE{30};
inline constexpr std::chrono::seconds CONNECT_TIMEOUT{5};
inline constexpr std::chrono::seconds SEND_TIMEOUT{10};

struct HttpsRequest {
  std::string method;
  std::string url;
  std::optional<std::string> body;  // sent as text/plain
  std::chrono::seconds read_timeout{10};
  // Connecting (every address tried), sending and reading the headers.
  std::chrono::milliseconds deadline = REQUEST_DEADLINE;
};

// The body of an answer: it owns the connection, which closes with it.
// Reads wait at most the read time-out each; the whole reply (headers
// included) may carry at most 1 MiB, and each line 64 KiB.
class HttpsBody {
 public:
  virtual ~HttpsBody() = default;
  // The next line with its LF; what is left at the end; "" once done.
  virtual Result<std::string> read_line() = 0;
};

struct HttpsAnswer {
  uint16_t status = 0;
  std::unique_ptr<HttpsBody> body;
};

// Blocks until the headers are read. Fails with the texts of the request's
// failures: "bad url", the resolver's message, "no address", the system's
// connect, read and time-out messages, the TLS client's message, "stream
// did not contain valid UTF-8", "bad reply", and the bounds' texts.
Result<HttpsAnswer> https_request(const HttpsRequest& request);

// The reply on a stream the request went out on: the status line and the
// headers, read within the bounds' deadline, then the body reader, whose
// reads wait the read time-out each. Fails with "stream did not contain
// valid UTF-8", "bad reply", the stream's errors and the bounds' texts.
Result<HttpsAnswer> read_https_reply(std::unique_ptr<ByteStream> stream, ReadBounds bounds);

// The chunked transfer coding read from `source`: each size line (its
// extensions dropped) names the bytes that follow; size 0 or the end of
// the source ends the body. A size line that is no hexadecimal number fails
// with "bad chunk".
class ChunkedDecoder final : public ByteSource {
 public:
  explicit ChunkedDecoder(LineReader& source) : source_(source) {}
  Result<size_t> read(std::span<uint8_t> buffer) override;

 private:
  Result<bool> next_chunk();  // false: the body ended
  LineReader& source_;
  uint64_t left_ = 0;
  bool finished_ = false;
};

// The hexadecimal size of a chunk size line (white space around it and
// extensions after ';' dropped, one leading '+' allowed), or nothing.
std::optional<uint64_t> parse_chunk_size(std::string_view line);

// The value of the string field `key` in one event line: the first
// "key":" with nothing between, then characters up to an unescaped '"', a
// backslash taking the next character as it is. Nothing when the line has
// no such field or ends inside it.
std::optional<std::string> json_string_field(std::string_view line, std::string_view key);

}  // namespace tolmar
