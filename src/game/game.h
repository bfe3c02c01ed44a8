#pragma once
// The game's main routine.
#include <cstdint>

namespace tolmar {

// Runs the whole game on the calling thread from its argument vector
// (program name first, a null pointer last). Never returns.
[[noreturn]] void run_game(int32_t argc, char** argv);

}  // namespace tolmar
