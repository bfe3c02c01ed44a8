// Plain HTTP/1.1 over TCP, for home routers and small echo services.
#include "net/http_client.h"

#include <algorithm>
#include <cctype>

#include "net/tcp.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

constexpr std::string_view SCHEME = "http://";
// A reply whose header block does not end within this is not one.
constexpr size_t MAX_HEAD_BYTES = 64 * 1024;

// A u16 in decimal with an optional leading '+'.
std::optional<uint16_t> read_status(std::string_view word) {
  // The length test after this counts leading zeros but not the sign: "+200" gives 200 and
  // "000200" gives nothing. Five digits reach at most 99999, so the sum cannot overflow before the
  // range test.
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty() || word.size() > 5) return std::nullopt;
  uint32_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// Reads the hexadecimal size before any ';' extension: "1a;x" gives 1 * 16 + 10 = 26. An empty
// size is no size, which decode_chunked treats differently from 0.
std::optional<size_t> read_chunk_size(std::string_view line) {
  line = trim_white_space(line.substr(0, line.find(';')));
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  if (line.empty()) return std::nullopt;
  size_t value = 0;
  for (char c : line) {
    int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                            : -1;
    // Tested before the multiplication, so value * 16 + digit never passes SIZE_MAX and wraps
    // round to a small, plausible size.
    if (digit < 0 || value > (SIZE_MAX - static_cast<size_t>(digit)) / 16) return std::nullopt;
    value = value * 16 + static_cast<size_t>(digit);
  }
  return value;
}

bool head_says_chunked(std::string_view head) {
  for (std::string_view line : split_lines(head)) {
    // Lowering the whole line makes both the header name and the coding match in any case.
    std::string low = lower_ascii(line);
    if (low.starts_with("transfer-encoding:") && low.find("chunked") != std::string::npos) return true;
  }
  return false;
}

// The first address of "host:port" (a name, a dotted address or a bracketed
// IPv6 one), whatever its family.
Result<SocketAddress> first_address(const std::string& host_port) {
  // The last colon is the one before the port, even when a bracketed IPv6 host has colons of its
  // own.
  size_t colon = host_port.rfind(':');
  std::string host = host_port.substr(0, colon);
  std::string port = host_port.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // The order of these tests matters: std::stoul runs only on one to five digits, so it can
  // neither throw nor overflow.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoul(port) > 0xFFFF)
    return Error{"invalid port value"};
  auto found = resolve_tcp_host(host, static_cast<uint16_t>(std::stoul(port)));
  if (!found) return found.error();
  if (found.value().empty()) return Error{"no address"};
  // The later addresses are not tried if connecting to this one fails.
  return found.value().front();
}

// Reads until the server closes, a read fails or waits too long, or the
// deadline passes; only a reply over the size bound fails.
Result<std::string> read_until_closed(TcpStream& stream, const HttpLimits& limits,
                                      std::chrono::steady_clock::time_point deadline) {
  std::string reply;
  uint8_t buffer[8192];
  for (;;) {
    // Worked out anew for each read, so the idle time restarts whenever data comes, but never past
    // the deadline. With the default limits a read begun 8 s into the exchange waits 2 s, not 4.
    auto until = std::min(deadline, std::chrono::steady_clock::now() + limits.idle_timeout);
    Result<size_t> got = stream.read_some(buffer, until);
    // A failed read counts as the end, which keeps the reply of a server that leaves its
    // connection open. parse_http_reply then judges whether enough arrived; an empty text becomes
    // "bad reply".
    if (!got || got.value() == 0) return reply;
    // Tested before appending, so the stored reply never exceeds the bound, and a reply of exactly
    // that size passes.
    if (reply.size() + got.value() > limits.max_reply_bytes) return Error{"reply too large"};
    reply.append(reinterpret_cast<const char*>(buffer), got.value());
  }
}

Result<std::string> exchange(const HttpTarget& target, const std::string& request, const HttpLimits& limits) {
  // The clock starts before the lookup, so time spent there and on connecting is taken from
  // writing and reading: 2 s spent of the default 10 leaves 8.
  auto deadline = std::chrono::steady_clock::now() + limits.overall_deadline;
  auto to = first_address(target.connect_to);
  if (!to) return to.error();
  auto connected = connect_tcp(to.value(), limits.connect_timeout);
  if (!connected) return connected.error();
  TcpStream& stream = *connected.value();
  auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(request.data()), request.size());
  if (Status sent = stream.write_all(bytes, deadline); !sent) return sent.error();
  return read_until_closed(stream, limits, deadline);
}

}  // namespace

