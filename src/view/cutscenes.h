#pragma once
// The cut-scene player's pace and picture; `play_cutscene` itself is in
// screens.h. Main thread only.
#include <cstdint>

namespace tolmar {

// A cut-scene of type n shows its image as tile CUTSCENE_TILE_BASE - n,
// whose lock is the pin of the cut-scene's cache block.
inline constexpr int16_t CUTSCENE_TILE_BASE = 6141;
int16_t cutscene_tile(uint8_t type);

// Clock counts (120 a second) between two frames of the type in the episode
// (counted from 0).
int32_t cutscene_frame_delay(uint8_t type, int32_t episode);

// The cache block of the last cut-scene, null once purged.
const uint8_t* cutscene_block();

}  // namespace tolmar
