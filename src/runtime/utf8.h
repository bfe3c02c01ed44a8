#pragma once
// UTF-8 text: the one decoder every module uses. A byte that starts no
// well-formed character (overlong forms, surrogates and values past U+10FFFF
// included) counts as one character, U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolmar {

struct Utf8Char {
  uint32_t code;
  size_t length;
};

// Length of the valid UTF-8 sequence at bytes[i], or 0 when it is not valid.
size_t utf8_sequence_length(const unsigned char* bytes, size_t n, size_t i);
// The character that starts at text[pos].
Utf8Char utf8_char(std::string_view text, size_t pos);
size_t utf8_char_length(std::string_view text, size_t pos);
uint32_t utf8_char_at(std::string_view text, size_t pos);
bool is_valid_utf8(std::string_view text);

void append_utf8(std::string& out, uint32_t code_point);
// The bytes with every malformed sequence replaced by U+FFFD.
std::string decode_utf8(std::string_view bytes);

}  // namespace tolmar
