#pragma once
// The plain HTTP/1.1 client of the router and address-echo requests: one
// request per connection, "Connection: close", the reply read whole. Status
// line, header block, and a body sent until close or chunked. Blocking: call
// it from background threads only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmar {

// The bounds of one exchange, so that a hostile or broken peer can hold
// neither the calling thread nor memory for long.
struct HttpLimits {
  std::chrono::milliseconds connect_timeout{2000};
  // Reading ends (without failing) after this long without data...
  std::chrono::milliseconds idle_timeout{4000};
  // ...or once this long has passed since the request began.
  std::chrono::milliseconds overall_deadline{10000};
  // A reply longer than this is a failure.
  size_t max_reply_bytes = 1 << 20;
};

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpReply {
  uint16_t status = 0;
  std::string body;
};

// A reply, or the failure text ("not http", "no address", "bad reply",
// "bad status", "reply too large", or the system's message).
struct HttpResult {
  std::optional<HttpReply> reply;
  std::string failure;
};

HttpResult http_request(const std::string& url, const std::string& method, const std::optional<std::string>& body,
                        const std::vector<HttpHeader>& headers, const HttpLimits& limits = {});

// --- the pieces, for the callers that judge URLs and for tests ---

struct HttpTarget {
  std::string authority;  // as written in the URL
  std::string path;       // begins with '/'
  std::string connect_to; // host:port, port 80 added when none is written
};
// None when the URL does not begin with the lower-case "http://" or holds a
// space or a control character.
std::optional<HttpTarget> parse_http_url(std::string_view url);
// The host of an authority, without port or brackets.
std::string authority_host(std::string_view authority);

std::string http_request_text(const HttpTarget& target, const std::string& method,
                              const std::optional<std::string>& body, const std::vector<HttpHeader>& headers);
// Splits a whole reply into status and (de-chunked) body.
HttpResult parse_http_reply(std::string_view raw);
// The chunked transfer coding undone, as far as the chunks arrived.
std::string decode_chunked(std::string_view body);

}  // namespace tolmar
