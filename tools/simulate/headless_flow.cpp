// The driver keeps no files: a save or load that a tick's input asks for is
// answered as a file that cannot be made or found, and no demo is recorded.
#include "game/demos.h"
#include "game/saves.h"

namespace tolmar {

int32_t last_save_slot = -1;

int32_t save_game(uint8_t) { return -1; }

int32_t load_saved_game(uint8_t) { return -1; }

void record_demo_inputs() {}

void close_demo_recording() {}

}  // namespace tolmar
