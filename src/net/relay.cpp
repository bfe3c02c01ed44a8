/*
 * Turns a game code and a text into a sealed relay post and back. The code is hashed under two
 * labels, once into the topic of the URL and once into the AEAD key, so both sides reach the same
 * pair from the code alone. Publishing runs through sealing, base64url and an HTTPS POST; opening
 * undoes the encoding and the seal in reverse order and gives nothing as soon as one step fails.
 * No state is kept between calls: the key is derived anew for each message.
 */
#include "net/relay.h"

#include <algorithm>
#include <cstdlib>

#include "net/https.h"
#include "net/system_random.h"
#include "runtime/text_filters.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

constexpr std::string_view BASE64URL = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr size_t NONCE_BYTES = 12;
constexpr std::chrono::seconds PUBLISH_READ_TIMEOUT{10};

std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A nonce must not repeat under one key, and all messages of a code share one key, so each message
// draws its own.
AeadNonce fresh_nonce() {
  AeadNonce nonce{};
  fill_system_random_or_exit(nonce, "seal a relay message");
  return nonce;
}

}  // namespace

std::string relay_base_url() {
  const char* set = std::getenv("TOLMAR_RELAY_URL");
  // An empty variable counts as unset. Trailing slashes go because the callers add their own
  // before the topic.
  std::string url = set && *set ? set : std::string(DEFAULT_RELAY_BASE_URL);
  while (url.ends_with('/')) url.pop_back();
  return url;
}

Sha256Hash label_digest(std::string_view label, std::string_view code) {
  std::span<const uint8_t> parts[] = {bytes_of(label), bytes_of(code)};
  return sha256_of(parts);
}

std::string relay_topic(std::string_view code) {
  Sha256Hash digest = label_digest(RELAY_TOPIC_LABEL, code);
  // Twelve bytes make 24 hex digits, so a topic is 26 characters long.
  return "tl" + lower_hex(std::span<const uint8_t>(digest).first(12));
}

std::string relay_subscription_url(std::string_view code) {
  return relay_base_url() + "/" + relay_topic(code) + "/json?since=1h";
}

std::string seal_relay_message(std::string_view code, std::string_view text, const AeadNonce& nonce) {
  AeadKey key = label_digest(RELAY_KEY_LABEL, code);
  std::vector<uint8_t> sealed = aead_seal(key, nonce, bytes_of(text));
  wipe_bytes(key);
  // The nonce travels unencrypted in front, since the receiver needs it before it can open the
  // rest.
  std::vector<uint8_t> body(nonce.begin(), nonce.end());
  body.insert(body.end(), sealed.begin(), sealed.end());
  return base64url_encode(body);
}

std::string seal_relay_message(std::string_view code, std::string_view text) {
  return seal_relay_message(code, text, fresh_nonce());
}

std::optional<std::string> open_relay_message(std::string_view code, std::string_view body) {
  auto values = base64url_decode(trim_white_space(body));
  if (!values) return std::nullopt;
  auto bytes = base64url_bytes(*values);
  // This has to come before the copy and the subspan below, which would run past the end of a
  // shorter body. Exactly nonce plus tag is let through: that is an empty text.
  if (!bytes || bytes->size() < NONCE_BYTES + AEAD_TAG_BYTES) return std::nullopt;
  AeadNonce nonce{};
  std::copy_n(bytes->begin(), NONCE_BYTES, nonce.begin());
  AeadKey key = label_digest(RELAY_KEY_LABEL, code);
  auto plain = aead_open(key, nonce, std::span<const uint8_t>(*bytes).subspan(NONCE_BYTES));
  // Wiped before the result is looked at, so the failure path leaves no key behind either.
  wipe_bytes(key);
  if (!plain) return std::nullopt;
  std::string text(plain->begin(), plain->end());
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

std::optional<std::string> publish_relay_message(std::string_view code, std::string_view text) {
  HttpsRequest request{"POST", relay_base_url() + "/" + relay_topic(code), seal_relay_message(code, text),
                       PUBLISH_READ_TIMEOUT};
  auto answer = https_request(request);
  if (!answer) return answer.error().text;
  // Only 200 counts as posted; any other status, 2xx ones included, is reported as a failure.
  if (answer.value().status != 200) return "relay said " + std::to_string(answer.value().status);
  return std::nullopt;
}

std::string base64url_encode(std::span<const uint8_t> bytes) {
  std::string out;
  // The exact length, rounded up: 4 bytes give (16 + 2) / 3 = 6 characters.
  out.reserve((bytes.size() * 4 + 2) / 3);
  for (size_t at = 0; at < bytes.size(); at += 3) {
    size_t group = std::min<size_t>(3, bytes.size() - at);
    uint32_t bits = uint32_t(bytes[at]) << 16;
    if (group > 1) bits |= uint32_t(bytes[at + 1]) << 8;
    if (group > 2) bits |= bytes[at + 2];
    // A group of n bytes gives n + 1 characters. The single byte 0xFF becomes the values 63 and
    // 48, written "_w".
    for (size_t k = 0; k <= group; ++k) out += BASE64URL[(bits >> (18 - 6 * k)) & 63];
  }
  return out;
}

std::optional<uint8_t> base64url_value(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0' + 52);
  if (c == '-') return uint8_t{62};
  if (c == '_') return uint8_t{63};
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> base64url_decode(std::string_view text) {
  std::vector<uint8_t> values;
  values.reserve(text.size());
  for (char c : text) {
    auto value = base64url_value(c);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

std::optional<std::vector<uint8_t>> base64url_bytes(std::span<const uint8_t> values) {
  // One value carries 6 bits, too few for a byte.
  if (values.size() % 4 == 1) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(values.size() * 3 / 4);
  for (size_t at = 0; at < values.size(); at += 4) {
    size_t group = std::min<size_t>(4, values.size() - at);
    uint32_t bits = 0;
    // Absent values count as zero, which keeps the present ones at the top of the 24 bits; 63 and
    // 48 give 0xFF0000, and the next loop takes the one byte 0xFF from it.
    for (size_t k = 0; k < 4; ++k) bits = bits << 6 | (k < group ? values[at + k] : 0u);
    for (size_t k = 0; k + 1 < group; ++k) out.push_back(static_cast<uint8_t>(bits >> (16 - 8 * k)));
  }
  return out;
}

}  // namespace tolmar
