#pragma once
// The end of every frame: the frame goes to the platform, the game samples
// its input, and the tile cache ages.
#include <cstdint>

namespace tolmar {

// +1 per finished frame; the computer players' input reads its low bits.
extern int32_t frames_presented;
// game_clock when the cache last aged.
extern int32_t last_age_clock;

// Once per frame after all drawing; also from the game's waiting and fading loops.
void finish_frame();

}  // namespace tolmar
