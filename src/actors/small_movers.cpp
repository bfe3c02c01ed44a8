// The small movers of the tick: the players' own sprites and their
// holographic doubles, the fallers that hang until an explosion shakes them
// loose, the ambient sounds and respawn triggers, and the dummy players that
// show a swimmer from the far side of a water surface.
#include <algorithm>

#include "damage.h"
#include "debris.h"
#include "gamedef_tables.h"
#include "interpreter.h"
#include "movers.h"
#include "movers_internal.h"
#include "pictures.h"
#include "sound_voices.h"
#include "spawn.h"
#include "sprite_walk.h"
#include "tick_state.h"
#include "weapon_routines.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

// Walks four status lists, one per entry point at the end, and hands the sprites to helpers that
// move, release, sound or remove them. What a sprite remembers between passes sits in its own
// record, where extra, lotag and vel_y double as counters or links, and in the script temps behind
// temp(). The ambient mover shares temp 0 with the sound voices, which can clear that playing mark
// when a voice ends, so that the sound may start again.
constexpr int16_t STATUS_AMBIENT = 11;
constexpr int16_t STATUS_FALLERS = 12;
constexpr int16_t STATUS_DUMMY_PLAYERS = 13;
constexpr int16_t RELEASING_HITS[] = {EXPLOSIVE_OBJECT_PICTURE, FUSED_EXPLOSIVE_PICTURE, EXPLOSIVE_BARREL_PICTURE,
                                      BLAST_PICTURE, ROCKET_PICTURE};
constexpr int16_t HIDDEN_WHEN_RELEASED[] = {SPIN_OFF_PIECE_PICTURE, STANDING_BEACON_PICTURE};
constexpr int16_t RESPAWN_IDLE = 53;
// Once extra is 54, run_respawn_trigger adds one per pass: twelve passes bring it to 66, and the
// pass after that spawns the picture and removes the trigger.
constexpr int16_t RESPAWN_TRIGGERED = 54;
constexpr int16_t RESPAWN_DUE = 66;
constexpr uint8_t SOUND_AMBIENT_RANGED = 0x02;
constexpr int16_t DISTANCE_TRIGGER_FIRST = 1000;
constexpr int16_t DISTANCE_TRIGGER_LAST = 1999;
// Every machine decides alike which ambient sounds run, whatever its own
// mixer, sound settings (the ambience switch among them) or view: the game
// counts them against a fixed number of voices, and measures from the
// nearest player. The hearing above decides what of it is heard.
constexpr int32_t AMBIENT_VOICE_LIMIT = 32;

int64_t& temp(int16_t i, int32_t n) { return actor_states[i].script_temps[n]; }

// Closes half of the gap per call. From 0 toward 9 the shade goes 4, 6, 7, 8 and rests there,
// because a gap of 1 shifts to 0; from above it reaches the target, as -1 shifted stays -1.
void shade_toward_sector(SpriteRecord& s) {
  const Sector& sec = sectors[s.sector_index];
  int32_t target = (sec.ceiling_flags & SURFACE_PARALLAX) ? sec.ceiling_shade : sec.floor_shade;
  s.shade = static_cast<int8_t>(s.shade + ((target - s.shade) >> 1));
}

// False when the double was taken away.
bool move_holographic_double(int16_t i, const PlayerState& p) {
  SpriteRecord& s = sprites[i];
  if (p.holo_sprite == -1) {
    delete_sprite(i);
    return false;
  }
  record_start_of_tick(i);
  // Cleared on each pass, so the translucency set below lasts just while the double still widens.
  s.cstat = 0;
  if (s.xrepeat < 42) {
    s.xrepeat = static_cast<uint8_t>(std::min(s.xrepeat + 4, 42));
    s.cstat = SPRITE_TRANSLUCENT;
  }
  if (s.yrepeat < 36) {
    s.yrepeat = static_cast<uint8_t>(std::min(s.yrepeat + 4, 36));
  } else {
    int16_t lotag = sectors[s.sector_index].lotag;
    if (lotag != 2) actor_fall(i);
    if (lotag == 1 && s.vel_z == 0) s.z += 8192;
  }
  // extra counts the double's first eight steps along the player's yaw; after those it keeps its
  // place, apart from falling, and the mirrored angle set last.
  if (s.extra < 8) {
    s.vel_x = 128;
    s.ang = p.yaw;
    s.extra = static_cast<int16_t>(s.extra + 1);
    move_sprite_clipped(i, cosine_of(p.yaw) >> 7, sine_of(p.yaw) >> 7, s.vel_z, MOVER_CLIP_MASK);
    s.ang = static_cast<int16_t>(2047 - p.yaw);
    replace_sprite(i);
  }
  return live_sprite(i);
}

