/*
 * Carries one player through a tick of movement. move_player_by_input picks swimming, flying or
 * walking for the height, then turns him and builds his horizontal speed; move_player_horizontally
 * spends that speed against the walls and returns false when the move kills him;
 * update_player_pitch tilts the view. The first must run before the second, which uses the
 * velocity and sprite speed it leaves. They share the player record, its sprite and a view of
 * floor, ceiling and buttons handed in by the caller. Heights grow downward, so a smaller z is
 * higher.
 */
#include "player/player_movement.h"

#include <algorithm>
#include <cstdlib>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/game_sound_services.h"
#include "actors/gamedef_tables.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "actors/player_screen.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/tick_state.h"
#include "actors/weapon_routines.h"
#include "engine/clip_move.h"
#include "engine/engine_math.h"
#include "engine/geometry.h"
#include "engine/sprite_shape.h"
#include "player/player_internal.h"
#include "player/player_tick.h"
#include "player/sector.h"

namespace tolmar {

// Must be false in the real tick: while true, sounds, spawns and floor or fall damage are left out
// and looking up or down takes half steps.
bool predicting_movement = false;

namespace {

constexpr uint32_t PLAYER_CLIP_MASK = CLIP_MASK_MOVEMENT;
constexpr int32_t PLAYER_RADIUS = 164;
constexpr int32_t CEILING_DISTANCE = 1024;
constexpr int32_t LOW_FLOOR_DISTANCE = 1024;
constexpr int32_t FLOOR_DISTANCE = 5120;
constexpr int32_t IDLE_TICKS = 777;
constexpr uint8_t SHRUNK_HEIGHT = 32;

constexpr int32_t SWIM_SPEED = 348;
constexpr int32_t SWIM_MAX_SPEED = 1536;
constexpr int32_t SWIM_DRAG = 256;
constexpr int32_t SWIM_FLOOR_ROOM = 3840;
constexpr int32_t MAX_FALL_SPEED = 6144;
// fall_count goes up by one for each tick spent falling faster than this; the three counts below
// are compared with it.
constexpr int32_t FALL_COUNT_SPEED = 2400;
constexpr uint8_t SCREAM_FALL_COUNT = 38;
constexpr uint8_t DEADLY_FALL_COUNT = 63;
constexpr uint8_t HURTING_FALL_COUNT = 10;
constexpr int32_t HARD_LANDING_SPEED = 3072;
constexpr int32_t THUD_SPEED = 2048;
constexpr int32_t STANDING_HEIGHT = 40;  // in 256ths: the eye above the floor
constexpr int32_t WADING_HEIGHT = 34;
constexpr int32_t SHRUNK_WADING_HEIGHT = 12;
constexpr int32_t SLOPE_STICK_ROOM = 4096;
constexpr int32_t JUMP_ROOM = 14336;
// A jump counts 1, 181, 361 and on to 1261, eight pushes, and ends at 1441, past JUMP_LAST. In
// shallow water it gets five, up to 721, and ends at 901.
constexpr int16_t JUMP_STEP = 180;
constexpr int16_t JUMP_LAST = 1279;
constexpr int16_t JUMP_WADING_LAST = 769;
constexpr int32_t CROUCH_DROP = 2816;
constexpr int32_t JETPACK_STEP = 2048;
constexpr int32_t SHRUNK_JETPACK_STEP = 512;
constexpr uint8_t JETPACK_FLYING = 11;
constexpr int32_t FOOTPRINT_REACH = 383;
constexpr int32_t FLOOR_HURT_DISTANCE = 13824;
constexpr int32_t FOOTSTEP_DISTANCE = 11775;
constexpr int32_t STOP_SPEED = 2047;
constexpr int32_t BUBBLE_CHANCE = 8;

constexpr int16_t FOOTPRINT_PICTURES[4] = {FOOTPRINT_PICTURE, FOOTPRINT_STEP_FIRST_PICTURE,
                                            FOOTPRINT_STEP_FIRST_PICTURE + 1, FOOTPRINT_STEP_LAST_PICTURE};
constexpr int16_t QUIET_STEP_PICTURES[2] = {QUIET_STEP_FIRST_PICTURE, QUIET_STEP_LAST_PICTURE};
constexpr uint8_t SLIME_FOOTPRINT_PALETTE = 8;
constexpr int16_t CRUSHER_SECTOR = 31;

constexpr int32_t SOUND_UNDERWATER = 48;
constexpr int32_t SOUND_JETPACK_IDLE = 50;
constexpr int32_t SOUND_SCREAM = 245;
constexpr int32_t SOUND_SQUISHED = 69;
constexpr int32_t SOUND_LAND = 42;
constexpr int32_t SOUND_LAND_HURT = 200;
constexpr int32_t SOUND_HURT_FLOOR = 211;
constexpr int32_t SOUND_ELECTRIC = 21;
constexpr int32_t SOUND_SPLASH_STEP = 40;
constexpr int32_t SOUND_STEP = 43;
constexpr int16_t QUOTE_BOOTS = 75;

// The world, the sounds and the generator stay as they are while the
// prediction runs the movement on its copy.
bool with_effects() { return !predicting_movement; }

bool shrunk(const PlayerState& p) { return sprites[p.sprite].yrepeat < SHRUNK_HEIGHT; }
bool pressed(const PlayerTickView& v, uint32_t button) { return (v.buttons & button) != 0; }
// Lowers the health kept in the sprite's extra. Reaching zero kills nobody here; a caller that
// cares tests it afterwards.
void hurt(const PlayerState& p, int32_t amount) { sprites[p.sprite].extra = static_cast<int16_t>(sprites[p.sprite].extra - amount); }

// The walking phase and the weapon's sway; the sprite's speed; the position
// of the tick's start (a floor nobody may walk on sends the player back).
void keep_walking_phase(PlayerState& p) {
  SpriteRecord& s = sprites[p.sprite];
  // While walking, the sway copies the bob; otherwise it eases back to the rest phase 1024 by 96 a
  // tick. From 1300 it goes 1204, 1108, then 1024, since 928 to 1120 snaps and cannot overshoot.
  if (s.vel_x > 31 && p.feet_on_floor && p.bob_counter != 1024) {
    p.weapon_sway = p.bob_counter;
  } else {
    int32_t phase = p.weapon_sway & (FULL_TURN - 1);
    if (phase > 1120) p.weapon_sway -= 96;
    else if (phase >= 928) p.weapon_sway = 1024;
    else p.weapon_sway += 96;
  }
  uint32_t dx = static_cast<uint32_t>(p.x - p.last_x);
  uint32_t dy = static_cast<uint32_t>(p.y - p.last_y);
  // The distance covered since the last tick's start, so it is the speed he really reached after
  // walls stopped him, not the one he asked for. The unsigned squares come out right for negative
  // differences too.
  s.vel_x = static_cast<int16_t>(table_sqrt(dx * dx + dy * dy));
  if (p.feet_on_floor) p.bob_counter += s.vel_x >> 1;
  bool refused = !sector_in_level(p.current_sector) || sectors[p.current_sector].floor_tile == MIRROR_PICTURE;
  // prev_x and prev_y are renewed on accepted ground alone, so they remain the last good spot to
  // return to. The range check comes first in the test because the tile lookup needs a valid
  // sector.
  if (!game_settings.no_clip && refused) {
    p.x = p.prev_x;
    p.y = p.prev_y;
  } else {
    p.prev_x = p.x;
    p.prev_y = p.y;
  }
  p.last_x = p.x;
  p.last_y = p.y;
  p.prev_z = p.z;
  p.prev_bob_offset = p.bob_offset;
  p.prev_yaw = p.yaw;
  // A negative count is a turn in progress: count and yaw gain 128 together until the count
  // reaches zero. A count of -1024 takes eight ticks and turns him by 1024.
  if (p.turnaround_count < 0) {
    p.turnaround_count = static_cast<int16_t>(p.turnaround_count + 128);
    p.yaw = static_cast<int16_t>((p.yaw + 128) & (FULL_TURN - 1));
  }
}

// A smaller shift gives a larger bob: wading passes 6 and sways twice as far as swimming or flying
// with 7.
void bob_in_water(PlayerState& p, int32_t shift) {
  p.bob_angle = static_cast<int16_t>((p.bob_angle + 32) & (FULL_TURN - 1));
  p.bob_offset = sine_at(p.bob_angle) >> shift;
}

void release_bubble(PlayerState& p) {
  // Passes for 8 of 256 values, about one tick in 32. The draw is made before the test, so each
  // call advances the shared generator even when no bubble comes.
  if ((engine_random() & 255) >= BUBBLE_CHANCE) return;
  int16_t bubble = spawn_by_picture(p.sprite, BUBBLE_PICTURE);
  if (!sprite_in_use(bubble)) return;
  // The random bit makes the offset +64 or -64, so bubbles rise on either side of the facing
  // direction.
  int32_t a = p.yaw + 64 - (tic_random & 128);
  SpriteRecord& b = sprites[bubble];
  b.x = p.x + (cosine_at(a) >> 6);
  b.y = p.y + (sine_at(a) >> 6);
  b.z = p.z + 2048;
  b.xrepeat = 3;
  b.yrepeat = 2;
}

void swim(PlayerState& p, const PlayerTickView& v) {
  p.jump_count = 0;
  bob_in_water(p, 7);
  if (with_effects()) play_once_at_player(SOUND_UNDERWATER, p);
  if (pressed(v, BUTTON_JUMP)) {
    // Speed the other way is dropped first, so a sinking player turns at once: 1000 becomes -348,
    // then -696, down to the limit of -1536.
    p.vel_z = std::max(std::min(p.vel_z, 0) - SWIM_SPEED, -SWIM_MAX_SPEED);
  } else if (pressed(v, BUTTON_CROUCH)) {
    p.vel_z = std::min(std::max(p.vel_z, 0) + SWIM_SPEED, SWIM_MAX_SPEED);
  } else if (p.vel_z < 0) {
    p.vel_z = std::min(p.vel_z + SWIM_DRAG, 0);
  } else if (p.vel_z > 0) {
    p.vel_z = std::max(p.vel_z - SWIM_DRAG, 0);
  }
  // Brakes a player who plunges in from a fall. With no key held, 6144 loses 256 of drag and is
  // halved to 2944, and the next tick makes it 1344, below the limit.
  if (p.vel_z > THUD_SPEED) p.vel_z >>= 1;
  p.z += p.vel_z;
  // The floor pushes back softly, by half of the excess each tick, while the ceiling below is a
  // hard stop. The ceiling comes last and so wins where the room is too low for both.
  if (p.z > v.floor - SWIM_FLOOR_ROOM) p.z += (v.floor - SWIM_FLOOR_ROOM - p.z) >> 1;
  if (p.z < v.ceiling + CEILING_DISTANCE) {
    p.z = v.ceiling + CEILING_DISTANCE;
    p.vel_z = 0;
  }
  if (p.scuba_on && with_effects()) release_bubble(p);
}

void fly(PlayerState& p, const PlayerTickView& v) {
  p.feet_on_floor = 0;
  p.jump_count = 0;
  p.hard_landing = 0;
  p.fall_count = 0;
  bob_in_water(p, 7);
  // The take-off: counting from 1 to 11 takes ten ticks and lifts him by 128 * (2 + ... + 11) =
  // 8320 in all. The idle sound waits until it is over.
  if (p.jetpack_on < JETPACK_FLYING) {
    p.jetpack_on += 1;
    p.z -= 128 * p.jetpack_on;
  } else if (with_effects()) {
    play_once_at_player(SOUND_JETPACK_IDLE, p);
  }
  int32_t step = shrunk(p) ? SHRUNK_JETPACK_STEP : JETPACK_STEP;
  if (pressed(v, BUTTON_JUMP)) {
    p.z -= step;
    p.idle_timer = IDLE_TICKS;
  }
  if (pressed(v, BUTTON_CROUCH)) {
    p.z += step;
    p.idle_timer = IDLE_TICKS;
  }
  p.scuba_on = 0;
  // The hover height above the floor; going below it is undone by half each tick. Shrunk players
  // and sectors of a special kind allow him 4096 closer.
  int32_t lowest = (shrunk(p) || v.sector_kind != 0) ? v.floor - 4096 : v.floor - 8192;
  if (p.z > lowest) p.z += (lowest - p.z) >> 1;
  if (p.z < v.ceiling + 4608) p.z = v.ceiling + 4608;
}

bool footprint_near(const PlayerState& p) {
  const SpriteRecord& me = sprites[p.sprite];
  int32_t guard = 0;
  // The guard bounds the walk, so a sector list that loops back on itself cannot hang the game.
  for (int16_t i = sector_list_head[p.current_sector]; i >= 0 && i < MAX_SPRITES && guard <= MAX_SPRITES;
       i = sector_list_next[i], ++guard) {
    const SpriteRecord& s = sprites[i];
    if (picture_listed(FOOTPRINT_PICTURES, s.picnum) && std::abs(s.x - me.x) <= FOOTPRINT_REACH &&
        std::abs(s.y - me.y) <= FOOTPRINT_REACH) {
      return true;
    }
  }
  return false;
}

void leave_footprint(PlayerState& p) {
  const Sector& sec = sectors[p.current_sector];
  // The walk through the sector's sprites stands last in the test, so it is skipped whenever a
  // cheaper condition already rules a print out.
  if (!with_effects() || !p.feet_on_floor || p.footprint_count == 0 || (sec.floor_flags & SURFACE_SLOPED) ||
      footprint_near(p)) {
    return;
  }
  // The print is used up before the tags are looked at, so his feet dry in tagged sectors as well,
  // though nothing is left there.
  p.footprint_count -= 1;
  if (sec.lotag != 0 || sec.hitag != 0) return;
  int16_t print = spawn_by_picture(p.sprite, FOOTPRINT_PICTURES[engine_random() & 3]);
  if (!sprite_in_use(print)) return;
  sprites[print].shade = static_cast<int8_t>(p.footprint_shade);
  sprites[print].remap = p.footprint_palette;
}

void wade(PlayerState& p, const PlayerTickView& v) {
  bob_in_water(p, 6);
  if (v.floor_distance >= 9729 || !p.feet_on_floor) return;
  // -1 means he has no splash sprite yet; the stored number keeps a new one from being spawned on
  // each tick in the water.
  if (p.splash_sprite == -1 && with_effects()) p.splash_sprite = spawn_by_picture(p.sprite, WADING_PICTURE);
  // Filled up again on every wading tick, so he leaves the water with six prints still to make.
  p.footprint_count = 6;
  p.footprint_palette = sectors[p.current_sector].floor_tile == SLIME_SURFACE_PICTURE ? SLIME_FOOTPRINT_PALETTE : 0;
  p.footprint_shade = 0;
}

// The end of a fall that reaches the standing height this tick.
void land_from_fall(int16_t player) {
  PlayerState& p = players[player];
  uint8_t n = p.fall_count;
  if (n >= DEADLY_FALL_COUNT) {
    kill_player_instantly(player);
  } else if (n >= HURTING_FALL_COUNT) {
    // The fall count less 0 to 3: a count of 20 costs 17 to 20 health.
    hurt(p, n - (engine_random() & 3));
    if (sprites[p.sprite].extra <= 0) {
      play_at_player(SOUND_SQUISHED, p);
    } else {
      play_at_player(SOUND_LAND, p);
      play_global_sound(SOUND_LAND_HURT);
    }
    set_tint(p, 16, 0, 0, 32);
  } else if (p.vel_z > THUD_SPEED) {
    play_at_player(SOUND_LAND, p);
  }
}

void fall(int16_t player, int32_t standing) {
  PlayerState& p = players[player];
  p.feet_on_floor = 0;
  int32_t v = p.vel_z + gravity_constant + 80;
  p.vel_z = std::min(v, MAX_FALL_SPEED);
  // The stop at 255 keeps the byte from wrapping to 0, which would turn a deadly fall into a
  // harmless one.
  if (v > FALL_COUNT_SPEED && p.fall_count < 255) {
    p.fall_count += 1;
    // Tested for equality, so one fall screams once. The voice is kept for stand() to cut off.
    if (p.fall_count == SCREAM_FALL_COUNT && with_effects()) {
      const SpriteRecord& s = sprites[p.sprite];
      p.scream_voice = play_positional_sound(SOUND_SCREAM, p.sprite, s.x, s.y, s.z);
    }
  }
  // Looks one step ahead, because walk_vertically adds the velocity after this and stand() clears
  // fall_count on the next tick. Here the length of the fall is still known. Shallow water spares
  // him the damage.
  if (p.z + p.vel_z >= standing && sectors[p.current_sector].lotag != SHALLOW_WATER && with_effects()) {
    land_from_fall(player);
  }
}

void stand(PlayerState& p, const PlayerTickView& v, int32_t height) {
  p.fall_count = 0;
  if (p.scream_voice != 0 && with_effects()) {
    game_sound_services().drop_voice(p.scream_voice);
    p.scream_voice = 0;
  }
  // Must be read before feet_on_floor is set, since it marks the first tick on the ground. Speeds
  // above 3072 give 3 to 6, the ticks for which may_walk holds him and his view dips.
  if (v.sector_kind != SHALLOW_WATER && !p.feet_on_floor && p.vel_z > HARD_LANDING_SPEED) {
    p.hard_landing = static_cast<uint8_t>(p.vel_z >> 10);
  }
  p.feet_on_floor = 1;
  if (height == STANDING_HEIGHT) {
    // Takes back half of the distance to the standing eye height of 40 * 256 = 10240. Steps of 255
    // or less are left alone, so the view does not creep or tremble.
    int32_t e = (v.floor - p.z - 10240) >> 1;
    if (e < -255 || e > 255) p.z += e;
    p.vel_z = p.vel_z > 768 ? p.vel_z - 768 : 0;
  } else if (p.jump_count == 0) {
    // In shallow water the eye sinks by halves towards height * 128: for 34 that is 4352 above the
    // floor, so from 8704 it goes to 6528, then 5440. A running jump skips this, or it would be
    // pulled down.
    p.z += (v.floor - p.z - height * 128) >> 1;
    if (!p.on_warp_sector && p.z > v.floor - 4096) {
      p.z = v.floor - 4096;
      p.vel_z /= 2;
    }
  }
  // Cleared once it has been read, so the exemption from the 4096 limit lasts a single tick unless
  // it is set again.
  p.on_warp_sector = 0;
  if (pressed(v, BUTTON_CROUCH)) {
    // Added each tick against the half step back above, so the eye settles instead of sinking on:
    // 2816, 4224, 4928 below standing, towards 5632.
    p.z += CROUCH_DROP;
    p.idle_timer = IDLE_TICKS;
  }
  if (pressed(v, BUTTON_JUMP)) {
    // jump_held must have been released since the last jump, so holding the key gives one jump and
    // no bouncing.
    if (!p.jump_held && p.jump_count == 0 && v.floor - v.ceiling > JUMP_ROOM) {
      p.jump_count = 1;
      p.jump_held = 1;
    }
  } else {
    p.jump_held = 0;
  }
}

void keep_jumping(PlayerState& p, const PlayerTickView& v) {
  if (!pressed(v, BUTTON_JUMP)) p.jump_held = 0;
  if (p.jump_count > JUMP_LAST) {
    p.jump_count = 0;
    p.vel_z = 0;
  } else if (p.jump_count < JUMP_WADING_LAST || v.sector_kind != SHALLOW_WATER) {
    // The push follows a sine from phase 1921, just before zero: the first and last pushes press
    // slightly down and those between lift, so the jump swells and fades.
    p.vel_z -= sine_at(p.jump_count + 1920) / 12;
    p.jump_count = static_cast<int16_t>(p.jump_count + JUMP_STEP);
    p.feet_on_floor = 0;
  } else {
    // Shallow water cuts the jump short but leaves a small upward speed, where a full jump ends at
    // zero.
    p.jump_count = 0;
    p.vel_z = -512;
  }
}

// Walking, falling, jumping and landing on the floor or in shallow water.
void walk_vertically(int16_t player, const PlayerTickView& v) {
  PlayerState& p = players[player];
  p.air_left = 390;
  p.scuba_on = 0;
  // A player on a floor sprite in shallow water counts as dry: he gets the normal height and
  // leaves prints.
  int32_t height = STANDING_HEIGHT;
  if (v.sector_kind != SHALLOW_WATER || p.on_floor_sprite) {
    leave_footprint(p);
  } else if (!shrunk(p)) {
    height = WADING_HEIGHT;
    wade(p, v);
  } else {
    height = SHRUNK_WADING_HEIGHT;
  }
  int32_t standing = v.floor - height * 256;
  if (p.z < standing) {
    bool still = !pressed(v, BUTTON_JUMP | BUTTON_CROUCH);
    bool sloped = (sectors[p.current_sector].floor_flags & SURFACE_SLOPED) != 0;
    // Keeps a player who presses neither jump nor crouch on a slope going down. Without it each
    // step would leave him slightly above the floor and start a fall.
    if (still && p.feet_on_floor && p.z >= standing - SLOPE_STICK_ROOM && sloped) {
      p.z = standing;
    } else {
      fall(player, standing);
    }
  } else {
    stand(p, v, height);
  }
  if (p.jump_count != 0) keep_jumping(p, v);
  bool rising = p.vel_z < 0;
  p.z += p.vel_z;
  // Hitting the ceiling ends the jump and sends him down at 128. Sideways speed is lost only if he
  // was rising, so he can still walk under a low ceiling.
  if (p.z < v.ceiling + CEILING_DISTANCE) {
    p.z = v.ceiling + CEILING_DISTANCE;
    p.jump_count = 0;
    if (rising) {
      p.vel_x = 0;
      p.vel_y = 0;
    }
    p.vel_z = 128;
  }
}

bool may_walk(const PlayerState& p) {
  bool placing_tripbomb = p.weapon == WEAPON_TRIPBOMB && (p.weapon_frame == 2 || p.weapon_frame == 3);
  return !(p.exit_count || p.transport_hold > 2 || p.hard_landing || p.key_use_count > 0 || p.stomp_timer > 0 ||
           placing_tripbomb);
}

void spend_boots(int16_t player, int32_t amount) {
  PlayerState& p = players[player];
  p.boots_charge = static_cast<int16_t>(p.boots_charge - amount);
  if (p.boots_charge <= 0) select_next_inventory_item(player);
}

// Slime, lava and electric floors; the hurting pictures of the sprite's sector.
void hurt_by_floor(int16_t player, const PlayerTickView& v) {
  PlayerState& p = players[player];
  const Sector& own = sectors[sprites[p.sprite].sector_index];
  // This looks at the sprite's own sector, floor and ceiling, and hurts in the air too; the checks
  // further down use the player's sector and need his feet on the floor.
  if (own.floor_tile == HURTING_SURFACE_PICTURE || own.ceiling_tile == HURTING_SURFACE_PICTURE) {
    if (p.boots_charge > 0) {
      p.selected_item = ITEM_BOOTS;
      spend_boots(player, 1);
    } else {
      play_once_at_player(SOUND_HURT_FLOOR, p);
      set_tint(p, 0, 8, 0, 32);
      hurt(p, 1);
    }
  }
  if (v.floor_distance > FLOOR_HURT_DISTANCE || !p.feet_on_floor) return;
  int16_t floor = sectors[p.current_sector].floor_tile;
  uint32_t above = 0;
  // The state must exceed this limit: 33 of the 256 top byte values pass for lava and electric
  // floors, about 13 percent of ticks, and 17 for slime, about 7 percent.
  if (floor == LAVA_SURFACE_PICTURE || floor == ELECTRIC_SURFACE_PICTURE) above = 0xDEFFFFFFu;
  else if (floor == SLIME_SURFACE_PICTURE) above = 0xEEFFFFFFu;
  else return;
  // The whole new state decides, not only its upper half.
  (void)engine_random();
  if (random_state <= above) return;
  if (p.boots_charge > 0) {
    show_player_quote(player, QUOTE_BOOTS);
    spend_boots(player, 2);
    return;
  }
  play_once_at_player(SOUND_HURT_FLOOR, p);
  p.tint_amount = 32;
  hurt(p, 1 + (engine_random() & 3));
  if (floor == LAVA_SURFACE_PICTURE) {
    set_tint(p, 8, 0, 0, 32);
  } else if (floor == ELECTRIC_SURFACE_PICTURE) {
    set_tint(p, 64, 64, 64, 32);
    play_once_at_player(SOUND_ELECTRIC, p);
  } else {
    set_tint(p, 0, 8, 0, 32);
  }
}

void step_sounds(PlayerState& p, const PlayerTickView& v) {
  if (v.floor_distance > FOOTSTEP_DISTANCE) return;
  // The mask ignores bit 13, so a step falls where the sine is 4096 to 8191 or from 12288 up to
  // 16383, and not in its negative half.
  bool step = (sine_at(p.bob_counter) & 0xD000) == 0x1000;
  if (step && !p.on_floor_sprite && p.walk_sound_toggle == 0 && p.feet_on_floor) {
    if (v.sector_kind == SHALLOW_WATER) {
      if ((engine_random() & 1) == 0) play_at_player(SOUND_SPLASH_STEP, p);
      // Set even when the random draw kept the splash silent, so the next tick is skipped either
      // way.
      p.walk_sound_toggle = 1;
    } else if (v.sector_kind == 0 && picture_listed(QUIET_STEP_PICTURES, sectors[p.current_sector].floor_tile)) {
      play_at_player(SOUND_STEP, p);
      p.walk_sound_toggle = 1;
    }
  } else if (p.walk_sound_toggle > 0) {
    p.walk_sound_toggle -= 1;
  }
}

// The input's movement with friction; a slow enough player stops dead.
void apply_friction(PlayerState& p, const PlayerTickView& v, int32_t speed) {
  // The index comes from the address, so p must refer to an element of players and not to a copy
  // of one.
  const InputRecord& in = current_inputs[&p - players];
  // Steroids double the speed only once some charge has been used; a full, untouched supply does
  // nothing.
  if (!p.jetpack_on && p.steroids_charge > 0 && p.steroids_charge < STEROIDS_FULL) speed *= 2;
  bool kicking = p.weapon == WEAPON_KICK && p.weapon_frame > 10;
  int64_t q = movement_friction;
  // Crouching or kicking on the floor takes away a further eighth (8192 of 65536) and goes before
  // the water's drag; the two do not add up.
  if (p.feet_on_floor && (pressed(v, BUTTON_CROUCH) || kicking)) q -= 8192;
  else if (v.sector_kind == UNDER_WATER) q -= 5120;
  // Wide arithmetic, as speed times friction outgrows 32 bits. With q at 49152, a move of 100,
  // speed 4 and velocity 65536 give (25600 + 65536) * 3/4 = 68352.
  p.vel_x = static_cast<int32_t>(((static_cast<int64_t>(in.move_x) * (speed * 64) + p.vel_x) * q) >> 16);
  p.vel_y = static_cast<int32_t>(((static_cast<int64_t>(in.move_y) * (speed * 64) + p.vel_y) * q) >> 16);
  // Both axes must be slow, so a fast diagonal keeps its small part. The shift rounds down, so
  // without this a small negative speed would stick at -1 and not reach zero.
  if (p.vel_x >= -STOP_SPEED && p.vel_x <= STOP_SPEED && p.vel_y >= -STOP_SPEED && p.vel_y <= STOP_SPEED) {
    p.vel_x = 0;
    p.vel_y = 0;
  }
  if (shrunk(p)) {
    int64_t f = movement_friction;
    // Three quarters of the friction factor, applied on top of the one above.
    int64_t slow = f + (f >> 2) - (f >> 1);
    p.vel_x = static_cast<int32_t>((p.vel_x * slow) >> 16);
    p.vel_y = static_cast<int32_t>((p.vel_y * slow) >> 16);
  }
}

void turn_and_walk(int16_t player, const PlayerTickView& v) {
  PlayerState& p = players[player];
  const InputRecord& in = current_inputs[player];
  int32_t speed = 0;
  if (!may_walk(p)) {
    p.vel_x = 0;
    p.vel_y = 0;
  } else {
    speed = 4;
    if (in.turn != 0) {
      int32_t turn = in.turn;
      // Under water a quarter of the input is taken off: a turn of 40 gives 80 on land and 70 in
      // water.
      p.yaw_speed = static_cast<int16_t>(2 * turn - (v.sector_kind == UNDER_WATER ? turn >> 2 : 0));
      p.yaw = static_cast<int16_t>((p.yaw + p.yaw_speed) & (FULL_TURN - 1));
      p.idle_timer = IDLE_TICKS;
    }
  }
  // Comes before the early return below, so a bad floor hurts a player who stands still.
  if (!p.on_floor_sprite && with_effects()) hurt_by_floor(player, v);
  if (p.vel_x == 0 && p.vel_y == 0 && in.move_x == 0 && in.move_y == 0) return;
  p.idle_timer = IDLE_TICKS;
  if (with_effects()) step_sounds(p, v);
  apply_friction(p, v, speed);
}

bool crushable_sector(int16_t lotag) {
  // Bit 15 of the tag rules the sector out; otherwise the low byte alone is its kind, so 276
  // counts as 20.
  if (lotag & 0x8000) return false;
  int32_t kind = lotag & 0xFF;
  return kind == 9 || (kind >= 15 && kind <= 23) || kind == 25 || kind == 26 || kind == 29;
}

// Crushed by a sector that moves while the player stands in it.
bool crushed(const PlayerState& p, const PlayerTickView& v) {
  const Sector& own = sectors[sprites[p.sprite].sector_index];
  if (v.sector_kind > UNDER_WATER || game_settings.no_clip || own.lotag != CRUSHER_SECTOR) return false;
  // The sector's hitag is taken as the number of the sprite that drives it, hence the check that
  // the slot is in use.
  int16_t crusher = own.hitag;
  return sprite_in_use(crusher) && sprites[crusher].vel_x != 0 && actor_states[crusher].script_temps[0] == 0;
}

// Pushed out of the walls; a player with no room left, or squeezed between
// floor and ceiling, sets his sector going; a stuck one dies.
bool stuck_or_squeezed(int16_t player) {
  PlayerState& p = players[player];
  if (game_settings.no_clip) return false;
  // Writes the corrected position and sector straight into the record. The prediction wants that
  // part too, but leaves before anyone can be killed.
  bool boxed_in = push_out_of_walls(&p.x, &p.y, p.z, &p.current_sector, PLAYER_RADIUS, CEILING_DISTANCE,
                                    LOW_FLOOR_DISTANCE, PLAYER_CLIP_MASK) < 0;
  if (!with_effects()) return false;
  // Being boxed in is not enough to die: the longest free ray must also be shorter than 512. Too
  // little height alone, under 12288, sets the sector going but does not kill.
  bool stuck = boxed_in && longest_free_ray(p.sprite, 8) < 512;
  const ActorState& a = actor_states[p.sprite];
  if (stuck || a.floor_under - a.ceiling_under < 12288) {
    int16_t own = sprites[p.sprite].sector_index;
    if (sector_in_level(own) && crushable_sector(sectors[own].lotag)) activate_sector(own, p.sprite);
  }
  if (!stuck) return false;
  kill_player_instantly(player);
  return true;
}

}  // namespace

void move_player_by_input(int16_t player, PlayerTickView& view) {
  PlayerState& p = players[player];
  // Goes first: it measures the last tick's travel and saves the old position, height and yaw
  // before anything below changes them.
  keep_walking_phase(p);
  // Water goes before the jetpack, so a player under water swims even with it on.
  if (view.sector_kind == UNDER_WATER) swim(p, view);
  else if (p.jetpack_on) fly(p, view);
  else walk_vertically(player, view);
  // Follows the vertical step, which sets the hard_landing and feet_on_floor that walking and
  // friction read.
  turn_and_walk(player, view);
}

// Long: the move's steps in their fixed order.
bool move_player_horizontally(int16_t player, PlayerTickView& v) {
  PlayerState& p = players[player];
  SpriteRecord& s = sprites[p.sprite];
  int32_t hit = 0;
  if (game_settings.no_clip) {
    // Velocity is in 1/16384 of a map unit per tick, so 65536 moves him 4 units.
    p.x += p.vel_x >> 14;
    p.y += p.vel_y >> 14;
    find_sector_of_point(p.x, p.y, &p.current_sector);
    if (sector_in_level(p.current_sector) && p.current_sector != s.sector_index && with_effects()) {
      (void)move_sprite_to_sector(p.sprite, p.current_sector);
    }
  } else {
    bool low = v.sector_kind == SHALLOW_WATER || p.on_floor_sprite;
    hit = move_with_clipping(&p.x, &p.y, &p.z, &p.current_sector, p.vel_x, p.vel_y, PLAYER_RADIUS, CEILING_DISTANCE,
                             low ? LOW_FLOOR_DISTANCE : FLOOR_DISTANCE, PLAYER_CLIP_MASK);
  }
  bool wet = v.sector_kind == SHALLOW_WATER || v.sector_kind == UNDER_WATER;
  // Lowers the eye of a shrunk player after the clipped move, so clipping tests the height before
  // this drop and the sprite placement below uses the lowered one.
  if (shrunk(p) && !wet && !p.jetpack_on) p.z += 8192;
  if (hit != 0 && with_effects()) touch_force_field(player, static_cast<uint16_t>(hit));
  if (!p.jetpack_on) {
    if (s.vel_x < 17) {
      // In water the offset set by bob_in_water must survive, so it is zeroed on dry ground alone.
      if (!wet) p.bob_offset = 0;
    } else if (!wet && p.feet_on_floor) {
      p.bob_angle = static_cast<int16_t>((p.bob_angle + 52) & (FULL_TURN - 1));
      // The absolute value gives two bobs per turn of the angle, and they grow with the sprite's
      // speed.
      p.bob_offset = std::abs(s.vel_x * sine_at(p.bob_angle)) / 1596;
    }
  }
  // The prediction stops here, before the sprite is moved, and gets true as no death is decided
  // for it.
  if (!with_effects()) return !stuck_or_squeezed(player);
  (void)set_sprite_position(p.sprite, p.x, p.y, p.z + PLAYER_EYE_HEIGHT);
  if (crushed(p, v)) {
    kill_player_instantly(player);
    return false;
  }
  // The view keeps the sector kind it came with while current_sector is the one after the move, so
  // this catches the step into shallow water.
  bool wading = v.floor_distance < PLAYER_EYE_HEIGHT && v.sector_kind != SHALLOW_WATER && !shrunk(p) && p.feet_on_floor;
  if (wading && sector_in_level(p.current_sector) && sectors[p.current_sector].lotag == SHALLOW_WATER) {
    play_once_at_player(SOUND_SPLASH_STEP, p);
  }
  if (sector_in_level(p.current_sector) && p.current_sector != s.sector_index && s.sector_index != MAX_SECTORS) {
    (void)move_sprite_to_sector(p.sprite, p.current_sector);
  }
  return !stuck_or_squeezed(player);
}

void update_player_pitch(int16_t player, const PlayerTickView& v) {
  PlayerState& p = players[player];
  if (pressed(v, BUTTON_CENTER_VIEW) || p.hard_landing) p.recenter_count = 9;
  int32_t step = 0;
  // Looking loads recenter_count but holds it back while the key is down, so the view springs back
  // on release. Aiming does not load it, and the pitch stays.
  bool looking = pressed(v, BUTTON_LOOK_UP | BUTTON_LOOK_DOWN);
  // The prediction looks at the aiming step; the real tick corrects it.
  const int32_t look_step = predicting_movement ? 6 : 12;
  if (pressed(v, BUTTON_LOOK_UP)) {
    step = look_step;
    p.recenter_count = 9;
  } else if (pressed(v, BUTTON_LOOK_DOWN)) {
    step = -look_step;
    p.recenter_count = 9;
  } else if (pressed(v, BUTTON_AIM_UP)) {
    step = 6;
  } else if (pressed(v, BUTTON_AIM_DOWN)) {
    step = -6;
  }
  p.pitch += pressed(v, BUTTON_RUN) ? 2 * step : step;
  if (!looking && p.recenter_count > 0) {
    p.recenter_count -= 1;
    // Pulls the pitch towards 100 by about a third of the gap. From 250 the nine ticks give 200,
    // 167, 145, 130, 120, 113, 109, 106, 104, and the snap below finishes at 100.
    p.pitch += 33 - p.pitch / 3;
  }
  if (p.hard_landing > 0) {
    p.hard_landing -= 1;
    // Counts down first, so a landing of 6 dips the view by 80, 64, 48, 32, 16 and 0.
    p.pitch -= 16 * p.hard_landing;
  }
  if (p.aiming_setting != 0) {
    p.pitch += current_inputs[player].look >> 1;
  } else {
    // Left out while aiming_setting is on, where it would swallow small movements around the level
    // view.
    if (p.pitch >= 96 && p.pitch <= 104) p.pitch = 100;
    if (p.slope_pitch >= -4 && p.slope_pitch <= 4) p.slope_pitch = 0;
  }
  p.pitch = std::clamp(p.pitch, -99, 299);
}

}  // namespace tolmar
