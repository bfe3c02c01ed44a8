// The small built-in behaviours of the active actors: the wandering
// critter, the rising capsule, the floor-to-ceiling columns, the shell burst
// and the respawn markers.
#include <algorithm>

#include "actors/active_actors_internal.h"
#include "actors/actor_math.h"
#include "actors/actors.h"
#include "actors/debris.h"
#include "actors/gamedef_tables.h"
#include "actors/movement.h"
#include "actors/movement_internal.h"
#include "actors/pictures.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/world.h"

namespace tolmar {

namespace {

constexpr int32_t CRITTER_SOUND = 247;
constexpr int32_t CAPSULE_SOUND = 232;
constexpr int32_t CAPSULE_BURST_SOUND = 9;
constexpr int32_t CAPSULE_LIFETIME = 208;
constexpr int32_t CAPSULE_BURST = 32;
constexpr uint8_t CAPSULE_QUAKE = 16;
constexpr int16_t CRITTER_TOP_SPEED = 128;
constexpr int32_t SHELL_FALL_LIMIT = 6144;
constexpr int32_t SHELL_GRAVITY = 192;
constexpr int64_t SHELL_HITS_TO_SCATTER = 11;
constexpr int64_t SHELL_SCATTER_TICKS = 64;

// Along its angle at its own speeds, as the critter and the capsule go.
int32_t move_ahead(int16_t i) {
  const SpriteRecord& s = sprites[i];
  return move_sprite_clipped(i, (cosine_of(s.ang) * s.vel_x) >> 14, (sine_of(s.ang) * s.vel_x) >> 14, s.vel_z,
                             MOVER_CLIP_MASK);
}

}  // namespace

// t[0] counts blocked moves and a clear one does not reset it, so the critter turns away from its
// first obstacle and is deleted at the second, however far apart they are.
bool move_wandering_critter(int16_t i) {
  actor_fall(i);
  int32_t blocked = move_ahead(i);
  SpriteRecord& s = sprites[i];
  int64_t* t = temps(i);
  int32_t heading;
  if (blocked != 0) {
    if (++t[0] > 1) {
      delete_sprite(i);
      return false;
    }
    heading = engine_random() & 2047;
  } else {
    // This draw is made on each clear tick, whether or not the sound plays. Skipping it would
    // shift the later draws of the shared generator and put machines out of step.
    if ((engine_random() & 0xFF) < 3) play_sprite_sound(CRITTER_SOUND, i);
    // With t[0] at 0 the sine term is 0, so together with the last adjustment below the turn lies
    // between -21 (0 - 15 + 0 - 6) and 13 (31 - 15 + 3 - 6). After one collision the sine term
    // adds a fixed amount.
    heading = s.ang + (engine_random() & 31) + (sine_of(static_cast<int32_t>(256 * (t[0] & 7))) >> 11) - 15;
  }
  if (s.vel_x < CRITTER_TOP_SPEED) s.vel_x = static_cast<int16_t>(s.vel_x + 2);
  // The mask also brings a negative heading back into range: -10 becomes 2038.
  s.ang = static_cast<int16_t>((heading + (engine_random() & 3) - 6) & 2047);
  return true;
}

bool move_rising_capsule(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t* t = temps(i);
  s.z += s.vel_z;
  if (++t[0] == 4) play_sprite_sound(CAPSULE_SOUND, i);
  if (t[0] > CAPSULE_LIFETIME) {
    // The pieces are spawned from this sprite, so the deletion comes last, and the false keeps the
    // script off the freed slot.
    play_global_sound(CAPSULE_BURST_SOUND);
    spawn_burst_pieces(i, CAPSULE_BURST);
    quake_timer = CAPSULE_QUAKE;
    delete_sprite(i);
    return false;
  }
  if ((t[0] & 3) == 0) spawn_by_picture(i, EXPLOSION_PICTURE);
  // Its vertical speed acts twice a tick: once above and once in the move.
  move_ahead(i);
  return true;
}

bool move_floor_to_ceiling_column(int16_t i) {
  get_floor_ceiling_under(i);
  const ActorState& a = actor_states[i];
  SpriteRecord& s = sprites[i];
  // The clamp keeps the height within a byte, as yrepeat would otherwise wrap round.
  int32_t h = std::clamp((a.floor_under - a.ceiling_under) >> 9, 0, 255);
  int32_t half = h >> 1;
  s.yrepeat = static_cast<uint8_t>(h);
  // Taller columns are thinner: a gap of 8192 gives h 16, half 8 and a width of 17. From half 17
  // on the width stays at 8.
  s.xrepeat = static_cast<uint8_t>(half >= 18 ? 8 : 25 - half);
  s.z = a.floor_under;
  return false;
}

namespace {

// The burst's pieces: eight rings of sixteen, from level to straight down.
void throw_shells(int16_t i) {
  // At e = 0 a piece has only vertical speed, at 512 only forward speed, and past 512 its vertical
  // speed turns negative.
  for (int32_t e = 0; e <= 896; e += 128) {
    for (int32_t k = 0; k < 16; ++k) {
      int16_t j = spawn_by_picture(i, SHELL_BURST_PICTURE);
      if (j < 0) continue;
      SpriteRecord& piece = sprites[j];
      piece.cstat = 0x181;
      piece.clipdist = 64;
      piece.ang = static_cast<int16_t>(k * 128);
      piece.vel_z = static_cast<int16_t>(cosine_of(e) >> 5);
      piece.vel_x = static_cast<int16_t>((-sine_of(e)) >> 9);
      piece.owner_sprite = i;
    }
  }
}

}  // namespace

bool move_shell_burst(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t* t = temps(i);
  // vel_y serves as the mark that the pieces are out, so they are thrown once.
  if (s.vel_y == 0) {
    s.vel_y = 1;
    throw_shells(i);
  }
  // While t[3] runs, the burst falls, with z growing downwards and held at the floor, and the hits
  // in t[2] are no longer looked at.
  if (t[3] > 0) {
    if (s.vel_z < SHELL_FALL_LIMIT) s.vel_z = static_cast<int16_t>(s.vel_z + SHELL_GRAVITY);
    s.z = std::min(s.z + s.vel_z, sectors[s.sector_index].floor_height);
    if (--t[3] == 0) {
      delete_sprite(i);
      return false;
    }
  } else if (t[2] >= SHELL_HITS_TO_SCATTER) {
    for_each_on_status(STATUS_EFFECTS, [i](int16_t j) {
      if (sprites[j].picnum == SHELL_BURST_PICTURE && sprites[j].owner_sprite == i) {
        // Each piece gets its own count from 1 to 64, so they do not all react on the same tick.
        actor_states[j].script_temps[1] = 1 + (engine_random() & 63);
      }
    });
    t[3] = SHELL_SCATTER_TICKS;
  }
  return false;
}

bool move_respawn_marker(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t* t = temps(i);
  if (++t[0] > respawn_delay) {
    delete_sprite(i);
    return false;
  }
  // With a delay of 768 the middle picture shows from tick 384 and the last one from 577. On tick
  // 576 neither test holds and the picture stays as it was.
  int32_t middle = respawn_delay / 2;
  int32_t last = middle + respawn_delay / 4;
  if (t[0] >= middle && t[0] < last) s.picnum = RESPAWN_MARKER_MIDDLE_PICTURE;
  else if (t[0] > last) s.picnum = RESPAWN_MARKER_LAST_PICTURE;
  actor_fall(i);
  return true;
}

}  // namespace tolmar
