#pragma once
// What a player holds in front of the view, and the scuba mask over it,
// drawn by the overlay pass each frame. Drawing changes nothing of the
// simulation. Main thread only.
#include <cstdint>

namespace tolmar {

// The weapon layer of the player's view (nothing while he looks through a camera).
void draw_weapon_view(int16_t player);
// The scuba mask while it is worn.
void draw_screen_mask(int16_t player);

}  // namespace tolmar
