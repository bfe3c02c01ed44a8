#pragma once
// The game's main routine, and what it asks of the network layer.
#include <cstdint>

namespace tolmar {

// Runs the whole game on the calling thread from its argument vector
// (program name first, a null pointer last). Never returns: the program ends
// through the game's exit, the runtime's fatal path or the window's close.
[[noreturn]] void run_game(int32_t argc, char** argv);

}  // namespace tolmar
