#pragma once
// The five whole palettes of the lookup file: 0 under water, 1 for night
// vision and the slime ceilings, 2 to 4 for the title and end screens. The
// game's start-up fills them; the player's screen palette and the
// presentation point into them. Main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t ALT_PALETTE_COUNT = 5;
inline constexpr int32_t ALT_PALETTE_BYTES = 768;  // 256 x (red, green, blue), 0..63
inline constexpr int32_t UNDERWATER_PALETTE = 0;
inline constexpr int32_t NIGHT_VISION_PALETTE = 1;

extern uint8_t alt_palettes[ALT_PALETTE_COUNT][ALT_PALETTE_BYTES];

}  // namespace tolmar
