// The patrol flyer: it flies a closed route of locators numbered by their
// low tags, drops to a near player's height to hover and fire or fires on
// an attack run along the route, and when shot down spins and falls until it
// hits something and explodes. It runs no script.
#include <algorithm>
#include <cstdlib>

#include "actors/actor_math.h"
#include "actors/actors.h"
#include "actors/actor_services.h"
#include "actors/damage.h"
#include "actors/debris.h"
#include "actors/family_movers.h"
#include "actors/game_settings.h"
#include "actors/movement.h"
#include "actors/movers.h"
#include "actors/movers_internal.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/probes.h"
#include "engine/world.h"

namespace tolmar {

namespace {

constexpr int32_t HUM_SOUND = 125;
constexpr int32_t SHOT_SOUND = 127;
constexpr int32_t HIT_SOUND = 128;
constexpr int32_t EXPLOSION_SOUND = 17;
constexpr int32_t CEILING_ROOM = 8192;
constexpr int32_t FLOOR_ROOM = 12288;
constexpr int32_t EYE_RAISE = 4096;
constexpr int32_t CLIMB_STEP = 1024;
constexpr int32_t NODE_NEAR = 1525;   // closer than this, it stops steering at the node
constexpr int32_t NODE_REACHED = 1524;
constexpr int32_t ATTACK_REACH = 6143;
constexpr int32_t PATROL_TICKS_BEFORE_ATTACK = 105;
constexpr int32_t ATTACK_RUN_TICKS = 78;
constexpr int32_t HOVER_TICKS = 79;
constexpr int32_t FIRE_EVERY = 16;
constexpr int32_t HEIGHT_MATCHED = 12288;
constexpr int16_t TOP_CRUISE = 255;
constexpr int32_t DOWNED_SPIN = 96;
constexpr int16_t DOWNED_SPEED = 128;
constexpr int32_t WRECK_PIECES = 16;

inline int64_t& state(int16_t i) { return actor_states[i].script_temps[FLYER_STATE]; }
inline int64_t& count(int16_t i) { return actor_states[i].script_temps[FLYER_COUNT]; }

int16_t wrap_angle(int32_t a) { return static_cast<int16_t>(a & (FULL_TURN - 1)); }

// Where its player is and whether the flyer sees him, from a little above itself.
struct Target {
  int16_t player;
  int32_t distance;
  bool seen;
  int32_t angle;  // from the flyer to him
};

Target choose_target(int16_t i) {
  Target t{};
  t.player = find_nearest_player(i, &t.distance);
  const SpriteRecord& s = sprites[i];
  const PlayerState& p = players[t.player];
  t.seen = test_line_of_sight(s.x, s.y, s.z - EYE_RAISE, s.sector_index, p.x, p.y, p.z, p.current_sector) != 0;
  t.angle = angle_of_vector(p.x - s.x, p.y - s.y);
  return t;
}

void fire(int16_t i) {
  play_sprite_sound(SHOT_SOUND, i);
  actor_services().shoot_projectile(i, TURRET_SHOT_PICTURE);
}

// Steps 1..4 of its tick: light, room under the ceiling, the enemies' cheat
// and a hit taken. False when nothing more happens this tick.
bool take_surroundings(int16_t i) {
  SpriteRecord& s = sprites[i];
  get_floor_ceiling_under(i);
  s.shade = static_cast<int8_t>(s.shade + ((sector_light_shade(s.sector_index) - s.shade) >> 1));
  s.z = std::max(s.z, sectors[s.sector_index].ceiling_height + CEILING_ROOM);
  if (!apply_enemy_cheat(s)) return false;
  if (apply_pending_hit(i) >= 0) {
    if (s.extra < 0 && state(i) != FLYER_SHOT_DOWN) {
      state(i) = FLYER_SHOT_DOWN;
      s.extra = 0;
    }
    // Every hit rings and chips a piece off, not only the one that downs it.
    play_sprite_sound(HIT_SOUND, i);
    spawn_burst_pieces(i, 1);
  }
  return true;
}

// Spins and sinks; explodes on anything it meets or below its floor.
void fall_shot_down(int16_t i) {
  SpriteRecord& s = sprites[i];
  s.z += CLIMB_STEP;
  if (++count(i) % 4 == 0) spawn_by_picture(i, EXPLOSION_PICTURE);
  get_floor_ceiling_under(i);
  s.ang = wrap_angle(s.ang + DOWNED_SPIN);
  s.vel_x = DOWNED_SPEED;
  int32_t hit = move_sprite_clipped(i, cosine_of(s.ang) >> 7, sine_of(s.ang) >> 7, s.vel_z, MOVER_CLIP_MASK);
  if (hit == 0 && sprites[i].z <= actor_states[i].floor_under) return;
  spawn_burst_pieces(i, WRECK_PIECES);
  play_sprite_sound(EXPLOSION_SOUND, i);
  spawn_by_picture(i, FLYER_WRECK_PICTURE);
  if (valid_player(local_player)) ++players[local_player].enemies_killed;
  delete_sprite(i);
}

// The attack run's count, its shots along the aim and the aim's turn.
void run_attack(int16_t i, const Target& t) {
  SpriteRecord& s = sprites[i];
  int16_t& aim = actor_states[i].saved_palette;
  if (++count(i) % FIRE_EVERY == 0) {
    int16_t heading = s.ang;
    s.ang = aim;
    fire(i);
    s.ang = heading;
  }
  if (count(i) > ATTACK_RUN_TICKS || !t.seen) {
    state(i) = FLYER_CHOOSE_NODE;
    count(i) = 0;
    return;
  }
  aim = wrap_angle(aim + angle_difference(aim, t.angle) / 3);
}

// Slows down, matches the player's height, then hovers firing at him.
void hover(int16_t i, const Target& t) {
  SpriteRecord& s = sprites[i];
  actor_states[i].script_temps[FLYER_LAST_TURN] = 0;
  s.vel_x = static_cast<int16_t>(s.vel_x < 1 ? 0 : s.vel_x - 16);
  if (state(i) == FLYER_DESCEND) {
    int32_t dz = players[t.player].z - s.z;
    if (std::abs(dz) >= HEIGHT_MATCHED) s.z += dz > 0 ? CLIMB_STEP : -CLIMB_STEP;
    else state(i) = FLYER_HOVER;
  } else {
    ++count(i);
    if (count(i) < HOVER_TICKS && t.seen && count(i) % FIRE_EVERY == 0) fire(i);
    if (count(i) >= HOVER_TICKS || !t.seen) {
      state(i) = FLYER_PATROL;
      count(i) = 0;
    }
  }
  s.ang = wrap_angle(s.ang + (angle_difference(s.ang, t.angle) >> 2));
}

// The next node of the route: the locator numbered by hitag, else the
// route's start again. False when it has none and was deleted.
bool advance(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t restart = actor_states[i].script_temps[FLYER_ROUTE_START];
  auto first_numbered = [](int64_t number) {
    int16_t found = -1;
    for_each_on_status(LOCATOR_STATUS, [&](int16_t j) {
      if (found < 0 && sprites[j].lotag == number) found = j;
    });
    return found;
  };
  int16_t node = -1;
  if (status_list_head[LOCATOR_STATUS] >= 0) {
    node = first_numbered(s.hitag);
    if (node >= 0) {
      s.hitag = static_cast<int16_t>(s.hitag + 1);
    } else {
      s.hitag = static_cast<int16_t>(restart);
      node = first_numbered(restart);
    }
  } else {
    s.hitag = static_cast<int16_t>(restart);
  }
  s.owner_sprite = node;
  if (node >= 0) return true;
  delete_sprite(i);
  return false;
}

// The patrol count: a near player for long enough starts an attack (true).
bool count_patrol(int16_t i, const Target& t) {
  if (++count(i) < PATROL_TICKS_BEFORE_ATTACK || t.distance > ATTACK_REACH) return false;
  state(i) = FLYER_DESCEND + (engine_random() & 2);
  count(i) = 0;
  actor_states[i].saved_palette = sprites[i].ang;
  return true;
}

// Steering along the route, its speed, the node's test and what follows it.
// False when the route ran out and the flyer was deleted.
bool follow_route(int16_t i, const Target& t) {
  SpriteRecord& s = sprites[i];
  int16_t node = s.owner_sprite;
  bool has_node = live_sprite(node);
  int32_t goal = s.ang;
  if (has_node && point_distance_estimate(s.x, s.y, sprites[node].x, sprites[node].y) >= NODE_NEAR) {
    goal = angle_of_vector(sprites[node].x - s.x, sprites[node].y - s.y);
  } else if (has_node) {
    s.vel_x = static_cast<int16_t>(s.vel_x / 2);
  }
  int64_t st = state(i);
  bool reached = false;
  if (st == FLYER_PATROL || st == FLYER_ATTACK) {
    // A node that is gone counts as reached, so the route goes on past it.
    reached = !has_node || sprite_distance_estimate(sprites[node], s) <= NODE_REACHED;
    if (!reached && s.vel_x <= TOP_CRUISE) s.vel_x = static_cast<int16_t>(s.vel_x + 32);
  }
  bool next = false;
  if (st == FLYER_CHOOSE_NODE || st == FLYER_RESUME_ATTACK) {
    state(i) = st == FLYER_CHOOSE_NODE ? FLYER_PATROL : FLYER_ATTACK;
    next = true;
  } else if (st == FLYER_ATTACK) {
    next = reached;
  } else if (st == FLYER_PATROL) {
    next = !count_patrol(i, t) && reached;
  }
  if (next && !advance(i)) return false;
  int32_t delta = angle_difference(s.ang, goal);
  actor_states[i].script_temps[FLYER_LAST_TURN] = delta;
  s.ang = wrap_angle(s.ang + (delta >> 3));
  if (live_sprite(s.owner_sprite)) s.z += s.z < sprites[s.owner_sprite].z ? CLIMB_STEP : -CLIMB_STEP;
  return true;
}

void hum_and_move(int16_t i) {
  if (sound_cache[HUM_SOUND].playing == 0) play_sprite_sound(HUM_SOUND, i);
  const SpriteRecord& s = sprites[i];
  move_sprite_clipped(i, (cosine_of(s.ang) * s.vel_x) >> 14, (sine_of(s.ang) * s.vel_x) >> 14, s.vel_z,
                      MOVER_CLIP_MASK);
}

}  // namespace

void move_patrol_flyer(int16_t i) {
  if (!take_surroundings(i)) return;
  if (state(i) == FLYER_SHOT_DOWN) return fall_shot_down(i);
  SpriteRecord& s = sprites[i];
  s.z = std::min(s.z, actor_states[i].floor_under - FLOOR_ROOM);
  Target t = choose_target(i);
  if (state(i) == FLYER_ATTACK || state(i) == FLYER_RESUME_ATTACK) run_attack(i, t);
  if (state(i) == FLYER_DESCEND || state(i) == FLYER_HOVER) hover(i, t);
  if (state(i) != FLYER_DESCEND && state(i) != FLYER_HOVER && !follow_route(i, t)) return;
  hum_and_move(i);
}

}  // namespace tolmar
