#pragma once
// The full-screen sequences the game flow runs: the title sequence before a
// game, the end-of-level screens (mode 1: the multiplayer totals at exit).
// Until the presentation comes, none is shown. Main thread only.
#include <cstdint>

namespace tolmar {

void show_title_sequence();
void show_level_end_screens(uint8_t mode);
// Plays an animation file of the game data to its end or until a key.
void play_cutscene(const char* file_name, uint8_t type);

}  // namespace tolmar
