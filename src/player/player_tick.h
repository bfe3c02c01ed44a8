#pragma once
// A player's part of the game tick: the special keys, run for every player of
// the chain, paused or not, and the update of the player's movement, view,
// weapons and timers, run while the game is not paused. Until the player
// code comes, a player stands where the level put him: the update only
// marks his position as the tick's start position. Main thread only.
#include <cstdint>

namespace tolmar {

void player_special_keys(int16_t player);
void player_tick(int16_t player);

}  // namespace tolmar
