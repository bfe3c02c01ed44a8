#pragma once
// Values that the game tick and the sector module above keep and that the
// movers of this folder read and write on every tick: the screen shake, the
// tick's shared random number, the players' start spots and the heights the
// sector animations are moving. They sit here, below their owners, because
// the movers need them; the owners reset them with each level. Main thread
// only.
#include <cstddef>
#include <cstdint>

namespace tolmar {

// Ticks of screen shaking left; the tick counts it down.
extern uint8_t quake_timer;
// The upper half of the random state after the tick's one draw.
extern uint16_t tic_random;

struct StartSpot {
  int32_t x;
  int32_t y;
  int32_t z;
  int16_t angle;
  int16_t sector;
};
static_assert(sizeof(StartSpot) == 16);
static_assert(offsetof(StartSpot, angle) == 12 && offsetof(StartSpot, sector) == 14);

inline constexpr int32_t MAX_START_SPOTS = 16;
extern StartSpot start_spots[MAX_START_SPOTS];
extern uint8_t start_spot_count;

// The sector animations' moving values (floor and ceiling heights, wall
// points), in use from 0 to sector_anim_count - 1.
inline constexpr int32_t MAX_SECTOR_ANIMS = 64;
extern int32_t* sector_anim_targets[MAX_SECTOR_ANIMS];
extern int32_t sector_anim_count;

// Whether a sector animation is moving the value, searched from the last
// entry down.
bool value_is_animated(const int32_t* location);

// A sector whose light cycles between two shades; a marker sprite of the map
// makes it, an activator of its tag switches it on and off.
struct ShadeCycler {
  int16_t sector;
  uint16_t phase;  // advanced by the sector's extra each run
  uint8_t lowest_shade;
  uint8_t reserved;
  int16_t highest_shade;
  int16_t activator_tag;
  int16_t enabled;
};
static_assert(sizeof(ShadeCycler) == 12);
static_assert(offsetof(ShadeCycler, lowest_shade) == 4 && offsetof(ShadeCycler, highest_shade) == 6);
static_assert(offsetof(ShadeCycler, activator_tag) == 8 && offsetof(ShadeCycler, enabled) == 10);

inline constexpr int32_t MAX_SHADE_CYCLERS = 256;
extern ShadeCycler shade_cyclers[MAX_SHADE_CYCLERS];
extern int32_t shade_cycler_count;

// A wall that animates by itself: screens, force fields, fans. The tag is
// the entry's own (a picture, a phase, or 0).
struct AnimatedWall {
  int16_t wall;
  int16_t reserved;
  int32_t tag;
};
static_assert(sizeof(AnimatedWall) == 8 && offsetof(AnimatedWall, tag) == 4);

inline constexpr int32_t MAX_ANIMATED_WALLS = 512;
extern AnimatedWall animated_walls[MAX_ANIMATED_WALLS];
extern int32_t animated_wall_count;

// The viewscreen whose picture shows a camera's view now; -1 for none.
extern int16_t current_camera_sprite;

}  // namespace tolmar
