#pragma once
// A level's world made from its map file: the map loaded with its start
// point, its objects scanned and its sprites set up by their pictures, the
// linked elevators aligned, and the players placed on the start spots. The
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
// clears the tile marks, scans the level's objects (which sets up every map
// sprite), aligns the warp elevators and places the players, with
// begin_level's entry flags. False, changing nothing after the load, when
// the map cannot be loaded or its name has a folder part (a map is a file of
// the data folder or the archive, wherever its name came from). A map over
// one of the level's limits ends the game with the limit's message.
bool enter_level_map(const char* map_name, uint8_t entry_flags);

}  // namespace tolmar
