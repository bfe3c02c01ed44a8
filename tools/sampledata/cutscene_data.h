#pragma once
#include "grp_writer.h"

namespace sampledata {

// Every cut-scene the game plays, as a large-page animation member.
void add_cutscenes(GroupWriter& grp);

}  // namespace sampledata