void follow_camera_viewer(int16_t i, const PlayerState& p) {
  int32_t z = p.prev_z + PLAYER_EYE_HEIGHT;
  set_sprite_position(i, p.prev_x, p.prev_y, z);
  actor_states[i].prev_z = z;
  sprites[i].ang = p.prev_yaw;
}

// Marks the start of a stomp and does no damage here. The yrepeat limits, 33 and up against 31 and
// below, need a clear difference in size, and a stomp_timer already running is not restarted.
void squash_rival(PlayerState& p, const SpriteRecord& s, int16_t rival, int32_t d) {
  if (game_settings.player_count < 2 || !valid_player(rival)) return;
  int16_t r = players[rival].sprite;
  if (!live_sprite(r) || sprites[r].extra <= 0) return;
  if (s.yrepeat >= 33 && d <= 1399 && sprites[r].yrepeat <= 31 && p.stomp_timer == 0) {
    p.stomp_timer = 1;
    p.weapon_raise = -1;
    p.stomped_actor = r;
  }
}

// A living player in open space dies at once.
void die_of_space(int16_t i, int16_t player) {
  PlayerState& p = players[player];
  SpriteRecord& s = sprites[i];
  p.tint_color[0] = p.tint_color[1] = p.tint_color[2] = 48;
  p.tint_amount = 48;
  s.extra = 0;
  s.cstat |= SPRITE_INVISIBLE;
  spawn_debris_pieces(i, BLOOD_PICTURE, 8, local_player);
}

// The dead player's eye stays with the body and turns halfway to the killer.
void watch_killer(const SpriteRecord& s, PlayerState& p) {
  p.x = s.x;
  p.y = s.y;
  p.z = s.z - 5120;
  p.camera_sprite = -1;
  if (!live_sprite(p.killer_sprite)) return;
  const SpriteRecord& k = sprites[p.killer_sprite];
  int32_t a = angle_of_vector(k.x - s.x, k.y - s.y);
  // When the two angles lie on opposite sides of 1025 the difference is taken across angle zero.
  // With w 1900 and a 100, -1800 becomes 248, and half of it turns the yaw to 2024.
  int32_t w = p.yaw & 2047;
  int32_t difference = a - w;
  if (w >= 1025 && a < 1025) difference += 2048;
  if (w < 1025 && a >= 1025) difference -= 2048;
  p.yaw = static_cast<int16_t>((p.yaw + (difference >> 1)) & 2047);
}

// The script runs first and may delete the sprite, hence the live_sprite test before anything else
// touches it. Invulnerability refills the health before the living and dead cases part. The sprite
// takes the yaw last, after watch_killer may have turned it.
void move_own_sprite(int16_t i, int16_t player) {
  PlayerState& p = players[player];
  SpriteRecord& s = sprites[i];
  int16_t rival = player;
  int32_t d = 0;
  if (game_settings.player_count >= 2) rival = nearest_other_player(player, &d);
  nearest_rival_player = rival;
  run_actor_script(i, player, d);
  if (!live_sprite(i)) return;
  squash_rival(p, s, rival, d);
  if (game_settings.invulnerable) {
    s.extra = static_cast<int16_t>(max_health);
    s.cstat = 257;
    p.jetpack_charge = 1599;
  }
  if (s.extra > 0) {
    actor_states[i].hit_owner = i;
    if (!game_settings.invulnerable && (ceiling_is_sky(s.sector_index) || floor_is_sky(s.sector_index)))
      die_of_space(i, player);
  } else {
    watch_killer(s, p);
  }
  s.ang = p.yaw;
}

// vel_y holds the player's number here, not a speed, and a negative owner_sprite marks a double. A
// dead player skips the camera case and reaches watch_killer, which drops the camera.
void move_player_sprite(int16_t i) {
  SpriteRecord& s = sprites[i];
  int16_t player = s.vel_y;
  if (!valid_player(player) || !world_sector(s.sector_index)) return;
  const PlayerState& p = players[player];
  if (s.owner_sprite < 0) {
    if (!move_holographic_double(i, p)) return;
  } else if (s.extra > 0 && p.camera_sprite >= 0) {
    follow_camera_viewer(i, p);
  } else {
    move_own_sprite(i, player);
  }
  if (live_sprite(i) && world_sector(sprites[i].sector_index)) shade_toward_sector(sprites[i]);
}

void release_fallers(int16_t hitag) {
  for_each_on_status(STATUS_FALLERS, [&](int16_t k) {
    if (sprites[k].hitag != hitag) return;
    actor_states[k].script_temps[0] = 1;
    sprites[k].cstat &= static_cast<uint16_t>(~SPRITE_ONE_SIDED);
    if (picture_listed(HIDDEN_WHEN_RELEASED, sprites[k].picnum)) sprites[k].cstat |= SPRITE_INVISIBLE;
  });
}

