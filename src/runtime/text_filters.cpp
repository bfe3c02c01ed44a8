/*
 * Builds new strings from bytes or UTF-8 text by fixed character rules. The functions that take a
 * limit differ only in the test they hand to filter_chars, which decodes one character at a time
 * and copies its original bytes. The others walk single bytes and have no limit.
 */
#include "runtime/text_filters.h"

#include "runtime/utf8.h"

namespace tolmar {

namespace {

// Keeps the characters that `keep` accepts, stopping after `limit` of them.
template <class Keep>
std::string filter_chars(std::string_view text, size_t limit, Keep keep) {
  std::string out;
  size_t kept = 0;
  for (size_t pos = 0; pos < text.size() && kept < limit;) {
    // A malformed byte decodes as U+FFFD with length 1, so the loop still advances. The ASCII
    // tests reject it, while hud_font_text keeps it and copies the raw byte.
    Utf8Char ch = utf8_char(text, pos);
    if (keep(ch.code)) {
      out.append(text.substr(pos, ch.length));
      ++kept;
    }
    pos += ch.length;
  }
  return out;
}

}  // namespace

std::string latin1_to_string(std::span<const uint8_t> bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    if (b == 0) break;
    // Codes from 128 up take two bytes in the result: 0xE9 is appended as C3 A9.
    append_utf8(out, b);
  }
  return out;
}

std::string normalize_code_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '-') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

std::string collect_game_code_text(std::span<const uint8_t> bytes) {
  std::string out;
  // Byte 33 gives index 33 mod 31 = 2, the letter C.
  for (uint8_t b : bytes) out.push_back(CODE_ALPHABET[b % CODE_ALPHABET.size()]);
  return out;
}

std::string keep_visible_ascii(std::string_view text, size_t limit) {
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
  return filter_chars(text, limit, [](uint32_t) { return true; });
}

std::string lower_hex(std::span<const uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out.push_back(DIGITS[b >> 4]);
    out.push_back(DIGITS[b & 15]);
  }
  return out;
}

}  // namespace tolmar