std::optional<HttpTarget> parse_http_url(std::string_view url) {
  if (!url.starts_with(SCHEME)) return std::nullopt;
  // The URLs come from routers' answers and descriptions: a space or a line
  // end would let one write its own lines into the request.
  bool unsafe = std::any_of(url.begin(), url.end(), [](char c) {
    // Through unsigned char, since a byte of 0x80 or more may be negative as a plain char and
    // would then count as a control character.
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
  });
  if (unsafe) return std::nullopt;
  std::string_view rest = url.substr(SCHEME.size());
  size_t slash = rest.find('/');
  HttpTarget target;
  target.authority = std::string(rest.substr(0, slash));
  target.path = slash == std::string_view::npos ? "/" : "/" + std::string(rest.substr(slash + 1));
  target.connect_to = target.authority.find(':') != std::string::npos ? target.authority : target.authority + ":80";
  return target;
}

std::string authority_host(std::string_view authority) {
  if (authority.starts_with('[')) {
    // The host starts at index 1, so its length is close - 1. Without a closing bracket,
    // everything after the opening one is returned.
    size_t close = authority.find(']');
    return std::string(authority.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  return std::string(authority.substr(0, authority.find(':')));
}

std::string http_request_text(const HttpTarget& target, const std::string& method,
                              const std::optional<std::string>& body, const std::vector<HttpHeader>& headers) {
  // "Connection: close" is what lets read_until_closed take the end of the stream as the end of
  // the reply; a server that kept the connection open would cost the full idle time-out.
  std::string text = method + " " + target.path + " HTTP/1.1\r\nHost: " + target.authority + "\r\nConnection: close\r\n";
  for (const HttpHeader& header : headers) text += header.name + ": " + header.value + "\r\n";
  // An empty body still announces a length of 0, while no body sends no length at all. The size
  // counts bytes.
  if (body) text += "Content-Length: " + std::to_string(body->size()) + "\r\n";
  text += "\r\n";
  if (body) text += *body;
  return text;
}

// Takes a size line, then that many bytes, until a size of 0: the sizes 3, 2 and 0 around "abc"
// and "de" give "abcde". A missing or unreadable size line ends the loop with the text gathered so
// far, so the caller gets no sign that the body was cut.
std::string decode_chunked(std::string_view body) {
  std::string out;
  for (;;) {
    size_t line_end = body.find("\r\n");
    if (line_end == std::string_view::npos) break;
    auto size = read_chunk_size(body.substr(0, line_end));
    if (!size) break;
    body.remove_prefix(line_end + 2);
    if (*size == 0) break;
    // The last chunk arrived in part: what there is of it is kept.
    if (*size > body.size()) {
      out += body;
      break;
    }
    out += body.substr(0, *size);
    body.remove_prefix(*size);
    while (body.starts_with("\r\n")) body.remove_prefix(2);
  }
  return out;
}

// Sets either `reply` or `failure`, never both.
HttpResult parse_http_reply(std::string_view raw) {
  HttpResult result;
  size_t blank = raw.find("\r\n\r\n");
  if (blank == std::string_view::npos || blank > MAX_HEAD_BYTES) {
    result.failure = "bad reply";
    return result;
  }
  // The head decides on the raw bytes; the body is decoded as text after
  // the chunks are joined, so a character split between chunks survives.
  std::string head = decode_utf8(raw.substr(0, blank));
  // Finds the second word of the head: in "HTTP/1.1 200 OK" it starts at index 9 and is three
  // long. A search that finds nothing hands npos to the next, so the word stays empty and
  // read_status refuses it.
  size_t first = head.find_first_not_of(" \t\r\n\f\v");
  size_t first_end = first == std::string::npos ? first : head.find_first_of(" \t\r\n\f\v", first);
  size_t second = first_end == std::string::npos ? first_end : head.find_first_not_of(" \t\r\n\f\v", first_end);
  std::string_view word;
  if (second != std::string::npos)
    word = std::string_view(head).substr(second, head.find_first_of(" \t\r\n\f\v", second) - second);
  auto status = read_status(word);
  if (!status) {
    result.failure = "bad status";
    return result;
  }
  // The 4 skips the two line ends that close the head.
  std::string_view body = raw.substr(blank + 4);
  result.reply = HttpReply{*status, decode_utf8(head_says_chunked(head) ? decode_chunked(body) : std::string(body))};
  return result;
}

HttpResult http_request(const std::string& url, const std::string& method, const std::optional<std::string>& body,
                        const std::vector<HttpHeader>& headers, const HttpLimits& limits) {
  HttpResult result;
  auto target = parse_http_url(url);
  if (!target) {
    result.failure = "not http";
    return result;
  }
  // An error status such as 404 still comes back as a reply; `failure` is kept for exchanges that
  // gave no readable one.
  Result<std::string> raw = exchange(*target, http_request_text(*target, method, body, headers), limits);
  if (!raw) {
    result.failure = raw.error().text;
    return result;
  }
  return parse_http_reply(raw.value());
}

}  // namespace tolmar
