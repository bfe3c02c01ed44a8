// The script-driven move of an actor, its steering and the searches that
// steering uses.
#include "movement.h"

#include "actor_math.h"
#include "actors.h"
#include "game_settings.h"
#include "gamedef_tables.h"
#include "interpreter.h"
#include "movement_internal.h"
#include "pictures.h"
#include "player_record.h"
#include "sprite_walk.h"
#include "engine/clip_move.h"
#include "engine/geometry.h"
#include "engine/probes.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

// A player's point that actors turn toward: the eye, or while he looks
// through a camera the position he left.
void player_point(const PlayerState& p, int32_t* x, int32_t* y) {
  *x = p.camera_sprite >= 0 ? p.prev_x : p.x;
  *y = p.camera_sprite >= 0 ? p.prev_y : p.y;
}

// A quarter of the turn, except that a small turn one way is left alone.
int32_t quarter_turn(int32_t d) { return (d >= -28 && d <= -1) ? 0 : (d >> 2); }

// Signed turn from the sprite's angle to the point, -1024 to 1023; adding it to s.ang faces the
// point exactly.
int32_t turn_toward(const SpriteRecord& s, int32_t x, int32_t y) {
  return angle_difference(s.ang, angle_of_vector(x - s.x, y - s.y));
}

// Steps 2 to 6 of the script move: the turns and the hop.
void turn_by_flags(SpriteRecord& s, uint32_t flags, int64_t count) {
  // Null when interp_player is no valid index; the turns that need a player are then skipped,
  // while the spin and the hop still work.
  const PlayerState* p = script_player();
  int32_t px = 0, py = 0;
  if (p) player_point(*p, &px, &py);
  if ((flags & MOVE_FACE_PLAYER) && p) s.ang = static_cast<int16_t>(s.ang + quarter_turn(turn_toward(s, px, py)));
  // The low 8 bits of the count times 8 sweep one full turn of the sine every 256 ticks, so the
  // added turn swings one way and then the other.
  if (flags & MOVE_SPIN) s.ang = static_cast<int16_t>(s.ang + (sine_of(static_cast<int32_t>(count & 255) * 8) >> 6));
  if ((flags & MOVE_TURN_TO_PLAYER) && p) {
    // Measured again because the turns above may have changed s.ang. The step is a fixed 32 either
    // way, so an actor less than 32 off swings past the player.
    int32_t d = turn_toward(s, px, py);
    s.ang = static_cast<int16_t>(s.ang + (d > 0 ? 32 : (d < 0 ? -32 : 0)));
  }
  // The hop pushes upward (negative z) only while the count is 15 or less. The phase starts just
  // past the sine's peak at 512, at 528 for count 1, and reaches 752 at count 15, so the push
  // weakens as the hop goes on.
  if ((flags & MOVE_FACE_PLAYER) && (flags & MOVE_JUMP) && count <= 15) {
    int32_t phase = (static_cast<int32_t>(count) * 16 + 512) & 0x7F0;
    s.vel_z = static_cast<int16_t>(s.vel_z - (sine_of(phase) >> 5));
  }
  if ((flags & MOVE_FACE_PREDICTED) && p) {
    int32_t tx = px + p->vel_x / 768;
    int32_t ty = py + p->vel_y / 768;
    s.ang = static_cast<int16_t>(s.ang + quarter_turn(turn_toward(s, tx, ty)));
  }
}

// With no flags or no move the actor only keeps its list up to date.
void settle_unmoved(int16_t i) {
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  if ((sprite_is_enemy(s) && s.extra <= 0) || s.x != a.prev_x || s.y != a.prev_y) {
    a.prev_x = s.x;
    a.prev_y = s.y;
    set_sprite_position(i, s.x, s.y, s.z);
  }
}

enum class SpeedRule { Plain, Enemy };

