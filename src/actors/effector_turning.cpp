// Effectors that turn or slide a whole sector: turning sectors about their
// pivot and turntables, the earthquake, swinging and sliding doors, the
// spinning ceiling and the extending bridge.
#include "effector_internal.h"
#include "engine/engine_math.h"
#include "engine/geometry.h"
#include "movement.h"
#include "pictures.h"
#include "sound_voices.h"

namespace tolmar {

namespace {

// The floor moves toward the goal by at most 512; what it carries always
// moves a full 512 (the vertical step is 0 only when it is there already).
int32_t step_floor_toward(Sector& sec, int32_t goal) {
  int32_t& f = sec.floor_height;
  if (f > goal) {
    // A last step shorter than 512 lands on the goal itself: from 1000 toward 700, 488 would pass
    // it, so the floor takes 700 while the return is still -512.
    f = f - 512 < goal ? goal : f - 512;
    return -512;
  }
  if (f < goal) {
    f = f + 512 > goal ? goal : f + 512;
    return 512;
  }
  return 0;
}

// A turntable's counter runs up (extra 1) or down (extra 3) and turns it
// while it runs; false for any other extra, which does not turn at all.
bool turntable_step(Effector& e, int32_t& dir, int32_t& dz) {
  TurningSectorRegisters turning(e.state);
  int16_t& counter = e.state.saved_palette;
  const SpriteRecord& s = e.sprite;
  if (s.extra == 1) {
    // The counter climbs by 4, so a run from 0 takes 64 ticks, and the step from 252 to 256 sounds
    // the cue. At 256 dir stays 0 and the turn is over, but the floor may still be travelling.
    if (counter < 256) {
      int16_t was = counter;
      counter = static_cast<int16_t>(counter + 4);
      if (was > 251) sound_cue(e);
      dir = s.clipdist != 0 ? 1 : -1;
    }
    dz = step_floor_toward(e.sec, s.z);
    return true;
  }
  if (s.extra == 3) {
    // The signs are the reverse of those for extra 1, so the table turns back through the angle it
    // came; here the cue sounds on the step from 4 to 0.
    if (counter > 0) {
      int16_t was = counter;
      counter = static_cast<int16_t>(counter - 4);
      if (was < 5) sound_cue(e);
      dir = s.clipdist == 0 ? 1 : -1;
    }
    dz = step_floor_toward(e.sec, static_cast<int32_t>(turning.home_floor()));
    return true;
  }
  return false;
}

// What stands on a turning floor turns with it about the pivot.
void carry_turning_load(Effector& e, const SpriteRecord& pivot, int32_t a, int32_t dz) {
  // Without this flag the walls turn but nothing in the sector is carried.
  if ((e.sec.floor_flags & SURFACE_ALIGN_FIRST_WALL) == 0) return;
  for_each_chain_player([&](int16_t pn) {
    PlayerState& p = players[pn];
    if (p.current_sector != e.sector || p.feet_on_floor != 1) return;
    p.yaw = static_cast<int16_t>((p.yaw + a) & 2047);
    p.z += dz;
    int32_t x = 0, y = 0;
    rotate_point_about(pivot.x, pivot.y, p.x, p.y, a, &x, &y);
    carry_player(p, x - p.x, y - p.y);
    SpriteRecord* own = player_sprite(p);
    // A player sprite with no health left is put on the turned point directly.
    if (own && own->extra < 1) {
      own->x = x;
      own->y = y;
    }
  });
  for_each_sprite_in_sector(e.sector, [&](int16_t j) {
    SpriteRecord& s = sprites[j];
    // An effector's angle is advanced in move_turning_sector; turning it here too would add the
    // step twice.
    if (s.statnum == STATUS_EFFECTORS || s.statnum == STATUS_PROJECTILES || s.picnum == TRIPBOMB_BEAM_PICTURE) return;
    if (s.picnum == PLAYER_PICTURE && s.owner_sprite >= 0) return;
    s.ang = static_cast<int16_t>((s.ang + a) & 2047);
    s.z += dz;
    rotate_point_about(pivot.x, pivot.y, s.x, s.y, a, &s.x, &s.y);
  });
}

// The earthquake's slide: the floor's slope returns, the sector and what
// stands in it drift along the effector's angle.
void quake_slide(Effector& e) {
  EarthquakeRegisters quake(e.state);
  int16_t& slope = e.sec.floor_slope;
  int64_t goal = quake.home_slope();
  // Far from home the slope moves by 16, within 8 it snaps: an offset of 30 goes to 14, then -2,
  // then 0.
  if (slope - goal >= 8 || goal - slope >= 8) {
    slope = static_cast<int16_t>(slope + (slope < goal ? 16 : -16));
  } else {
    slope = static_cast<int16_t>(goal);
  }
  SpriteRecord& s = e.sprite;
  int32_t dx = (s.vel_x * cosine_of(s.ang)) >> 14, dy = (s.vel_x * sine_of(s.ang)) >> 14;
  for_each_chain_player([&](int16_t pn) {
    if (stands_on(players[pn], e.sector)) carry_player(players[pn], dx, dy);
  });
  for_each_sprite_in_sector(e.sector, [&](int16_t j) {
    SpriteRecord& t = sprites[j];
    if (t.picnum != EFFECTOR_PICTURE) set_sprite_position(j, t.x + dx, t.y + dy, t.z);
  });
  effector_moves_walls(e);
}

// Tests the actors list for enemies with health left, within 256 of the wall. The walk runs to its
// end, but the distance test is skipped once one is found.
bool live_enemy_near_wall(int16_t wall) {
  bool near = false;
  for_each_on_status(STATUS_ACTORS, [&](int16_t j) {
    const SpriteRecord& s = sprites[j];
    near = near || (s.extra > 0 && sprite_is_enemy(s) && point_near_wall(s.x, s.y, wall, 256) != 0);
  });
  return near;
}

// The same test for players, with the tighter reach of 144; a player sprite without an owner does
// not count.
bool live_player_near_wall(int16_t wall) {
  bool near = false;
  for_each_on_status(STATUS_PLAYERS, [&](int16_t j) {
    const SpriteRecord& s = sprites[j];
    near = near || (s.owner_sprite >= 0 && point_near_wall(s.x, s.y, wall, 144) != 0);
  });
  return near;
}

}  // namespace

// Works once: an owner of -1 marks the first call, and the pivot then becomes its own owner. The
// run register it may clear is what move_turning_sector reads from the pivot's state.
void move_pivot(Effector& e) {
  PivotRegisters pivot(e.state);
  if (e.sprite.owner_sprite != -1) return;
  e.sprite.owner_sprite = e.index;
  bool held = false;
  for_each_on_status(STATUS_EFFECTORS, [&](int16_t j) {
    held = held || (sprites[j].lotag == 19 && sprites[j].hitag == e.sprite.hitag);
  });
  if (held) pivot.run() = 0;  // a ceiling yet to be shot down starts it
}

// Finds the pivot through owner_sprite, then takes one of two ways. A sector with low tag 30 is a
// turntable driven by its own counter; any other follows the pivot's run register, so sectors
// sharing a pivot start and stop together.
void move_turning_sector(Effector& e) {
  TurningSectorRegisters turning(e.state);
  int16_t pivot = e.sprite.owner_sprite;
  if (!sprite_slot(pivot)) return;
  const SpriteRecord& p = sprites[pivot];
  if (p.lotag == -1) {
    remove_effector(e);
    return;
  }
  // The sector's extra sets the speed. With 256, an ordinary sector turns 32 a tick; a turntable
  // turns 8, which over its 64 ticks makes 512, a quarter turn.
  int32_t q = e.sec.extra >> 3;
  int32_t dir = 0, dz = 0;
  if (e.sec.lotag == 30) {
    q = e.sec.extra >> 5;
    if (!turntable_step(e, dir, dz)) {
      move_effector_walls(e.index);
      return;
    }
  } else {
    int64_t running = PivotRegisters(actor_states[pivot]).run();
    if (running == 0) return;
    if (running == 2) {
      remove_effector(e);
      return;
    }
    // The radius has to be measured before the effector is put on the pivot below, where the
    // distance is 0. With the radius as vel_x, move_effector_walls then carries it back out along
    // its new angle.
    if (turning.radius() == 0) turning.radius() = sprite_distance(e.sprite, p);
    dir = p.ang <= 1024 ? 1 : -1;
    e.sprite.vel_x = static_cast<int16_t>(turning.radius());
    e.sprite.x = p.x;
    e.sprite.y = p.y;
  }
  e.sprite.ang = static_cast<int16_t>(e.sprite.ang + dir * q);
  turning.turn() += dir * q;
  if (dir != 0) carry_turning_load(e, p, dir * q, dz);
  move_effector_walls(e.index);
}

// The trigger counts up to the high tag as a delay: from 1 with a high tag of 10, nine calls wait
// and the tenth starts the quake. The clock then runs from 2 through 96, sliding each tick, and
// the effector is removed at 97.
void move_earthquake(Effector& e) {
  EarthquakeRegisters quake(e.state);
  SpriteRecord& s = e.sprite;
  if (quake.trigger() > 0 && quake.clock() == 0) {
    if (quake.trigger() < s.hitag) {
      quake.trigger()++;
      return;
    }
    quake.clock() = 2;
    s.vel_x = 3;
    quake_slide(e);
    return;
  }
  if (quake.clock() <= 0) return;
  quake.clock()++;
  s.vel_x = 3;
  if (quake.clock() > 96) {
    quake.clock() = -1;
    quake.trigger() = -1;
    remove_effector(e);
    return;
  }
  // True when the clock is 8, 40 and 72, so the shake and its sound are renewed three times in a
  // quake.
  if ((quake.clock() & 31) == 8) {
    quake_timer = 48;
    if (valid_player(viewed_player) && sprite_slot(players[viewed_player].sprite))
      play_sprite_sound(81, players[viewed_player].sprite);
  }
  quake_slide(e);
}

// A swing of 0 means the door is at rest, so whatever opens it must set a nonzero value. Every
// wall is tested before the door moves: an enemy close by merely holds it for this tick, while a
// player makes it back off.
void move_swinging_door(Effector& e) {
  SwingingDoorRegisters door(e.state);
  if (door.wait() > 0) {
    door.wait()--;
    return;
  }
  if (door.swing() == 0) return;
  // Speed and direction give the signed step; a vel_y of 256 makes 32 a tick, or 16 ticks for a
  // quarter turn.
  int16_t w = static_cast<int16_t>((e.sprite.vel_y >> 3) * door.direction());
  WallRange r = walls_of(e.sec);
  for (int32_t wall = r.first; wall < r.end; ++wall) {
    if (live_enemy_near_wall(static_cast<int16_t>(wall))) return;
    if (live_player_near_wall(static_cast<int16_t>(wall))) {
      // Someone in the way: one step back, then wait.
      door.wait() = 8;
      door.turn() -= w;
      door.swing() -= w;
      effector_moves_walls(e);
      return;
    }
  }
  door.turn() += w;
  door.swing() += w;
  effector_moves_walls(e);
  if (door.swing() >= 512 || door.swing() <= -511) {
    // Clearing the low 8 bits rounds the turn down to a multiple of 256, so 519 becomes 512. The
    // walls were built from the old turn just above and have to be built again.
    door.swing() = 0;
    door.turn() &= ~int64_t{0xFF};  // the door rests on a multiple of a quarter turn
    effector_moves_walls(e);
  }
}

// Direction 1 counts the position up to vel_y / 8, direction 2 counts it down to 0, and 0 is rest.
// The limit is tested before the step: with a vel_y of 256 the door moves for 32 ticks and stops
// with its cue on the next.
void move_sliding_door(Effector& e) {
  SlidingDoorRegisters door(e.state);
  if (door.direction() == 0) return;
  e.sprite.vel_x = 16;
  if (door.direction() == 2) {
    if (door.position() < 1) {
      door.direction() = 0;
      sound_cue(e);
      return;
    }
    door.position()--;
  } else if (door.direction() == 1) {
    if (door.position() >= (e.sprite.vel_y >> 3)) {
      door.direction() = 0;
      sound_cue(e);
      return;
    }
    door.position()++;
  }
  effector_moves_walls(e);
}

// Heights grow downward, so a ceiling greater than the floor has passed below it. The sprite's
// shade serves as the direction: 1 drops the ceiling by 1024 a tick, 0 lifts it by 512. The
// machines are looked for only at the top, so a rise is completed before the effector goes.
void move_spinning_ceiling(Effector& e) {
  SpinningCeilingRegisters spin(e.state);
  Sector& sec = e.sec;
  SpriteRecord& s = e.sprite;
  spin.turn() += 32;
  if (sec.floor_height < sec.ceiling_height) {
    s.shade = 0;
    sec.ceiling_height -= 512;
  } else if (sec.ceiling_height < spin.home_ceiling()) {
    if (!picture_in_sector(e.sector, MACHINE_PICTURE) && !picture_in_sector(e.sector, SECOND_MACHINE_PICTURE)) {
      remove_effector(e);
      return;
    }
    s.shade = 1;
    sec.ceiling_height += 1024;
  } else {
    sec.ceiling_height += s.shade != 0 ? 1024 : -512;
  }
  effector_moves_walls(e);
}

void move_extending_bridge(Effector& e) {
  BridgeRegisters bridge(e.state);
  if (bridge.direction() == 0) return;
  SpriteRecord& s = e.sprite;
  int32_t v = bridge.direction() == 1 ? 8 : -8;
  s.vel_x = static_cast<int16_t>(v);
  int32_t dx = (v * cosine_of(s.ang)) >> 14, dy = (v * sine_of(s.ang)) >> 14;
  bridge.extension() += v;
  s.x += dx;
  s.y += dy;
  // The sprite's step is undone but the extension keeps its own. With a vel_y of 512, the bridge
  // starts at 0, moves 63 times and stops at 512; on the way back it again moves 63 times, from
  // 504 to 8, and stops at 0.
  if (bridge.extension() < 1 || (bridge.extension() >> 6) >= (s.vel_y >> 6)) {
    s.x -= dx;
    s.y -= dy;
    bridge.direction() = 0;
    sound_cue(e);
    return;
  }
  for_each_sprite_in_sector(e.sector, [&](int16_t j) {
    SpriteRecord& t = sprites[j];
    // The effector itself has already moved, and a sprite with vertical speed is in the air, not
    // riding the bridge.
    if (t.statnum == STATUS_EFFECTORS || t.vel_z != 0) return;
    set_sprite_position(j, t.x + dx, t.y + dy, t.z);
    // The move kept the old height, which no longer fits at the new place on a sloped floor.
    if (t.statnum == STATUS_DORMANT && sector_index_ok(t.sector_index) &&
        (sectors[t.sector_index].floor_flags & SURFACE_SLOPED))
      actor_fall(j);
  });
  for (int64_t w : {bridge.wall(), bridge.other_wall()}) {
    if (wall_index_ok(static_cast<int32_t>(w))) move_wall_point(static_cast<int16_t>(w), walls[w].x + dx, walls[w].y + dy);
  }
  for_each_chain_player([&](int16_t pn) {
    PlayerState& p = players[pn];
    if (!stands_on(p, e.sector)) return;
    carry_player(p, dx, dy);
    // Making the previous position equal to the new one keeps the carry from showing as motion
    // between the two.
    p.prev_x = p.x;
    p.prev_y = p.y;
    if (player_sprite(p)) set_sprite_position(p.sprite, p.x, p.y, p.z + PLAYER_EYE_HEIGHT);
  });
  Sector& sec = e.sec;
  // The pictures shift one pan unit for 8 map units, and the cast lets the pan wrap: 0 less 1
  // becomes 255.
  sec.floor_pan_x = static_cast<uint8_t>(sec.floor_pan_x - (dx >> 3));
  sec.floor_pan_y = static_cast<uint8_t>(sec.floor_pan_y - (dy >> 3));
  sec.ceiling_pan_x = static_cast<uint8_t>(sec.ceiling_pan_x - (dx >> 3));
  sec.ceiling_pan_y = static_cast<uint8_t>(sec.ceiling_pan_y - (dy >> 3));
}

}  // namespace tolmar
