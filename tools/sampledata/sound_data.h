#pragma once
// The sample sounds: short effects synthesised here, written as Creative
// Voice and RIFF WAVE files with the block and chunk kinds the mixer reads.
#include "grp_writer.h"

namespace sampledata {
void add_sounds(GroupWriter& grp);
}
