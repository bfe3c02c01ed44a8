#pragma once
// The player's hit-ray distance probes: how far a level ray from a player's
// eye, or from a sprite, travels before it meets something. Main thread only.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

// From the player's eye along his yaw: the distance to what the ray meets,
// and the wall it met (-1 for none).
int32_t hitscan_from_player(const PlayerState& player, int16_t* hit_wall);
// From the sprite along its angle, 10240 higher for a player's sprite.
int32_t hitscan_from_sprite(int16_t sprite);

}  // namespace tolmar
