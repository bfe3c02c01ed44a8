#pragma once
// The sector module's part of the game tick: the use action of every player
// after his update, the sector animations after the movers, and the animated
// walls on every second tick. Until the sector module comes, nothing in a
// level is used or animated this way. Main thread only.
#include <cstdint>

namespace tolmar {

void player_use(int16_t player);
void run_sector_animations();
void flicker_animated_walls();
// At level start: the linked warp elevators take the heights of their
// leading one.
void align_warp_elevators();

}  // namespace tolmar
