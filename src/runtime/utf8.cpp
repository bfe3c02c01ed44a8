/*
 * Reads and writes UTF-8 around one check: utf8_sequence_length decides whether a well-formed
 * character starts at a position, and the other readers build on its answer. Its 0 becomes a step
 * of one byte in the decoders and a refusal in is_valid_utf8. Positions must lie inside the text,
 * since the first byte is read without a bounds test.
 */
#include "utf8.h"

namespace tolmar {

size_t utf8_sequence_length(const unsigned char* s, size_t n, size_t i) {
  unsigned char c = s[i];
  if (c < 0x80) return 1;
  size_t len;
  uint32_t cp;
  // The lead byte gives the length and the top bits of the code: E2 82 AC starts as 2, then
  // becomes 0x82 and 0x20AC.
  if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
  else return 0;
  if (i + len > n) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i + k] & 0x3F);
  }
  // Smallest code for each length, indexed by length. C0 AF decodes to 0x2F, below 0x80, and is
  // refused as overlong.
  static constexpr uint32_t min_cp[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < min_cp[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

Utf8Char utf8_char(std::string_view text, size_t pos) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t len = utf8_sequence_length(s, text.size(), pos);
  if (len == 0) return {0xFFFD, 1};
  static constexpr unsigned char lead_mask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  uint32_t code = s[pos] & lead_mask[len];
  for (size_t k = 1; k < len; ++k) code = (code << 6) | (s[pos + k] & 0x3F);
  return {code, len};
}

size_t utf8_char_length(std::string_view text, size_t pos) { return utf8_char(text, pos).length; }

uint32_t utf8_char_at(std::string_view text, size_t pos) { return utf8_char(text, pos).code; }

bool is_valid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t pos = 0; pos < text.size();) {
    size_t len = utf8_sequence_length(s, text.size(), pos);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

// Surrogates and values past U+10FFFF are not filtered here, so callers must pass a Unicode scalar
// value for the output to stay valid.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string decode_utf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t len = utf8_sequence_length(s, bytes.size(), i);
    if (len == 0) {
      // Each bad byte is replaced on its own, so a cut-off E2 82 gives two U+FFFD of three bytes
      // each, and the output can outgrow the reserved size.
      append_utf8(out, 0xFFFD);
      ++i;
    } else {
      out.append(bytes.data() + i, len);
      i += len;
    }
  }
  return out;
}

}  // namespace tolmar
