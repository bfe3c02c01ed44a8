#pragma once
// Sectors whose light cycles: the level scan fills the records from their
// marker sprites, the shade cyclers' mover runs them on every second tick,
// and a fired tag switches them on and off. Saved games store the records
// byte for byte. Main thread only.
#include <cstddef>
#include <cstdint>

namespace tolmar {

struct ShadeCycler {
  int16_t sector;
  uint16_t phase;         // advanced each run by the sector's extra
  int16_t lowest_shade;   // a u8 in its 16-bit slot: the darkest the cycle goes
  int16_t highest_shade;  // the brightest
  int16_t activator_tag;  // the tag that switches it
  int16_t enabled;
};
static_assert(sizeof(ShadeCycler) == 12);
static_assert(offsetof(ShadeCycler, phase) == 2 && offsetof(ShadeCycler, lowest_shade) == 4);
static_assert(offsetof(ShadeCycler, highest_shade) == 6 && offsetof(ShadeCycler, activator_tag) == 8);
static_assert(offsetof(ShadeCycler, enabled) == 10);

inline constexpr int32_t MAX_SHADE_CYCLERS = 256;
extern ShadeCycler shade_cyclers[MAX_SHADE_CYCLERS];
extern int16_t shade_cycler_count;

// The shade a record gives its sector now: the sine of its phase about the
// brightest shade, never darker than its lowest.
int8_t shade_cycler_shade(const ShadeCycler& cycler);

}  // namespace tolmar
