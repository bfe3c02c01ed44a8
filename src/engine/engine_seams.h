#pragma once
// Calls from the engine into the game above it. The game installs its
// function at start-up; until then the call does nothing.
#include <cstdint>

namespace tolmar {

// The game's input-and-network pump (`sample_and_send_input`). The engine
// calls it from its long loops, around tile reads and at every frame end;
// the pump changes no engine state.
void sample_and_send_input_seam();
// Installs the pump; null removes it.
void set_game_pump(void (*pump)());

}  // namespace tolmar
