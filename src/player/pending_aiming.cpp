// Until the player's local input and aiming land: a level ray cast through the engine, measured by the 2D estimate.
#include "engine/probes.h"
#include "engine/tables.h"
#include "engine/world.h"
#include "player/aiming.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

int32_t level_ray(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t angle, uint32_t clip, int16_t* wall) {
  int16_t hit_sector = -1, hit_wall = -1, hit_sprite = -1;
  int32_t hx = HIT_RAY_START, hy = HIT_RAY_START, hz = z;
  cast_hit_ray(x, y, z, sector, sine_by_angle[(angle + 512) & 2047], sine_by_angle[angle & 2047], 0, &hit_sector,
               &hit_wall, &hit_sprite, &hx, &hy, &hz, clip);
  if (wall) *wall = hit_wall;
  return approx_distance_2d(hx - x, hy - y);
}

}  // namespace

int32_t hitscan_from_player(const PlayerState& p, int16_t* hit_wall) {
  return level_ray(p.x, p.y, p.z, p.current_sector, p.yaw, 65537, hit_wall);
}

int32_t hitscan_from_sprite(int16_t sprite) {
  if (sprite < 0 || sprite >= MAX_SPRITES) return 0x7FFFFFFF;
  const SpriteRecord& s = sprites[sprite];
  int32_t z = s.z - (s.picnum == PLAYER_PICTURE ? 10240 : 0);
  return level_ray(s.x, s.y, z, s.sector_index, s.ang, 0x1000040, nullptr);
}

}  // namespace tolmar
