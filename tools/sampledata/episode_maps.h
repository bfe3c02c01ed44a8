#pragma once
// The sample episode: three small levels that a plain start plays in order,
// each a stage for the game's machinery (doors, lifts, switches, water and
// transports, a mirror, a camera and its viewscreen, enemies, every pick-up,
// barrels, a crusher, a deep shaft, the exits). EPISODE.md beside this file
// lists what each holds and where.
#include <cstdint>

#include "grp_writer.h"

namespace sampledata {

inline constexpr const char* EPISODE_MAPS[] = {"E1L1.MAP", "E1L2.MAP", "E1L3.MAP"};

void add_episode_maps(GroupWriter& grp);

}  // namespace sampledata
