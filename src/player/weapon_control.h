#pragma once
// The player's weapons in his tick: firing each weapon frame by frame, and
// the switch to a weapon after a pick-up or when the held one runs empty.
// Main thread only.
#include <cstdint>

namespace tolmar {

// The last step of a living player's tick: the fire button and the frame
// of the current weapon.
void player_weapon_control(int16_t player);
// The held weapon ran empty: the switch to the player's last full weapon.
void switch_to_full_weapon(int16_t player);

}  // namespace tolmar
