#include "text_scan.h"

#include <cstdint>

#include "rt.h"

namespace tolmar {

namespace {

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// The code point of the valid sequence of `len` bytes at s.
char32_t code_point(const unsigned char* s, size_t len) {
  static constexpr unsigned char lead_mask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t cp = s[0] & lead_mask[len];
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[k] & 0x3F);
  return cp;
}

// The length of the white-space character that ends the text, or 0.
size_t white_space_length_before_end(std::string_view text) {
  size_t n = text.size();
  for (size_t len = 1; len <= 4 && len <= n; ++len) {
    size_t start = n - len;
    if (utf8_sequence_length(bytes_of(text), n, start) != len) continue;
    return is_unicode_white_space(code_point(bytes_of(text) + start, len)) ? len : 0;
  }
  return 0;
}

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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
  size_t len = utf8_sequence_length(bytes_of(text), text.size(), 0);
  if (len == 0 || !is_unicode_white_space(code_point(bytes_of(text), len))) return 0;
  return len;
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

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t lf = text.find('\n');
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
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

}  // namespace tolmar
