/*
 * Sends one request over a fresh TCP or TLS connection and hands back the status with a body still
 * to be read. https_request connects and writes; read_https_reply then wraps the stream in a Body,
 * reads the head through its raw line reader and decides from the headers whether lines pass
 * through a ChunkedDecoder. Head and body share that one reader, so nothing it may have read ahead
 * is lost between them. A single deadline covers everything up to the end of the headers and is
 * lifted afterwards, which lets a subscription last.
 */
#include "net/https.h"

#include <algorithm>
#include <vector>

#include "net/tcp.h"
#include "net/tls.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

constexpr const char* NOT_UTF8 = "stream did not contain valid UTF-8";

struct Url {
  bool tls = false;
  uint16_t port = 0;
  std::string host;
  std::string path;
};

// A port written after the host is not taken apart: the host text is
// looked up as it stands, with the scheme's port.
std::optional<Url> parse_url(std::string_view text) {
  Url url;
  if (text.size() >= 8 && text.starts_with("https://")) {
    url = {true, 443, {}, {}};
    text.remove_prefix(8);
  } else if (text.size() >= 7 && text.starts_with("http://")) {
    url = {false, 80, {}, {}};
    text.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  size_t slash = text.find('/');
  url.host = std::string(text.substr(0, slash));
  url.path = slash == std::string_view::npos ? "/" : "/" + std::string(text.substr(slash + 1));
  return url;
}

std::string request_text(const HttpsRequest& request, const Url& url) {
  std::string out = request.method + " " + url.path + " HTTP/1.1\r\nHost: " + url.host +
                    "\r\nUser-Agent: tolmarian\r\nConnection: close\r\n";
  // A present but empty body still sends a length of 0. The size is in bytes, as the body is
  // appended unchanged.
  if (request.body) out += "Content-Length: " + std::to_string(request.body->size()) + "\r\nContent-Type: text/plain\r\n";
  out += "\r\n";
  if (request.body) out += *request.body;
  return out;
}

// The second white-space separated word of the status line.
std::optional<uint16_t> status_of(std::string_view line) {
  // "HTTP/1.1 200 OK" gives 200. The first word is not looked at, and fewer than two words make
  // the reply a bad one.
  std::vector<std::string_view> words = split_white_space(line);
  if (words.size() < 2) return std::nullopt;
  return parse_decimal_u16(words[1]);
}

// Owns the connection and the chain of readers on it. Each layer refers to the one before: source_
// to the stream, raw_ to source_, chunked_ to raw_, outer_ to chunked_. The members must therefore
// stay declared in this order, and the object must stay where it was built, which is why it is
// handed about by pointer.
class Body final : public HttpsBody {
 public:
  Body(std::unique_ptr<ByteStream> stream, ReadBounds bounds)
      : stream_(std::move(stream)), source_(*stream_, bounds), raw_(source_) {}

  // In a chunked body the lines are split after the chunks are joined, so one line may run across
  // several chunks.
  Result<std::string> read_line() override { return chunked_ ? outer_->read_line() : raw_.read_line(); }

  LineReader& raw() { return raw_; }
  // To be called after the blank line that ends the headers and before the first body line;
  // earlier, the decoder would take header lines for chunk sizes.
  void become_chunked() {
    chunked_ = std::make_unique<ChunkedDecoder>(raw_);
    outer_ = std::make_unique<LineReader>(*chunked_);
  }
  // The headers are in: the body is a stream that may last.
  void lift_deadline() { source_.set_deadline(SteadyInstant::max()); }

 private:
  std::unique_ptr<ByteStream> stream_;
  BoundedSource source_;
  LineReader raw_;
  std::unique_ptr<ChunkedDecoder> chunked_;
  std::unique_ptr<LineReader> outer_;
};

Result<std::unique_ptr<ByteStream>> open_stream(const Url& url, SteadyInstant deadline) {
  auto addresses = resolve_tcp_host(url.host, url.port);
  if (!addresses) return addresses.error();
  if (addresses.value().empty()) return Error{"no address"};
  // Each address gets its own connect time-out within the common deadline, so one dead address
  // need not use up the whole request.
  auto connected = connect_first(addresses.value(), CONNECT_TIMEOUT, deadline);
  if (!connected) return connected.error();
  if (!url.tls) return std::unique_ptr<ByteStream>(std::move(connected.value()));
  return open_tls_client(std::move(connected.value()), url.host, deadline);
}

// Reads the status line and the headers; answers the status and whether
// the body is chunked.
Result<std::pair<uint16_t, bool>> read_head(LineReader& reader) {
  // A connection closed without a reply gives an empty line here, which has no status word and so
  // ends as "bad reply".
  Result<std::string> line = reader.read_line();
  if (!line) return line.error();
  if (!is_valid_utf8(line.value())) return Error{NOT_UTF8};
  auto status = status_of(line.value());
  if (!status) return Error{"bad reply"};
  bool chunked = false;
  for (;;) {
    Result<std::string> header = reader.read_line();
    if (!header) return header.error();
    if (!is_valid_utf8(header.value())) return Error{NOT_UTF8};
    if (is_blank(header.value())) break;
    std::string lower = lower_ascii(header.value());
    // One matching line is enough, and later headers do not take it back.
    if (lower.starts_with("transfer-encoding:") && lower.find("chunked") != std::string::npos) chunked = true;
  }
  return std::pair{*status, chunked};
}

}  // namespace