// Step 10: the heights an actor may move between, and which speed rule follows.
SpeedRule limit_heights(int16_t i, bool enemy) {
  // Larger z is lower, so "above the floor" means a smaller z. The living hound and sentry have
  // their own limits; once dead they fall through to the general enemy rule below.
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  int16_t sector = s.sector_index;
  if (enemy && s.picnum == LAMP_HOUND_PICTURE && s.extra > 0) {
    a.floor_under = floor_z_at(sector, s.x, s.y);
    if (s.z > a.floor_under - 2048) s.z = a.floor_under - 2048, s.vel_z = 0;
    a.ceiling_under = ceiling_z_at(sector, s.x, s.y);
    if (s.z - a.ceiling_under < 20480) s.z = a.ceiling_under + 20480, s.vel_z = 0;
    return SpeedRule::Enemy;
  }
  // Only the side the sentry is heading for is checked: the floor while it sinks, otherwise the
  // ceiling.
  if (enemy && s.picnum == SENTRY_PICTURE && s.extra > 0) {
    if (s.vel_z > 0) {
      a.floor_under = floor_z_at(sector, s.x, s.y);
      if (s.z > a.floor_under - 7680) s.z = a.floor_under - 7680;
    } else {
      a.ceiling_under = ceiling_z_at(sector, s.x, s.y);
      if (s.z - a.ceiling_under < 12800) s.z = a.ceiling_under + 12800, s.vel_z = 0;
    }
    return SpeedRule::Enemy;
  }
  if (enemy && s.picnum == FLOATING_EYE_PICTURE) return SpeedRule::Plain;
  if (enemy && s.picnum == ROBOT_PICTURE) return SpeedRule::Enemy;
  if (enemy) {
    // Uses the floor height already stored in the actor state, whereas the ceiling is looked up
    // afresh. Near the ceiling the rise is also halved, so a vel_z of -200 becomes -100.
    if (s.vel_z > 0 && s.z > a.floor_under) s.z = a.floor_under;
    if (s.vel_z < 0) {
      int32_t ceiling = ceiling_z_at(sector, s.x, s.y);
      if (s.z - ceiling <= 16895) s.z = ceiling + 16896, s.vel_z = static_cast<int16_t>(s.vel_z >> 1);
    }
    return SpeedRule::Enemy;
  }
  if (s.picnum == PLAYER_PICTURE && s.z - a.ceiling_under <= 8191) s.z = a.ceiling_under + 8192;
  return SpeedRule::Plain;
}

// Step 11: an enemy backs off from a player who is too near (and takes his
// push), or moves in steps of two or four ticks. False: no move this tick.
bool enemy_speed(int16_t i, int64_t count, int32_t* speed, int32_t* direction) {
  SpriteRecord& s = sprites[i];
  PlayerState* p = script_player();
  // The distance is at most 959 here, so the speed is negative and the actor moves backward from
  // the player's direction: at 700 it is -324. Closer means faster. Under 512 the player is
  // stopped dead, beyond that only slowed.
  if (p && interp_player_dist <= 959 && s.xrepeat > 16) {
    int32_t px = 0, py = 0;
    player_point(*p, &px, &py);
    *direction = angle_of_vector(px - s.x, py - s.y);
    *speed = interp_player_dist - 1024;
    if (interp_player_dist < 512) {
      p->vel_x = 0;
      p->vel_y = 0;
    } else {
      int64_t damping = movement_friction - 8192;
      p->vel_x = static_cast<int32_t>((p->vel_x * damping) >> 16);
      p->vel_y = static_cast<int32_t>((p->vel_y * damping) >> 16);
    }
    return true;
  }
  if (s.picnum == BRUTE_PICTURE || s.picnum == SENTRY_PICTURE || s.picnum == LAMP_HOUND_PICTURE) return true;
  if (p && p->stomped_actor == i) return false;
  // Moving every fourth tick at four times the speed, or every second tick at twice, keeps the
  // average speed and saves clipping work. An actor whose z has changed since prev_z gets the
  // finer two-tick steps.
  bool hurried = s.z == actor_states[i].prev_z && (game_settings.player_count > 1 || game_settings.skill >= 2);
  if (hurried) {
    if ((count & 3) != 0) return false;
    *speed *= 4;
  } else {
    if ((count & 1) != 0) return false;
    *speed *= 2;
  }
  return true;
}

// Step 13: an enemy takes on the light of its sector; a sector floored with
// the tile that swallows things deletes it.
void finish_move(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (!sprite_is_enemy(s) || !sector_in_world(s.sector_index)) return;
  // Closes half the gap per tick. The shift rounds down, so a shade one below the light stays
  // there while one above still drops to it.
  s.shade = static_cast<int8_t>(s.shade + ((sector_light_shade(s.sector_index) - s.shade) >> 1));
  if (sectors[s.sector_index].floor_tile == MIRROR_PICTURE) delete_sprite(i);
}

}  // namespace