// One hit from a listed picture must take all the health to release the group; otherwise the
// health is put back, so damage does not add up: 10 health hit for 6 is 10 again. The raised
// height and the saved angle apply just around apply_pending_hit and are undone whatever the hit
// did.
void hang(int16_t i) {
  SpriteRecord& s = sprites[i];
  s.z -= 4096;
  temp(i, 1) = s.ang;
  int16_t health = s.extra;
  int16_t hit = apply_pending_hit(i);
  if (hit >= 0 && picture_listed(RELEASING_HITS, hit) && s.extra <= 0) {
    release_fallers(s.hitag);
  } else {
    actor_states[i].hit_damage = 0;
    s.extra = health;
  }
  s.ang = static_cast<int16_t>(temp(i, 1));
  s.z += 4096;
}

// A positive lotag delays the fall, losing 3 per pass: 7 goes to 4, 1 and -2. The pass that
// reaches zero or below draws a sideways speed and an upward kick of 1024 to 2047; the fall starts
// on the next one.
void fall(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (s.lotag > 0) {
    s.lotag = static_cast<int16_t>(s.lotag - 3);
    if (s.lotag <= 0) {
      s.vel_x = static_cast<int16_t>((draw16() & 63) ^ 32);
      s.vel_z = static_cast<int16_t>(-(draw16() & 1023) - 1024);
    }
    return;
  }
  int32_t floor = sectors[s.sector_index].floor_height;
  if (s.vel_x >= 1) {
    s.vel_x = static_cast<int16_t>(s.vel_x - 8);
    move_by_velocity(i);
  }
  if (!world_sector(s.sector_index)) return;
  int32_t g = floor_is_sky(s.sector_index) ? 0
              : ceiling_is_sky(s.sector_index) ? gravity_constant / 6
                                               : gravity_constant;
  if (s.z < floor - 256) {
    s.vel_z = static_cast<int16_t>(std::min(s.vel_z + g, 6144));
    s.z += s.vel_z;
  }
  if (floor - s.z > 4095) return;
  // The count, 1 to 8, is drawn once before the loop, so the loop test itself uses up no random
  // numbers.
  int32_t pieces = 1 + (draw16() & 7);
  for (int32_t n = 0; n < pieces; ++n) throw_scrap_piece(i);
  delete_sprite(i);
}

void run_respawn_trigger(SpriteRecord& s, int16_t i) {
  if (s.extra == RESPAWN_DUE) {
    spawn_by_picture(i, s.hitag);
    delete_sprite(i);
  } else if (s.extra >= RESPAWN_TRIGGERED) {
    s.extra = static_cast<int16_t>(s.extra + 1);
  }
}

int32_t heard_distance(const SpriteRecord& listener, const SpriteRecord& s) {
  return approx_distance_3d(s.x - listener.x, s.y - listener.y, (s.z - listener.z) >> 4);
}

// With every voice on ambient sounds, the farthest one that is farther than
// this sprite gives its voice up; false when none is.
bool free_ambient_voice(int16_t i, const SpriteRecord& listener, int32_t d) {
  int16_t farther = -1;
  for_each_on_status(STATUS_AMBIENT, [&](int16_t j) {
    const SpriteRecord& o = sprites[j];
    if (j == i || o.picnum != AMBIENT_SOUND_PICTURE || o.lotag >= AMBIENT_LOTAG_LIMIT || temp(j, 0) != 1) return;
    // The first sprite in list order beyond d is kept; later ones are not compared with it.
    if (farther < 0 && heard_distance(listener, o) > d) farther = j;
  });
  if (farther < 0) return false;
  stop_voice_owned_by_sprite(sprites[farther].lotag, farther);
  return true;
}

// Temp 0 flips at the edge of the hitag distance, so the sound starts once on entering and stops
// once on leaving. If no voice can be freed the mark stays 0 and the next pass tries again.
void play_ranged_ambience(int16_t i, const SpriteRecord& listener) {
  SpriteRecord& s = sprites[i];
  int32_t d = heard_distance(listener, s);
  if (d < s.hitag && temp(i, 0) == 0) {
    if (ambient_sounds_started >= AMBIENT_VOICE_LIMIT && !free_ambient_voice(i, listener, d)) return;
    play_ambience_sound(s.lotag, i);
    temp(i, 0) = 1;
  } else if (d >= s.hitag && temp(i, 0) == 1) {
    // Cleared by hand, because ending the voice clears the mark just for some sounds and sectors.
    temp(i, 0) = 0;
    stop_voice_owned_by_sprite(s.lotag, i);
  }
}

