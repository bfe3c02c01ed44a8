#pragma once
// Game script compiler state that other modules read.
#include <cstdint>

namespace tolmar {

// 1 once the user accepted the archive's copies of the script files: script
// files, sounds and demos then come from the game data archive only. Callers
// of group_open_file pass it as the archives-only argument.
extern uint8_t script_from_group_only;

}  // namespace tolmar