PlayerState* script_player() { return valid_player(interp_player) ? &players[interp_player] : nullptr; }

// Turn from a to b the short way round, both wrapped to one full turn first. From 2000 to 100 the
// raw difference is -1900 and both corrections apply, giving 148; from 100 to 2000 neither does,
// giving -148.
int32_t angle_difference(int32_t a, int32_t b) {
  int32_t a1 = a & (FULL_TURN - 1);
  int32_t b1 = b & (FULL_TURN - 1);
  int32_t gap = a1 - b1;
  if (gap >= -1023 && gap <= 1023) return b1 - a1;
  // Half a turn either way is the same turn; it is always told as -1024.
  if (gap == 1024 || gap == -1024) return -1024;
  return b1 - a1 + (a1 >= 1025 ? 2048 : 0) + (b1 < 1025 ? 2048 : 0) - 2048;
}

// A parallax ceiling is open sky, so its shade lights the sector; otherwise the floor's shade
// does.
int8_t sector_light_shade(int16_t sector) {
  const Sector& sec = sectors[sector];
  return (sec.ceiling_flags & SURFACE_PARALLAX) ? sec.ceiling_shade : sec.floor_shade;
}

// Sums the axis distances, with z scaled down by 16 and measured from 7168 above the sprite. With
// fewer than two players the local one is returned without a health check. Otherwise dead players
// are skipped, and if nobody qualifies the result is player 0 at distance 0x7FFFFFFF.
int16_t find_nearest_player(int16_t sprite, int32_t* distance) {
  const SpriteRecord& s = sprites[sprite];
  auto measure = [&s](const PlayerState& p) {
    return wrap_abs32(p.prev_x - s.x) + wrap_abs32(p.prev_y - s.y) + (wrap_abs32(p.prev_z - s.z + 7168) >> 4);
  };
  if (game_settings.player_count < 2) {
    *distance = valid_player(local_player) ? measure(players[local_player]) : 0x7FFFFFFF;
    return local_player;
  }
  int16_t best = 0;
  int32_t best_distance = 0x7FFFFFFF;
  bool found = false;
  int16_t q = first_player;
  // The step limit ends the walk even if the chain loops back on itself.
  for (int32_t steps = 0; valid_player(q) && steps < MAX_PLAYERS; ++steps, q = next_player_in_chain(q)) {
    int16_t own = players[q].sprite;
    if (own < 0 || own >= MAX_SPRITES || sprites[own].extra <= 0) continue;
    int32_t d = measure(players[q]);
    if (!found || d < best_distance) best = q, best_distance = d, found = true;
  }
  *distance = best_distance;
  return best;
}

// Returns the given player himself, with distance 0x7FFFFFFF, when no other living player exists,
// so callers must compare the result with their argument.
int16_t nearest_other_player(int16_t player, int32_t* distance) {
  *distance = 0x7FFFFFFF;
  if (!valid_player(player)) return player;
  const PlayerState& me = players[player];
  int16_t best = player;
  bool found = false;
  int16_t q = first_player;
  for (int32_t steps = 0; valid_player(q) && steps < MAX_PLAYERS; ++steps, q = next_player_in_chain(q)) {
    int16_t own = players[q].sprite;
    if (q == player || own < 0 || own >= MAX_SPRITES || sprites[own].extra <= 0) continue;
    const PlayerState& other = players[q];
    int32_t d = wrap_abs32(other.prev_x - me.x) + wrap_abs32(other.prev_y - me.y) +
                (wrap_abs32(other.prev_z - me.z) >> 4);
    if (!found || d < *distance) best = q, *distance = d, found = true;
  }
  return best;
}

// The first match in chain order wins, and health is not checked, so a dead player counts too; -1
// if there is none.
int16_t first_player_in_sector(int16_t sector) {
  int16_t q = first_player;
  for (int32_t steps = 0; valid_player(q) && steps < MAX_PLAYERS; ++steps, q = next_player_in_chain(q)) {
    int16_t own = players[q].sprite;
    if (own >= 0 && own < MAX_SPRITES && sprites[own].sector_index == sector) return q;
  }
  return -1;
}

