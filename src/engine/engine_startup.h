#pragma once
// Starting and stopping the engine.
#include <cstdint>

namespace tolmar {

// Once at game start: the fixed tables, the renderer's start-up values, then
// "palette.dat"; the result is the palette load's (0, or -1).
int32_t start_engine();
// At game exit and from the fatal-error hook: closes the art file and gives
// back the translucency table, the tile cache, the frame and every shade set.
void shutdown_engine();

}  // namespace tolmar
