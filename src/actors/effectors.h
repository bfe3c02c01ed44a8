#pragma once
// Sector effectors: the invisible sprites of picture 1 whose low tag says
// what they do to their sector (turn it, run it along a track, raise or
// lower its floor or ceiling, flicker its lights, carry what stands on it).
// Each keeps its whole state in its sprite and the six script_temps of its
// actor record (called t0..t5 beside the kinds). Main thread only.
#include <cstdint>

#include "pictures.h"

namespace tolmar {

inline constexpr int16_t STATUS_EFFECTORS = 3;
inline constexpr int16_t STATUS_TRANSPORTS = 9;
inline constexpr int16_t STATUS_FLOOR_MIRRORS = 15;
// Kinds above this one have no behaviour at all.
inline constexpr int16_t LAST_EFFECTOR_KIND = 131;

// The push that conveyors give the local player this tick; the mover clears
// it first and the local input adds it to the player's motion.
extern int32_t push_vel_x;
extern int32_t push_vel_y;

// The set-up of a sprite of picture 1 that spawning has just reset: hides
// it, reads its sector, claims its wall offsets and puts it on its status
// list. A level it cannot work in ends through the game's exit with the
// reason (a turning sector without a pivot, a train without a track sector,
// too many moving walls); when a test's exit handler returns, the effector
// is left where the set-up stopped.
void setup_sector_effector(int16_t sprite);

// The mover of status list 3, once per game tick while the game runs.
void move_sector_effectors();

// Moves the effector by its vel_x along its angle and rebuilds its sector's
// walls from the stored offsets, turned by its t2.
void move_effector_walls(int16_t sprite);

}  // namespace tolmar
