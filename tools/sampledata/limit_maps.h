#pragma once
#include "grp_writer.h"

namespace sampledata {

// Maps one over each limit of a level's set-up: 257 shade cyclers, 65
// switch tags, 65 mirrors, 513 animated walls, and 16 player starts besides
// the start point (17 player sprites, in a game of several players).
inline constexpr const char* LIMIT_CYCLERS_MAP = "TLCYCLE.MAP";
inline constexpr const char* LIMIT_SWITCHES_MAP = "TLSWITCH.MAP";
inline constexpr const char* LIMIT_MIRRORS_MAP = "TLMIRROR.MAP";
inline constexpr const char* LIMIT_ANIMATED_WALLS_MAP = "TLANIMS.MAP";
inline constexpr const char* LIMIT_PLAYER_STARTS_MAP = "TLSTARTS.MAP";

void add_limit_maps(GroupWriter& grp);

}  // namespace sampledata
