#pragma once
// The voxel-model table: per model and level of detail, the level's data in
// the cache and the cache lock byte that keeps it there.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAX_VOXEL_MODELS = 512;
inline constexpr int32_t VOXEL_LEVELS = 5;
// The cache never reclaims a voxel level.
inline constexpr uint8_t VOXEL_LEVEL_LOCK = 200;

extern uint8_t* voxel_levels[MAX_VOXEL_MODELS][VOXEL_LEVELS];
extern uint8_t voxel_level_lock[MAX_VOXEL_MODELS][VOXEL_LEVELS];

// No model loaded: every level none and every lock VOXEL_LEVEL_LOCK.
void reset_voxel_levels();

}  // namespace tolmar
