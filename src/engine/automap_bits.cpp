/*
 * Stores the overhead map's seen bits and zeroes the three arrays together, leaving
 * map_seen_marking as it was; 128 bytes hold 1024 sector bits.
 */
#include "automap_bits.h"

#include <cstring>

namespace tolmar {

uint8_t automap_sectors_seen[128];
uint8_t automap_walls_seen[1024];
uint8_t automap_sprites_seen[512];
uint8_t map_seen_marking;

void clear_automap_bits() {
  std::memset(automap_sectors_seen, 0, sizeof automap_sectors_seen);
  std::memset(automap_walls_seen, 0, sizeof automap_walls_seen);
  std::memset(automap_sprites_seen, 0, sizeof automap_sprites_seen);
}

}  // namespace tolmar
