#include "game/game_keys.h"

namespace tolmar {

void process_cheat_keys() {}

void handle_function_keys() {}

}  // namespace tolmar
