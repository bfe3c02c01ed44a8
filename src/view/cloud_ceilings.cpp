// The cloud ceilings that drift with the viewed player's heading.
#include <algorithm>

#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "engine/game_clock.h"
#include "engine/sprite_shape.h"
#include "engine/world.h"
#include "view/automap.h"

namespace tolmar {

// Running sums in 1/64 of a pan step. Only the low eight bits of the sum >> 6 reach the sector, so
// wrapping from 32767 to -32768 takes the pan smoothly from 255 to 0.
int16_t cloud_pan_x[MAX_CLOUD_SECTORS] = {};
int16_t cloud_pan_y[MAX_CLOUD_SECTORS] = {};
int32_t cloud_clock = 0;

namespace {

constexpr int32_t CLOUD_STEP_CLOCKS = 6;
constexpr int32_t CLOUD_CLOCK_SLACK = 7;

}  // namespace

void scroll_cloud_ceilings() {
  const int32_t now = game_clock.load(std::memory_order_relaxed);
  // After a step at count 100 the deadline is 106: counts 99 to 106 return and 107 steps again. A
  // clock that fell further back than the slack, as after a restart, steps at once instead of
  // waiting to catch up.
  if (now <= cloud_clock && now >= cloud_clock - CLOUD_CLOCK_SLACK) return;
  cloud_clock = now + CLOUD_STEP_CLOCKS;
  if (!valid_player(viewed_player)) return;
  const int16_t yaw = players[viewed_player].yaw;
  const int32_t count = std::clamp<int32_t>(cloud_count, 0, MAX_CLOUD_SECTORS);
  for (int32_t i = 0; i < count; ++i) {
    cloud_pan_x[i] = static_cast<int16_t>(cloud_pan_x[i] + (cosine_at(yaw) >> 9));
    cloud_pan_y[i] = static_cast<int16_t>(cloud_pan_y[i] + (sine_at(yaw) >> 9));
    if (cloud_sectors[i] < 0 || cloud_sectors[i] >= sector_count) continue;
    sectors[cloud_sectors[i]].ceiling_pan_x = static_cast<uint8_t>(cloud_pan_x[i] >> 6);
    sectors[cloud_sectors[i]].ceiling_pan_y = static_cast<uint8_t>(cloud_pan_y[i] >> 6);
  }
}

}  // namespace tolmar
