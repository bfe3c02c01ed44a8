#pragma once
#include "grp_writer.h"

namespace sampledata {

// The simulation driver's blast stage: "TBLAST.MAP", two rooms with crates,
// props, pickups and marks around two charges, and "BLAST.CON", whose
// charges go off and whose crates take the hits, break and scatter.
inline constexpr const char* BLAST_MAP = "TBLAST.MAP";
inline constexpr const char* BLAST_SCRIPT = "BLAST.CON";
void add_blast_stage(GroupWriter& grp);

}  // namespace sampledata
