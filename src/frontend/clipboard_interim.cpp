// No clipboard yet: copying says it could not copy, pasting changes nothing.
#include "frontend/clipboard.h"

namespace tolmar {

bool copy_to_clipboard(const std::string&) { return false; }

std::optional<std::string> paste_game_code() { return std::nullopt; }

}  // namespace tolmar
