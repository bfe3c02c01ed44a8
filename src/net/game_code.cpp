/*
 * Builds game codes from bytes or typed text. Both routes end in display_form, so codes from
 * either side compare equal whenever their eight characters do.
 */
#include "net/game_code.h"

#include <array>

#include "net/system_random.h"
#include "runtime/text_filters.h"

namespace tolmar {

namespace {

// Needs eight characters: ABCDEFGH gives ABCD-EFGH, while a text under four would make the second
// substr throw.
std::string display_form(std::string_view eight) {
  return std::string(eight.substr(0, 4)) + "-" + std::string(eight.substr(4, 4));
}

}  // namespace

GameCode game_code_from_bytes(std::span<const uint8_t, 8> bytes) {
  return GameCode(display_form(collect_game_code_text(bytes)));
}

GameCode new_game_code() {
  std::array<uint8_t, 8> bytes{};
  fill_system_random_or_exit(bytes, "make a game code");
  return game_code_from_bytes(bytes);
}

std::optional<GameCode> parse_game_code(std::string_view text) {
  std::string normal = normalize_code_text(text);
  // The count is taken after normalizing, so a typed hyphen costs nothing.
  if (normal.size() != 8) return std::nullopt;
  for (char c : normal)
    if (CODE_ALPHABET.find(c) == std::string_view::npos) return std::nullopt;
  return GameCode(display_form(normal));
}

void game_code_text(std::span<const uint8_t> bytes, std::string& text) { text += collect_game_code_text(bytes); }

}  // namespace tolmar
