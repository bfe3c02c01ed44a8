#pragma once
#include "grp_writer.h"

namespace sampledata {

// The bombs' test map: a crane in a hall with its pick-up bay, a closed room
// for trip bombs, and a room with a bomb to pick up and a proximity mine.
inline constexpr const char* BOMB_MAP = "TSEBOMB.MAP";

void add_bomb_maps(GroupWriter& grp);

}  // namespace sampledata
