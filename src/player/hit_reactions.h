#pragma once
// What happens when a shot, a projectile, a blast or a moving player meets a
// sprite, a wall or a ceiling: breakables break (glass, scrap, sounds,
// lights woken), and everything else keeps the hit as pending in its actor
// record for its own mover to take. Main thread only; the draws of the
// random generator are part of the lockstep.
#include <cstdint>

namespace tolmar {

// The sprite struck (an index, or a clip result 0xC000 + sprite) by the hitter.
void hit_sprite(uint16_t hit, int16_t hitter);
// The wall struck at the point by the hitter with the weapon picture (-1 for
// a player's body).
void hit_wall(int16_t hitter, int16_t wall, int32_t x, int32_t y, int32_t z, int16_t weapon_picture);
// The ceiling of the sector struck; true when it was a light that broke.
bool hit_ceiling(int16_t sector);
// The wall shows its broken picture, with glass and the breaking sounds.
void break_wall_picture(int16_t picture, int16_t hitter, int16_t wall);

// Puts the three reactions into the actors' slots.
void install_hit_reactions();

}  // namespace tolmar
