#pragma once
#include "grp_writer.h"

namespace sampledata {

// Two small stages for the built-in families: "TFLYER.MAP", a tall hall with
// a patrol flyer and its route of three locators (low tags 0, 1, 2) far
// from the player's start, and "TCRAWL.MAP", a room where two face-latching
// crawlers wait a little way in front of the start.
inline constexpr const char* FLYER_MAP = "TFLYER.MAP";
inline constexpr const char* CRAWLER_MAP = "TCRAWL.MAP";
void add_family_maps(GroupWriter& grp);

}  // namespace sampledata
