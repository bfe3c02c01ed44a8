#pragma once
// What the computer player's files share: where the player stands and the
// record being built. For this folder only.
#include <algorithm>
#include <cstdint>

#include "engine/engine_math.h"
#include "engine/world.h"

namespace tolmar {

// The player's sprite: heights are measured from its feet.
struct BotPlace {
  int32_t x, y, z;
  int16_t angle;
  int16_t sector;
};

// The record's fields while they are summed, written out at the end.
struct BotRecord {
  int32_t move_x = 0;
  int32_t move_y = 0;
  int32_t turn = 0;
  int32_t look = 0;
  uint32_t buttons = 0;
};

inline int32_t clamp_to_byte(int32_t v) { return std::clamp(v, -127, 127); }

// The integer square root of dx² + dy².
inline int32_t bot_distance(int32_t dx, int32_t dy) {
  return static_cast<int32_t>(integer_sqrt(static_cast<uint64_t>(int64_t{dx} * dx + int64_t{dy} * dy)));
}

// A full step toward a point; its distance (0: no step).
int32_t step_toward(const BotPlace& o, int32_t x, int32_t y, BotRecord& r);
// Heading for a point: a full step toward it and an eighth of the turn.
void head_for_point(const BotPlace& o, int32_t x, int32_t y, BotRecord& r);
// The player's sideways wobble at the tick being built.
int32_t current_wobble(int16_t player);
// The turn that takes an eighth of the way to the angle.
int32_t eighth_turn(const BotPlace& o, int32_t angle);
// Between two points, false for any sector outside the level.
bool bot_sees(int32_t x1, int32_t y1, int32_t z1, int16_t sector1, int32_t x2, int32_t y2, int32_t z2,
              int16_t sector2);
// The direction of a wall from its start to its end.
int32_t wall_angle(int32_t wall);

// The breadth-first search toward the target's sector: true when a path was
// found, with the goal sector, wall and point set.
bool find_path(int16_t player, const BotPlace& o, int16_t target_sector);
// Four random sectors searched for a pick-up worth having and in sight.
void choose_pickup(int16_t player, const BotPlace& o);
// The trial move: false when the record is complete (the player gave up his
// goals).
bool try_move(int16_t player, const BotPlace& o, int32_t toward_x, int32_t toward_y, BotRecord& r);

}  // namespace tolmar
