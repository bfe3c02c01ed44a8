#pragma once
// The one rule for player names: the session's own name, joiners' names on
// the host, and the name the launcher stores.
#include <string>
#include <string_view>

namespace tolmar {

// At most 10 of the characters A-Z a-z 0-9 blank - _ ., trimmed, leading
// '-' and '.' removed, in capitals; "BRAX" when nothing is left.
std::string clean_player_name(std::string_view name);

}  // namespace tolmar