int32_t point_distance_estimate(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  return approx_distance_2d(ax - bx, ay - by) + 1;
}

void apply_script_move() {
  if (interp_actor < 0 || interp_actor >= MAX_SPRITES) return;
  int16_t i = interp_actor;
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  // A hitag of -1 means no flags rather than all of them; the unsigned cast keeps other negative
  // values from setting the upper 16 bits.
  uint32_t flags = s.hitag == -1 ? 0u : static_cast<uint16_t>(s.hitag);
  // Counted before anything uses it and even without a move, so turns and hop run for an actor
  // that has flags but no move definition.
  int64_t count = ++a.script_temps[TEMP_COUNTER];
  turn_by_flags(s, flags, count);
  int64_t move = a.script_temps[TEMP_MOVE];
  if (flags == 0 || move == 0 || !valid_definition(move, MOVE_DEF_CELLS)) {
    settle_unmoved(i);
    return;
  }
  const ScriptCell* m = &script_cells[move];
  // Halves the gap to the script's speed, and steer_actor then closes a fifth of the rest: from 0
  // toward 100 gives 50, then 60.
  if (flags & MOVE_SPEED) s.vel_x = static_cast<int16_t>(s.vel_x + ((static_cast<int32_t>(m[0]) - s.vel_x) >> 1));
  if (flags & MOVE_HEIGHT) {
    s.vel_z = static_cast<int16_t>(s.vel_z + ((static_cast<int32_t>(m[1]) * 16 - s.vel_z) >> 1));
  }
  if (flags & MOVE_DODGE) dodge_projectiles(s);
  if (s.picnum != PLAYER_PICTURE) steer_actor(flags);
  if (s.vel_x >= -5 && s.vel_x <= 5) s.vel_x = 0;
  if (s.vel_x != 0 || s.vel_z != 0) {
    if (!sector_in_world(s.sector_index)) return;
    bool enemy = sprite_is_enemy(s);
    int32_t speed = s.vel_x;
    int32_t direction = s.ang;
    // limit_heights runs first in every case, since it also corrects z and vel_z. A tick without a
    // move returns here, leaving move_result as it was and skipping finish_move.
    if (limit_heights(i, enemy) == SpeedRule::Enemy && !enemy_speed(i, count, &speed, &direction)) return;
    // The sine and cosine carry 14 fraction bits, which the shift removes.
    a.move_result = static_cast<int16_t>(move_sprite_clipped(i, (speed * cosine_of(direction)) >> 14,
                                                             (speed * sine_of(direction)) >> 14, s.vel_z,
                                                             MOVER_CLIP_MASK));
  }
  finish_move(i);
}

void steer_actor(uint32_t flags) {
  int16_t i = interp_actor;
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  int64_t move = a.script_temps[TEMP_MOVE];
  if (!valid_definition(move, MOVE_DEF_CELLS)) return;
  const ScriptCell* m = &script_cells[move];
  int32_t count = static_cast<int32_t>(a.script_temps[TEMP_COUNTER] & 31);
  // Division drops the remainder, so a gap under 5 is no longer closed here. A fall faster than
  // 647 is left to run its course instead of being pulled back to the script's speed.
  s.vel_x = static_cast<int16_t>(s.vel_x + (static_cast<int32_t>(m[0]) - s.vel_x) / 5);
  if (s.vel_z <= 647) s.vel_z = static_cast<int16_t>(s.vel_z + (static_cast<int32_t>(m[1]) * 16 - s.vel_z) / 5);
  if ((flags & MOVE_SEEK) && !seek_target(i, count)) return;
  // A new free angle is picked only once every 32 ticks, and not at all when seek_target returned
  // false. With both angle flags set, the second search's result stands.
  if (count != 0) return;
  if (flags & MOVE_FREE_ANGLE_OWNED) {
    s.ang = static_cast<int16_t>(find_free_angle(i, 2));
    if (const PlayerState* p = script_player()) s.owner_sprite = p->sprite;
  }
  if (flags & MOVE_FREE_ANGLE) s.ang = static_cast<int16_t>(find_free_angle(i, 2));
}

}  // namespace tolmar
