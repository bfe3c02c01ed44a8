#pragma once
// The keys that act on the local machine only, run once per drawn frame:
// the cheat words, then the game keys (screen size, brightness, screenshots,
// help, menus, quick save and load, maps, songs, chat macros, taunts).
// Main thread only.
#include <cstdint>

namespace tolmar {

// Shows the locked cache entries over every frame (a cheat toggles it).
extern uint8_t cache_debug_on;

// The letters and digits typed since the cheat prefix, zero-terminated.
inline constexpr int32_t CHEAT_TYPED_SIZE = 256;
extern char cheat_typed[CHEAT_TYPED_SIZE];
extern uint8_t cheat_typed_count;

void process_cheat_keys();
void handle_function_keys();

// The player's view from behind him on or off; on, the camera starts again
// from close up. The quote tells which.
void toggle_behind_view(int16_t player, int16_t quote_off, int16_t quote_on);

// The title loop's SendMessage key: when it is held it is let go of, the
// local flow byte becomes the message entry alone and the line starts empty;
// true then. The caller samples the controls first.
bool open_message_entry_from_title();

}  // namespace tolmar
