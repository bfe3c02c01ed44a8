#pragma once
// A level's world made from its map file: the map loaded with its start
// point, the sprites set up by their pictures, the sky, and a sprite for
// every player of the chain at the start. Until the level scan and the
// player resets come, that is all a level entry does to the world. The
// game's level set-up and the simulation driver enter levels through here.
// Main thread only.
#include <cstdint>
#include <string>

namespace tolmar {

// The user map's level slot (in episode 0).
inline constexpr int32_t USER_MAP_LEVEL = 7;

// The map file of the level to enter: the user map when one is named and
// the choice is level 7 of episode 0, else the level table's entry of the
// episode and level in effect.
std::string level_map_name();

// Loads the map (its start point into player 0's position, yaw and sector),
// starts the level's simulation from the same state on every machine (the
// random state 17, no actors, effectors or interpolations left over), sets
// up the map's sprites by their pictures (sector effectors of kind 14, the
// train cars, after all the others), the sky, and places every player of
// the chain at the start with a sprite of his own. False when the map
// cannot be loaded or its name has a folder part (a map is a file of the
// data folder or the archive, wherever its name came from).
bool enter_level_map(const char* map_name);

// The parallax sky of a sky picture. Until the level scan comes: four
// consecutive tiles around the turn, as the sample art draws its sky.
void set_up_sky(int16_t tile);

}  // namespace tolmar
