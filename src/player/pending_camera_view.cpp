// Until the sector module's viewscreens come: no viewscreen shows a camera's
// picture, and the distance estimate is the one the sector module gives.
#include <algorithm>
#include <cstdlib>

#include "player/sector.h"

namespace tolmar {

void animate_camera_view() {}

int32_t point_distance_estimate(const SpriteRecord& a, const SpriteRecord& b) {
  const int32_t dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
  const int32_t big = std::max(dx, dy), small = std::min(dx, dy);
  const int32_t wide = small + (small >> 1);
  return big - (big >> 5) - (big >> 7) + (wide >> 2) + (wide >> 6) + 1;
}

}  // namespace tolmar
