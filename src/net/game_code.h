#pragma once
// Game codes: eight characters of CODE_ALPHABET, always held in their
// display form XXXX-XXXX. The relay topic and key are derived from exactly
// this form, hyphen included, so both sides must use it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolmar {

class GameCode {
 public:
  // The nine-character display form.
  const std::string& text() const { return text_; }
  friend bool operator==(const GameCode&, const GameCode&) = default;

 private:
  explicit GameCode(std::string text) : text_(std::move(text)) {}
  friend GameCode game_code_from_bytes(std::span<const uint8_t, 8> bytes);
  friend std::optional<GameCode> parse_game_code(std::string_view text);
  std::string text_;
};

// A new code from the system's random numbers; ends the program when the
// system has none.
GameCode new_game_code();
// The code of eight random bytes, one character each (byte mod 31).
GameCode game_code_from_bytes(std::span<const uint8_t, 8> bytes);
// The code a typed text denotes: blanks and hyphens dropped, a..z taken as
// A..Z; anything else that is not of the alphabet, or another length, is no
// code.
std::optional<GameCode> parse_game_code(std::string_view text);
// Appends one CODE_ALPHABET character per byte to `text`.
void game_code_text(std::span<const uint8_t> bytes, std::string& text);

}  // namespace tolmar
