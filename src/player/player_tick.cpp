#include "player/player_tick.h"

#include "actors/player_record.h"

namespace tolmar {

void player_special_keys(int16_t) {}

void player_tick(int16_t player) {
  if (!valid_player(player)) return;
  PlayerState& p = players[player];
  p.prev_x = p.x;
  p.prev_y = p.y;
  p.prev_z = p.z;
  p.prev_yaw = p.yaw;
  p.prev_pitch = p.pitch;
}

}  // namespace tolmar
