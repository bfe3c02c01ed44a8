#pragma once
// The system clipboard as the launcher uses it: a host copies the game code
// or address for friends, a joiner pastes what a friend sent.
#include <optional>
#include <string>

namespace tolmar {

// True when the whole text reached the clipboard.
bool copy_to_clipboard(const std::string& text);
// The game code in the clipboard's text, else the address or host name
// written there; none when the clipboard holds nothing usable.
std::optional<std::string> paste_game_code();

}  // namespace tolmar
