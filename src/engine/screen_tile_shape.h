#pragma once
// Inside the engine: the outline of a screen tile turned into the rows each
// frame column covers. Shared by the two screen-tile files.
#include <cstdint>

#include "video.h"

namespace tolmar {

// Frame pixels, inclusive.
struct ClipRect {
  int32_t x1;
  int32_t y1;
  int32_t x2;
  int32_t y2;
};

// Column c covers rows covered_top[c] .. covered_bottom[c] - 1, for c from
// first to last.
struct CoveredColumns {
  int32_t first;
  int32_t last;
};
extern int32_t covered_top[MAX_FRAME_WIDTH];
extern int32_t covered_bottom[MAX_FRAME_WIDTH];

// Scan-converts the n clipped corners: a pixel stands for the point at its
// lower right corner, (c + 1 - 2^-16, r + 1 - 2^-16). Rows stay inside the
// clip rectangle, which lies inside the frame; false when no column is covered.
bool cover_outline(int32_t n, const ClipRect& clip, CoveredColumns& out);

}  // namespace tolmar
