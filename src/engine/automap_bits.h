#pragma once
// What the overhead map may show: one bit per sector, wall and sprite (bit
// n & 7 of byte n >> 3). Start-up and every map load clear them; the game
// sets them.
#include <cstdint>

namespace tolmar {

extern uint8_t automap_sectors_seen[128];
extern uint8_t automap_walls_seen[1024];
extern uint8_t automap_sprites_seen[512];
// Would let sprite drawing mark the sprites it draws; nothing sets it.
extern uint8_t map_seen_marking;

void clear_automap_bits();

}  // namespace tolmar
