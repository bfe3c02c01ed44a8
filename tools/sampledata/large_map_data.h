#pragma once
#include "grp_writer.h"

namespace sampledata {

// The map for measuring the renderer, "TLARGE.MAP": a town of several hundred
// rooms joined by portals.
inline constexpr const char* LARGE_MAP = "TLARGE.MAP";

void add_large_map(GroupWriter& grp);

}  // namespace sampledata
