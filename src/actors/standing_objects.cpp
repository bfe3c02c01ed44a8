// The mover of the standing objects: scripted props, fountains, things that
// burn away, explosives and their fuses, drips, tumbling pieces, the floor
// lift, master switches, stretched columns, viewscreens, flickering
// lights, cranes and trip bombs, each decided by its picture.
#include <algorithm>

#include "actor_services.h"
#include "damage.h"
#include "debris.h"
#include "effector_services.h"
#include "effectors.h"
#include "gamedef_tables.h"
#include "interpreter.h"
#include "movers.h"
#include "movers_internal.h"
#include "pictures.h"
#include "sound_voices.h"
#include "spawn.h"
#include "sprite_walk.h"
#include "standing_families.h"
#include "tick_state.h"
#include "engine/tiles.h"

namespace tolmar {

namespace {

// Runs one tick for the sprites on the standing list, choosing the behaviour by picture.
// update_standing_objects takes them from a walk that survives deletions, records the start of the
// tick and calls handle_object, whose handlers keep their state between ticks in script_temps,
// reached through temp(). Explosives signal each other through shade: one that is set off marks
// those with its hitag, and they act on the mark in their own turn. Many handlers can delete their
// sprite, so code that follows such a call must return or check that the sprite is still live.
constexpr int16_t SCRIPTED_OBJECTS[] = {DANCING_ROBOT_PICTURE, SPIN_OFF_PICTURE, POT_PLANT_PICTURE,
                                        SLEEPER_PICTURE, SPECIMEN_JAR_PICTURE, SECOND_SPECIMEN_JAR_PICTURE,
                                        THIRD_SPECIMEN_JAR_PICTURE, GENERATOR_PICTURE, SECOND_GENERATOR_PICTURE,
                                        SPIN_OFF_PIECE_PICTURE, STANDING_BEACON_PICTURE, STONE_FIGURE_PICTURE,
                                        GLOWING_OBJECT_PICTURE, INVISIBLE_OBJECT_PICTURE};
constexpr int16_t BURNING_AWAY[] = {908, 910, 951, 978, BURNING_OBJECT_PICTURE};
constexpr int16_t EXPLOSIVE_HITS[] = {EXPLOSIVE_OBJECT_PICTURE, FUSED_EXPLOSIVE_PICTURE, EXPLOSIVE_BARREL_PICTURE,
                                      ROCKET_PICTURE, BLAST_PICTURE};
constexpr int16_t FUSED_EXPLOSIVES[] = {FUSED_EXPLOSIVE_PICTURE, EXPLOSIVE_BARREL_PICTURE,
                                        EXPLOSIVE_BARREL_PICTURE + 1, EXPLOSIVE_BARREL_PICTURE + 2};
constexpr int16_t BREAKING_OBJECTS[] = {FALLING_BREAKABLE_PICTURE, HANGING_FALLER_FIRST_PICTURE,
                                        HANGING_FALLER_FIRST_PICTURE + 1, HANGING_FALLER_LAST_PICTURE};
constexpr int16_t FALLING_FLOOR_PROP = 951;
constexpr int16_t EXPLOSION_SOUND = 14;
constexpr int16_t SECOND_EXPLOSION_SOUND = 20;
constexpr int16_t BREAKING_SOUND = 18;
constexpr int16_t DRIP_SOUND = 92;
constexpr int16_t SPARK_SOUND = 21;
constexpr int16_t EXPLOSIVE_PIECE_PICTURE = 2408;
// These three values of shade are the stages of a fused explosive, not just its brightness.
// SET_OFF_BY_SWITCH leads to FUSE_BURNING, and that to ABOUT_TO_GO.
constexpr int8_t FUSE_BURNING = -32;
constexpr int8_t ABOUT_TO_GO = -33;
constexpr int8_t SET_OFF_BY_SWITCH = -31;
// A lotag value, unlike the three above: it marks a fuse that has run down, and detonate takes it
// as leave to do the full blast.
constexpr int16_t LIT_BY_NEIGHBOUR = -99;
constexpr int32_t LIGHTS_NEAR = 20480;

int32_t nearest_distance(int16_t i) {
  int32_t d = 0;
  find_nearest_player(i, &d);
  return d;
}

// Every explosive with the same high tag starts burning its fuse.
void light_fuses_of(int16_t hitag) {
  // Only the barrel's first picture matches, so a barrel that has already stepped to a later one
  // keeps its countdown. The caller's own sprite is lit as well if it matches, and
  // run_fused_explosive relies on that.
  for_each_on_status(STATUS_STANDING, [&](int16_t j) {
    SpriteRecord& o = sprites[j];
    if (o.hitag != hitag || (o.picnum != FUSED_EXPLOSIVE_PICTURE && o.picnum != EXPLOSIVE_BARREL_PICTURE)) return;
    o.shade = FUSE_BURNING;
  });
}

// The effectors an explosion sets off by their high tag.
void start_effectors_by_tag(int16_t hitag) {
  for_each_on_status(STATUS_EFFECTORS, [&](int16_t k) {
    if (sprites[k].hitag != hitag) return;
    int64_t* t = actor_states[k].script_temps;
    switch (sprites[k].lotag) {
      case 8: t[4] = 1; break;
      // Cases 13 and 18 write only over a zero, so an effector that has already started is not put
      // back to its first stage.
      case 13: if (t[2] == 0) t[2] = 1; break;
      case 18: if (t[0] == 0) t[0] = 1; break;
      case 21: t[0] = 1; break;
      default: break;
    }
  });
}

void blast_with_extra(int16_t i, int32_t radius) {
  // The four damage steps are about a quarter, a half, three quarters and all of extra: 100 gives
  // 25, 50, 75 and 100, while 101 gives 25, 51, 76 and 101.
  int32_t e = sprites[i].extra;
  radius_damage(i, radius, e >> 2, e - (e >> 1), e - (e >> 2), e);
}

void detonate(int16_t i) {
  SpriteRecord& s = sprites[i];
  quake_timer = 16;
  start_effectors_by_tag(s.hitag);
  // Z grows downward, so this lifts the sprite before the explosion and scrap are spawned from it.
  s.z -= 8192;
  // The blast needs either a set-off mark in temp 3 on a sprite that still has a size, or a fuse
  // that ran down to LIT_BY_NEIGHBOUR. Otherwise the object only breaks into scrap.
  if ((temp(i, 3) == 1 && s.xrepeat != 0) || s.lotag == LIT_BY_NEIGHBOUR) {
    spawn_by_picture(i, EXPLOSION_PICTURE);
    blast_with_extra(i, blast_radii[6]);
    play_sprite_sound(EXPLOSION_SOUND, i);
  }
  // Looked up again because the spawn and the damage ran in between; a sprite that is gone or has
  // no width throws no scrap.
  if (live_sprite(i) && sprites[i].xrepeat != 0)
    for (int32_t n = 0; n < 8; ++n) throw_scrap_piece(i);
  delete_sprite(i);
}

// Temp 0 is the clock, and 0 means at rest. From 1 it swaps two pictures for 19 ticks until it
// reaches 20; the next tick starts it over at 1 if a player is nearer than 513, or else restores
// the resting picture.
void run_fountain(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t& t0 = temp(i, 0);
  if (t0 <= 0) return;
  if (t0 < 20) {
    t0 += 1;
    s.picnum = s.picnum == FOUNTAIN_PICTURE + 1 ? FOUNTAIN_PICTURE + 2 : FOUNTAIN_PICTURE + 1;
    return;
  }
  if (nearest_distance(i) < 513) {
    t0 = 1;
  } else {
    t0 = 0;
    s.picnum = FOUNTAIN_PICTURE;
  }
}

// False when it has burnt away.
bool shrink_burning(int16_t i) {
  SpriteRecord& s = sprites[i];
  // Worked out as int32_t and tested before the cast, so a small size cannot wrap round: 12 less 5
  // is 7, which is under 10 and ends the burning.
  int32_t x = s.xrepeat - (draw16() & 7);
  if (x < 10) return false;
  s.xrepeat = static_cast<uint8_t>(x);
  int32_t y = s.yrepeat - (draw16() & 7);
  if (y < 4) return false;
  s.yrepeat = static_cast<uint8_t>(y);
  return true;
}

void fall_with_ceiling(int16_t i) {
  actor_fall(i);
  // Written after actor_fall, so the sector's own ceiling height is the value that stays.
  actor_states[i].ceiling_under = sectors[sprites[i].sector_index].ceiling_height;
}

void burn_away(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t& t1 = temp(i, 1);
  // Nothing burns until temp 0 is 1; until then only the falling prop has anything to do.
  if (temp(i, 0) != 1) {
    if (s.picnum == FALLING_FLOOR_PROP) fall_with_ceiling(i);
    return;
  }
  t1 += 1;
  // Burning advances on every fourth count. The test for 32 below relies on that number being a
  // multiple of four, and it is met on the eighth step.
  if ((t1 & 3) != 0) return;
  if (s.picnum == BURNING_OBJECT_PICTURE && t1 == 32) {
    s.cstat = 0;
    int16_t j = spawn_by_picture(i, BLOOD_POOL_PICTURE);
    if (live_sprite(j)) sprites[j].shade = 127;
  } else if (s.shade < 64) {
    s.shade = static_cast<int8_t>(s.shade + 1);
  } else {
    delete_sprite(i);
    return;
  }
  if (!shrink_burning(i)) {
    delete_sprite(i);
    return;
  }
  if (s.picnum == FALLING_FLOOR_PROP) fall_with_ceiling(i);
}

// A charge with no positive hitag is inert. The flags and angle are saved before apply_pending_hit
// and put back afterwards, and extra is cleared, so a hit by a picture not in EXPLOSIVE_HITS
// leaves no trace on the charge.
void run_wall_charge(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (s.hitag <= 0) return;
  temp(i, 0) = s.cstat;
  temp(i, 1) = s.ang;
  int16_t hit = apply_pending_hit(i);
  if (hit >= 0 && picture_listed(EXPLOSIVE_HITS, hit)) {
    // Done before detonate, which deletes the sprite that holds the tag.
    light_fuses_of(s.hitag);
    detonate(i);
    return;
  }
  s.cstat = static_cast<uint16_t>(temp(i, 0));
  s.ang = static_cast<int16_t>(temp(i, 1));
  s.extra = 0;
}

void throw_explosive_piece(int16_t i) {
  const SpriteRecord& s = sprites[i];
  int32_t z = s.z - draw16() % 12288;
  int16_t picture = static_cast<int16_t>(EXPLOSIVE_PIECE_PICTURE + (draw16() & 3));
  int16_t angle = static_cast<int16_t>(draw16() & 2047);
  // Setting bit 6 over six random bits gives a speed from 64 to 127, so no piece hangs still.
  int16_t speed = static_cast<int16_t>((draw16() & 63) | 64);
  int16_t rise = static_cast<int16_t>(-((s.vel_z >> 2) + (draw16() & 4095)));
  // The five draws above are made even when the table is full, so the random generator moves on by
  // the same amount whether or not a piece appears.
  if (sprite_table_full()) return;  // pieces are only for show
  int16_t j = create_sprite(s.sector_index, s.x, s.y, z, picture, -8, 48, 48, angle, speed, rise, i, STATUS_EFFECTS);
  if (live_sprite(j)) sprites[j].remap = 2;
}

void run_explosive_object(int16_t i) {
  if (apply_pending_hit(i) < 0) return;
  for (int32_t n = 0; n < 16; ++n) throw_explosive_piece(i);
  spawn_by_picture(i, EXPLOSION_PICTURE);
  play_sprite_sound(EXPLOSION_SOUND, i);
  play_sprite_sound(SECOND_EXPLOSION_SOUND, i);
  SpriteRecord& s = sprites[i];
  // With a positive hitag the object lights the fuses that share it, does a blast scaled by its
  // extra and ends in detonate, which also starts the tagged effectors and deletes the sprite.
  // Without one it does fixed damage and is deleted here.
  if (s.hitag > 0) {
    light_fuses_of(s.hitag);
    spawn_by_picture(i, EXPLOSION_PICTURE);
    blast_with_extra(i, blast_radii[1]);
    play_sprite_sound(EXPLOSION_SOUND, i);
    detonate(i);
    return;
  }
  radius_damage(i, blast_radii[6], 10, 15, 20, 25);
  delete_sprite(i);
}

// The lotag is the delay and loses 3 a tick: 10 goes to 7, 4, 1 and then LIT_BY_NEIGHBOUR, and the
// tick after that sets ABOUT_TO_GO. A lotag of 0 skips straight to that stage.
void burn_fuse(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (s.lotag > 0) {
    s.lotag = s.lotag <= 3 ? LIT_BY_NEIGHBOUR : static_cast<int16_t>(s.lotag - 3);
  } else {
    s.shade = ABOUT_TO_GO;
  }
}

// Each stage lasts three ticks. A barrel shows its first picture and the two after it, so it goes
// off on the ninth tick; the other fused explosive goes on the third. A sprite without width does
// not wait.
void count_to_blast(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (s.xrepeat == 0) return detonate(i);
  int64_t& t2 = temp(i, 2);
  t2 += 1;
  if (t2 < 3) return;
  if (s.picnum == FUSED_EXPLOSIVE_PICTURE || s.picnum == EXPLOSIVE_BARREL_PICTURE + 2) return detonate(i);
  s.picnum = static_cast<int16_t>(s.picnum + 1);
  t2 = 0;
}

void run_fused_explosive(int16_t i) {
  SpriteRecord& s = sprites[i];
  // The stages are tested before any hit is looked at, so a fuse that is already burning is not
  // started again by more damage.
  if (s.shade == FUSE_BURNING) return burn_fuse(i);
  if (s.shade == ABOUT_TO_GO) return count_to_blast(i);
  bool hit = apply_pending_hit(i) >= 0;
  // A direct hit drops the delay, while one set off by a switch keeps its lotag and burns the fuse
  // in full.
  if (hit && s.xrepeat != 0) s.lotag = 0;
  if (hit || s.shade == SET_OFF_BY_SWITCH) {
    temp(i, 3) = 1;
    // This also lights the sprite itself, since its own hitag matches; no other line here moves it
    // to FUSE_BURNING.
    light_fuses_of(s.hitag);
  }
}

void run_breaking_object(int16_t i) {
  actor_fall(i);
  if (apply_pending_hit(i) < 0) return;
  play_sprite_sound(BREAKING_SOUND, i);
  for (int32_t n = 0; n < 10; ++n) throw_scrap_piece(i);
  // The lotag is the picture number of what was inside, 0 for nothing. It is spawned first because
  // the spawn starts from this sprite.
  if (sprites[i].lotag != 0) spawn_by_picture(i, sprites[i].lotag);
  delete_sprite(i);
}

void run_tumbling_piece(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (s.vel_x == 0) s.vel_x = 1;
  // A piece that cannot move on is removed at once.
  if (!move_sprite_forward(i, MOVER_CLIP_MASK)) {
    delete_sprite(i);
    return;
  }
  actor_fall(i);
  // On about half the ticks the piece gets a lift of 256, as negative z is up. Below a speed of 48
  // it also gains 0 to 3 a tick, so it drifts faster until it reaches that.
  if (draw_random() & 0x10000u) s.vel_z = static_cast<int16_t>(s.vel_z - 256);
  if (s.vel_x > -48 && s.vel_x < 48) s.vel_x = static_cast<int16_t>(s.vel_x + (draw16() & 3));
}

void run_drip(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t& t1 = temp(i, 1);
  // While temp 1 counts, the drip waits unseen at its starting height; it shows again on the tick
  // the count reaches 0.
  if (t1 > 0) {
    if (--t1 == 0) s.cstat &= static_cast<uint16_t>(~SPRITE_INVISIBLE);
    return;
  }
  actor_fall(i);
  move_sprite_forward(i, MOVER_CLIP_MASK);
  if (s.vel_x > 0) s.vel_x = static_cast<int16_t>(s.vel_x - 2);
  // A vertical speed means that it is still falling. What follows is the landing.
  if (s.vel_z != 0) return;
  s.cstat |= SPRITE_INVISIBLE;
  if (s.remap != 2 && s.hitag == 0) play_sprite_sound(DRIP_SOUND, i);
  // Only a drip whose owner is a live drip goes round again; one without such an owner is used
  // once.
  if (!live_sprite(s.owner_sprite) || sprites[s.owner_sprite].picnum != DRIP_PICTURE) {
    delete_sprite(i);
    return;
  }
  s.z = static_cast<int32_t>(temp(i, 0));
  // Set together with z, so the jump back up does not count as movement within the tick. The wait
  // that follows is 48 to 79 ticks.
  actor_states[i].prev_z = s.z;
  t1 = 48 + (draw16() & 31);
}

// A lift plate moving its floor, with the first player standing in it.
void move_lift_floor(int16_t i) {
  SpriteRecord& s = sprites[i];
  Sector& sec = sectors[s.sector_index];
  int32_t speed = sec.extra;
  int16_t p = first_player_in_sector(s.sector_index);
  PlayerState* rider = numbered_player(p);
  int32_t step = 0;
  // Temp 3 is the direction: 1 lowers the floor to the height kept in temp 2 at spawning, 0 raises
  // it to the plate's own z. Clearing temp 1 ends the ride.
  if (temp(i, 3) == 1) {
    if (temp(i, 2) > sec.floor_height) {
      step = speed;
    } else {
      temp(i, 1) = 0;
    }
  } else if (sec.floor_height > s.z) {
    step = -speed;
  } else {
    sec.floor_height = s.z;
    temp(i, 1) = 0;
  }
  sec.floor_height += step;
  // The rider takes the same step as the floor, or the floor would leave them behind or pass
  // through them.
  if (rider) rider->z += step;
}

void start_lift(int16_t i, int16_t player) {
  SpriteRecord& s = sprites[i];
  const EffectorServices& services = effector_services();
  // Temp 0 is a latch: run_floor_lift clears it only when the player has left the sector or is off
  // the floor, so standing still on the plate gives one ride and not an endless series.
  if (temp(i, 0) != 0 || services.activators_in_motion(s.lotag)) return;
  temp(i, 0) = 1;
  temp(i, 1) = 1;
  temp(i, 3) = temp(i, 3) == 0 ? 1 : 0;
  services.arm_master_switches(s.lotag);
  services.fire_activators_by_tag(s.lotag, player);
  // The fired activators may have removed the plate, hence the check. A positive hitag is the
  // number of rides: at 1 it drops to 0 and temp 5 bars new ones, though the ride just begun still
  // runs. A hitag of 0 sets no limit.
  if (live_sprite(i) && s.hitag > 0 && --s.hitag == 0) temp(i, 5) = 1;
}

void run_floor_lift(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (temp(i, 1) == 1 && s.hitag >= 0) {
    move_lift_floor(i);
  } else if (temp(i, 5) != 1) {
    int16_t p = first_player_in_sector(s.sector_index);
    if (!valid_player(p)) {
      temp(i, 0) = 0;
    } else if (players[p].feet_on_floor != 0 || s.ang == 512) {
      // With an angle of 512 the plate starts for a player in the sector even when their feet are
      // off the floor.
      start_lift(i, p);
    } else {
      temp(i, 0) = 0;
    }
  }
  // While this plate moves, it passes its motion and direction to the other plates with its lotag,
  // so one rider moves the whole group.
  if (!live_sprite(i) || temp(i, 1) != 1) return;
  for_each_on_status(STATUS_STANDING, [&](int16_t j) {
    if (j == i || sprites[j].picnum != LIFT_PLATE_PICTURE || sprites[j].lotag != s.lotag) return;
    actor_states[j].script_temps[1] = 1;
    actor_states[j].script_temps[3] = temp(i, 3);
  });
}

void run_master_switch(int16_t i) {
  SpriteRecord& s = sprites[i];
  // Spawning sets vel_y to 0, and the switch waits until it becomes 1. Then hitag counts the
  // ticks: 3 fires on the third, 0 or less on the first.
  if (s.vel_y != 1) return;
  s.hitag = static_cast<int16_t>(s.hitag - 1);
  if (s.hitag > 0) return;
  int16_t sector = s.sector_index;
  actor_services().trigger_sector_by_tag(sector, i);
  SectorListWalk walk(sector);
  for (int16_t j = walk.next(); j >= 0; j = walk.next()) {
    SpriteRecord& o = sprites[j];
    int64_t* t = actor_states[j].script_temps;
    // Only marked here. In its own turn run_fused_explosive turns the mark into a burning fuse and
    // leaves the lotag delay as it is.
    if (o.statnum == STATUS_STANDING && (o.picnum == EXPLOSIVE_BARREL_PICTURE || o.picnum == FUSED_EXPLOSIVE_PICTURE))
      o.shade = SET_OFF_BY_SWITCH;
    if (o.statnum != STATUS_EFFECTORS) continue;
    if (o.lotag == 2 || o.lotag == 21 || o.lotag == 31 || o.lotag == 32 || o.lotag == 36) t[0] = 1;
    if (o.lotag == 3) t[4] = 1;
  }
  delete_sprite(i);
}

void stretch_column(int16_t i) {
  SpriteRecord& s = sprites[i];
  const Sector& sec = sectors[s.sector_index];
  int32_t gap = sec.ceiling_height - sec.floor_height;
  s.xrepeat = 16;
  // One unit of size stands for 512 of height, plus 4: a gap of 65536 gives 128 + 4 = 132.
  s.yrepeat = static_cast<uint8_t>(4 + ((gap < 0 ? -gap : gap) >> 9));
  s.z = sec.floor_height;
}

void run_viewscreen(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (s.xrepeat == 0) {
    delete_sprite(i);
    return;
  }
  if (nearest_distance(i) < 2048) {
    if (s.vel_y == 1) current_camera_sprite = i;
  } else if (current_camera_sprite >= 0 && temp(i, 0) == 1) {
    current_camera_sprite = -1;
    temp(i, 0) = 0;
    cache_tile_pixels(s.picnum);
  }
}

void set_sector_light(Sector& sec, int8_t shade) {
  sec.floor_shade = shade;
  sec.ceiling_shade = shade;
}

void step_sector_light(int16_t i, int32_t t) {
  SpriteRecord& s = sprites[i];
  Sector& sec = sectors[s.sector_index];
  s.picnum = s.picnum == FLICKER_LIGHT_LAST_PICTURE ? FLICKER_LIGHT_FIRST_PICTURE : static_cast<int16_t>(s.picnum + 1);
  s.xrepeat = static_cast<uint8_t>(8 + (t & 7));
  if (t & 1) s.cstat ^= SPRITE_TRANSLUCENT;
  // Tested on the picture just stepped to, so a spark can sound once per cycle at most, with one
  // chance in eight, and only over an electric floor.
  if (s.picnum == FLICKER_LIGHT_FIRST_PICTURE + 1 && (draw_random() & 0x70000u) == 0 &&
      sec.floor_tile == ELECTRIC_SURFACE_PICTURE)
    play_sprite_sound(SPARK_SOUND, i);
  // The sector flashes with the picture: odd picture numbers light it to shade 0, even ones darken
  // it to 20.
  set_sector_light(sec, (s.picnum & 1) ? 0 : 20);
}

// A light keeps its size to show again, and on bit 2 of the tick's number
// hides for three ticks; true when it hid.
bool remember_size_or_hide(int16_t i, int32_t t) {
  SpriteRecord& s = sprites[i];
  temp(i, 0) = s.xrepeat;
  temp(i, 1) = s.yrepeat;
  if ((t & 4) == 0) return false;
  s.xrepeat = 0;
  s.yrepeat = 0;
  temp(i, 2) = 3;
  return true;
}

void flicker_sector_light(int16_t i) {
  SpriteRecord& s = sprites[i];
  Sector& sec = sectors[s.sector_index];
  if (temp(i, 3) == 0) temp(i, 3) = sec.floor_shade;
  if (temp(i, 2) > 0) {
    temp(i, 2) -= 1;
    set_sector_light(sec, 20);
    return;
  }
  int32_t t = tic_random;
  // Only the height is put back, since step_sector_light sets the width itself. A light that
  // returns skips the chance to hide on that tick, so its zero size is not stored over the kept
  // one.
  if (s.xrepeat == 0 && s.yrepeat == 0) {
    s.yrepeat = static_cast<uint8_t>(temp(i, 1));
  } else if ((draw_random() & 0x80000u) == 0 && remember_size_or_hide(i, t)) {
    set_sector_light(sec, 20);
    return;
  }
  step_sector_light(i, t);
}

void step_plain_light(int16_t i) {
  SpriteRecord& s = sprites[i];
  s.picnum = s.picnum == SECOND_FLICKER_LIGHT_LAST_PICTURE ? SECOND_FLICKER_LIGHT_FIRST_PICTURE
                                                           : static_cast<int16_t>(s.picnum + 1);
  if ((draw_random() & 0x10000u) && sectors[s.sector_index].floor_tile == ELECTRIC_SURFACE_PICTURE)
    play_sprite_sound(SPARK_SOUND, i);
}

void flicker_plain_light(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (temp(i, 2) > 0) {
    temp(i, 2) -= 1;
    return;
  }
  // Both sizes are restored here because step_plain_light sets neither. It must come before
  // remember_size_or_hide, which would otherwise store the zeros and lose the light's size.
  if (s.xrepeat == 0 && s.yrepeat == 0) {
    s.xrepeat = static_cast<uint8_t>(temp(i, 0));
    s.yrepeat = static_cast<uint8_t>(temp(i, 1));
  }
  if ((draw_random() & 0x80000u) == 0) {
    if (remember_size_or_hide(i, tic_random)) return;
    // The generator's full period sets the bit within a few draws; the bound only guards the loop.
    for (int32_t n = 0; n < 65536 && (draw_random() & 0x80000u) == 0; ++n) {
    }
    temp(i, 2) = 0;
  }
  step_plain_light(i);
}

// One case per picture family; every other picture is left alone.
void handle_object(int16_t i) {
  int16_t picture = sprites[i].picnum;
  if (picture_listed(SCRIPTED_OBJECTS, picture)) return run_script_with_nearest_player(i);
  if (picture_listed(BURNING_AWAY, picture)) return burn_away(i);
  if (picture_listed(FUSED_EXPLOSIVES, picture)) return run_fused_explosive(i);
  if (picture_listed(BREAKING_OBJECTS, picture)) return run_breaking_object(i);
  if (picture >= CRANE_PICTURE && picture <= CRANE_LAST_PICTURE) return move_crane(i);
  if (picture >= FOUNTAIN_PICTURE && picture <= FOUNTAIN_PICTURE + 3) return run_fountain(i);
  if (picture >= WALL_CHARGE_FIRST_PICTURE && picture <= WALL_CHARGE_LAST_PICTURE) return run_wall_charge(i);
  if (picture >= FLICKER_LIGHT_FIRST_PICTURE && picture <= FLICKER_LIGHT_LAST_PICTURE) {
    // With no player within this distance the light stands still, and a hidden one keeps what is
    // left of its count.
    if (nearest_distance(i) < LIGHTS_NEAR) flicker_sector_light(i);
    return;
  }
  if (picture >= SECOND_FLICKER_LIGHT_FIRST_PICTURE && picture <= SECOND_FLICKER_LIGHT_LAST_PICTURE) {
    if (nearest_distance(i) < LIGHTS_NEAR) flicker_plain_light(i);
    return;
  }
  switch (picture) {
    case TRIPBOMB_PICTURE: return move_trip_bomb(i);
    case EXPLOSIVE_OBJECT_PICTURE: return run_explosive_object(i);
    case TUMBLING_PIECE_PICTURE: return run_tumbling_piece(i);
    case DRIP_PICTURE: return run_drip(i);
    case LIFT_PLATE_PICTURE: return run_floor_lift(i);
    case MASTER_SWITCH_PICTURE: return run_master_switch(i);
    case STRETCHED_COLUMN_PICTURE: return stretch_column(i);
    case VIEWSCREEN_PICTURE: case SECOND_VIEWSCREEN_PICTURE: return run_viewscreen(i);
    default: return;
  }
}

}  // namespace

void update_standing_objects() {
  StatusListWalk walk(STATUS_STANDING);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    // The handlers index sectors by the sprite's sector without a test, so a sprite outside the
    // world has to go before any of them runs.
    if (!world_sector(sprites[i].sector_index)) {
      delete_sprite(i);
      continue;
    }
    // Taken before the handler moves the sprite, so that the position is the one at the start of
    // the tick.
    record_start_of_tick(i);
    handle_object(i);
  }
}

}  // namespace tolmar
