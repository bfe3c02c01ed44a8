#pragma once
#include "grp_writer.h"

namespace sampledata {
// The game script files: "GAME.CON" and the "DEFS.CON" and "USER.CON" it
// includes; and "PHASES.CON", the simulation driver's script, which includes
// them too.
void add_script_files(GroupWriter& grp);
}