// The delay runs on every machine; only the local player in the sector hears the sound.
void play_random_ambience(int16_t i) {
  SpriteRecord& s = sprites[i];
  temp(i, 4) -= 1;
  if (temp(i, 4) > 0) return;
  // Read outside the sector test, since the next delay depends on it whether or not the sound is
  // heard. As a signed value r can be negative, so delays range from 1 to 2079.
  int32_t r = static_cast<int16_t>(tic_random);
  if (valid_player(local_player) && players[local_player].current_sector == s.sector_index) {
    // A divisor of zero (high tag -1) is taken as one.
    uint32_t divisor = s.hitag + 1 == 0 ? 1u : static_cast<uint32_t>(s.hitag + 1);
    // With lotag 100, hitag 3 and r 10 the sound is 100 + 10 % 4, or 102.
    play_global_ambience_sound(static_cast<int32_t>(s.lotag + static_cast<uint32_t>(r) % divisor));
  }
  temp(i, 4) = 1040 + r % 1040;
}

void run_ambient_sound(int16_t i) {
  SpriteRecord& s = sprites[i];
  int32_t d = 0;
  PlayerState* nearest = numbered_player(find_nearest_player(i, &d));
  const SpriteRecord* listener = nearest && live_sprite(nearest->sprite) ? &sprites[nearest->sprite] : nullptr;
  if (s.lotag >= DISTANCE_TRIGGER_FIRST && s.lotag <= DISTANCE_TRIGGER_LAST) {
    temp(i, 0) = listener && approx_distance_2d(s.x - listener->x, s.y - listener->y) + 1 < s.hitag ? 1 : 0;
    return;
  }
  const Sector& sec = sectors[s.sector_index];
  if (s.lotag > 998 || !is_sound(s.lotag) || static_cast<uint16_t>(sec.lotag) > 8 ||
      sec.floor_height == sec.ceiling_height)
    return;
  if ((sound_flags[s.lotag] & SOUND_AMBIENT_RANGED) && listener) play_ranged_ambience(i, *listener);
  if (sound_flags[s.lotag] & SOUND_EVERYWHERE) play_random_ambience(i);
}

// The owner is the player's sprite, whose vel_y gives the player number. The dummy lasts while
// that player lives, has no crane_sprite and is in a sector of lotag 1. When it goes,
// splash_sprite is reset so that the player no longer refers to it.
void update_dummy_player(int16_t i) {
  SpriteRecord& s = sprites[i];
  int16_t owner = s.owner_sprite;
  PlayerState* p = live_sprite(owner) ? numbered_player(sprites[owner].vel_y) : nullptr;
  bool stays = p && p->crane_sprite < 0 && world_sector(p->current_sector) &&
               sectors[p->current_sector].lotag == 1 && sprites[owner].extra > 0;
  if (!stays) {
    if (p) p->splash_sprite = -1;
    delete_sprite(i);
    return;
  }
  const Sector& sec = sectors[s.sector_index];
  if (p->feet_on_floor && p->on_warp_sector == 1) {
    s.cstat = 257;
    s.z = sec.ceiling_height + 6912;
    s.ang = p->yaw;
    temp(i, 0) = temp(i, 0) >= 8 ? 0 : temp(i, 0) + 1;
  } else {
    s.cstat = SPRITE_INVISIBLE;
    if (sec.lotag != 2) s.z = sec.floor_height;
  }
  // Shifted by the player's own step, which keeps the horizontal offset between player and dummy
  // the same.
  s.x += p->x - p->prev_x;
  s.y += p->y - p->prev_y;
  replace_sprite(i);
}

}  // namespace

void move_player_sprites() {
  StatusListWalk walk(STATUS_PLAYERS);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) move_player_sprite(i);
}

// Temp 0 selects the state; values other than 0 and 1 leave the sprite alone.
void move_falling_sprites() {
  StatusListWalk walk(STATUS_FALLERS);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    if (!world_sector(sprites[i].sector_index)) continue;
    if (temp(i, 0) == 0) {
      hang(i);
    } else if (temp(i, 0) == 1) {
      fall(i);
    }
  }
}

void move_ambient_sound_sprites() {
  StatusListWalk walk(STATUS_AMBIENT);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    SpriteRecord& s = sprites[i];
    if (!world_sector(s.sector_index)) continue;
    if (s.picnum == RESPAWN_TRIGGER_PICTURE) run_respawn_trigger(s, i);
    if (s.picnum == AMBIENT_SOUND_PICTURE) run_ambient_sound(i);
  }
}

void update_dummy_players() {
  StatusListWalk walk(STATUS_DUMMY_PLAYERS);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    if (world_sector(sprites[i].sector_index)) update_dummy_player(i);
  }
}

}  // namespace tolmar
