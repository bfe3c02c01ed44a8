#pragma once
// "lookup.dat": the colour remaps that sprites, walls and sectors select by
// number, and the five whole palettes of the special screens.
#include "grp_writer.h"

namespace sampledata {

void add_lookup_file(GroupWriter& grp);

}  // namespace sampledata
