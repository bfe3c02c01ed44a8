#pragma once
#include "grp_writer.h"

namespace sampledata {

// The sample level's member name.
inline constexpr const char* SAMPLE_LEVEL_MAP = "LEVEL1.MAP";

// The simulation driver's map: one scripted actor that goes through phases.
inline constexpr const char* PHASES_MAP = "TPHASES.MAP";

// The test maps (one per thing worth seeing: "TROOM.MAP", "TPORTAL.MAP",
// "TSLOPE.MAP", "TSKY.MAP", "TMASKED.MAP", "TMIRROR.MAP", "TSPRITES.MAP",
// "TPILLAR.MAP", "TTAGS.MAP"), the simulation
// driver's map and the sample level.
void add_maps(GroupWriter& grp);

}  // namespace sampledata
