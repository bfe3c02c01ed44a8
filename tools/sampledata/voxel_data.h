#pragma once
#include "grp_writer.h"

namespace sampledata {

// The sample voxel model's member name.
inline constexpr const char* SAMPLE_VOXEL_MODEL = "TMODEL.VOX";

// A small voxel model: a cube in three levels of detail and the palette.
void add_voxel_model(GroupWriter& grp);

}  // namespace sampledata
