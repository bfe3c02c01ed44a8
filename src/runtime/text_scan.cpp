/*
 * Trims, splits, compares and parses byte strings in place; the views returned point into the
 * caller's text, which must outlive them. Forward scans ask white_space_length_at about the front
 * of the text, and the trim at the end uses a backward counterpart. Both decode with utf8_char and
 * share is_unicode_white_space.
 */
#include "text_scan.h"

#include <cstdint>

#include "utf8.h"

namespace tolmar {

namespace {

// The length of the white-space character that ends the text, or 0.
size_t white_space_length_before_end(std::string_view text) {
  size_t n = text.size();
  // Tries each start from 1 to 4 bytes before the end and accepts the one whose character reaches
  // exactly to the end. For E3 80 80 (U+3000), lengths 1 and 2 start on a continuation byte and
  // are passed over; length 3 fits.
  for (size_t len = 1; len <= 4 && len <= n; ++len) {
    size_t start = n - len;
    Utf8Char ch = utf8_char(text, start);
    // A real U+FFFD takes three bytes, so length 1 marks a decoding failure.
    bool malformed = ch.length == 1 && ch.code == 0xFFFD;
    if (ch.length != len || malformed) continue;
    return is_unicode_white_space(ch.code) ? len : 0;
  }
  return 0;
}

}  // namespace

bool is_unicode_white_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

size_t white_space_length_at(std::string_view text) {
  if (text.empty()) return 0;
  Utf8Char ch = utf8_char(text, 0);
  return is_unicode_white_space(ch.code) ? ch.length : 0;
}

std::string_view trim_white_space_start(std::string_view text) {
  while (size_t len = white_space_length_at(text)) text.remove_prefix(len);
  return text;
}

std::string_view trim_white_space_end(std::string_view text) {
  while (size_t len = white_space_length_before_end(text)) text.remove_suffix(len);
  return text;
}

std::string_view trim_white_space(std::string_view text) {
  return trim_white_space_end(trim_white_space_start(text));
}

bool is_blank(std::string_view text) { return trim_white_space_start(text).empty(); }

std::optional<uint16_t> parse_decimal_u16(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Five digits keep the value at 99999 or less, far from overflowing 32 bits. Leading zeros
  // count, so "000080" is refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t blank = white_space_length_at(text.substr(at));
    if (blank == 0) {
      // Single steps are enough: a continuation byte inside a character decodes as U+FFFD, which
      // is not white space.
      ++at;
      continue;
    }
    if (at > start) words.push_back(text.substr(start, at - start));
    at += blank;
    start = at;
  }
  if (at > start) words.push_back(text.substr(start, at - start));
  return words;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t lf = text.find('\n');
    // Without an LF, substr takes the whole rest, and a CR at its end stays: "a\r\nb\r" gives "a"
    // and "b\r".
    std::string_view line = text.substr(0, lf);
    if (lf == std::string_view::npos) {
      text = {};
    } else {
      if (line.ends_with('\r')) line.remove_suffix(1);
      text.remove_prefix(lf + 1);
    }
    lines.push_back(line);
  }
  return lines;
}

bool names_match(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
  return true;
}

}  // namespace tolmar
