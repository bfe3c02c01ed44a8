// The script's commands on the running actor itself, and those that call
// into spawning, damage, debris, sounds and the sector operations.
#include <cstdio>

#include "actor_math.h"
#include "actor_seams.h"
#include "actor_services.h"
#include "damage.h"
#include "debris.h"
#include "game_settings.h"
#include "gamedef_tables.h"
#include "movement.h"
#include "pictures.h"
#include "script_internal.h"
#include "engine/clip_move.h"
#include "engine/probes.h"
#include "engine/tiles.h"
#include "sound_voices.h"
#include "spawn.h"

namespace tolmar {

namespace {

// Takes eleven bits from the upper half of one draw, an angle from 0 to 2047.
void set_random_angle() { me().ang = static_cast<int16_t>((draw_random() >> 16) & 0x7FF); }

// Moves by one unit a call and stops exactly on the goal: 30 toward 32 gives 31, then 32.
int16_t step_toward(int16_t value, ScriptCell goal) {
  if (goal == value) return value;
  return static_cast<int16_t>(value + (goal > value ? 1 : -1));
}

// Landing after a 'fall': a hard landing hurts (or bursts) what falls, a
// softer one shakes it out of the walls; water swallows most things a little.
void land(SpriteRecord& s, ActorState& a) {
  // Rest height is 256 above the floor, the same margin run_fall tests before it calls this.
  s.z = a.floor_under - 256;
  if (sprite_is_enemy(s) || (s.picnum == PLAYER_PICTURE && s.owner_sprite >= 0)) {
    // A hard landing matters here only when strength is already below 2; a stronger faller can
    // still reach the softer case below.
    if (s.vel_z >= 3085 && s.extra < 2) {
      bool spared = s.remap == 1 || s.picnum == SENTRY_PICTURE || (s.picnum == PLAYER_PICTURE && s.extra == 1);
      if (!spared) {
        spawn_debris_pieces(interp_actor, BLOOD_PICTURE, 15, interp_player);
        play_sprite_sound(69, interp_actor);
        spawn_by_picture(interp_actor, BLOOD_POOL_PICTURE);
      }
      // Spared ones skip the blood but are given this hit too: one point of damage with the crush
      // picture as its weapon.
      a.hit_weapon_picture = CRUSH_PICTURE;
      a.hit_damage = 1;
      s.vel_z = 0;
    } else if (s.vel_z > 2048 && sectors[s.sector_index].lotag != 1) {
      // The push works on a copy of the sector, so the sprite's own sector changes only through
      // move_sprite_to_sector, and only for a sector that exists.
      int16_t sector = s.sector_index;
      push_out_of_walls(&s.x, &s.y, s.z, &sector, 128, 1024, 1024, MOVER_CLIP_MASK);
      if (sector_in_world(sector) && sector != s.sector_index) move_sprite_to_sector(interp_actor, sector);
      play_sprite_sound(158, interp_actor);
    }
  }
  // In a sector tagged 1 most things are set 6144 lower and keep their falling speed; elsewhere
  // the speed is cleared.
  if (sectors[s.sector_index].lotag == 1) {
    if (s.picnum != HEAVY_PICTURE && s.picnum != SENTRY_PICTURE && s.picnum != LAMP_HOUND_PICTURE) s.z += 6144;
  } else {
    s.vel_z = 0;
  }
}

// The second velocity of each piece that a certain prop leaves, in turn.
constexpr int16_t PROP_PIECE_KINDS[14] = {23, 22, 42, 44, 44, 57, 54, 53, 55, 44, 44, 23, 44, 24};

// One debris piece; its nine (or eight) draws are taken even when the sprite
// table is full, and then the piece is left out.
void throw_piece(const SpriteRecord& s, int16_t picture, bool prop_pieces, int32_t k) {
  int16_t chosen = picture;
  // One of three neighbouring pictures is drawn, which is the ninth draw; prop pieces keep the
  // given picture and take eight.
  if (!prop_pieces) chosen = static_cast<int16_t>(picture + (draw_random() >> 16) % 3);
  int32_t dx = static_cast<int32_t>((draw_random() >> 16) & 0xFF) - 128;
  int32_t dy = static_cast<int32_t>((draw_random() >> 16) & 0xFF) - 128;
  // From 2048 to 10239 above the actor, as heights grow downward.
  int32_t dz = -static_cast<int32_t>((draw_random() >> 16) & 0x1FFF) - 2048;
  // Each size falls between 32 and 47, because bit 0x20 is forced on over four random bits.
  uint8_t xr = static_cast<uint8_t>(((draw_random() >> 16) & 0xF) | 0x20);
  uint8_t yr = static_cast<uint8_t>(((draw_random() >> 16) & 0xF) | 0x20);
  int16_t angle = static_cast<int16_t>((draw_random() >> 16) & 0x7FF);
  int16_t xvel = static_cast<int16_t>(((draw_random() >> 16) & 0x7F) + 32);
  int16_t zvel = static_cast<int16_t>(-static_cast<int32_t>((draw_random() >> 16) & 0x7FF));
  if (sprite_table_full()) return;
  int16_t j = create_sprite(s.sector_index, s.x + dx, s.y + dy, s.z + dz, chosen, s.shade, xr, yr, angle, xvel,
                            zvel, interp_actor, STATUS_EFFECTS);
  if (j < 0) return;
  // The kind goes by the piece's number, repeating after 14; ordinary debris is marked with -1.
  sprites[j].vel_y = prop_pieces ? PROP_PIECE_KINDS[k % 14] : static_cast<int16_t>(-1);
  sprites[j].remap = s.remap;
}

// The respawn-tag objects whose pieces name the picture they bring back.
constexpr int16_t RESPAWNING_BY_SECOND_VELOCITY[] = {603,  753,  1294, 1312, 1317, 1321, 1323,
                                                     1325, 1334, 1336, 1395, 3450, 4864};

bool respawns_by_second_velocity(int16_t picture) { return picture_listed(RESPAWNING_BY_SECOND_VELOCITY, picture); }

// The sector tags that a script may operate from inside a plain sector.
bool operable_sector_tag(int16_t lotag, const Sector& sec) {
  // Only the low byte names the kind of sector; the full tag is tested afterwards and refused from
  // 0x4000 up.
  switch (lotag & 0xFF) {
    case 9: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23: case 25:
    case 26: case 29:
      break;
    default:
      return false;
  }
  if (lotag >= 0x4000) return false;
  // Kind 23 may be operated at any time, the others only while shut, with floor and ceiling at the
  // same height.
  return (lotag & 0xFF) == 23 || sec.floor_height == sec.ceiling_height;
}

bool sector_holds_activator(int16_t sector) {
  int32_t guard = 0;
  // The guard ends the walk even if the list links back on itself.
  for (int16_t i = sector_list_head[sector]; sprite_slot(i) && guard <= MAX_SPRITES; i = sector_list_next[i], ++guard) {
    if (sprites[i].picnum == ACTIVATOR_PICTURE) return true;
  }
  return false;
}

}  // namespace

void run_action(const ScriptCell* v) {
  // Zero is accepted and means no action; any other value must point at a whole definition, or the
  // running action goes on untouched.
  if (v[0] != 0 && !valid_definition(v[0], ACTION_DEF_CELLS)) return;
  interp_temps[TEMP_ACTION] = v[0];
  // Count and frame offset restart together, so the new action begins at its beginning.
  interp_temps[TEMP_ACTION_COUNT] = 0;
  interp_temps[TEMP_FRAME_OFFSET] = 0;
}

void run_ai(const ScriptCell* v) {
  // Unlike run_action and run_move, zero gets no exemption here and has to pass the same check.
  if (!valid_definition(v[0], AI_DEF_CELLS)) return;
  const ScriptCell* def = &script_cells[v[0]];
  interp_temps[TEMP_AI] = v[0];
  // A definition holds the action, the move and the move flags in that order. The flags are kept
  // in the sprite's hitag, where run_move puts them too.
  interp_temps[TEMP_ACTION] = def[0];
  interp_temps[TEMP_MOVE] = def[1];
  me().hitag = low16(def[2]);
  interp_temps[TEMP_COUNTER] = 0;
  interp_temps[TEMP_ACTION_COUNT] = 0;
  interp_temps[TEMP_FRAME_OFFSET] = 0;
  if (def[2] & MOVE_RANDOM_ANGLE) set_random_angle();
}

void run_move(const ScriptCell* v) {
  if (v[0] != 0 && !valid_definition(v[0], MOVE_DEF_CELLS)) return;
  // Only the general counter restarts; the action and its animation carry on across a change of
  // move.
  interp_temps[TEMP_COUNTER] = 0;
  interp_temps[TEMP_MOVE] = v[0];
  me().hitag = low16(v[1]);
  if (v[1] & MOVE_RANDOM_ANGLE) set_random_angle();
}

void run_count(const ScriptCell* v) { interp_temps[TEMP_COUNTER] = v[0]; }
void run_resetcount(const ScriptCell*) { interp_temps[TEMP_COUNTER] = 0; }
void run_resetactioncount(const ScriptCell*) { interp_temps[TEMP_ACTION_COUNT] = 0; }
void run_strength(const ScriptCell* v) { me().extra = low16(v[0]); }
// The sum is cut to 16 bits with no limit applied, so strength may go below zero.
void run_addstrength(const ScriptCell* v) { me().extra = static_cast<int16_t>(me().extra + v[0]); }
void run_cstat(const ScriptCell* v) { me().cstat = static_cast<uint16_t>(v[0]); }
// Adds bits to those already set, where run_cstat replaces the whole value.
void run_cstator(const ScriptCell* v) { me().cstat = static_cast<uint16_t>(me().cstat | v[0]); }
void run_clipdist(const ScriptCell* v) { me().clipdist = static_cast<uint8_t>(v[0]); }

void run_sizeat(const ScriptCell* v) {
  me().xrepeat = static_cast<uint8_t>(v[0]);
  me().yrepeat = static_cast<uint8_t>(v[1]);
}

void run_sizeto(const ScriptCell* v) {
  SpriteRecord& s = me();
  const ActorState& a = my_state();
  s.xrepeat = static_cast<uint8_t>(step_toward(s.xrepeat, v[0]));
  int32_t height = valid_picture(s.picnum) ? tile_height[s.picnum] : 0;
  // Height may step when it is to shrink, when a player is still below 36, or when the picture
  // fits: 56 pixels at repeat 40 need a gap above 64 * 40 * 4 = 10240. Width has no such limit.
  bool may_grow = v[1] < s.yrepeat || (s.picnum == PLAYER_PICTURE && s.yrepeat < 36) ||
                  (height + 8) * s.yrepeat * 4 < a.floor_under - a.ceiling_under;
  if (may_grow) s.yrepeat = static_cast<uint8_t>(step_toward(s.yrepeat, v[1]));
}

void run_spritepal(const ScriptCell* v) {
  SpriteRecord& s = me();
  // The old remap is kept for run_getlastpal. A player's isn't, since his own colour is in his
  // record. A second call in a row overwrites the first remap saved.
  if (s.picnum != PLAYER_PICTURE) my_state().saved_palette = s.remap;
  s.remap = static_cast<uint8_t>(v[0]);
}

void run_getlastpal(const ScriptCell*) {
  SpriteRecord& s = me();
  if (s.picnum == PLAYER_PICTURE) {
    // A bad player number leaves both the remap and the saved palette as they were.
    if (!valid_player(s.vel_y)) return;
    s.remap = players[s.vel_y].color_palette;
  } else {
    s.remap = static_cast<uint8_t>(my_state().saved_palette);
  }
  my_state().saved_palette = 0;
}

void run_cactor(const ScriptCell* v) {
  if (valid_picture(v[0])) me().picnum = low16(v[0]);
}

void run_sleeptime(const ScriptCell* v) { my_state().sleep_timer = low16(v[0]); }
// Nothing is deleted here; the stop value only tells the interpreter, so the actor's sprite still
// exists when this returns.
void run_killit(const ScriptCell*) { interp_stop = INTERP_DELETE; }
void run_debug(const ScriptCell* v) { std::printf("%d\n", low32(v[0])); }
void run_nullop(const ScriptCell*) {}

void run_fall(const ScriptCell*) {
  SpriteRecord& s = me();
  ActorState& a = my_state();
  s.offset_x = 0;
  s.offset_y = 0;
  if (!sector_in_world(s.sector_index)) return;
  int32_t g = gravity_in_sector(s.sector_index);
  // Flat floors are probed every seventh call, as the countdown runs from 6 to 0; a sloped floor
  // is probed each time, because its height changes with position.
  if (a.floor_probe_countdown == 0 || (sectors[s.sector_index].floor_flags & SURFACE_SLOPED)) {
    get_floor_ceiling_under(interp_actor);
    a.floor_probe_countdown = 6;
  } else {
    a.floor_probe_countdown = static_cast<uint8_t>(a.floor_probe_countdown - 1);
  }
  if (s.z < a.floor_under - 256) {
    s.vel_z = static_cast<int16_t>(s.vel_z + g);
    // The step uses the speed before the cap: 6100 with a gravity of 100 moves 6200, then 6144 is
    // stored.
    s.z += s.vel_z;
    if (s.vel_z > 6144) s.vel_z = 6144;
    return;
  }
  land(s, a);
}

void run_spawn(const ScriptCell* v) {
  // The actor must be in a sector as well, a condition run_shoot doesn't set.
  if (valid_picture(v[0]) && in_a_sector(me())) spawn_by_picture(interp_actor, low16(v[0]));
}

void run_shoot(const ScriptCell* v) {
  if (valid_picture(v[0])) actor_services().shoot_projectile(interp_actor, low16(v[0]));
}

void run_hitradius(const ScriptCell* v) {
  radius_damage(interp_actor, low32(v[0]), low32(v[1]), low32(v[2]), low32(v[3]), low32(v[4]));
}

void run_debris(const ScriptCell* v) {
  const SpriteRecord& s = me();
  if (!sector_in_world(s.sector_index) || !valid_count(v[1])) return;
  bool prop_pieces = v[0] == PROP_SCRAP_PICTURE && s.picnum == CRATE_PICTURE;
  // Ordinary debris needs the picture two further on to be valid too, since throw_piece picks
  // among three.
  if (!valid_picture(v[0]) || (!prop_pieces && !valid_picture(v[0] + 2))) return;
  // Pieces are numbered downward, which fixes the order of kinds: three prop pieces get 42, 22,
  // then 23.
  for (int32_t k = low32(v[1]) - 1; k >= 0; --k) throw_piece(s, low16(v[0]), prop_pieces, k);
}

void run_guts(const ScriptCell* v) {
  if (!valid_picture(v[0]) || !valid_count(v[1])) return;
  spawn_debris_pieces(interp_actor, low16(v[0]), low32(v[1]), interp_player);
}

void run_money(const ScriptCell* v) {
  if (valid_count(v[0])) spawn_money_pieces(interp_actor, low32(v[0]));
}

void run_mail(const ScriptCell* v) {
  if (valid_count(v[0])) spawn_mail_pieces(interp_actor, low32(v[0]));
}

void run_paper(const ScriptCell* v) {
  if (valid_count(v[0])) spawn_paper_pieces(interp_actor, low32(v[0]));
}

void run_lotsofglass(const ScriptCell* v) {
  if (valid_count(v[0])) spawn_glass_at_sprite(interp_actor, low32(v[0]));
}

void run_sound(const ScriptCell* v) {
  if (valid_sound(v[0])) play_sprite_sound(low32(v[0]), interp_actor);
}

void run_soundonce(const ScriptCell* v) {
  // The count belongs to the sound, not to this actor, so a voice started by another actor keeps
  // it silent too.
  if (valid_sound(v[0]) && sound_cache[low32(v[0])].playing == 0) {
    play_sprite_sound(low32(v[0]), interp_actor);
  }
}

void run_stopsound(const ScriptCell* v) {
  if (valid_sound(v[0]) && sound_cache[low32(v[0])].playing > 0) {
    stop_latest_voice_of_sound(low32(v[0]));
  }
}

void run_globalsound(const ScriptCell* v) {
  if (!valid_sound(v[0]) || !valid_player(viewed_player) || !sprite_slot(players[viewed_player].sprite)) return;
  // The sound comes from the viewed player's sprite, if the script runs for him or the game mode
  // is 1.
  if (interp_player == viewed_player || game_settings.game_mode == 1) {
    play_sprite_sound(low32(v[0]), players[viewed_player].sprite);
  }
}

void run_mikesnd(const ScriptCell*) {
  // This actor's vel_y holds a sound number, and it is played only while no voice of that sound is
  // heard.
  int16_t sound = me().vel_y;
  if (valid_sound(sound) && sound_cache[sound].playing == 0) {
    play_sprite_sound(sound, interp_actor);
  }
}

void run_respawnhitag(const ScriptCell*) {
  const SpriteRecord& s = me();
  // Listed pictures keep their respawn tag in vel_y, where 0 means none; for the rest it is hitag,
  // where a negative value means none.
  if (respawns_by_second_velocity(s.picnum)) {
    if (s.vel_y != 0) actor_services().trigger_respawns(s.vel_y);
  } else if (s.hitag >= 0) {
    actor_services().trigger_respawns(s.hitag);
  }
}

void run_operate(const ScriptCell*) {
  const SpriteRecord& s = me();
  // Only an actor standing in a sector with tag 0 can operate another one.
  if (!sector_in_world(s.sector_index) || sectors[s.sector_index].lotag != 0) return;
  int16_t sector = -1, wall = -1, sprite = -1;
  int32_t distance = 0;
  // Searches along the actor's heading from 8192 above its position, with 768 as the reach; a
  // sector left at -1 fails the next test.
  find_tagged_target(s.x, s.y, s.z - 8192, s.sector_index, s.ang, &sector, &wall, &sprite, &distance, 768, TAG_LOW);
  if (!sector_in_world(sector)) return;
  // A sector that holds an activator sprite is left alone, even if its tag and heights would allow
  // it.
  if (operable_sector_tag(sectors[sector].lotag, sectors[sector]) && !sector_holds_activator(sector)) {
    actor_services().trigger_sector_by_tag(sector, interp_actor);
  }
}

void run_tossweapon(const ScriptCell*) {
  // The actor's vel_y is taken as a player number, so one that fails the check drops nothing.
  if (valid_player(me().vel_y)) actor_services().drop_current_weapon(me().vel_y);
}

}  // namespace tolmar
