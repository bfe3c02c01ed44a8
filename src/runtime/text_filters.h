#pragma once
// Pure text filters: each turns bytes or UTF-8 text into a new text by one
// fixed character rule. Limits count kept characters (Unicode scalar values).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tolmar {

inline constexpr std::string_view CODE_ALPHABET = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

// Bytes up to the first zero byte, each byte the character of that code.
std::string latin1_to_string(std::span<const uint8_t> bytes);
// Drops blanks and hyphens, upper-cases a..z, keeps everything else.
std::string normalize_code_text(std::string_view text);
// One CODE_ALPHABET character per byte, at position byte mod 31.
std::string collect_game_code_text(std::span<const uint8_t> bytes);
// Characters 33..126 only, at most `limit` of them.
std::string keep_visible_ascii(std::string_view text, size_t limit);
// ASCII letters, digits, blank, '-', '_' and '.' only, at most `limit`.
std::string sanitize_name_chars(std::string_view text, size_t limit);
// Characters 32..126 only, at most `limit` of them.
std::string keep_printable_ascii(std::string_view text, size_t limit);
// The first `limit` characters, unchanged.
std::string hud_font_text(std::string_view text, size_t limit);
// Two lower-case hexadecimal digits per byte.
std::string lower_hex(std::span<const uint8_t> bytes);

}  // namespace tolmar
