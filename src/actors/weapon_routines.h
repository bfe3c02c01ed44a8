#pragma once
// Small routines the actors, the player and the special keys share: giving
// ammunition and weapons, falling back to a usable weapon, choosing the
// inventory item on show, reflecting a sprite off its sector's floor or
// ceiling, and telling open space above or below a sector. Main thread only.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

// ammo[weapon] grows by the amount (16-bit) and is cut to the weapon's limit.
void add_ammo_capped(int16_t weapon, int16_t player, int32_t amount);
// Gives the weapon (the shrinker brings its other mode along) and raises it
// with its selection sound.
void add_weapon_to_player(int16_t player, int16_t weapon);
// The weapon in hand becomes `weapon`, raised from below (or out of the
// holster); no sound.
void put_weapon_in_hand(PlayerState& p, int16_t weapon);
// Applies a pending weapon request, or leaves an empty weapon for the first
// loaded one of the player's preference row (the kick when none is).
void switch_to_usable_weapon(int16_t player);
// The first item with a charge left, in the inventory's order; 0 for none.
void select_next_inventory_item(int16_t player);

// Reflects the sprite's motion off the plane of its sector's ceiling (when it
// is in the upper half of its gap) or floor.
void bounce_off_floor_or_ceiling(int16_t sprite);

// Open space: the sky bit, ceiling remap 0 and tile 80 or 84. The floor test
// reads the ceiling's remap, as levels are made for.
bool ceiling_is_sky(int16_t sector);
bool floor_is_sky(int16_t sector);

}  // namespace tolmar
