// Spawning by picture: the entry, the reset of a map sprite, the map's wall
// and floor sprites, the script header and the scripted default; the
// families of pictures live in the spawn_*.cpp files beside this one.
#include "spawn.h"

#include <algorithm>
#include <iterator>

#include "actor_math.h"
#include "effectors.h"
#include "game_settings.h"
#include "gamedef.h"
#include "gamedef_tables.h"
#include "movement.h"
#include "movement_internal.h"
#include "pictures.h"
#include "player_record.h"
#include "spawn_internal.h"
#include "engine/clip_move.h"

namespace tolmar {

int32_t effector_wall_dx[EFFECTOR_OFFSET_COUNT];
int32_t effector_wall_dy[EFFECTOR_OFFSET_COUNT];
int32_t spawn_serial = 0;

namespace {

constexpr int16_t FALLER_STATUS = 12;
constexpr uint16_t BLOCKING_AND_HITTABLE = SPRITE_BLOCKS_MOVEMENT | SPRITE_HITTABLE;
// Wall and floor sprites of these pictures are set up like any other.
constexpr int16_t ALIGNED_BY_PICTURE[] = {499, 502, 2566, 4359, 4361, 4397, 4502, 546, 547, 548, 549};
// Wall switches that keep their remap in every game.
constexpr int16_t KEYED_SWITCHES[] = {130, 170};

// A map sprite starts with a fresh record of its own; hit_angle is kept.
void reset_map_actor(int16_t i) {
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  a.hit_weapon_picture = s.picnum;
  a.sleep_timer = 0;
  a.hit_damage = -1;
  a.prev_x = s.x;
  a.prev_y = s.y;
  a.prev_z = s.z;
  a.hit_owner = i;
  s.owner_sprite = i;
  a.floor_probe_countdown = 0;
  if (sector_in_world(s.sector_index)) {
    a.floor_under = sectors[s.sector_index].floor_height;
    a.ceiling_under = sectors[s.sector_index].ceiling_height;
  }
  a.target_x = 0;
  a.target_y = 0;
  a.move_result = 0;
  a.saved_palette = 0;
  a.stay_sector = -1;
  a.shown_picture = 0;
  std::fill(std::begin(a.script_temps), std::end(a.script_temps), 0);
}

// A wall switch: removed from single-player and cooperative games when a
// remap marks it for other modes, else made solid and plain.
void set_up_wall_switch(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  bool keyed = picture_listed(KEYED_SWITCHES, s.picnum);
  if (!keyed && s.remap != 0 && (single_player() || cooperative())) {
    hide_sprite(s);
    s.lotag = 0;
    s.hitag = 0;
    s.cstat = 0;
    return;
  }
  s.cstat |= BLOCKING_AND_HITTABLE;
  if (!keyed) s.remap = 0;
}

// Wall and floor sprites of the map: true when their set-up ends here.
bool set_up_aligned_map_sprite(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (picture_listed(ALIGNED_BY_PICTURE, s.picnum) || (s.cstat & SPRITE_ALIGN_MASK) == 0) return false;
  if (s.shade == 127) return true;
  if ((s.cstat & SPRITE_ALIGN_WALL) && picture_is_wall_switch(t.i)) {
    set_up_wall_switch(t);
    return true;
  }
  if (s.hitag == 0) return false;
  to_status(t, FALLER_STATUS);
  s.cstat |= BLOCKING_AND_HITTABLE;
  s.extra = static_cast<int16_t>(startup_values);
  return true;
}

void set_up_scripted_enemy(const SpawnTarget& t, uint8_t kind) {
  SpriteRecord& s = t.s();
  ActorState& a = t.a();
  if (game_settings.no_enemies == 1) return hide_to(t, STATUS_EFFECTS);
  actor_fall(t.i);
  if (kind & 2) a.stay_sector = s.sector_index;
  count_enemy();
  s.clipdist = 80;
  a.sleep_timer = 0;
  if (t.map) return to_status(t, STATUS_DORMANT);
  // A respawned enemy comes back in its trigger's colours.
  if (t.parent_picture() == RESPAWN_TRIGGER_PICTURE) {
    s.remap = t.p().remap;
    a.saved_palette = t.p().remap;
  }
  to_status(t, STATUS_ACTORS);
  s.ang = t.p().ang;
}

// Pictures of the script without a set-up of their own.
void set_up_scripted(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (!actor_header_of(s.picnum)) return;
  if (t.map && s.lotag > game_settings.skill) return hide_to(t, STATUS_EFFECTS);
  if (s.xrepeat == 0 || s.yrepeat == 0) s.xrepeat = s.yrepeat = 1;
  uint8_t kind = (s.picnum >= 0 && s.picnum < MAX_TILES) ? actor_kind_by_picture[s.picnum] : 0;
  if (kind & 3) return set_up_scripted_enemy(t, kind);
  s.clipdist = 40;
  s.owner_sprite = t.i;
  to_status(t, STATUS_ACTORS);
  t.a().sleep_timer = 0;
  if (!t.map) s.ang = t.p().ang;
}

void set_up_by_picture(const SpawnTarget& t) {
  if (t.s().picnum == EFFECTOR_PICTURE) return setup_sector_effector(t.i);
  if (spawn_marker(t) || spawn_pickup(t) || spawn_prop(t) || spawn_effect(t) || spawn_builtin_enemy(t)) return;
  set_up_scripted(t);
}

}  // namespace

int32_t spawn_draw() { return static_cast<int32_t>(draw_random() >> 16); }

bool single_player() { return game_settings.player_count < 2; }
bool cooperative() { return game_settings.game_mode == 1; }

void hide_sprite(SpriteRecord& s) {
  s.xrepeat = 0;
  s.yrepeat = 0;
}

void hide_to(const SpawnTarget& t, int16_t status) {
  hide_sprite(t.s());
  to_status(t, status);
}

void to_status(const SpawnTarget& t, int16_t status) { move_sprite_to_status(t.i, status); }

bool single_player_rule(const SpawnTarget& t) {
  if (!single_player() || t.s().remap == 0) return false;
  hide_to(t, STATUS_EFFECTS);
  return true;
}

bool skill_rule(const SpawnTarget& t) {
  if (t.s().lotag <= game_settings.skill) return false;
  hide_to(t, STATUS_EFFECTS);
  return true;
}

// Every player record counts it, whichever machine runs the level: each
// player's statistics show the level's total, and the records stay alike.
void count_enemy() {
  for (PlayerState& p : players) p.enemies_total = static_cast<uint8_t>(p.enemies_total + 1);
}

int16_t spawn_by_picture(int16_t parent, int16_t picture_or_sprite) {
  SpawnTarget t{};
  if (parent >= 0) {
    if (!sprite_slot(parent)) return -1;
    const SpriteRecord& p = sprites[parent];
    int16_t i = create_sprite(p.sector_index, p.x, p.y, p.z, picture_or_sprite, 0, 0, 0, 0, 0, 0, parent, 0);
    if (i < 0) return -1;
    actor_states[i].hit_weapon_picture = p.picnum;
    t = {i, parent, false};
  } else {
    int16_t i = picture_or_sprite;
    if (!sprite_slot(i) || sprites[i].statnum == FREE_LIST) return -1;
    t = {i, -1, true};
    reset_map_actor(i);
    if (set_up_aligned_map_sprite(t)) return i;
    if (sprites[i].cstat & SPRITE_BLOCKS_MOVEMENT) sprites[i].cstat |= SPRITE_HITTABLE;
    take_actor_header(i, HeaderFor::map_sprite);
  }
  set_up_by_picture(t);
  return t.i;
}

}  // namespace tolmar
