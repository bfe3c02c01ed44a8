#pragma once
#include "grp_writer.h"

namespace sampledata {
// The game script files: "GAME.CON" and the "DEFS.CON" and "USER.CON" it includes.
void add_script_files(GroupWriter& grp);
}
