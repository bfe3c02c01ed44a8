// The remaining effectors: flickering and fading lights, lights that follow
// a door, conveyors and the escalator floor, the demo camera, lightning,
// debris rain, the shooter, breaking glass and explosion rain.
#include "effector_internal.h"
#include "sound_voices.h"
#include "engine/engine_math.h"
#include "engine/probes.h"
#include "pictures.h"

namespace tolmar {

namespace {


// Whether the light flashes this tick: bits of the tick's shared number
// scaled down by the high tag. A high tag of -1 takes the number as it is.
bool flash_now(int32_t r, int16_t hitag) {
  // A high tag of -1 would make the divisor zero, so that case bypasses the division. With high
  // tag 3 a number of 12 scales to 3 and flashes, while 100 scales to 25 and does not.
  int32_t divisor = hitag + 1;
  int32_t scaled = divisor == 0 ? r : r / divisor;
  // Bits 2 to 4 must all be clear, so scaled values of 0 to 3 pass, then 32 to 35, and so on. A
  // higher tag squeezes more numbers into 0 to 3 and flashes more often.
  return (scaled & 0x1C) == 0;
}

// The flickering lights' walls: a wall with high tag 1 keeps its shade; a
// shaded wall passes it on through a two-sided face.
void shade_flicker_walls(const Sector& sec, int32_t shade) {
  WallRange r = walls_of(sec);
  for (int32_t w = r.first; w < r.end; ++w) {
    Wall& wall = walls[w];
    if (wall.hitag == 1) continue;
    wall.shade = static_cast<int8_t>(shade);
    // The far face gets the shade already narrowed to eight bits, so both faces match. The index
    // check covers walls with nothing behind them.
    if ((wall.cstat & 0x2) && wall_index_ok(wall.other_wall)) walls[wall.other_wall].shade = wall.shade;
  }
}

void shade_wall_sprites(int16_t sector, int32_t shade) {
  for_each_sprite_in_sector(sector, [&](int16_t j) {
    if (sprites[j].cstat & SPRITE_ALIGN_WALL) sprites[j].shade = static_cast<int8_t>(shade);
  });
}

// The low bound is applied first, so the high bound wins if the two cross: low 10 and high 5 give
// 5.
int8_t clamp_shade(int32_t v, int32_t low, int64_t high) {
  if (v < low) v = low;
  if (v > high) v = static_cast<int32_t>(high);
  return static_cast<int8_t>(v);
}

// One door light K steps all its sector's shades by j, within its bounds.
void step_door_light(int16_t k, int32_t j) {
  const SpriteRecord& light = sprites[k];
  if (!sector_index_ok(light.sector_index)) return;
  DoorLightRegisters bounds(actor_states[k]);
  // The light sprite's own shade is the lower bound for every surface, while the upper bounds come
  // from its registers, separately for walls, floor and ceiling. With shade 0, a wall bound of 20
  // and a step of 4, a wall at 18 stops at 20.
  int32_t s = light.shade;
  Sector& q = sectors[light.sector_index];
  WallRange r = walls_of(q);
  for (int32_t w = r.first; w < r.end; ++w) {
    Wall& wall = walls[w];
    if (wall.hitag == 1) continue;
    wall.shade = clamp_shade(wall.shade + j, s, bounds.darkest_wall());
    int16_t other = wall.other_wall;
    // A far face with high tag 1 keeps its shade too. The others copy the clamped value instead of
    // stepping on their own, so the two faces cannot drift apart.
    if (wall_index_ok(other) && walls[other].hitag != 1) walls[other].shade = wall.shade;
  }
  q.floor_shade = clamp_shade(q.floor_shade + j, s, bounds.darkest_floor());
  q.ceiling_shade = clamp_shade(q.ceiling_shade + j, s, bounds.darkest_ceiling());
}

// Call this after the sector's shades are set, since it copies the current value. Under a parallax
// ceiling wall sprites follow the ceiling's shade, otherwise the floor's.
void light_wall_sprites(Effector& e) {
  shade_wall_sprites(e.sector, (e.sec.ceiling_flags & SURFACE_PARALLAX) ? e.sec.ceiling_shade : e.sec.floor_shade);
}

void restore_fading_light(Effector& e) {
  FadingLightRegisters light(e.state);
  Sector& sec = e.sec;
  sec.floor_remap = sec.ceiling_remap = 0;
  WallRange r = walls_of(sec);
  for (int32_t w = r.first; w < r.end; ++w) {
    if (walls[w].hitag == 1) continue;
    // Walls have no saved shade of their own here, so they all come back at the floor's.
    walls[w].shade = static_cast<int8_t>(light.floor_shade());
    walls[w].remap = 0;
  }
  sec.floor_shade = static_cast<int8_t>(light.floor_shade());
  sec.ceiling_shade = static_cast<int8_t>(light.ceiling_shade());
  // State 0 makes the light idle, so a restore requested through state 3 runs once.
  light.state() = 0;
  light_wall_sprites(e);
}

void dim_fading_light(Effector& e) {
  FadingLightRegisters light(e.state);
  Sector& sec = e.sec;
  const SpriteRecord& s = e.sprite;
  // Only the floor's shade decides when the fade ends; ceiling and walls just step along with it.
  // A floor at 10 with a sprite shade of 5 goes to 8, 6 and 4, and the next call sets state 2, so
  // it can end one below the target.
  if (s.shade < sec.floor_shade) {
    sec.floor_remap = sec.ceiling_remap = s.remap;
    sec.floor_shade = static_cast<int8_t>(sec.floor_shade - 2);
    sec.ceiling_shade = static_cast<int8_t>(sec.ceiling_shade - 2);
    WallRange r = walls_of(sec);
    for (int32_t w = r.first; w < r.end; ++w) {
      if (walls[w].hitag == 1) continue;
      walls[w].remap = s.remap;
      walls[w].shade = static_cast<int8_t>(walls[w].shade - 2);
    }
  } else {
    light.state() = 2;
  }
  light_wall_sprites(e);
}

bool in_run(int16_t picture, int16_t first, int16_t last) { return picture >= first && picture <= last; }

// Marks and pools.
bool conveyor_hides(int16_t picture) {
  return picture == FOOTPRINT_PICTURE || in_run(picture, FOOTPRINT_STEP_FIRST_PICTURE, FOOTPRINT_STEP_LAST_PICTURE) ||
         picture == BULLET_HOLE_PICTURE || picture == BLOOD_POOL_PICTURE ||
         in_run(picture, WALL_SPLAT_FIRST_PICTURE, WALL_SPLAT_LAST_PICTURE) || picture == CLEAR_POOL_PICTURE;
}

bool lights_its_sector(int16_t picture) {
  return in_run(picture, FLICKER_LIGHT_FIRST_PICTURE, FLICKER_LIGHT_LAST_PICTURE) ||
         in_run(picture, SECOND_FLICKER_LIGHT_FIRST_PICTURE, SECOND_FLICKER_LIGHT_LAST_PICTURE);
}

bool conveyor_leaves_on_effects(int16_t picture) {
  return lights_its_sector(picture) || picture == TRIPBOMB_PICTURE || picture == TRIPBOMB_BEAM_PICTURE;
}

// Takes a sprite index and not a picture, because the switch test needs the sprite itself.
bool conveyor_never_carries(int16_t sprite) {
  int16_t p = sprites[sprite].picnum;
  return lights_its_sector(p) || in_run(p, CRANE_PICTURE, CRANE_LAST_PICTURE) || picture_is_wall_switch(sprite);
}

void carry_on_conveyor(Effector& e, int32_t v) {
  // Sines carry 14 fraction bits, so the shift by 20 also divides the speed by 64. A speed of 256
  // with a cosine of 8192 moves a sprite 2 units per tick.
  int32_t dx = (v * cosine_of(e.sprite.ang)) >> 20, dy = (v * sine_of(e.sprite.ang)) >> 20;
  for_each_sprite_in_sector(e.sector, [&](int16_t j) {
    SpriteRecord& s = sprites[j];
    // Heights grow downwards, so a negative vertical speed means the sprite is rising and has left
    // the belt.
    if (s.vel_z < 0) return;
    bool kind_ok = s.statnum == 0 || s.statnum == STATUS_ACTORS || s.statnum == STATUS_EFFECTS ||
                   (s.statnum == STATUS_STANDING && s.picnum != TRIPBOMB_PICTURE);
    if (s.statnum == STATUS_EFFECTS) {
      if (conveyor_hides(s.picnum)) {
        s.xrepeat = s.yrepeat = 0;  // marks and pools do not ride
        return;
      }
      if (conveyor_leaves_on_effects(s.picnum)) return;
    }
    ActorState& a = actor_states[j];
    // Sprites 4096 or more above the floor stay behind: over a floor at 8192, one at height 4096
    // is left and one at 4097 rides.
    if (!kind_ok || conveyor_never_carries(j) || a.floor_under - 4096 >= s.z) return;
    // The old position has to be stored before the move, as the sprite's coordinates are the only
    // record of it.
    a.prev_x = s.x;
    a.prev_y = s.y;
    set_sprite_position(j, s.x + dx, s.y + dy, s.z);
  });
}

// The strike sprites of the lightning, until one strikes.
void strike_lightning(Effector& e, int32_t tick) {
  int32_t distance = 0;
  int16_t pn = find_nearest_player(e.index, &distance);
  bool struck = false;
  walk_sprites_on_status(0, [&](int16_t k) {
    SpriteRecord& bolt = sprites[k];
    // Once one has struck, the sprites after it in the list are passed over and keep whatever
    // visibility they had.
    if (struck || bolt.picnum != LIGHTNING_STRIKE_PICTURE || bolt.hitag != e.sprite.hitag) return;
    // The draw stands first in the test, so each matching sprite uses up a number even on an even
    // tick. A strike needs an odd tick and a draw of at least 57088.
    if (effector_draw() < 57088 || (tick & 1) == 0) {
      bolt.cstat |= SPRITE_INVISIBLE;
      return;
    }
    struck = true;
    bolt.cstat &= static_cast<uint16_t>(~SPRITE_INVISIBLE);
    spawn_by_picture(k, SPARK_PICTURE);
    if (!valid_player(pn)) return;
    PlayerState& p = players[pn];
    SpriteRecord* own = player_sprite(p);
    // The spark appears whoever is near; the sounds, the damage and the tint need the nearest
    // player's sprite within 768 units.
    if (!own || sprite_distance(*own, bolt) >= 768) return;
    if (sound_cache[211].playing == 0) play_sprite_sound(211, p.sprite);
    play_sprite_sound(21, p.sprite);
    // The loss is 8 to 15 points, from the low three bits of the draw.
    own->extra = static_cast<int16_t>(own->extra - (8 + (effector_draw() & 7)));
    p.tint_amount = 32;
    p.tint_color[0] = 16;
    p.tint_color[1] = p.tint_color[2] = 0;
  });
}

bool effector_sees(const SpriteRecord& s, const PlayerState& p) {
  return test_line_of_sight(s.x, s.y, s.z, s.sector_index, p.x, p.y, p.z, p.current_sector) != 0;
}

void lightning_flash(Effector& e, int32_t tick) {
  // Even ticks always give the default visibility; odd ticks give 0 unless the draw is below
  // 16128. The draw comes first, so one is used on every call.
  int32_t flash = (effector_draw() >= 16128 && (tick & 1)) ? 0 : game_settings.default_visibility;
  if (valid_player(viewed_player) && effector_sees(e.sprite, players[viewed_player]))
    players[viewed_player].visibility = flash;
  strike_lightning(e, tick);
}

void hide_strike_sprites(int16_t tag) {
  for_each_on_status(0, [&](int16_t k) {
    const SpriteRecord& s = sprites[k];
    if (s.picnum == LIGHTNING_STRIKE_PICTURE && s.hitag == tag) sprites[k].cstat |= SPRITE_INVISIBLE;
  });
}

// The camera follows the player it can see within its range; when it loses
// him it hands the view back after a while.
void follow_with_camera(Effector& e, const PlayerState& p, int32_t distance) {
  DemoCameraRegisters camera(e.state);
  SpriteRecord& s = e.sprite;
  // A reference, so the assignments below change the global setting.
  int16_t& active = game_settings.active_camera;
  if (!effector_sees(s, p)) {
    s.ang = static_cast<int16_t>(angle_to(s, p.x, p.y));
    if (camera.follow() == 999) {
      // A camera that still holds the view simply stops following. One that lost it to another
      // camera takes it back, and the negative count makes move_demo_camera claim it on each of
      // the next 20 calls.
      camera.follow() = active == e.index ? 0 : -20;
      active = e.index;
    }
  } else if (static_cast<uint32_t>(distance) < static_cast<uint32_t>(static_cast<int32_t>(s.hitag))) {
    active = e.index;
    camera.follow() = 999;
    // Only an eighth of the turn is applied per call, so the camera swings round gradually and
    // does not snap as it does when the player is out of sight.
    s.ang = static_cast<int16_t>(s.ang + (turn_toward(s.ang, angle_to(s, p.x, p.y)) >> 3));
    // A camera level with the player gets 100; one 2570 units lower gets 110.
    s.vel_y = static_cast<int16_t>(100 + (s.z - p.z) / 257);
  } else if (camera.follow() == 999) {
    camera.follow() = active == e.index ? 0 : -10;
    active = e.index;
  }
}

}  // namespace

void move_flicker_while_on(Effector& e) {
  FlickerWhileOnRegisters light(e.state);
  if (light.on() == 0) return;
  Sector& sec = e.sec;
  const SpriteRecord& s = e.sprite;
  // Every flickering light reads the same number in a tick, so lights with equal high tags flash
  // together.
  int32_t r = static_cast<int16_t>(tic_random);
  int32_t v;
  if (flash_now(r, s.hitag) && light.held_dark() == 0) {
    // The owner field holds two remaps for the flash, ceiling in the high byte and floor in the
    // low: 0x0503 gives ceiling 5 and floor 3.
    sec.ceiling_remap = static_cast<uint8_t>(s.owner_sprite >> 8);
    sec.floor_remap = static_cast<uint8_t>(s.owner_sprite & 0xFF);
    // The same number that decided the flash also varies it, adding 0 to 15 to the sprite's shade.
    v = (r & 15) + s.shade;
  } else {
    sec.ceiling_remap = sec.floor_remap = s.remap;
    v = static_cast<int32_t>(light.dark_shade());
  }
  light.shade() = v;
  sec.floor_shade = sec.ceiling_shade = static_cast<int8_t>(v);
  shade_flicker_walls(sec, v);
}

void move_flicker_until_off(Effector& e) {
  FlickerUntilOffRegisters light(e.state);
  Sector& sec = e.sec;
  const SpriteRecord& s = e.sprite;
  int32_t r = static_cast<int16_t>(tic_random);
  int32_t plane, wall_shade;
  uint8_t wall_remap;
  if (flash_now(r, s.hitag)) {
    plane = wall_shade = (r & 15) + s.shade;
    sec.ceiling_remap = static_cast<uint8_t>(s.owner_sprite >> 8);
    sec.floor_remap = wall_remap = static_cast<uint8_t>(s.owner_sprite & 0xFF);
  } else {
    plane = static_cast<int32_t>(light.dark_plane_shade());
    wall_shade = static_cast<int32_t>(light.dark_wall_shade());
    sec.ceiling_remap = sec.floor_remap = wall_remap = s.remap;
  }
  light.plane_shade() = plane;
  light.wall_shade() = wall_shade;
  sec.floor_shade = sec.ceiling_shade = static_cast<int8_t>(plane);
  WallRange r2 = walls_of(sec);
  // The remap goes to every wall, even those with high tag 1, which keep only their shade.
  for (int32_t w = r2.first; w < r2.end; ++w) walls[w].remap = wall_remap;
  shade_flicker_walls(sec, wall_shade);
  shade_wall_sprites(e.sector, plane);
  // Tested after the shading, so the light still applies this tick's values before it goes.
  // Nothing may use the effector after this.
  if (light.off() != 0) remove_effector(e);
}

void move_door_lights(Effector& e) {
  DoorLightRegisters light(e.state);
  int64_t k;
  if (light.ending() == 0) {
    // The light steps only while its own sector's ceiling height is being animated, which is how
    // it keeps pace with the door.
    if (!value_is_animated(ceiling_of(e.sector))) return;
    // Bit 0x8000 of the sector's low tag picks the direction of the step.
    k = (e.sec.lotag & 0x8000) ? -light.step() : light.step();
  } else {
    // Any nonzero value starts the countdown. From 1, seven more steps are made and the eighth
    // call removes the light.
    if (++light.ending() > 8) {
      remove_effector(e);
      return;
    }
    k = -light.step();
  }
  // Kinds 8 and 9 run opposite ways: with a step of 2 and the sector bit set, kind 8 steps by -2
  // and kind 9 by 2.
  int32_t j = static_cast<int32_t>(e.sprite.lotag == 8 ? k : -k);
  const int16_t kind = e.sprite.lotag, tag = e.sprite.hitag;
  // The light in the door's sector drives all lights of its kind and tag, itself included. That is
  // how lights in sectors whose ceiling stands still follow the door.
  for_each_on_status(STATUS_EFFECTORS, [&](int16_t other) {
    if (sprites[other].lotag == kind && sprites[other].hitag == tag) step_door_light(other, j);
  });
}

void move_fading_light(Effector& e) {
  FadingLightRegisters light(e.state);
  if (light.state() == 3 || light.restore() == 1) {
    restore_fading_light(e);
    // A restore request also ends the effector, while state 3 only resets it to idle. The return
    // keeps the removed sprite from being used below.
    if (light.restore() == 1) {
      remove_effector(e);
      return;
    }
  }
  if (light.state() == 1) dim_fading_light(e);
}

void move_conveyor(Effector& e) {
  ConveyorRegisters conveyor(e.state);
  if (conveyor.stopped() != 0) return;
  int32_t v = e.sprite.vel_y;
  carry_on_conveyor(e, v);
  if (valid_player(local_player)) {
    const PlayerState& p = players[local_player];
    // The push reaches a player less than 12031 units from the floor, so a standing or crouching
    // view height still counts.
    if (stands_on(p, e.sector) && abs32(p.floor_z - p.z) < 12031) {
      // Both axes round down to a multiple of 8, written in two ways. A speed of 256 with a cosine
      // or sine of 8192 adds 64. The sums are added to because several effectors may push in one
      // tick.
      push_vel_x += ((cosine_of(e.sprite.ang) * v) >> 18) * 8;
      push_vel_y += ((sine_of(e.sprite.ang) * v) >> 15) & ~7;
    }
  }
  // The pan is one byte and wraps round, so the texture scrolls endlessly: at speed 256 it gains 2
  // per tick, and 255 becomes 1.
  e.sec.floor_pan_x = static_cast<uint8_t>(e.sec.floor_pan_x + (v >> 7));
}

void move_escalator(Effector& e) {
  EscalatorRegisters escalator(e.state);
  SpriteRecord& s = e.sprite;
  Sector& sec = e.sec;
  // move_effector_walls turns this speed into the sprite's step at the end. The shift by 9 below
  // yields that same distance, so riders keep pace with the walls.
  s.vel_x = 32;
  int32_t dx = cosine_of(s.ang) >> 9, dy = sine_of(s.ang) >> 9;
  // The sprite's shade serves as the step counter. Ticks 1 to 7 each shift the floor by the
  // vertical speed, and the eighth takes all seven shifts back, so a cycle leaves the height
  // unchanged.
  s.shade = static_cast<int8_t>(s.shade + 1);
  if (s.shade < 8) {
    sec.floor_height += s.vel_z;
  } else if (s.shade == 8) {
    s.x = static_cast<int32_t>(escalator.home_x());  // the steps jump back to the start
    s.y = static_cast<int32_t>(escalator.home_y());
    sec.floor_height -= 7 * s.vel_z;
    s.shade = 0;
  }
  for_each_sprite_in_sector(e.sector, [&](int16_t j) {
    SpriteRecord& t = sprites[j];
    // Players are moved through the push and their own height below, and effectors stay where they
    // are.
    if (t.statnum == STATUS_EFFECTORS || t.statnum == STATUS_PLAYERS) return;
    actor_states[j].prev_x = t.x;
    actor_states[j].prev_y = t.y;
    set_sprite_position(j, t.x + dx, t.y + dy, t.z + s.vel_z);
  });
  if (valid_player(local_player) && player_sprite_in(players[local_player], e.sector) &&
      players[local_player].feet_on_floor) {
    push_vel_x += 32 * dx;
    push_vel_y += 32 * dy;
  }
  for_each_chain_player([&](int16_t pn) {
    PlayerState& p = players[pn];
    if (player_sprite_in(p, e.sector) && p.feet_on_floor) p.z += s.vel_z;
  });
  // Has to come last: the walls are placed around the sprite, which may just have jumped home.
  effector_moves_walls(e);
}

void move_demo_camera(Effector& e) {
  DemoCameraRegisters camera(e.state);
  if (game_settings.demo_state == 0) return;
  // Keeps the sprite's angle as it was before this tick's tracking can turn it.
  e.state.saved_palette = e.sprite.ang;
  int32_t distance = 0;
  int16_t pn = find_nearest_player(e.index, &distance);
  if (!valid_player(pn)) return;
  const PlayerState& p = players[pn];
  const SpriteRecord* own = player_sprite(p);
  if (!own || own->extra <= 0 || local_player != viewed_player) return;
  // A negative count holds the view on this camera, whatever the player does, until it reaches 0.
  if (camera.follow() < 0) {
    game_settings.active_camera = e.index;
    camera.follow()++;
  } else if (game_settings.demo_state == DEMO_PLAYING && p.camera_sprite == -1) {
    follow_with_camera(e, p, distance);
  }
}

void move_lightning(Effector& e) {
  LightningRegisters lightning(e.state);
  // The delay has to run out before the storm may start; nothing here sets it again, so later
  // storms skip it.
  if (lightning.delay() > 0) {
    lightning.delay()--;
    return;
  }
  if (lightning.running() == 0) {
    int32_t distance = 0;
    find_nearest_player(e.index, &distance);
    if (distance > 15500) return;
    lightning.running() = 1;
    // The length falls between 64 and 575 ticks. Even at 64 the eighth and the quarter are 8 and
    // 16, so the cases below stay apart.
    lightning.length() = (effector_draw() & 0x1FF) + 64;
    lightning.clock() = 0;
    return;
  }
  int32_t tick = static_cast<int32_t>(++lightning.clock());
  int32_t length = static_cast<int32_t>(lightning.length());
  // With a length of 256, sound 351 plays at tick 32, flashes run from 33 to 63, the strike
  // sprites are hidden at 64, sound 352 plays at 128 and the storm ends at 257.
  if (tick > length) {
    lightning.running() = 0;
    if (valid_player(viewed_player)) players[viewed_player].visibility = game_settings.default_visibility;
  } else if (tick == length >> 1) {
    play_sprite_sound(352, e.index);
  } else if (tick == length >> 3) {
    play_sprite_sound(351, e.index);
  } else if (tick == length >> 2) {
    hide_strike_sprites(e.sprite.hitag);
  } else if (tick > (length >> 3) && tick < (length >> 2)) {
    lightning_flash(e, tick);
  }
}

void move_debris_rain(Effector& e) {
  // The draw is made only during a quake, and a piece falls when its low three bits are zero.
  if (quake_timer != 0 && (effector_draw() & 7) == 0) throw_ceiling_piece(e);
}

void move_shooter(Effector& e) {
  ClockRegisters shooter(e.state);
  if (shooter.clock() == 0) return;
  if (shooter.clock() == 1) actor_services().shoot_projectile(e.index, e.sec.extra);
  // Clock 0 means switched off, so the wrap goes back to 1, the firing tick. That gives one shot
  // every 130 ticks.
  if (++shooter.clock() > 130) shooter.clock() = 1;
}

void move_breaking_glass(Effector& e) {
  BreakingGlassRegisters glass(e.state);
  int64_t w = glass.wall();
  if (!wall_index_ok(static_cast<int32_t>(w))) return;
  Wall& wall = walls[w];
  int16_t other = wall.other_wall;
  // Both flag words are saved before the loop changes them, since the last call builds the final
  // flags from these.
  uint16_t start = wall.cstat, other_start = wall_index_ok(other) ? walls[other].cstat : 0;
  for (Wall* side : {&wall, wall_index_ok(other) ? &walls[other] : nullptr}) {
    if (!side) continue;
    // Clears bits 0x20 and 0x10 and everything above the low byte, then sets 0x10 for the break.
    side->cstat = static_cast<uint16_t>((side->cstat & 0xCF) | 0x10);
    side->mask_tile = static_cast<int16_t>(side->mask_tile + 1);  // the next frame of the break
  }
  if (glass.frame() < glass.frames()) {
    glass.frame()++;
    return;
  }
  // The mask drops the 0x10 used during the break along with bits 0x01, 0x20 and 0x40: 0x55 ends
  // as 0x04.
  wall.cstat = start & 0x8E;
  if (wall_index_ok(other)) walls[other].cstat = other_start & 0x8E;
  remove_effector(e);
}

void move_explosion_rain(Effector& e) {
  ClockRegisters rain(e.state);
  const bool large = e.sprite.lotag == 130;
  if (++rain.clock() > (large ? 80 : 40)) {
    remove_effector(e);
    return;
  }
  // The lower threshold lets kind 130 through on more draws than kind 131.
  if (effector_draw() < (large ? 48896 : 57088)) return;
  int16_t k = spawn_by_picture(e.index, EXPLOSION_PICTURE);
  // The draws are made whether or not the explosion was made.
  int32_t size = (effector_draw() & (large ? 7 : 3)) + 2;
  int32_t height = e.sec.floor_height - e.sec.ceiling_height;
  // A sector with no height skips the draw, as the remainder would divide by zero. With the floor
  // at 8192, the ceiling at 0 and a draw of 10000, the explosion sits at 6384.
  int32_t z = e.sec.floor_height - (height == 0 ? 0 : effector_draw() % height);
  int32_t turn = 256 - (effector_draw() % 511);
  int32_t speed = effector_draw() & 127;
  if (!sprite_slot(k)) return;
  SpriteRecord& s = sprites[k];
  s.xrepeat = s.yrepeat = static_cast<uint8_t>(size);
  s.z = z;
  s.ang = static_cast<int16_t>(s.ang + turn);
  s.vel_x = static_cast<int16_t>(speed);
  // Uses the angle after the random turn, so the first move already goes the new way.
  move_sprite_clipped(k, (s.vel_x * cosine_of(s.ang)) >> 14, (s.vel_x * sine_of(s.ang)) >> 14, s.vel_z,
                      MOVER_CLIP_MASK);
}

}  // namespace tolmar
