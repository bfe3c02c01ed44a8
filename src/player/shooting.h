#pragma once
// Shots by picture: what every weapon of the players and every enemy fires.
// A shot is either a projectile sprite, whose flight the projectiles' mover
// runs, or a hit ray cast at once whose result goes to the hit reactions.
// Main thread only, integer-exact; the draws are part of the lockstep.
#include <cstdint>

namespace tolmar {

// Fires one shot of the picture from the sprite (a player's sprite aims
// from his eye along his yaw). A picture that is no shot does nothing.
void shoot_projectile(int16_t shooter, int16_t picture);
// Leaves n puffs (bubbles under water) evenly along a long shot between two
// points; nothing for a shot of 3083 or less across.
void spawn_tracer_sprites(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2, int32_t n);
// A dying player's weapon: now and then its pick-up, or a bomb's blast.
void drop_current_weapon(int16_t player);

// Puts the shots and the dropped weapon into the actors' slots.
void install_weapon_routines();

}  // namespace tolmar
