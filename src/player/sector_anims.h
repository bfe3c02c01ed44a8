#pragma once
// The moving parts of sectors that are not effectors: the sector animation
// list (actors/tick_state.h holds it), which moves heights and wall points a
// step each tick and carries what stands on a moving floor; the sounds that
// sectors make when they start and stop; the animated walls (flickering
// screens, force fields); the viewscreen refresh; the warp elevators.
// Main thread only; everything but the viewscreen refresh is part of the
// synchronised simulation.
#include <cstddef>
#include <cstdint>

#include "actors/tick_state.h"

namespace tolmar {

// Starts moving the value toward the goal, 4 x speed a tick, the speed
// turned toward the goal; retargets the value's entry when it has one.
// The entry's index, or -1 (nothing changed) while 63 run.
int32_t start_sector_anim(int16_t sector, AnimTarget value, int32_t goal, int32_t speed);
// Once per tick after the movers.
void run_sector_animations();

// Plays the sounds of the sector's ambient sprite at the actor (-1: at the
// ambient sprite) as its sector starts or stops; the ambient sprite's sound
// number, or -1 when it has none.
int16_t trigger_sector_sounds(int16_t sector, int16_t actor);

// Walls that flicker: screens (tag: the picture to return to, -1 for
// static that stays) and force fields (tag: their phase). The level scan
// fills the list; saved games store it as it is laid out here.
inline constexpr int32_t MAX_ANIMATED_WALLS = 512;
struct AnimatedWall {
  int16_t wall;
  int32_t tag;
};
static_assert(sizeof(AnimatedWall) == 8);
static_assert(offsetof(AnimatedWall, wall) == 0 && offsetof(AnimatedWall, tag) == 4);
extern AnimatedWall animated_walls[MAX_ANIMATED_WALLS];
extern int16_t animated_wall_count;
// On every second tick.
void flicker_animated_walls();

// Once per drawn frame: now and then draws the camera's view into the
// picture of the viewscreen that shows it. Display only.
void animate_camera_view();

// Starts (-1 up, +1 down) or stops (0) the warp elevators of the effector's
// link; true when no partner qualified and nothing happened.
bool operate_warp_elevator(int16_t effector, int16_t direction);
// At level start, after the level scan: linked elevators take the heights
// of the one marked as their start.
void align_warp_elevators();

// What the module asks of the game above it. Empty: nothing happens.
struct SectorHooks {
  // Draws what the camera sprite sees into the picture.
  void (*render_viewscreen_into_tile)(int16_t camera, int16_t picture);
  // A moving floor carried the local player by the step to the new eye z;
  // his predicted copy follows.
  void (*local_player_carried)(int32_t step, int32_t new_z);
};
void set_sector_hooks(const SectorHooks& hooks);
const SectorHooks& sector_hooks();

}  // namespace tolmar
