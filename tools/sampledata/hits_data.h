#pragma once
#include "grp_writer.h"

namespace sampledata {

// The simulation driver's hits stage: "THITS.MAP", one hall with a charge
// in the middle and a creature of each sample family around it, and
// "HITS.CON", the game's script with the charge, which goes off every
// twenty ticks until the creatures have taken their hits and died.
inline constexpr const char* HITS_MAP = "THITS.MAP";
inline constexpr const char* HITS_SCRIPT = "HITS.CON";
void add_hits_stage(GroupWriter& grp);

}  // namespace sampledata
