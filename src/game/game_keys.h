#pragma once
// The keys that act on the local machine only, run once per drawn frame:
// the cheat keys and the game keys (screen size, sounds, songs, taunts,
// quick save and load, screenshots). Until they come, none does anything.
// Main thread only.
#include <cstdint>

namespace tolmar {

// Shows the locked cache entries over every frame (a cheat toggles it).
extern uint8_t cache_debug_on;

void process_cheat_keys();
void handle_function_keys();

}  // namespace tolmar
