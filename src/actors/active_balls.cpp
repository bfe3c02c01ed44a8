// The rolling balls: struck with the use key, nudged by a player walking
// into them, bouncing off walls and into each other, swallowed by pockets.
#include <algorithm>
#include <cstdlib>

#include "actors/active_actors_internal.h"
#include "actors/actor_math.h"
#include "actors/actor_services.h"
#include "actors/actors.h"
#include "actors/input_record.h"
#include "actors/movement.h"
#include "actors/movement_internal.h"
#include "actors/movers_internal.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "actors/sprite_walk.h"
#include "engine/clip_move.h"
#include "engine/engine_math.h"
#include "engine/world.h"

namespace tolmar {

namespace {

constexpr int32_t POCKET_REACH = 51;
constexpr int32_t BALL_CLIP_RADIUS = 24;
constexpr int32_t STRIKE_REACH = 1596;
constexpr int32_t NUDGE_REACH = 512;
constexpr int32_t AIM_TOLERANCE = 63;
constexpr int16_t STRIKE_SPEED = 140;
constexpr int16_t FAST_STRIKE_SPEED = 164;  // for the ball of remap 12
constexpr int16_t NUDGE_SPEED = 48;
constexpr uint8_t FAST_BALL_REMAP = 12;

bool is_ball(int16_t picture) { return picture == ROLLING_BALL_PICTURE || picture == SECOND_ROLLING_BALL_PICTURE; }

bool near_pocket(const SpriteRecord& ball) {
  bool found = false;
  for_each_on_status(0, [&](int16_t j) {
    const SpriteRecord& s = sprites[j];
    if (s.picnum == BALL_POCKET_PICTURE && point_distance_estimate(s.x, s.y, ball.x, ball.y) < POCKET_REACH) {
      found = true;
    }
  });
  return found;
}

int32_t cleared_low_bits(int32_t v) { return v & ~0x1FFF; }

// One step of a rolling ball; false when a pocket took it.
bool roll(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (near_pocket(s)) {
    delete_sprite(i);
    return false;
  }
  int32_t dx = cleared_low_bits((cosine_of(s.ang) * s.vel_x) >> 1);
  int32_t dy = cleared_low_bits((sine_of(s.ang) * s.vel_x) >> 1);
  int16_t sector = s.sector_index;
  int32_t hit = move_with_clipping(&s.x, &s.y, &s.z, &sector, dx, dy, BALL_CLIP_RADIUS, 1024, 1024,
                                   SHOT_CLIP_MASK) & 0xFFFF;
  if (sector_in_world(sector) && sector != s.sector_index) move_sprite_to_sector(i, sector);
  if ((hit & 0xC000) == HIT_WALL) {
    int32_t wall = hit & 0x3FFF;
    if (wall_in_range(wall) && wall_in_range(walls[wall].next_point)) {
      const Wall& w = walls[wall];
      const Wall& end = walls[w.next_point];
      int32_t wall_angle = angle_of_vector(end.x - w.x, end.y - w.y);
      s.ang = static_cast<int16_t>((2 * wall_angle - s.ang) & 2047);
    }
  } else if ((hit & 0xC000) == HIT_SPRITE) {
    // The reactions take the rolling ball as the struck sprite and what it ran
    // into as the hitter: a ball it meets takes on its speed, anything else
    // sends it off again or breaks it.
    actor_services().hit_sprite(static_cast<uint16_t>(i), static_cast<int16_t>(hit & 0xFFF));
    if (!live_sprite(i)) return false;
  }
  s.vel_x = static_cast<int16_t>(std::max(s.vel_x - 1, 0));
  if (s.picnum == ROLLING_BALL_PICTURE) s.cstat = static_cast<uint16_t>((s.vel_x & 0xC) | 0x101);
  return true;
}

bool in_aim(const PlayerState& p, const SpriteRecord& ball) {
  int32_t a = angle_of_vector(ball.x - p.x, ball.y - p.y);
  return std::abs(angle_difference(a, p.yaw)) <= AIM_TOLERANCE;
}

// Another ball in the player's aim that lies nearer to its own nearest
// player takes the stroke instead.
bool other_ball_first(int16_t i, const PlayerState& p, int32_t distance) {
  bool other = false;
  for_each_on_status(STATUS_ACTORS, [&](int16_t j) {
    if (j == i || !is_ball(sprites[j].picnum) || !in_aim(p, sprites[j])) return;
    int32_t d = 0;
    find_nearest_player(j, &d);
    if (d < distance) other = true;
  });
  return other;
}

void wait_for_stroke(int16_t i) {
  SpriteRecord& s = sprites[i];
  int32_t distance = 0;
  int16_t n = find_nearest_player(i, &distance);
  if (!valid_player(n)) return;
  PlayerState& p = players[n];
  if (distance < STRIKE_REACH && in_aim(p, s) && (actor_services().player_buttons(n) & BUTTON_OPEN) &&
      p.use_key_latch == 1 && !other_ball_first(i, p, distance)) {
    s.vel_x = s.remap == FAST_BALL_REMAP ? FAST_STRIKE_SPEED : STRIKE_SPEED;
    s.ang = p.yaw;
    p.use_key_latch = 2;
  }
  if (distance < NUDGE_REACH && s.sector_index == p.current_sector) {
    s.ang = static_cast<int16_t>(angle_of_vector(s.x - p.x, s.y - p.y));
    s.vel_x = NUDGE_SPEED;
  }
}

}  // namespace

bool move_rolling_ball(int16_t i) {
  if (sprites[i].vel_x != 0) return roll(i);
  wait_for_stroke(i);
  return true;
}

}  // namespace tolmar
