#pragma once
// Text scanning shared by the configuration readers: Unicode white space at
// the ends of byte strings that need not be valid UTF-8, and names compared
// with only the ASCII letters folded.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmar {

bool is_unicode_white_space(char32_t c);

// Trims valid UTF-8 white-space characters; other bytes (invalid sequences
// included) stop the trim.
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);
std::string_view trim_white_space(std::string_view text);
bool is_blank(std::string_view text);

// The length in bytes of the white-space character at the start of the text,
// or 0 when it starts with anything else.
size_t white_space_length_at(std::string_view text);

// The words of a text: the runs between white-space characters (as
// white_space_length_at tells them), without empty ones.
std::vector<std::string_view> split_white_space(std::string_view text);

// A decimal number that fits 16 bits, with at most one leading '+'; nothing
// for anything else (signs, blanks, more digits).
std::optional<uint16_t> parse_decimal_u16(std::string_view text);

// The lines of a text split at each LF, each without its LF and one CR
// before it; a final LF does not start another, empty line.
std::vector<std::string_view> split_lines(std::string_view text);

// A-Z folded to a-z; every other byte as it is.
inline char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with a-z turned into A-Z, or A-Z into a-z; every other byte
// (those of non-ASCII characters included) as it is.
inline std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}
inline std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fold_ascii(c);
  return out;
}

// Equal length and equal bytes once A-Z are folded to a-z.
bool names_match(std::string_view a, std::string_view b);

}  // namespace tolmar
