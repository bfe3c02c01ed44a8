// The bombs: the thrown bomb that lies where it lands until it is shot or
// its owner's remote fires, and that a player can pick up as ammunition;
// the proximity mine that stays put; the bouncing bomb that falls like the
// thrown one. The two last go off at a near player or a touch.
#include <algorithm>

#include "actors/actor_services.h"
#include "actors/damage.h"
#include "actors/debris.h"
#include "actors/family_movers.h"
#include "actors/gamedef_tables.h"
#include "actors/movers_internal.h"
#include "actors/pictures.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "engine/clip_move.h"
#include "engine/engine_math.h"
#include "engine/probes.h"

namespace tolmar {

namespace {

constexpr int32_t TRIGGERED = 3;   // script_temps: 1 once set off
constexpr int32_t AGE = 0;         // ticks since it appeared, up to 8
constexpr int32_t HIDDEN_FOR = 2;  // ticks left while hidden
constexpr int32_t SEQUENCE = 4;    // ticks since the detonation began
constexpr int32_t SPLASHED = 5;    // its splash spawned in this water
constexpr int32_t PICKUP_AGE = 8;
constexpr int32_t LET_THROUGH = 1220;  // a player this near is not blocked by it
constexpr int32_t SET_OFF_NEAR = 843;
constexpr int32_t PICKUP_REACH = 787;
constexpr int32_t LAST_SEQUENCE_TICK = 20;
constexpr int32_t BOUNCE_FLOOR = 256;
constexpr int32_t BELOW_CEILING = 768;
constexpr int32_t WATER_SINK = 8192;
constexpr int32_t SIGHT_RISE = 2048;
constexpr int16_t BOUNCE_SOUND = 13;
constexpr int16_t EXPLOSION_SOUND = 14;
constexpr int16_t REAPPEAR_SOUND = 70;
constexpr int16_t PICKUP_SOUND = 210;
constexpr int16_t SURFACE_LOTAG = 1;
constexpr int16_t UNDERWATER_LOTAG = 2;
constexpr uint16_t HIDDEN = 0x8000;
constexpr uint16_t SOLID = 0x101;
constexpr int32_t BURST_PIECES = 8;

int16_t sector_lotag(const SpriteRecord& s) { return sectors[s.sector_index].lotag; }

bool placed(int16_t i) { return sprites[i].owner_sprite == i; }

int32_t blast_radius_of(int16_t picture) {
  if (picture == PROXIMITY_MINE_PICTURE) return blast_radii[5];
  if (picture == BOUNCING_BOMB_PICTURE) return blast_radii[4];
  return blast_radii[1];
}

void trigger(int16_t i) {
  temp(i, TRIGGERED) = 1;
  temp(i, SEQUENCE) = 0;
  sprites[i].vel_x = 0;
}

// Hidden until its respawn. The trigger and the sequence start again, or it
// would vanish and hide once more as soon as it showed.
void hide_to_respawn(int16_t i) {
  temp(i, HIDDEN_FOR) = respawn_delay;
  temp(i, TRIGGERED) = 0;
  temp(i, SEQUENCE) = 0;
  spawn_by_picture(i, RESPAWN_MARKER_PICTURE);
  sprites[i].cstat = HIDDEN;
}

// True while it stays hidden this tick.
bool wait_hidden(int16_t i) {
  SpriteRecord& s = sprites[i];
  if ((s.cstat & HIDDEN) == 0) return false;
  if (--temp(i, HIDDEN_FOR) <= 0) {
    play_sprite_sound(REAPPEAR_SOUND, i);
    spawn_by_picture(i, RESPAWN_FLASH_PICTURE);
    s.cstat = SOLID;
  }
  return true;
}

void fall_and_bounce(int16_t i) {
  SpriteRecord& s = sprites[i];
  const ActorState& a = actor_states[i];
  actor_fall(i);
  if (sector_lotag(s) != SURFACE_LOTAG && s.z >= a.floor_under - BOUNCE_FLOOR && s.vel_y <= 2) {
    if (s.vel_y > 0 || (s.vel_y == 0 && a.floor_under == sectors[s.sector_index].floor_height))
      play_sprite_sound(BOUNCE_SOUND, i);
    int32_t rise = s.vel_y * 256 - 1024;
    if (sector_lotag(s) == UNDERWATER_LOTAG) rise >>= 2;
    s.vel_z = static_cast<int16_t>(rise);
    s.vel_y = static_cast<int16_t>(s.vel_y + 1);
  }
  if (s.z < a.ceiling_under) {
    s.z = a.ceiling_under + BELOW_CEILING;
    s.vel_z = 0;
  }
}

void sink_in_water(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (sector_lotag(s) != SURFACE_LOTAG) {
    temp(i, SPLASHED) = 0;
    return;
  }
  if (s.vel_z != 0) return;
  s.z += WATER_SINK;
  if (temp(i, SPLASHED) != 0) return;
  temp(i, SPLASHED) = 1;
  spawn_by_picture(i, WATER_SPLASH_PICTURE);
}

// Slows, tumbles, and glances off a wall it met (h is the move's hit word).
void roll(int16_t i, int32_t h) {
  SpriteRecord& s = sprites[i];
  if (s.vel_x > 0) {
    s.vel_x = static_cast<int16_t>(s.vel_x - (sector_lotag(s) == UNDERWATER_LOTAG ? 15 : 5));
    if (s.vel_x < 0) {
      s.vel_x = 0;
    } else if (s.vel_x & 8) {
      s.cstat ^= 0x4;
    }
  }
  if ((h & 0xC000) != HIT_WALL) return;
  int32_t wall = h & 0x3FFF;
  if (wall >= wall_count_total || walls[wall].next_point < 0 || walls[wall].next_point >= wall_count_total) return;
  actor_services().hit_wall(i, static_cast<int16_t>(wall), s.x, s.y, s.z, s.picnum);
  const Wall& w = walls[wall];
  const Wall& end = walls[w.next_point];
  s.ang = static_cast<int16_t>((2 * angle_of_vector(end.x - w.x, end.y - w.y) - s.ang) & 2047);
  s.vel_x = static_cast<int16_t>(s.vel_x / 2);
}

// The player whose sprite owns the bomb, or -1.
int16_t owning_player(const SpriteRecord& s) {
  if (!live_sprite(s.owner_sprite)) return -1;
  const SpriteRecord& o = sprites[s.owner_sprite];
  return o.picnum == PLAYER_PICTURE && valid_player(o.vel_y) ? o.vel_y : -1;
}

void take_out_weapon(PlayerState& p) {
  p.weapon_cycle = 0;
  if (p.weapon_holstered) {
    p.weapon_holstered = 0;
    p.weapon_raise = 10;
    p.prev_weapon = -1;
  } else {
    p.weapon_raise = -1;
    p.prev_weapon = p.weapon;
  }
  p.weapon_frame = 0;
  p.weapon = WEAPON_PIPEBOMB;
}

// In a game of several a placed bomb goes to each player once; false when
// this one already did. The list keeps its first 16 pictures; a bomb the
// full list cannot remember is not taken either, or it would stay and be
// taken again on every tick.
bool first_pickup_of(PlayerState& p, int16_t picture) {
  int32_t count = std::clamp<int32_t>(p.weapon_pickup_count, 0, MAX_WEAPON_PICKUPS);
  if (std::find(p.weapon_pickups, p.weapon_pickups + count, picture) != p.weapon_pickups + count) return false;
  if (count >= MAX_WEAPON_PICKUPS) return false;
  p.weapon_pickups[count] = picture;
  p.weapon_pickup_count = static_cast<int16_t>(count + 1);
  return true;
}

bool in_reach_to_take(int16_t i, const PlayerState& p) {
  const SpriteRecord& s = sprites[i];
  if (temp(i, AGE) < PICKUP_AGE || s.vel_x != 0) return false;
  if (p.ammo[WEAPON_PIPEBOMB] >= ammo_limit[WEAPON_PIPEBOMB]) return false;
  return test_line_of_sight(s.x, s.y, s.z - SIGHT_RISE, s.sector_index, p.x, p.y, p.z, p.current_sector) != 0;
}

// False when the bomb is gone.
bool pick_up(int16_t i, int16_t player) {
  PlayerState& p = players[player];
  const SpriteRecord& s = sprites[i];
  if (!in_reach_to_take(i, p)) return true;
  if (game_settings.game_mode > 0 && placed(i) && !first_pickup_of(p, s.picnum)) return true;
  p.ammo[WEAPON_PIPEBOMB] = static_cast<int16_t>(std::min<int32_t>(p.ammo[WEAPON_PIPEBOMB] + 1,
                                                                    ammo_limit[WEAPON_PIPEBOMB]));
  play_sprite_sound(PICKUP_SOUND, p.sprite);
  bool had = p.has_weapon[WEAPON_PIPEBOMB] != 0;
  p.has_weapon[WEAPON_PIPEBOMB] = 1;
  if (!had || s.owner_sprite == p.sprite) take_out_weapon(p);
  if (!live_sprite(s.owner_sprite) || sprites[s.owner_sprite].picnum != PLAYER_PICTURE) {
    p.tint_color[0] = 0;
    p.tint_color[1] = 32;
    p.tint_color[2] = 0;
    p.tint_amount = 32;
  }
  if (placed(i) && game_settings.item_respawn) {
    hide_to_respawn(i);
    return true;
  }
  if (placed(i) && game_settings.game_mode > 0) return true;
  delete_sprite(i);
  return false;
}

void explode(int16_t i) {
  SpriteRecord& s = sprites[i];
  int32_t e = s.extra;
  radius_damage(i, blast_radius_of(s.picnum), e >> 2, e >> 1, e - (e >> 2), e);
  if (!live_sprite(i)) return;
  spawn_by_picture(i, EXPLOSION_PICTURE);
  if (s.vel_z == 0) spawn_by_picture(i, SCORCH_MARK_PICTURE);
  play_sprite_sound(EXPLOSION_SOUND, i);
  for (int32_t n = 0; n < BURST_PIECES; ++n) throw_scrap_piece(i);
}

// It vanishes on the sequence's first tick and goes off on the second;
// false when the tick ends here (hidden as it vanished, or gone).
bool run_detonation(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t& count = temp(i, SEQUENCE);
  count += 1;
  if (count == 2) explode(i);
  if (!live_sprite(i)) return false;
  if (s.yrepeat != 0) {
    s.yrepeat = 0;
    return false;
  }
  if (count <= LAST_SEQUENCE_TICK) return true;
  if (placed(i) && game_settings.item_respawn) {
    hide_to_respawn(i);
    s.yrepeat = 9;
    return true;
  }
  delete_sprite(i);
  return false;
}

void count_age(int16_t i) {
  if (temp(i, AGE) < PICKUP_AGE) temp(i, AGE) += 1;
}

void leave_trail(int16_t i) {
  int16_t picture = sprites[i].picnum;
  if (picture != PROXIMITY_MINE_PICTURE && picture != BOUNCING_BOMB_PICTURE) return;
  int16_t j = spawn_by_picture(i, AFTERIMAGE_PICTURE);
  if (live_sprite(j)) actor_states[j].script_temps[0] = 3;
}

// Everything after the hidden wait: falls, moves, rolls, and decides between
// the detonation, the pick-up and another tick of lying there.
void lie_or_go_off(int16_t i, int16_t player, int32_t distance) {
  SpriteRecord& s = sprites[i];
  if (s.picnum != PROXIMITY_MINE_PICTURE) fall_and_bounce(i);
  int32_t h = move_by_velocity(i);
  if (!live_sprite(i)) return;
  sink_in_water(i);
  bool mine = s.picnum == PROXIMITY_MINE_PICTURE || s.picnum == BOUNCING_BOMB_PICTURE;
  bool detonating = temp(i, TRIGGERED) != 0;
  if (mine && !detonating && (distance <= SET_OFF_NEAR || h != 0)) {
    trigger(i);
    detonating = true;
  } else {
    int16_t owner = owning_player(s);
    roll(i, h);
    // The owner's remote clears his flag and the sequence runs. It counts as
    // triggered from then on, or the hit of its own blast would start the
    // sequence again and it would go off twice.
    if (owner >= 0 && players[owner].pipebomb_out == 0) {
      temp(i, TRIGGERED) = 1;
      detonating = true;
    }
  }
  if (detonating) {
    if (run_detonation(i)) count_age(i);
    return;
  }
  if (s.picnum == PIPEBOMB_PICTURE && distance <= PICKUP_REACH && valid_player(player) && !pick_up(i, player))
    return;
  count_age(i);
}

}  // namespace

// One tick of a bomb, in the order its steps must keep.
void move_bomb(int16_t i) {
  leave_trail(i);
  if (wait_hidden(i)) return;
  SpriteRecord& s = sprites[i];
  int32_t distance = 0;
  int16_t player = find_nearest_player(i, &distance);
  s.cstat = static_cast<uint16_t>((distance < LET_THROUGH ? 0 : SOLID) | (s.cstat & 0x7EFE));
  if (temp(i, TRIGGERED) == 0 && apply_pending_hit(i) >= 0) {
    trigger(i);
    if (run_detonation(i)) count_age(i);
    return;
  }
  lie_or_go_off(i, player, distance);
}

}  // namespace tolmar
