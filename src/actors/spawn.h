#pragma once
// The one place where a picture number becomes a working object: a new
// sprite made from a parent during play, or a sprite of the map set up in
// place when a level starts. Either way the picture decides the sprite's
// size, flags, velocities, tags, script and the status list whose mover
// will drive it. Main thread only.
#include <cstdint>

namespace tolmar {

// Entries of the offset tables that moving sectors keep their wall points
// in, and that a few props borrow.
inline constexpr int32_t EFFECTOR_OFFSET_COUNT = 2048;
extern int32_t effector_wall_dx[EFFECTOR_OFFSET_COUNT];
extern int32_t effector_wall_dy[EFFECTOR_OFFSET_COUNT];
// Entries in use; 0 before each level's sprites are set up.
extern int32_t spawn_serial;
// The entries that the level's living claimants hold: one past the last
// run of a wall-moving effector (a run as long as its sector's walls, from
// its register t1) or of a crane (three, from its register t4); 0 when none
// holds any. A saved game does not store spawn_serial: a load takes it
// from here, so that later claims go past every run still in use.
int32_t claimed_effector_offsets();

// With a parent (0..4095): a new sprite of the picture at the parent's
// point, set up for its picture; its index. With parent -1: the map sprite
// whose index is passed, set up in place; that index. The sprite is
// returned also when its set-up hid it; -1 only when nothing could be
// worked on (a bad index, or the game ended for want of a free slot).
int16_t spawn_by_picture(int16_t parent, int16_t picture_or_sprite);

}  // namespace tolmar
