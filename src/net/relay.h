#pragma once
// Relay messages: how a game code becomes a topic on the publish/subscribe
// relay and a message key, how a text is sealed before it is posted and
// opened after it arrives, and the post itself. The relay sees only the
// topic, a one-way hash of the code, and sealed bodies.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/crypto.h"

namespace tolmar {

// Every copy of the program must use these two texts, or hosts and joiners
// never meet.
inline constexpr std::string_view RELAY_TOPIC_LABEL = "tolmar-relay-topic:";
inline constexpr std::string_view RELAY_KEY_LABEL = "tolmar-relay-key:";
static_assert(RELAY_TOPIC_LABEL.size() == 19 && RELAY_KEY_LABEL.size() == 17);

// The built-in relay; TOLMAR_RELAY_URL replaces it (a trailing "/" dropped).
inline constexpr std::string_view DEFAULT_RELAY_BASE_URL = "https://ntfy.sh";
std::string relay_base_url();

// SHA-256 of the label's bytes followed by the code text's.
Sha256Hash label_digest(std::string_view label, std::string_view code);
// "tl" and the first 12 bytes of the topic digest in lower-case hex.
std::string relay_topic(std::string_view code);
// The base address, "/", the topic and "/json?since=1h".
std::string relay_subscription_url(std::string_view code);

// The body posted for `text`: nonce, ciphertext and tag in base64url.
std::string seal_relay_message(std::string_view code, std::string_view text, const AeadNonce& nonce);
// The same with a fresh nonce from the system; ends the program when the
// system has no random numbers.
std::string seal_relay_message(std::string_view code, std::string_view text);
// The text a received body holds, or nothing when it does not open under
// the code (a bad character, too short, another key, damage, not UTF-8).
std::optional<std::string> open_relay_message(std::string_view code, std::string_view body);
// Seals and posts `text` under the code's topic: nothing on success, else
// the failure text ("relay said 429", or the request's error).
std::optional<std::string> publish_relay_message(std::string_view code, std::string_view text);

// Base64url (A-Z a-z 0-9 - _) without padding: three bytes to four
// characters, a last group of two bytes to three, of one to two.
std::string base64url_encode(std::span<const uint8_t> bytes);
// The value of one character, nothing for any other byte ('=' included).
std::optional<uint8_t> base64url_value(char c);
// The 6-bit values of a text, or nothing when a character is outside the
// alphabet.
std::optional<std::vector<uint8_t>> base64url_decode(std::string_view text);
// The bytes of such values in groups of four; nothing when the last group
// holds a single value. Unused low bits are ignored.
std::optional<std::vector<uint8_t>> base64url_bytes(std::span<const uint8_t> values);

}  // namespace tolmar
