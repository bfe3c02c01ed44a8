#pragma once
// The full-screen sequences the game flow runs: the title sequence before a
// game, the end-of-level screens (mode 1: the multiplayer totals at exit).
// Until the presentation comes, none is shown. Main thread only.
#include <cstdint>

namespace tolmar {

void show_title_sequence();
void show_level_end_screens(uint8_t mode);

}  // namespace tolmar
