#include "game/saves.h"

namespace tolmar {

int32_t last_save_slot = -1;

int32_t save_game(uint8_t) { return -1; }

int32_t load_saved_game(uint8_t) { return -1; }

}  // namespace tolmar
