// The crane: waits over its pick-up sector, drives there when something
// stands in it, lowers the claw, grips a player or an object, lifts it,
// carries it home, lets it down and rises again.
#include "actors/damage.h"
#include "actors/movers_internal.h"
#include "actors/pictures.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "actors/standing_families.h"
#include "engine/engine_math.h"

namespace tolmar {

namespace {

// The trip's state, 0 to 9, kept in script_temps. step_state picks a handler by it, and the
// handlers themselves move it on.
constexpr int32_t STATE = 0;
constexpr int32_t PICKUP_SECTOR = 1;
constexpr int32_t HOLD_TICKS = 2;
constexpr int32_t SLOTS = 4;  // the first of its three offset entries
constexpr int16_t HOLDS_NOTHING = -1;
constexpr int16_t HOLDS_PLAYER = -2;
constexpr int16_t MOVING_PICTURE = CRANE_PICTURE + 1;
constexpr int32_t CLAW_STEP = 1536;
constexpr int32_t NEAR_FLOOR = 16384;
constexpr int32_t GRIP_GAP = 5120;
constexpr int32_t CLAW_OPENS = 8192;
// 128 units squared, so drive_home can compare squares and needs no root.
constexpr int32_t HOME_REACH_SQUARED = 16384;
constexpr int32_t POLE_ABOVE = 8704;
constexpr int16_t CLAW_SOUND = 38;

// The crane's fixed points, unpacked from three entries in a row of the shared offset arrays:
// home, pick-up point, then the height it rises to paired with the pole's sprite number.
struct Slots {
  int32_t home_x, home_y, pickup_x, pickup_y, top;
  int16_t pole;
};

// All three entries must fit, so the first may be at most EFFECTOR_OFFSET_COUNT - 3. move_crane
// asks this before slots_of, which indexes without checking.
bool slots_in_range(int64_t k) { return k >= 0 && k + 2 < EFFECTOR_OFFSET_COUNT; }

Slots slots_of(int16_t c) {
  int64_t k = temp(c, SLOTS);
  return {effector_wall_dx[k],     effector_wall_dy[k],     effector_wall_dx[k + 1],
          effector_wall_dy[k + 1], effector_wall_dx[k + 2], static_cast<int16_t>(effector_wall_dy[k + 2])};
}

int16_t pickup_sector(int16_t c) {
  int64_t sector = temp(c, PICKUP_SECTOR);
  return world_sector(static_cast<int32_t>(sector)) ? static_cast<int16_t>(sector) : -1;
}

// z grows downward, so the gap shrinks as the claw sinks.
int32_t floor_gap(const SpriteRecord& c) { return sectors[c.sector_index].floor_height - c.z; }

// The player this crane holds, by his crane field, or -1.
int16_t held_player(int16_t c) {
  int16_t held = -1;
  for_each_chain_player([&](int16_t p) {
    if (held < 0 && players[p].crane_sprite == c) held = p;
  });
  return held;
}

void drive(int16_t c) {
  SpriteRecord& s = sprites[c];
  move_sprite_clipped(c, (s.vel_x * cosine_of(s.ang)) >> 14, (s.vel_x * sine_of(s.ang)) >> 14, s.vel_z,
                      MOVER_CLIP_MASK);
}

// Anything on the four lists wakes the crane, but grip later looks again and takes only a player,
// an actor or a standing object. The find is moved to the pick-up point at its own height.
void wait_for_load(int16_t c, const Slots& k) {
  SpriteRecord& s = sprites[c];
  int16_t sector = pickup_sector(c);
  if (sector < 0) return;
  int16_t found = -1;
  SectorListWalk walk(sector);
  for (int16_t j = walk.next(); j >= 0 && found < 0; j = walk.next()) {
    int16_t list = sprites[j].statnum;
    if (list == STATUS_ACTORS || list == STATUS_DORMANT || list == STATUS_STANDING || list == STATUS_PLAYERS)
      found = j;
  }
  if (found < 0) return;
  set_sprite_position(found, k.pickup_x, k.pickup_y, sprites[found].z);
  s.ang = static_cast<int16_t>(angle_of_vector(k.pickup_x - s.x, k.pickup_y - s.y));
  temp(c, STATE) = 1;
}

void drive_out(int16_t c) {
  SpriteRecord& s = sprites[c];
  // Speed grows by 8 a tick, so from rest it takes 23 ticks to reach 184.
  if (s.vel_x < 184) {
    s.picnum = MOVING_PICTURE;
    s.vel_x = static_cast<int16_t>(s.vel_x + 8);
  }
  drive(c);
  // Entering the sector is enough; the exact pick-up point need not be reached. vel_x keeps its
  // value here, and rise clears it later.
  if (live_sprite(c) && s.sector_index == pickup_sector(c)) temp(c, STATE) = 2;
}

void lower_at_pickup(int16_t c) {
  SpriteRecord& s = sprites[c];
  s.z += CLAW_STEP;
  // With a gap of 17000 the first step leaves 15464 and the picture may step back; the eighth
  // leaves 4712, under GRIP_GAP, and the claw starts to close.
  if (floor_gap(s) >= NEAR_FLOOR) return;
  if (s.picnum > CRANE_PICTURE) s.picnum = static_cast<int16_t>(s.picnum - 1);
  if (floor_gap(s) < GRIP_GAP) temp(c, STATE) = 3;
}

// The last actor or standing object in the sector other than the crane
// itself (which stands there now), or -1.
int16_t last_object_in(int16_t sector, int16_t c) {
  int16_t last = -1;
  SectorListWalk walk(sector);
  for (int16_t j = walk.next(); j >= 0; j = walk.next()) {
    if (j != c && (sprites[j].statnum == STATUS_ACTORS || sprites[j].statnum == STATUS_STANDING)) last = j;
  }
  return last;
}

// The first player in the sector, if he stands on the floor, else the last
// object there.
void grip(int16_t c) {
  // The state moves on even when nothing was gripped, so an empty crane still makes the whole trip
  // home. A player who is off the floor does not stop an object from being taken.
  SpriteRecord& s = sprites[c];
  int16_t sector = pickup_sector(c);
  int16_t first = -1;
  for_each_chain_player([&](int16_t p) {
    if (first < 0 && live_sprite(players[p].sprite) && sprites[players[p].sprite].sector_index == sector) first = p;
  });
  if (first >= 0 && players[first].feet_on_floor) {
    PlayerState& p = players[first];
    s.owner_sprite = HOLDS_PLAYER;
    p.crane_sprite = c;
    play_sprite_sound(CLAW_SOUND, p.sprite);
    // The player is turned to face against the crane's heading: half a turn is 1024 of 2048.
    p.yaw = static_cast<int16_t>((s.ang + 1024) & 2047);
  } else if (sector >= 0) {
    int16_t object = last_object_in(sector, c);
    if (object >= 0) s.owner_sprite = object;
  }
  temp(c, STATE) = 4;
  temp(c, HOLD_TICKS) = 0;
}

void close_claw(int16_t c) {
  SpriteRecord& s = sprites[c];
  s.picnum = static_cast<int16_t>(s.picnum + 1);
  // Past the gripping picture as well: a claw lowered closed must not count on forever.
  if (s.picnum >= CRANE_SHOWN_PICTURE) grip(c);
}

// Shared by the loaded and the empty lift; next is the state to enter at the top. The height is
// tested before the step, so the crane stops up to one CLAW_STEP above k.top. Clearing vel_x makes
// the next drive start from rest.
void rise(int16_t c, const Slots& k, int64_t next) {
  SpriteRecord& s = sprites[c];
  if (s.z < k.top) {
    temp(c, STATE) = next;
    s.vel_x = 0;
  } else {
    s.z -= CLAW_STEP;
  }
}

void drive_home(int16_t c, const Slots& k) {
  SpriteRecord& s = sprites[c];
  if (s.vel_x < 192) s.vel_x = static_cast<int16_t>(s.vel_x + 8);
  // Aimed afresh each tick, unlike the way out, which keeps the angle set in wait_for_load.
  s.ang = static_cast<int16_t>(angle_of_vector(k.home_x - s.x, k.home_y - s.y));
  drive(c);
  if (!live_sprite(c)) return;
  // 64-bit, because the squares of map distances can overflow 32 bits.
  int64_t dx = s.x - k.home_x;
  int64_t dy = s.y - k.home_y;
  if (dx * dx + dy * dy < HOME_REACH_SQUARED) temp(c, STATE) = 7;
}

void release(int16_t c) {
  SpriteRecord& s = sprites[c];
  if (s.owner_sprite == HOLDS_PLAYER) {
    // The player must be found by his crane_sprite field, since owner_sprite only says that some
    // player is held. Clearing that field is what sets him free.
    int16_t p = held_player(c);
    if (p >= 0) {
      play_sprite_sound(CLAW_SOUND, players[p].sprite);
      players[p].crane_sprite = -1;
    }
  }
  temp(c, STATE) = 8;
  s.owner_sprite = HOLDS_NOTHING;
}

void lower_at_home(int16_t c) {
  SpriteRecord& s = sprites[c];
  s.z += CLAW_STEP;
  if (floor_gap(s) >= NEAR_FLOOR) return;
  // The picture steps back one a tick while the claw goes on sinking. From CRANE_PICTURE + 2 that
  // is two ticks of stepping, and the third lets go.
  if (s.picnum < MOVING_PICTURE) {
    release(c);
  } else {
    s.picnum = static_cast<int16_t>(s.picnum - 1);
  }
}

void rise_empty(int16_t c, const Slots& k) {
  SpriteRecord& s = sprites[c];
  // The picture changes only once the claw is more than CLAW_OPENS clear of the floor.
  if (s.picnum < CRANE_SHOWN_PICTURE && floor_gap(s) > CLAW_OPENS) s.picnum = static_cast<int16_t>(s.picnum + 1);
  rise(c, k, 9);
}

void step_state(int16_t c, const Slots& k) {  // one case per state: a dispatch
  switch (temp(c, STATE)) {
    case 0: return wait_for_load(c, k);
    case 1: return drive_out(c);
    case 2: return lower_at_pickup(c);
    case 3: return close_claw(c);
    case 4:
      // grip zeroed the count, so the eleventh tick here starts the lift.
      if (++temp(c, HOLD_TICKS) > 10) temp(c, STATE) = 5;
      return;
    case 5: return rise(c, k, 6);
    case 6: return drive_home(c, k);
    case 7: return lower_at_home(c);
    case 8: return rise_empty(c, k);
    case 9: temp(c, STATE) = 0; return;
    default: return;
  }
}

void carry_player(const SpriteRecord& c, int16_t player) {
  PlayerState& p = players[player];
  // The player hangs about 256 units behind his own view direction (16384 >> 6). Setting the
  // previous position too leaves the view nothing to interpolate.
  p.x = p.prev_x = c.x - (cosine_of(p.yaw) >> 6);
  p.y = p.prev_y = c.y - (sine_of(p.yaw) >> 6);
  p.z = p.prev_z = c.z + 512;
  if (!live_sprite(p.sprite)) return;
  set_sprite_position(p.sprite, p.x, p.y, p.z);
  // Taken from the sprite after its move, so player and sprite agree on the sector.
  p.current_sector = sprites[p.sprite].sector_index;
}

void carry_sprite(int16_t c) {
  SpriteRecord& s = sprites[c];
  int16_t load = s.owner_sprite;
  // A load that no longer exists is just not moved; the trip goes on.
  if (!live_sprite(load)) return;
  set_sprite_position(load, s.x, s.y, s.z);
  ActorState& a = actor_states[load];
  a.prev_x = s.x;
  a.prev_y = s.y;
  a.prev_z = s.z;
  s.vel_z = 0;
}

// A hit lets the load drop where it is.
void carry_load(int16_t c) {
  SpriteRecord& s = sprites[c];
  int16_t player = s.owner_sprite == HOLDS_PLAYER ? held_player(c) : -1;
  if (apply_pending_hit(c) >= 0) {
    if (player >= 0) players[player].crane_sprite = -1;
    // Needed even for an object: apply_pending_hit may have put the attacker into owner_sprite,
    // and the crane would carry him next. The state is untouched, so the trip is finished empty.
    s.owner_sprite = HOLDS_NOTHING;
    s.picnum = CRANE_PICTURE;
    return;
  }
  if (s.owner_sprite == HOLDS_PLAYER) {
    if (player >= 0) carry_player(s, player);
  } else {
    carry_sprite(c);
  }
}

}  // namespace

// The state runs first, then the pole and the load are placed, so both follow this tick's position
// rather than the last one.
void move_crane(int16_t c) {
  if (!slots_in_range(temp(c, SLOTS))) return;
  SpriteRecord& s = sprites[c];
  Slots k = slots_of(c);
  if (s.vel_x != 0) get_floor_ceiling_under(c);
  step_state(c, k);
  if (!live_sprite(c)) return;
  // The picture is checked as well, so another sprite in that slot is not dragged along.
  if (live_sprite(k.pole) && sprites[k.pole].picnum == CRANE_HOOK_PICTURE)
    set_sprite_position(k.pole, s.x, s.y, s.z - POLE_ABOVE);
  if (s.owner_sprite != HOLDS_NOTHING) carry_load(c);
}

}  // namespace tolmar
