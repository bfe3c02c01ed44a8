#pragma once
// The game's clock, 120 counts a second. The game's timer task increments it
// on its own thread; the engine reads it on the main thread (the view's
// animation clock, the frame end's cache ageing) and resets it at start-up.
#include <atomic>
#include <cstdint>

namespace tolmar {

extern std::atomic<int32_t> game_clock;

}  // namespace tolmar
