#pragma once
// The built-in behaviours of the active actors' smaller pictures, one
// function each, shared between the files of the mover. Each takes the
// actor and answers whether its script should run afterwards (false also
// when the behaviour deleted it). Main thread only.
#include <cstdint>

namespace tolmar {

bool move_destructible_machine(int16_t actor);
bool move_camera(int16_t actor);
bool move_rolling_ball(int16_t actor);
bool move_wandering_critter(int16_t actor);
bool move_rising_capsule(int16_t actor);
bool move_floor_to_ceiling_column(int16_t actor);
bool move_shell_burst(int16_t actor);
bool move_respawn_marker(int16_t actor);
bool move_shootable_target(int16_t actor);

}  // namespace tolmar
