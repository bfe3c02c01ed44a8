#pragma once
// What the frame view's files share among themselves.
#include <cstdint>

#include "view/frame_view.h"

namespace tolmar {

// The nearest mirror's reflection, when a mirror was seen in the last frame.
void draw_mirror(const ViewEye& eye, int32_t fraction);
// Whether the tile was drawn in the last frame; and forgetting that it was.
bool tile_was_drawn(int16_t tile);
void forget_tile_drawn(int16_t tile);

}  // namespace tolmar
