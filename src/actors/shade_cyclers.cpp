// The sectors whose light cycles, run from the last record to the first.
#include "shade_cyclers.h"

#include <algorithm>

#include "actor_math.h"
#include "movers.h"
#include "engine/world.h"

namespace tolmar {

// Each run works out a record's shade from its phase, moves the phase on, and paints the walls,
// ceiling and floor of its sector if the record is enabled.
ShadeCycler shade_cyclers[MAX_SHADE_CYCLERS] = {};
int16_t shade_cycler_count = 0;

namespace {

void light_sector(const Sector& sec, int8_t shade) {
  int32_t first = std::max<int32_t>(sec.first_wall, 0);
  int32_t end = std::min<int32_t>(first + std::max<int32_t>(sec.wall_count, 0), MAX_WALLS);
  for (int32_t w = first; w < end; ++w) {
    Wall& wall = walls[w];
    if (wall.hitag == 1) continue;
    wall.shade = shade;
    // A wall with cstat bit 2 passes the shade to its other side; one with hitag 1 was skipped
    // before this.
    if ((wall.cstat & 2) && wall.other_wall >= 0 && wall.other_wall < MAX_WALLS) walls[wall.other_wall].shade = shade;
  }
}

}  // namespace

int8_t shade_cycler_shade(const ShadeCycler& c) {
  // With limits 5 and 20, a sine of -8192 gives -8 + 20 = 12, while 8192 gives 28, cut to 20.
  int32_t f = (sine_of(c.phase) >> 10) + c.highest_shade;
  return static_cast<int8_t>(f < c.lowest_shade ? c.lowest_shade : std::min<int32_t>(f, c.highest_shade));
}

void run_shade_cyclers() {
  int32_t count = std::clamp<int32_t>(shade_cycler_count, 0, MAX_SHADE_CYCLERS);
  for (int32_t k = count - 1; k >= 0; --k) {
    ShadeCycler& c = shade_cyclers[k];
    if (c.sector < 0 || c.sector >= MAX_SECTORS) continue;
    Sector& sec = sectors[c.sector];
    int8_t shade = shade_cycler_shade(c);
    // Advanced before the enabled check, so a switched-off cycle keeps its place in time.
    c.phase = static_cast<uint16_t>(c.phase + sec.extra);
    if (!c.enabled) continue;
    light_sector(sec, shade);
    sec.ceiling_shade = shade;
    sec.floor_shade = shade;
  }
}

}  // namespace tolmar
