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

// The sector animation list: the values it moves toward their goals, a
// step each tick (floor and ceiling heights, wall points), in use from 0 to
// sector_anim_count - 1; at most MAX_SECTOR_ANIMS - 1 of them run at once.
// A moving value is named by a handle (which field of which sector or wall)
// rather than by its address, so that saved games can store it.
inline constexpr int32_t MAX_SECTOR_ANIMS = 64;

enum class AnimField : uint8_t { ceiling_height = 0, floor_height = 1, wall_x = 2, wall_y = 3 };
struct AnimTarget {
  AnimField field = AnimField::ceiling_height;
  int16_t index = -1;  // the sector, or the wall for the wall fields
  bool operator==(const AnimTarget&) const = default;
};
inline AnimTarget ceiling_of(int16_t sector) { return {AnimField::ceiling_height, sector}; }
inline AnimTarget floor_of(int16_t sector) { return {AnimField::floor_height, sector}; }
inline AnimTarget wall_x_of(int16_t wall) { return {AnimField::wall_x, wall}; }
inline AnimTarget wall_y_of(int16_t wall) { return {AnimField::wall_y, wall}; }

// The value a handle names, or null when its index is outside the tables.
int32_t* anim_target_value(AnimTarget target);
// The saved-game form: the value's byte offset from the start of the sector
// table, the wall table taken to begin 49152 bytes after it.
int64_t anim_target_offset(AnimTarget target);
// The handle of a stored offset; false (the handle untouched) when the
// offset names no height or wall point.
bool anim_target_from_offset(int64_t offset, AnimTarget* target);

extern int32_t sector_anim_count;
extern AnimTarget sector_anim_targets[MAX_SECTOR_ANIMS];
extern int16_t sector_anim_sectors[MAX_SECTOR_ANIMS];  // for walls, the door's sector
extern int32_t sector_anim_goals[MAX_SECTOR_ANIMS];
extern int32_t sector_anim_speeds[MAX_SECTOR_ANIMS];  // signed; a tick moves 4 x speed

// The entry that moves the value, searched from the last down, or -1.
int32_t find_sector_anim(AnimTarget target);
// Whether a sector animation is moving the value.
inline bool value_is_animated(AnimTarget target) { return find_sector_anim(target) >= 0; }

// The viewscreen sprite whose picture shows a camera's view, -1 for none.
// The viewscreens of the standing objects set and clear it; the view draws
// it once per frame.
extern int16_t current_camera_sprite;

// The enemies' cheat in a game of one, read by the active actors' mover.
extern uint8_t enemy_cheat_mode;

}  // namespace tolmar
