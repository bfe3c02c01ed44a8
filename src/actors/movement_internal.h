#pragma once
// This folder's own: shared by its movement, script, spawning, damage, debris,
// weapon and effector files.
#include <cstdint>

#include "player_record.h"
#include "engine/world.h"

namespace tolmar {

// The running script's player, or null when its number names no player.
PlayerState* script_player();

// 32-bit wrapping absolute value, as the simulation takes it.
inline int32_t wrap_abs32(int32_t v) { return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; }

// Step 2 of steering: aims a seeking actor at its target. False when the
// steering ends here for this tick.
bool seek_target(int16_t actor, int32_t count);

// The gravity of a sector: none in space, a sixth on the moon and under
// water, else the script's value.
int32_t gravity_in_sector(int16_t sector);

// Whether a sprite number names a slot of the sprite table.
inline bool sprite_slot(int32_t sprite) { return sprite >= 0 && sprite < MAX_SPRITES; }
// Whether a wall number names a wall of the loaded level.
inline bool wall_in_range(int32_t wall) { return wall >= 0 && wall < wall_count_total; }

}  // namespace tolmar
