/*
 * Turns untrusted or raw bytes into text with a known character set, and checks UTF-8. The filters
 * share one loop that decodes a character at a time, asks a predicate about its code and copies
 * the original bytes of those accepted. Limits therefore count kept characters, not bytes.
 * Malformed input never stops the loop, because each bad sequence is consumed as one byte.
 */
#include "net/text_filters.h"

namespace tolmar {

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

struct DecodedChar {
  uint32_t code;
  size_t length;
};

// A malformed sequence yields U+FFFD for its first byte alone.
DecodedChar decode_utf8(std::string_view text, size_t pos) {
  auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  // Bytes 0x80 to 0xC1 and 0xF5 upward cannot start a valid sequence and get length 0.
  size_t len = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
             : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  constexpr DecodedChar BAD{0xFFFD, 1};
  if (len == 0 || pos + len > text.size()) return BAD;
  // Removes the length marker from the lead byte: the mask is 0x1F for two bytes, 0x0F for three
  // and 0x07 for four.
  uint32_t code = lead & (0x7F >> len);
  for (size_t i = 1; i < len; ++i) {
    auto b = static_cast<unsigned char>(text[pos + i]);
    if (!is_continuation(b)) return BAD;
    code = (code << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr uint32_t LEAST[5] = {0, 0, 0x80, 0x800, 0x10000};
  // LEAST holds the smallest code that needs each length. E0 80 80 decodes to 0, below 0x800, and
  // is refused.
  if (code < LEAST[len] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return BAD;
  return {code, len};
}

// Keeps the characters that `keep` accepts, stopping after `limit` of them.
template <class Keep>
std::string filter_chars(std::string_view text, size_t limit, Keep keep) {
  std::string out;
  size_t kept = 0;
  for (size_t pos = 0; pos < text.size() && kept < limit;) {
    DecodedChar ch = decode_utf8(text, pos);
    if (keep(ch.code)) {
      out.append(text.substr(pos, ch.length));
      ++kept;
    }
    pos += ch.length;
  }
  return out;
}

// Writes at most two bytes, so the code must be below 0x800. 0xE9 becomes C3 A9.
void append_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

size_t utf8_char_length(std::string_view text, size_t pos) { return decode_utf8(text, pos).length; }

uint32_t utf8_char_at(std::string_view text, size_t pos) { return decode_utf8(text, pos).code; }

bool is_valid_utf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    DecodedChar ch = decode_utf8(text, pos);
    // A correctly encoded U+FFFD gives the same code as a decoding error, so the source bytes tell
    // them apart.
    if (ch.code == 0xFFFD && text.substr(pos, 3) != "\xEF\xBF\xBD") return false;
    pos += ch.length;
  }
  return true;
}

std::string latin1_to_string(std::span<const uint8_t> bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    // A zero byte ends the text, as in a padded fixed-size field.
    if (b == 0) break;
    append_utf8(out, b);
  }
  return out;
}

std::string normalize_code_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '-') continue;
    // Only ASCII letters are raised, and other bytes pass unchanged: "ab-c 1" becomes "ABC1".
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

std::string collect_game_code_text(std::span<const uint8_t> bytes) {
  std::string out;
  // The remainder keeps the index inside the alphabet, giving one character per input byte.
  for (uint8_t b : bytes) out.push_back(CODE_ALPHABET[b % CODE_ALPHABET.size()]);
  return out;
}

std::string keep_visible_ascii(std::string_view text, size_t limit) {
  // Starts at 33, so blanks are dropped too; malformed bytes decode to U+FFFD and fall outside the
  // range.
  return filter_chars(text, limit, [](uint32_t c) { return c >= 33 && c <= 126; });
}

std::string sanitize_name_chars(std::string_view text, size_t limit) {
  return filter_chars(text, limit, [](uint32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '_' || c == '.';
  });
}

std::string keep_printable_ascii(std::string_view text, size_t limit) {
  return filter_chars(text, limit, [](uint32_t c) { return c >= 32 && c <= 126; });
}

std::string hud_font_text(std::string_view text, size_t limit) {
  // Accepts every character, so this only cuts the text to the limit without splitting a valid
  // sequence.
  return filter_chars(text, limit, [](uint32_t) { return true; });
}

std::string lower_hex(std::span<const uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    // High half first, so 0x0A becomes "0a".
    out.push_back(DIGITS[b >> 4]);
    out.push_back(DIGITS[b & 15]);
  }
  return out;
}

}  // namespace tolmar
