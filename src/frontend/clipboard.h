#pragma once
// The system clipboard as the launcher uses it: a host copies the game code
// or address for friends, a joiner pastes what a friend sent.
#include <optional>
#include <string>
#include <string_view>

namespace tolmar {

// True when the whole text reached the clipboard.
bool copy_to_clipboard(const std::string& text);
// The game code in the clipboard's text, else the address or host name
// written there; none when the clipboard holds nothing usable.
std::optional<std::string> paste_game_code();
// What a paste puts into the CODE field for a clipboard text: the first game
// code among the runs of letters, digits and '-' of its first non-blank
// line, else that line's visible characters; none for a blank text.
std::optional<std::string> game_code_from_clipboard_text(std::string_view text);

}  // namespace tolmar
