#include "player/sector.h"

namespace tolmar {

void player_use(int16_t) {}

void run_sector_animations() {}

void flicker_animated_walls() {}

}  // namespace tolmar
