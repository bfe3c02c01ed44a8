#include "game/game_keys.h"

namespace tolmar {

uint8_t cache_debug_on = 0;

void process_cheat_keys() {}

void handle_function_keys() {}

}  // namespace tolmar
