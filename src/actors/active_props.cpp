// The built-in props of the active actors: the destructible machines, the
// camera, the rolling balls and the shootable targets.
#include <cstdlib>

#include "actors/active_actors_internal.h"
#include "actors/actor_math.h"
#include "actors/actor_services.h"
#include "actors/actors.h"
#include "actors/damage.h"
#include "actors/debris.h"
#include "actors/effector_services.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/input_record.h"
#include "actors/movement.h"
#include "actors/movement_internal.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "actors/sprite_walk.h"
#include "engine/clip_move.h"
#include "engine/engine_math.h"
#include "engine/world.h"

namespace tolmar {

namespace {

constexpr int32_t ZAP_PLAYER_SOUND = 211;
constexpr int32_t ZAP_SOUND = 21;
constexpr int32_t MACHINE_REACH = 4095;
constexpr int32_t MACHINE_BLAST_RADIUS = 4096;
constexpr int32_t MACHINE_BURST = 16;
constexpr int32_t MACHINE_HIT_BURST = 32;
constexpr int32_t CAMERA_BURST = 5;
constexpr int32_t TARGET_FLIP_TICKS = 60;
constexpr uint16_t TARGET_FLIPPED = 0x20;

// Status-6 master switches (picture 8) of the tag that are not armed yet
// are armed.
template <typename Match>
void arm_master_switches_where(Match match) {
  for_each_on_status(STATUS_STANDING, [&](int16_t j) {
    const SpriteRecord& s = sprites[j];
    if (s.picnum == MASTER_SWITCH_PICTURE && s.vel_y == 0 && match(s)) sprites[j].vel_y = 1;
  });
}

// A destroyed machine leaves its wreck and hides its parts; the effectors of
// its sector that spun with it (low tag 1) lose their tags.
void wreck_machine_sector(int16_t i) {
  for_each_sprite_in_sector(sprites[i].sector_index, [](int16_t j) {
    SpriteRecord& s = sprites[j];
    if (s.picnum == EFFECTOR_PICTURE && s.lotag == 1) s.lotag = s.hitag = -1;
    else if (s.picnum == MACHINE_PICTURE) s.picnum = MACHINE_WRECK_PICTURE;
    else if (s.picnum == MACHINE_PART_PICTURE || s.picnum == SECOND_MACHINE_PART_PICTURE) s.cstat = 0x8000;
    else if (s.picnum == SECOND_MACHINE_PICTURE) s.picnum = SECOND_MACHINE_WRECK_PICTURE;
  });
}

// A player near the machine may be zapped, one time in sixteen.
void zap_near_player(int16_t i) {
  int32_t distance = 0;
  int16_t p = find_nearest_player(i, &distance);
  int64_t* t = temps(i);
  t[2] = (t[2] + 1) & 3;
  if (distance > MACHINE_REACH) {
    t[3] = 0;
    return;
  }
  if (((draw_random() >> 16) & 0xF0) == 0 && valid_player(p) && sprite_slot(players[p].sprite)) {
    PlayerState& player = players[p];
    if (sound_cache[ZAP_PLAYER_SOUND].playing == 0) play_sprite_sound(ZAP_PLAYER_SOUND, player.sprite);
    play_sprite_sound(ZAP_SOUND, i);
    sprites[player.sprite].extra = static_cast<int16_t>(sprites[player.sprite].extra - 1);
    player.tint_color[0] = 32;
    player.tint_color[1] = 0;
    player.tint_color[2] = 0;
    player.tint_amount = 32;
  }
  t[0] += 128;
  if (t[3] == 0) t[3] = 1;
}

// The first sprite of the sector other than the machine goes, unless it is
// a player's: the machine never takes a player away.
void delete_first_other_in_sector(int16_t i) {
  int16_t first = -1;
  for_each_sprite_in_sector(sprites[i].sector_index, [&](int16_t j) {
    if (first < 0 && j != i) first = j;
  });
  if (first >= 0 && sprites[first].statnum != STATUS_PLAYERS && sprites[first].picnum != PLAYER_PICTURE) {
    delete_sprite(first);
  }
}

// One tick of the explosion: scrap from a random height inside the sector.
void explode_machine(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t* t = temps(i);
  t[1] += 1;
  t[4] = s.z;
  const Sector& sec = sectors[s.sector_index];
  int32_t gap = sec.floor_height - sec.ceiling_height;
  int32_t r = static_cast<int32_t>(draw_random() >> 16);
  // A sector with no height has nothing to draw from: the floor it is.
  s.z = gap == 0 ? sec.floor_height : sec.floor_height - r % gap;
  if (t[1] == 4 || t[1] == 7 || t[1] == 10 || t[1] == 15) delete_first_other_in_sector(i);
  if (t[1] == 3) {
    int32_t v = 4 * startup_values;
    radius_damage(i, MACHINE_BLAST_RADIUS, v, v, v, v);
    int16_t tag = s.hitag;
    arm_master_switches_where([tag](const SpriteRecord& m) { return m.hitag == tag; });
  }
  spawn_burst_pieces(i, MACHINE_BURST);
  s.z = static_cast<int32_t>(t[4]);
  t[4] = 0;
}

}  // namespace

bool move_destructible_machine(int16_t i) {
  int64_t* t = temps(i);
  if (t[4] == 1) {
    wreck_machine_sector(i);
    return false;
  }
  if (t[1] >= 20) {
    t[4] = 1;
    return false;
  }
  zap_near_player(i);
  if (t[1] != 0) {
    explode_machine(i);
  } else if (apply_pending_hit(i) >= 0) {
    spawn_burst_pieces(i, MACHINE_HIT_BURST);
    if (sprites[i].extra < 0) t[1] = 1;
  }
  return false;
}

bool move_camera(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t* t = temps(i);
  if (t[0] != 0) return false;
  t[1] += 8;
  if (breakable_props != 0 && apply_pending_hit(i) >= 0) {
    t[0] = 1;
    s.cstat = 0x8000;
    spawn_burst_pieces(i, CAMERA_BURST);
    return false;
  }
  int32_t h = s.hitag;
  if (h <= 0) return false;
  int64_t sweep = t[1];
  int32_t turn = 8;
  if (sweep < h) turn = 8;
  else if (sweep < 3 * h) turn = -8;
  else if (sweep < 4 * h) turn = 8;
  else t[1] = 8, turn = 16;
  s.ang = static_cast<int16_t>((s.ang + turn) & 2047);
  return false;
}

bool move_shootable_target(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t* t = temps(i);
  if (s.cstat & TARGET_FLIPPED) {
    if (++t[0] > TARGET_FLIP_TICKS) {
      t[0] = 0;
      s.cstat = 0x191;
      s.extra = 1;
    }
    return false;
  }
  if (apply_pending_hit(i) < 0) return false;
  s.cstat = 0xA0;
  bool solved = true;
  for_each_on_status(STATUS_ACTORS, [&](int16_t j) {
    const SpriteRecord& o = sprites[j];
    if (o.lotag != s.lotag || o.picnum != s.picnum) return;
    bool flipped = (o.cstat & TARGET_FLIPPED) != 0;
    if ((o.hitag == 0) == flipped) solved = false;
  });
  if (!solved) return false;
  effector_services().fire_activators_by_tag(s.lotag, -1);
  effector_services().toggle_force_fields(i, s.lotag);
  int16_t tag = s.lotag;
  arm_master_switches_where([tag](const SpriteRecord& m) { return m.lotag == tag; });
  return false;
}

}  // namespace tolmar
