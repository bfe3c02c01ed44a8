/*
 * Holds the state that the tick and the movers share, and translates animation handles between
 * three forms. A handle resolves to a live pointer for moving a value, to a byte offset for a
 * saved game, and from that offset back to a handle. The saved layout is fixed by constants, so it
 * does not depend on how the tables lie in memory.
 */
#include "tick_state.h"

#include "engine/world.h"

namespace tolmar {

uint8_t quake_timer = 0;
uint16_t tic_random = 0;
uint8_t tick_parity = 0;
uint8_t enemy_cheat_mode = 0;
StartSpot start_spots[MAX_START_SPOTS] = {};
uint8_t start_spot_count = 0;
int32_t sector_anim_count = 0;
AnimTarget sector_anim_targets[MAX_SECTOR_ANIMS] = {};
int16_t sector_anim_sectors[MAX_SECTOR_ANIMS] = {};
int32_t sector_anim_goals[MAX_SECTOR_ANIMS] = {};
int32_t sector_anim_speeds[MAX_SECTOR_ANIMS] = {};
int16_t current_camera_sprite = -1;

namespace {

// These sizes and offsets define the stored form. Changing one changes what an already stored
// offset means.
constexpr int64_t SECTOR_BYTES = 40;
constexpr int64_t WALL_BYTES = 32;
constexpr int64_t CEILING_OFFSET = 4;
constexpr int64_t FLOOR_OFFSET = 8;
constexpr int64_t WALL_TABLE_OFFSET = 49152;
constexpr int64_t WALL_Y_OFFSET = 4;

bool is_wall_field(AnimField f) { return f == AnimField::wall_x || f == AnimField::wall_y; }

}  // namespace

int32_t* anim_target_value(AnimTarget t) {
  if (t.index < 0) return nullptr;
  if (is_wall_field(t.field)) {
    if (t.index >= MAX_WALLS) return nullptr;
    return t.field == AnimField::wall_x ? &walls[t.index].x : &walls[t.index].y;
  }
  if (t.index >= MAX_SECTORS) return nullptr;
  return t.field == AnimField::floor_height ? &sectors[t.index].floor_height : &sectors[t.index].ceiling_height;
}

int64_t anim_target_offset(AnimTarget t) {
  // The floor of sector 3 gives 3 * 40 + 8 = 128, and wall_y of wall 2 gives 49152 + 64 + 4 =
  // 49220. The index is not range-checked here.
  switch (t.field) {
    case AnimField::ceiling_height: return t.index * SECTOR_BYTES + CEILING_OFFSET;
    case AnimField::floor_height: return t.index * SECTOR_BYTES + FLOOR_OFFSET;
    case AnimField::wall_x: return WALL_TABLE_OFFSET + t.index * WALL_BYTES;
    case AnimField::wall_y: return WALL_TABLE_OFFSET + t.index * WALL_BYTES + WALL_Y_OFFSET;
  }
  return -1;
}

bool anim_target_from_offset(int64_t offset, AnimTarget* target) {
  AnimTarget t;
  if (offset >= WALL_TABLE_OFFSET) {
    int64_t rel = offset - WALL_TABLE_OFFSET;
    if (rel / WALL_BYTES >= MAX_WALLS) return false;
    int64_t at = rel % WALL_BYTES;
    if (at != 0 && at != WALL_Y_OFFSET) return false;
    t = {at == 0 ? AnimField::wall_x : AnimField::wall_y, static_cast<int16_t>(rel / WALL_BYTES)};
  } else {
    if (offset < 0 || offset / SECTOR_BYTES >= MAX_SECTORS) return false;
    // The remainder picks the field: 128 / 40 is sector 3 with 8 left over, its floor.
    int64_t at = offset % SECTOR_BYTES;
    if (at != CEILING_OFFSET && at != FLOOR_OFFSET) return false;
    t = {at == CEILING_OFFSET ? AnimField::ceiling_height : AnimField::floor_height,
         static_cast<int16_t>(offset / SECTOR_BYTES)};
  }
  *target = t;
  return true;
}

int32_t find_sector_anim(AnimTarget target) {
  // The clamp keeps the search inside the arrays whatever the count holds.
  int32_t count = sector_anim_count < MAX_SECTOR_ANIMS ? sector_anim_count : MAX_SECTOR_ANIMS;
  for (int32_t i = count - 1; i >= 0; --i) {
    if (sector_anim_targets[i] == target) return i;
  }
  return -1;
}

}  // namespace tolmar