Result<HttpsAnswer> https_request(const HttpsRequest& request) {
  auto url = parse_url(request.url);
  if (!url) return Error{"bad url"};
  // Set before the lookup, so that resolving, connecting and the TLS opening all draw on the same
  // time.
  SteadyInstant deadline = std::chrono::steady_clock::now() + request.deadline;
  auto stream = open_stream(*url, deadline);
  if (!stream) return stream.error();
  std::string text = request_text(request, *url);
  // Whichever comes first: with the default 30 s, a connection that took 25 s leaves 5 s for
  // sending, not 10.
  SteadyInstant send_until = std::min(std::chrono::steady_clock::now() + SEND_TIMEOUT, deadline);
  Status sent = stream.value()->write_all({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, send_until);
  if (!sent) return sent.error();
  return read_https_reply(std::move(stream.value()),
                          {std::chrono::milliseconds(request.read_timeout), deadline, MAX_REPLY_BYTES});
}

Result<HttpsAnswer> read_https_reply(std::unique_ptr<ByteStream> stream, ReadBounds bounds) {
  auto body = std::make_unique<Body>(std::move(stream), bounds);
  // If the head fails, the Body goes out of scope on return and closes the connection with it.
  auto head = read_head(body->raw());
  if (!head) return head.error();
  if (head.value().second) body->become_chunked();
  // Must follow the head, which the deadline is there to bound. From here the read time-out and
  // the byte bound remain.
  body->lift_deadline();
  return HttpsAnswer{head.value().first, std::move(body)};
}

std::optional<uint64_t> parse_chunk_size(std::string_view line) {
  std::string_view size = trim_white_space(line.substr(0, line.find(';')));
  if (size.starts_with('+')) size.remove_prefix(1);
  if (size.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : size) {
    int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    // Tested before the shift, so the top four bits are known to be free. Sixteen f digits still
    // fit exactly; a seventeenth digit after them is refused.
    if (digit < 0 || value > (UINT64_MAX >> 4)) return std::nullopt;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return value;
}

// Called with left_ at 0, when the current chunk is used up. Returns true with left_ set to the
// new size, or false at a size of 0 or the end of the source; whatever follows the 0 line stays
// unread.
Result<bool> ChunkedDecoder::next_chunk() {
  for (;;) {
    Result<std::string> line = source_.read_line();
    if (!line) return line.error();
    // Tested before the blank-line case: a line in the stream carries at least its LF, so an empty
    // one means the source has ended.
    if (line.value().empty()) return false;
    if (!is_valid_utf8(line.value())) return Error{NOT_UTF8};
    // Blank lines: the line break after each chunk's data.
    if (is_blank(line.value())) continue;
    auto size = parse_chunk_size(line.value());
    if (!size) return Error{"bad chunk"};
    left_ = *size;
    return left_ > 0;
  }
}

Result<size_t> ChunkedDecoder::read(std::span<uint8_t> buffer) {
  // Returning 0 for an empty buffer does not mark the body finished, though to a caller with room
  // in its buffer 0 means the end.
  if (finished_ || buffer.empty()) return size_t{0};
  if (left_ == 0) {
    Result<bool> more = next_chunk();
    if (!more) return more.error();
    if (!more.value()) {
      finished_ = true;
      return size_t{0};
    }
  }
  // Asking for no more than left_ keeps the read from running into the next size line and left_
  // from going below 0. With 10 bytes left and a buffer of 4, the reads take 4, 4 and 2.
  Result<size_t> got = source_.read(buffer.first(static_cast<size_t>(std::min<uint64_t>(buffer.size(), left_))));
  if (!got) return got;
  // A source that ends inside a chunk ends the body quietly, without an error.
  if (got.value() == 0) finished_ = true;
  left_ -= got.value();
  return got;
}

// A text search, not a JSON parser: for the key event, the line {"event":"message"} gives message.
// A blank after the colon prevents a match.
std::optional<std::string> json_string_field(std::string_view line, std::string_view key) {
  std::string opening = "\"" + std::string(key) + "\":\"";
  size_t at = line.find(opening);
  if (at == std::string_view::npos) return std::nullopt;
  std::string value;
  for (size_t i = at + opening.size(); i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') return value;
    // The character after the backslash is kept and its meaning dropped: an escaped quote gives a
    // quote without ending the value, and \n gives the letter n.
    if (c == '\\') {
      if (++i >= line.size()) return std::nullopt;
      c = line[i];
    }
    value += c;
  }
  return std::nullopt;
}

}  // namespace tolmar
