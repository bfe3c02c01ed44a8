/*
 * Keeps the one replaceable callback that engine code uses to reach the game.
 */
#include "engine_seams.h"

namespace tolmar {

namespace {

void (*game_pump)() = nullptr;

}  // namespace

void sample_and_send_input_seam() {
  if (game_pump) game_pump();
}

void set_game_pump(void (*pump)()) { game_pump = pump; }

}  // namespace tolmar
