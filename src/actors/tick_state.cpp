#include "tick_state.h"

namespace tolmar {

uint8_t quake_timer = 0;
uint16_t tic_random = 0;
StartSpot start_spots[MAX_START_SPOTS] = {};
uint8_t start_spot_count = 0;
int32_t* sector_anim_targets[MAX_SECTOR_ANIMS] = {};
int32_t sector_anim_count = 0;
ShadeCycler shade_cyclers[MAX_SHADE_CYCLERS] = {};
int32_t shade_cycler_count = 0;
AnimatedWall animated_walls[MAX_ANIMATED_WALLS] = {};
int32_t animated_wall_count = 0;
int16_t current_camera_sprite = -1;

bool value_is_animated(const int32_t* location) {
  int32_t count = sector_anim_count < MAX_SECTOR_ANIMS ? sector_anim_count : MAX_SECTOR_ANIMS;
  for (int32_t i = count - 1; i >= 0; --i) {
    if (sector_anim_targets[i] == location) return true;
  }
  return false;
}

}  // namespace tolmar
