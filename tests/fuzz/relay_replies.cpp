// What the rendezvous reads from the internet: an HTTP reply as the relay
// sends it (status line, headers, a plain or chunked body read line by line),
// the relay's event lines with their sealed bodies, and STUN answers. Every
// refusal has a text; every accepted line is bounded; an address found is
// IPv4; a body that opens seals again to a body that opens the same.
//
// Input: a byte whose low bits pick the reader, then its bytes.
#include <algorithm>

#include "fuzz_support.h"
#include "net/byte_stream.h"
#include "net/https.h"
#include "net/relay.h"
#include "net/stun.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

const std::string CODE = "WXYZ-2345";

// The input handed out in pieces of varying size, as a network would.
class PiecesStream final : public ByteStream {
 public:
  explicit PiecesStream(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  Result<size_t> read_some(std::span<uint8_t> buffer, SteadyInstant) override {
    size_t take = std::min({buffer.size(), bytes_.size(), size_t{1} + (step_++ * 37) % 700});
    std::copy_n(bytes_.begin(), take, buffer.begin());
    bytes_ = bytes_.subspan(take);
    return take;
  }
  Status write_all(std::span<const uint8_t>, SteadyInstant) override { return ok_status(); }

 private:
  std::span<const uint8_t> bytes_;
  size_t step_ = 0;
};

void read_reply(std::span<const uint8_t> bytes) {
  auto answer = read_https_reply(std::make_unique<PiecesStream>(bytes), ReadBounds{});
  if (!answer) {
    FUZZ_CHECK(!answer.error().text.empty());
    return;
  }
  for (;;) {
    Result<std::string> line = answer.value().body->read_line();
    if (!line) {
      FUZZ_CHECK(!line.error().text.empty());
      return;
    }
    if (line.value().empty()) return;
    FUZZ_CHECK(line.value().size() <= MAX_LINE_BYTES);
  }
}

void read_event_line(std::string_view line) {
  for (const char* key : {"id", "event", "message"}) {
    auto value = json_string_field(line, key);
    if (value) FUZZ_CHECK(value->size() < line.size());
  }
  auto body = json_string_field(line, "message");
  auto text = open_relay_message(CODE, body ? *body : line);
  if (!text) return;
  FUZZ_CHECK(open_relay_message(CODE, seal_relay_message(CODE, *text)) == text);
}

void read_stun(std::span<const uint8_t> bytes) {
  StunMapped mapped = read_stun_mapped_address(bytes);
  if (mapped.outcome == StunMapping::found) FUZZ_CHECK(mapped.address.is_ipv4());
  (void)is_stun_binding_success(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      read_reply(rest);
      break;
    case 1:
      read_event_line({reinterpret_cast<const char*>(rest.data()), rest.size()});
      break;
    default:
      read_stun(rest);
      break;
  }
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add("reply-chunked", tagged(0, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                       "7\r\n{\"id\":\"\r\n5;x=y\r\nab\"}\n\r\n0\r\n\r\n"));
  seeds.add("reply-plain", tagged(0, "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno\nmore\n"));
  std::string body = seal_relay_message(CODE, "host HOSTY 203.0.113.5:23513 [2001:db8::7]:23513");
  seeds.add("event", tagged(1, "{\"id\":\"Ab9\",\"time\":1,\"event\":\"message\",\"topic\":\"" + relay_topic(CODE) +
                                   "\",\"message\":\"" + body + "\"}\n"));
  seeds.add("event-escaped", tagged(1, R"({"id":"x\"y","event":"keepalive","message":"a\\b"})"));
  Bytes stun = {2, 0x01, 0x01, 0x00, 0x0C, 0x21, 0x12, 0xA4, 0x42, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                0x00, 0x20, 0x00, 0x08, 0x00, 0x01, 0xA1, 0x47, 0xEA, 0x12, 0xD5, 0x47};
  seeds.add("stun-xor-mapped", stun);
}
