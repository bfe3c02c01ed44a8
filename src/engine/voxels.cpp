#include "voxels.h"

namespace tolmar {

uint8_t* voxel_levels[MAX_VOXEL_MODELS][VOXEL_LEVELS];
uint8_t voxel_level_lock[MAX_VOXEL_MODELS][VOXEL_LEVELS];

void reset_voxel_levels() {
  for (int32_t m = 0; m < MAX_VOXEL_MODELS; ++m) {
    for (int32_t k = 0; k < VOXEL_LEVELS; ++k) {
      voxel_levels[m][k] = nullptr;
      voxel_level_lock[m][k] = VOXEL_LEVEL_LOCK;
    }
  }
}

}  // namespace tolmar
