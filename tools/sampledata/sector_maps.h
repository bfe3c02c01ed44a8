#pragma once
// The sector operations' test map: doors, a lift and switches that the use
// key and fired tags work.
#include "grp_writer.h"

namespace sampledata {

inline constexpr const char* SECTOR_DOORS_MAP = "TSDOORS.MAP";

void add_sector_maps(GroupWriter& grp);

}  // namespace sampledata
