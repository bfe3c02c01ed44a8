#pragma once
// What the overhead map may show: one bit per sector, wall and sprite (bit
// n & 7 of byte n >> 3). Start-up and every map load clear them; the game
// sets them.
#include <cstdint>

namespace tolmar {

extern uint8_t automap_sectors_seen[128];
extern uint8_t automap_walls_seen[1024];
extern uint8_t automap_sprites_seen[512];

void clear_automap_bits();

}  // namespace tolmar
