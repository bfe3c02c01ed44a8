// Effectors that change their sector's floor or ceiling height tick by
// tick: door timers, blown-open surfaces, warp elevators, stepping lifts,
// shot-down ceilings, delayed moves, pistons, wave floors, two-height floors
// and ceilings and the bursting ceiling.
#include "damage.h"
#include "debris.h"
#include "effector_internal.h"
#include "engine/engine_math.h"
#include "pictures.h"
#include "player_screen.h"

namespace tolmar {

namespace {


bool any_player_sprite_in(int16_t sector) {
  bool found = false;
  // The walk has no early exit; once a player is found, the remaining ones are passed over by the
  // short circuit.
  for_each_chain_player([&](int16_t pn) { found = found || player_sprite_in(players[pn], sector); });
  return found;
}

// The player whose sprite this is (a live player's sprite names him in
// vel_y), or null.
PlayerState* player_of_sprite(const SpriteRecord& s) {
  if (s.picnum != PLAYER_PICTURE || s.owner_sprite < 0 || !valid_player(s.vel_y)) return nullptr;
  return &players[s.vel_y];
}

// What stands on a floor that moved by v moves with it.
void carry_vertically(Effector& e, int32_t v) {
  // Call this after the floor has been moved: floor_under copies the sector's height as it stands
  // now.
  for_each_sprite_in_sector(e.sector, [&](int16_t j) {
    SpriteRecord& s = sprites[j];
    PlayerState* p = player_of_sprite(s);
    // The player's own height is moved before the test below, so he rides along even when his
    // sprite is passed over for having a vertical speed.
    if (p && p->feet_on_floor == 1) p->z += v;
    if (s.vel_z != 0 || s.statnum == STATUS_EFFECTORS || s.statnum == STATUS_PROJECTILES) return;
    s.z += v;
    actor_states[j].prev_z = s.z;
    actor_states[j].floor_under = e.sec.floor_height;
  });
}

// A height goes toward its goal by step + 1 while it is farther than the
// step, and onto the goal from nearer.
void approach(int32_t& height, int32_t goal, int32_t step) {
  // The step + 1 cannot overshoot, because it is taken only when the distance is larger than step.
  // From 0 to 100 with step 40 the height goes 41, 82 and then, with 18 left, straight to 100.
  if (abs32(goal - height) > step) {
    height += (step + 1) * sign_of(goal - height);
  } else {
    height = goal;
  }
}

void open_ceiling_to_sky(Effector& e) {
  BlownOpenRegisters blown(e.state);
  Sector& sec = e.sec;
  // The flag is toggled, so a second call would close the sky again. Setting the register to 2
  // prevents that, as move_blown_open calls this only while it is 1.
  sec.ceiling_flags ^= SURFACE_PARALLAX;
  blown.sky() = 2;
  if (e.sprite.ang != 512) return;
  WallRange r = walls_of(sec);
  for (int32_t w = r.first; w < r.end; ++w) walls[w].shade = e.sprite.shade;
  sec.floor_shade = e.sprite.shade;
  int16_t sky = players[0].sky_sector;
  if (sector_index_ok(sky)) {
    sec.ceiling_tile = sectors[sky].ceiling_tile;
    sec.ceiling_shade = sectors[sky].ceiling_shade;
  }
}

// Sets off what shares the shot-down ceiling's high tag.
void set_off_linked(Effector& e) {
  show_player_quote(local_player, 8);
  // The walk also meets the shot-down ceiling itself, which shares its own tag. As kind 19 its
  // state goes from 0 to 1 here, and move_shot_down_ceiling goes on with that state in the same
  // tick.
  for_each_on_status(STATUS_EFFECTORS, [&](int16_t k) {
    SpriteRecord& other = sprites[k];
    if (other.hitag != e.sprite.hitag) return;
    // The top bit of the low tag is masked off, so an effector with that bit set still counts as
    // its kind.
    int32_t kind = other.lotag & 0x7FFF;
    if (kind == 0 && sprite_slot(other.owner_sprite) && sector_index_ok(other.sector_index)) {
      const SpriteRecord& pivot = sprites[other.owner_sprite];
      Sector& q = sectors[other.sector_index];
      q.ceiling_shade = q.floor_shade = pivot.shade;
      q.ceiling_remap = q.floor_remap = pivot.remap;
    }
    if (kind != 1 && kind != 12 && kind != 19) return;
    // The pivot's run, the fading light's state and the ceiling's stage.
    ActorState& a = actor_states[k];
    int64_t& set_off = kind == 1 ? PivotRegisters(a).run() : kind == 12 ? FadingLightRegisters(a).state()
                                                                       : StateRegisters(a).state();
    // An effector already set off keeps its stage and its owner; only a register at 0 is started.
    if (set_off == 0) {
      set_off = 1;
      other.owner_sprite = e.index;
    }
  });
}

// The ceiling is down: the turning sectors of the tag stop for good.
void end_linked_turning(Effector& e) {
  for_each_on_status(STATUS_EFFECTORS, [&](int16_t k) {
    const SpriteRecord& other = sprites[k];
    if (other.lotag != 0 || other.hitag != e.sprite.hitag) return;
    if (!sprite_slot(other.owner_sprite) || !sector_index_ok(other.sector_index)) return;
    const SpriteRecord& pivot = sprites[other.owner_sprite];
    // The sector takes the look of the floor around the pivot, where set_off_linked had given it
    // the pivot sprite's own shade and remap.
    if (sector_index_ok(pivot.sector_index)) {
      const Sector& ps = sectors[pivot.sector_index];
      Sector& q = sectors[other.sector_index];
      q.ceiling_remap = q.floor_remap = ps.floor_remap;
      q.ceiling_shade = q.floor_shade = ps.floor_shade;
    }
    // The value is 2 and not 0 because set_off_linked starts whatever stands at 0, which would let
    // the pivot run again.
    PivotRegisters(actor_states[other.owner_sprite]).run() = 2;
  });
}

// Moves the elevator's contents to the partner elevator of the next floor.
void warp_contents(Effector& e, const SpriteRecord& partner) {
  int16_t d = partner.sector_index;
  if (!sector_index_ok(d)) return;
  const Sector& dest = sectors[d];
  // Contents keep their place relative to the effector's point across the floor and relative to
  // the floor in height. From a floor at 0 to one at -32768, a sprite at -100 arrives at -32868.
  int32_t dx = partner.x - e.sprite.x, dy = partner.y - e.sprite.y;
  int32_t dz = dest.floor_height - e.sec.floor_height;
  for_each_sprite_in_sector(e.sector, [&](int16_t j) {
    SpriteRecord& s = sprites[j];
    // Effectors stay behind, since each elevator needs its own in its sector.
    if (s.statnum == STATUS_EFFECTORS) return;
    ActorState& a = actor_states[j];
    PlayerState* p = s.statnum == STATUS_PLAYERS ? player_of_sprite(s) : nullptr;
    if (p) {
      p->x += dx;
      p->y += dy;
      p->z += dz;
      // The earlier positions are set to the new one as well, so the jump does not count as
      // movement. Only the player record is shifted here; his sprite just changes sector.
      p->prev_x = p->last_x = p->x;
      p->prev_y = p->last_y = p->y;
      p->prev_z = p->z;
      p->floor_z = dest.floor_height;
      p->ceiling_z = dest.ceiling_height;
      p->bob_counter = 0;
      p->current_sector = d;
      move_sprite_to_sector(j, d);
    } else {
      s.x += dx;
      s.y += dy;
      s.z += dz;
      a.prev_x = s.x;
      a.prev_y = s.y;
      a.prev_z = s.z;
      move_sprite_to_sector(j, d);
      set_sprite_position(j, s.x, s.y, s.z);
    }
    a.floor_under = dest.floor_height;
    a.ceiling_under = dest.ceiling_height;
  });
}

// Looks for the elevator of the same high tag whose sector is numbered one further in the
// direction of travel. Going up is direction -1, so from sector tag 3 it seeks 4, and going down
// it seeks 2.
void find_warp_partner(Effector& e) {
  WarpElevatorRegisters warp(e.state);
  int16_t partner = -1;
  for_each_on_status(STATUS_EFFECTORS, [&](int16_t k) {
    const SpriteRecord& other = sprites[k];
    // The walk cannot be broken off, so the test on partner keeps the first match. The contents
    // are moved only after the walk has ended.
    if (partner >= 0 || k == e.index || other.lotag != 17 || other.hitag != e.sprite.hitag) return;
    if (sector_index_ok(other.sector_index) && sectors[other.sector_index].hitag == e.sec.hitag - warp.direction())
      partner = k;
  });
  if (partner >= 0) warp_contents(e, sprites[partner]);
}

// The floor (kind 31) or ceiling (kind 32) step toward z or toward t1; the
// way toward t1 is that of t1 - z, however far the surface went.
int32_t two_height_step(Effector& e, int32_t height, bool toward_z) {
  TwoHeightRegisters heights(e.state);
  int64_t way = toward_z ? e.sprite.z - height : heights.home_height() - e.sprite.z;
  return e.sprite.vel_y * sign_of(way);
}

}  // namespace

void move_door_timer(Effector& e) {
  DoorTimerRegisters timer(e.state);
  uint16_t tag = static_cast<uint16_t>(e.sec.lotag);
  // A low byte of 27 skips both the test for a closed door and the test for a player inside.
  if ((tag & 0xFF) != 27) {
    // A closed door holds the count at zero. 0x8017 is 23 with the top bit set, so a sector whose
    // low byte is 23 counts only while its tag is exactly that value.
    if (tag != 0x8017 && ((tag & 0xFF) == 23 || e.sec.floor_height <= e.sec.ceiling_height)) {
      timer.count() = 0;
      return;
    }
    // A player inside stops the count without clearing it, so it resumes where it was once he
    // leaves. Tags 0, 30 and 31 count on regardless.
    if (tag != 0 && tag != 30 && tag != 31 && any_player_sprite_in(e.sector)) return;
  }
  // With a high tag of 5 the count climbs from 0 to 6 over six ticks, and the door is operated on
  // the seventh.
  if (timer.count() <= e.sprite.hitag) {
    timer.count()++;
    return;
  }
  // The count is left as it is while the ceiling still moves, so the timer tries again on the next
  // tick.
  if ((tag == 20 || tag == 24 || tag == 25 || tag == 26) && value_is_animated(ceiling_of(e.sector))) return;
  bool marked = false;
  walk_sprites_in_sector(e.sector, [&](int16_t j) {
    if (sprites[j].picnum != ACTIVATOR_PICTURE) return;
    marked = true;
    effector_services().fire_activators_by_tag(sprites[j].lotag, -1);
  });
  // Activators in the sector take precedence: the sector itself is triggered only when it holds
  // none.
  if (!marked) actor_services().trigger_sector_by_tag(e.sector, e.index);
  timer.count() = 0;
}

void move_blown_open(Effector& e) {
  BlownOpenRegisters blown(e.state);
  // A clock at 0 means not yet blown open. Once started it rises by one per tick, throws the
  // pieces on reaching 4 and removes the effector on passing 256.
  if (blown.clock() == 0) return;
  Sector& sec = e.sec;
  int32_t step = e.sprite.vel_y * 32;
  if (e.sprite.ang == 512) {
    // At angle 512 only one surface moves, the ceiling if the owner field is 1 and otherwise the
    // floor. At other angles the floor glides while the ceiling jumps to its goal at once.
    if (e.sprite.owner_sprite == 1) {
      approach(sec.ceiling_height, static_cast<int32_t>(blown.ceiling_goal()), step);
    } else {
      approach(sec.floor_height, static_cast<int32_t>(blown.floor_goal()), step);
    }
  } else {
    approach(sec.floor_height, static_cast<int32_t>(blown.floor_goal()), step);
    sec.ceiling_height = static_cast<int32_t>(blown.ceiling_goal());
  }
  if (blown.sky() == 1) open_ceiling_to_sky(e);
  blown.clock()++;
  if (blown.clock() > 256) {
    remove_effector(e);
    return;
  }
  if (blown.clock() == 4 && e.sprite.ang != 512) {
    // A piece takes seven draws of the generator, so this burst takes 49.
    for (int32_t n = 0; n < 7; ++n) throw_ceiling_piece(e);
  }
}

void throw_ceiling_piece(Effector& e) { throw_scrap_piece(e.index); }

void move_warp_elevator(Effector& e) {
  WarpElevatorRegisters warp(e.state);
  Sector& sec = e.sec;
  // Negative is up: direction -1 with a vel_y of 64 lifts floor and ceiling by 256 per tick.
  int32_t q = static_cast<int32_t>(warp.direction() * e.sprite.vel_y * 4);
  const bool network = connected_players() >= 2;
  sec.ceiling_height += q;
  sec.floor_height += q;
  for_each_sprite_in_sector(e.sector, [&](int16_t j) {
    SpriteRecord& s = sprites[j];
    ActorState& a = actor_states[j];
    if (s.statnum != STATUS_EFFECTORS) {
      a.prev_z = s.z;
      s.z += q;
      PlayerState* p = s.statnum == STATUS_PLAYERS ? player_of_sprite(s) : nullptr;
      if (p) {
        // When playing alone prev_z keeps the height before this step. In a network game it is set
        // after the step, so both heights are equal.
        if (!network) p->prev_z = p->z;
        p->z += q;
        p->floor_z += q;
        p->ceiling_z += q;
        if (network) p->prev_z = p->z;
      }
    }
    a.floor_under = sec.floor_height;
    a.ceiling_under = sec.ceiling_height;
  });
  if (warp.direction() == 0) return;
  if (abs32(sec.floor_height - static_cast<int32_t>(warp.home_floor())) < e.sprite.vel_y) {
    effector_services().operate_warp_elevator(e.index, 0);
    return;
  }
  bool arrived = (warp.direction() == -1 && sec.floor_height <= warp.top()) ||
                 (warp.direction() == 1 && sec.ceiling_height >= warp.bottom());
  // The register is cleared before the partner is sought, so the contents are warped at most once
  // per trip, even if no partner turns up.
  if (!arrived || warp.travelling() == 0) return;
  warp.travelling() = 0;
  find_warp_partner(e);
}

// Moves one surface by the sector's extra value per tick, the ceiling at angle 512 and the floor
// otherwise. Remap 0 heads for the effector's own z, any other remap for the goal in the
// registers. On arrival the surface is set exactly on its goal and the effector goes.
void move_stepping_lift(Effector& e) {
  SteppingLiftRegisters lift(e.state);
  if (lift.running() == 0) return;
  Sector& sec = e.sec;
  const SpriteRecord& s = e.sprite;
  int32_t step = sec.extra;
  bool arrived = false;
  if (s.remap == 0 && s.ang == 512) {
    sec.ceiling_height += step;
    if ((arrived = sec.ceiling_height >= s.z)) sec.ceiling_height = s.z;
  } else if (s.remap == 0) {
    sec.floor_height -= step;
    carry_vertically(e, -step);
    if ((arrived = sec.floor_height <= s.z)) sec.floor_height = s.z;
  } else if (s.ang == 512) {
    sec.ceiling_height -= step;
    if ((arrived = sec.ceiling_height <= lift.goal())) sec.ceiling_height = static_cast<int32_t>(lift.goal());
  } else {
    sec.floor_height += step;
    carry_vertically(e, step);
    if ((arrived = sec.floor_height >= lift.goal())) sec.floor_height = static_cast<int32_t>(lift.goal());
  }
  if (arrived) {
    remove_effector(e);
    return;
  }
  // An extra of 256 and a high tag of 4 make 1024 units per operation; then the lift rests until
  // running is set again.
  if (++lift.ticks() >= s.hitag) {  // one operation's worth of steps
    lift.ticks() = 0;
    lift.running() = 0;
  }
}

void move_shot_down_ceiling(Effector& e) {
  StateRegisters ceiling(e.state);
  Sector& sec = e.sec;
  // State 0 waits for a flash sprite in the sector, 1 has just been set off and 2 is falling.
  if (ceiling.state() == 0 && find_sector_effect_sprite(e.sector) >= 0) set_off_linked(e);
  if (ceiling.state() == 1) {
    ceiling.state() = 2;
    WallRange r = walls_of(sec);
    for (int32_t w = r.first; w < r.end; ++w) {
      if (walls[w].mask_tile != FORCE_FIELD_PICTURE) continue;
      walls[w].mask_tile = 0;
      // The mask clears bits 0, 4 and 6 and everything above bit 7. The wall's other side is
      // treated alike, or the field would remain from there.
      walls[w].cstat &= 0xAE;
      int16_t other = walls[w].other_wall;
      if (wall_index_ok(other)) {
        walls[other].mask_tile = 0;
        walls[other].cstat &= 0xAE;
      }
    }
  }
  if (ceiling.state() == 0) return;
  if (sec.floor_height <= sec.ceiling_height) {
    sec.ceiling_height = sec.floor_height;
    // This must come before the removal, because it still reads the effector's high tag.
    end_linked_turning(e);
    remove_effector(e);
    return;
  }
  sec.ceiling_height += e.sprite.vel_y;
}

void move_delayed_height(Effector& e) {
  StateRegisters move(e.state);
  if (move.state() == 0) return;
  SpriteRecord& s = e.sprite;
  int32_t& height = s.ang != 1536 ? e.sec.floor_height : e.sec.ceiling_height;
  if (move.state() == 1) {
    // The direction is fixed once, before the delay runs. A vel_y of 16 gives 256 per tick toward
    // z.
    s.vel_z = static_cast<int16_t>(s.vel_y * 16 * sign_of(s.z - height));
    move.state() = 2;
  }
  if (e.sec.extra != 0) {
    e.sec.extra--;  // the delay
    return;
  }
  height += s.vel_z;
  // The surface snaps to z from less than 1024 away. Steps below 2048, meaning a vel_y up to 127,
  // cannot jump over that window.
  if (abs32(height - s.z) < 1024) {
    height = s.z;
    remove_effector(e);
  }
}

void move_piston_follower(Effector& e) {
  PistonFollowerRegisters follower(e.state);
  if (follower.following() == 0) return;
  int64_t piston = follower.piston_sector();
  if (sector_index_ok(static_cast<int32_t>(piston)) && value_is_animated(ceiling_of(static_cast<int16_t>(piston)))) {
    // The sign of extra gives the direction: -16 raises the ceiling by 144 per tick for as long as
    // the piston's own ceiling is animated.
    e.sec.ceiling_height += e.sec.extra * 9;
  } else {
    follower.following() = 0;
  }
}

void move_piston_ceiling(Effector& e) {
  PistonRegisters piston(e.state);
  if (piston.running() == 0) return;
  Sector& sec = e.sec;
  SpriteRecord& s = e.sprite;
  int32_t step = s.vel_y * 16;
  // The sprite's shade stores the direction between ticks, 0 for up and 1 for down. It flips at
  // the ends: a ceiling held at the top fails the test against top on the next tick and turns
  // down, and one on the floor turns up.
  bool up;
  if (sec.ceiling_height < sec.floor_height) {
    if (sec.ceiling_height > piston.top()) {
      up = s.shade == 0;
    } else {
      s.shade = 1;
      up = false;
    }
  } else {
    s.shade = 0;
    up = true;
  }
  if (up) {
    sec.ceiling_height -= step;
    if (sec.ceiling_height < piston.top()) sec.ceiling_height = static_cast<int32_t>(piston.top());
  } else {
    sec.ceiling_height += step;
    if (sec.ceiling_height >= sec.floor_height) sec.ceiling_height = sec.floor_height;
  }
}

void move_wave_floor(Effector& e) {
  SpriteRecord& s = e.sprite;
  // The high tag is the phase. At 64 per tick a full turn of 2048 takes 32 ticks, and the wrap of
  // the 16-bit value falls on a whole turn, so the wave does not jump.
  s.hitag = static_cast<int16_t>(s.hitag + 64);
  e.sec.floor_height = s.z + ((sine_of(s.hitag) * s.vel_y) >> 12);
}

void slope_wave_floors() {
  for_each_on_status(STATUS_EFFECTORS, [](int16_t k) {
    const SpriteRecord& s = sprites[k];
    if (s.lotag != 29 || !sector_index_ok(s.sector_index)) return;
    Sector& sec = sectors[s.sector_index];
    // Only sectors of four walls are sloped, as the third wall is taken for the one opposite the
    // first.
    if (sec.wall_count != 4 || !wall_index_ok(sec.first_wall + 3)) return;
    const Wall& w = walls[sec.first_wall];
    const Wall& v = walls[sec.first_wall + 2];
    if (!wall_index_ok(w.next_point)) return;
    int64_t dx = walls[w.next_point].x - w.x, dy = walls[w.next_point].y - w.y;
    // The cross product divided by the first wall's length is the distance from that wall's line
    // to the opposite wall. It is 0 when they lie on one line, which would leave nothing to divide
    // by.
    int64_t d = dx * (v.y - w.y) - dy * (v.x - w.x);
    if (d == 0) return;
    // Opposite a solid wall there is no floor to slope toward: it stays flat.
    int64_t behind = sector_index_ok(v.other_sector) ? sectors[v.other_sector].floor_height : sec.floor_height;
    int64_t h = (behind - sec.floor_height) * 256;
    int64_t len = table_sqrt(static_cast<uint32_t>(dx * dx + dy * dy));
    // Rise over run in slope units: with a first wall of 1024, the opposite wall 1024 away and a
    // floor there 1024 lower, h is 262144, d is 1048576 and the slope is 256.
    sec.floor_slope = static_cast<int16_t>(len * h / d);
    if (sec.floor_slope != 0) {
      sec.floor_flags |= SURFACE_SLOPED;
    } else {
      sec.floor_flags &= static_cast<uint16_t>(~SURFACE_SLOPED);
    }
  });
}

void move_two_height_floor(Effector& e) {
  TwoHeightRegisters heights(e.state);
  if (heights.running() != 1) return;
  // The wait set at an end is counted only while running is 1, so it delays the next run after
  // that run has been started.
  if (heights.wait() > 0) {
    heights.wait()--;  // the wait at each end
    return;
  }
  Sector& sec = e.sec;
  SpriteRecord& s = e.sprite;
  int32_t& f = sec.floor_height;
  if (heights.returning() == 1) {
    int32_t goal = s.ang == 1536 ? static_cast<int32_t>(heights.home_height()) : s.z;
    // The way back lands exactly on its goal. With vel_y 300 and 1000 to go, 700, 400 and 100
    // remain, and 100 is close enough to be set to the goal.
    if (abs32(f - goal) < s.vel_y) {
      f = goal;
      sound_cue(e);
      heights.returning() = 0;
      heights.running() = 0;
      heights.wait() = s.hitag;
      return;
    }
    int32_t step = s.vel_y * sign_of(goal - f);
    f += step;
    carry_vertically(e, step);
    return;
  }
  bool toward_z = (s.ang & 2047) == 1536;
  int32_t goal = toward_z ? s.z : static_cast<int32_t>(heights.home_height());
  if (abs32(f - goal) < s.vel_y) {
    heights.running() = 0;  // it stops short of the goal, as it is
    sound_cue(e);
    heights.returning() = 1;
    heights.wait() = s.hitag;
    return;
  }
  int32_t step = two_height_step(e, f, toward_z);
  f += step;
  carry_vertically(e, step);
}

void move_two_height_ceiling(Effector& e) {
  TwoHeightRegisters heights(e.state);
  if (heights.running() != 1) return;
  SpriteRecord& s = e.sprite;
  int32_t& c = e.sec.ceiling_height;
  // The ceiling accepts twice the distance the floor does, and it has no wait at its ends.
  int32_t tolerance = 2 * s.vel_y;
  if (heights.returning() == 1) {
    int32_t goal = s.ang == 1536 ? static_cast<int32_t>(heights.home_height()) : s.z;
    if (abs32(c - goal) < tolerance) {
      c = goal;
      sound_cue(e);
      heights.returning() = 0;
      heights.running() = 0;
    } else {
      c += s.vel_y * sign_of(goal - c);
    }
    return;
  }
  bool toward_z = (s.ang & 2047) == 1536;
  int32_t goal = toward_z ? s.z : static_cast<int32_t>(heights.home_height());
  if (abs32(c - goal) < tolerance) {
    heights.running() = 0;
    if (heights.returning() == 0) heights.returning() = 1;
    sound_cue(e);
    // Only a trip toward z ends exactly on its goal; one toward the home height stops where it is.
    if (toward_z) c = s.z;
    return;
  }
  c += two_height_step(e, c, toward_z);
}

void move_bursting_ceiling(Effector& e) {
  BurstingCeilingRegisters burst(e.state);
  SpriteRecord& s = e.sprite;
  Sector& sec = e.sec;
  // Heights grow downward, so this holds while the ceiling has sunk below the effector's point:
  // sparks fly only then.
  if (s.z < sec.ceiling_height) {
    for (int32_t n = 0; n < 8; ++n) {
      s.ang = static_cast<int16_t>(s.ang + (effector_draw() & 511));
      int16_t spark = spawn_by_picture(e.index, SPARK_PICTURE);
      // The speed is drawn before the slot is checked, so a spark that failed to appear does not
      // skip this draw.
      int32_t speed = (effector_draw() & 127) + 96;
      if (sprite_slot(spark)) {
        SpriteRecord& k = sprites[spark];
        k.vel_x = static_cast<int16_t>(speed);
        move_sprite_clipped(spark, (k.vel_x * cosine_of(k.ang)) >> 14, (k.vel_x * sine_of(k.ang)) >> 14, k.vel_z,
                            MOVER_CLIP_MASK);
        set_sprite_position(spark, k.x, k.y, k.z);
      }
      // 4352 of the 65536 values pass, about one in fifteen for each of the eight rounds.
      if (effector_draw() >= 61184) spawn_by_picture(e.index, EXPLOSION_PICTURE);
    }
  }
  if (burst.state() == 0) {
    sec.ceiling_height += s.vel_y;
    // A ceiling that sinks past the floor pushes it down; the way up does not bring the floor
    // back.
    if (sec.ceiling_height > sec.floor_height) sec.floor_height = sec.ceiling_height;
    if (sec.ceiling_height > s.z + 8192) burst.state() = 1;
  } else if (burst.state() == 1) {
    // The ceiling rises four times as fast as it sinks, and at the top the state returns to 0, so
    // the cycle repeats.
    sec.ceiling_height -= 4 * s.vel_y;
    if (sec.ceiling_height < burst.top()) {
      sec.ceiling_height = static_cast<int32_t>(burst.top());
      burst.state() = 0;
    }
  }
}

}  // namespace tolmar
