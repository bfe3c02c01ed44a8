// The mover of the effects list: trail copies, scripted effects, splashes,
// blinking lights, glass, blood pools, paper and money, body pieces, scrap,
// drops, orbiting sparks and fading copies, each decided by its picture.
#include <algorithm>

#include "damage.h"
#include "gamedef_tables.h"
#include "interpreter.h"
#include "movers.h"
#include "movers_internal.h"
#include "pictures.h"
#include "sound_voices.h"
#include "spawn.h"
#include "sprite_walk.h"
#include "tick_state.h"
#include "engine/geometry.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

constexpr int16_t SCRIPTED_EFFECTS[] = {BUBBLE_PICTURE, TELEPORT_FLASH_PICTURE, SMOKE_PUFF_PICTURE,
                                        RESPAWN_FLASH_PICTURE, SHRINKER_IMPACT_PICTURE, 1671,
                                        EXPLOSION_PICTURE, SCRIPTED_SPARK_PICTURE, SCORCH_MARK_PICTURE,
                                        FLAME_PICTURE, SECOND_FLAME_PICTURE, SPARK_PICTURE, 2612};
constexpr int16_t BLINKING_LIGHTS[] = {BLINKING_LIGHT_PICTURE, SECOND_BLINKING_LIGHT_PICTURE,
                                       THIRD_BLINKING_LIGHT_PICTURE, FOURTH_BLINKING_LIGHT_PICTURE,
                                       FIFTH_BLINKING_LIGHT_PICTURE, SIXTH_BLINKING_LIGHT_PICTURE};
constexpr int16_t FLUTTERING[] = {MONEY_PICTURE, MAIL_PICTURE, PAPER_PICTURE};
// Each is the fluttering picture plus one, which move_fluttering_paper sets on landing; the next
// tick then goes to move_landed_paper.
constexpr int16_t LANDED_PAPER[] = {MONEY_PICTURE + 1, MAIL_PICTURE + 1, PAPER_PICTURE + 1};
// BLOOD_PICTURE belongs here because a landed piece takes that picture and must still come to
// move_body_piece to be counted out and removed.
constexpr int16_t BODY_PIECES[] = {1520, 1528, 1536, 1768, 1772, 1776, 2201, 2205,
                                   2209, 2245, 2250, 2255, 2260, 2265, BLOOD_PICTURE};
constexpr int16_t LONG_TUMBLING_PIECES[] = {1520, 1528, 1536};
constexpr int16_t LAST_SCRAP_PICTURE = 2419;
constexpr int16_t CHAIN_TIP_PICTURE = 1860;
constexpr int16_t BUTTON_SEQUENCE_PICTURE = 142;
constexpr int16_t SPLASH_SOUND = 22;
constexpr int16_t SQUISH_SOUND = 211;
constexpr int32_t SHORT_LIVED_MARK = 999;

// A trail copy lives for one more handling after the one that marks it.
void live_one_more_tick(int16_t i) {
  if (sprites[i].extra == SHORT_LIVED_MARK) {
    delete_sprite(i);
  } else {
    sprites[i].extra = SHORT_LIVED_MARK;
  }
}

void tint(PlayerState& p, int32_t amount, uint8_t red) {
  p.tint_amount = amount;
  p.tint_color[0] = red;
  p.tint_color[1] = 0;
  p.tint_color[2] = 0;
}

// A tip within 512 of the nearest player costs 4 health on each handling, and the first handling
// only marks it, so one tip can hurt twice before it is deleted.
void move_chain_tip(int16_t i) {
  int32_t d = 0;
  PlayerState* p = numbered_player(find_nearest_player(i, &d));
  if (p && d < 512 && live_sprite(p->sprite)) {
    tint(*p, 32, 32);
    sprites[p->sprite].extra = static_cast<int16_t>(sprites[p->sprite].extra - 4);
  }
  live_one_more_tick(i);
}

// t0 counts three ticks to a frame and t1 counts frames, so a splash lasts 15 ticks. As t0 returns
// to 0, the test for a water sector (low tag 1 or 2) comes round with every frame, not just at the
// start.
void move_splash(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t& t0 = temp(i, 0);
  int64_t& t1 = temp(i, 1);
  t0 += 1;
  if (t0 == 1) {
    int16_t lotag = sectors[s.sector_index].lotag;
    if (lotag != 1 && lotag != 2) {
      delete_sprite(i);
      return;
    }
    if (sound_cache[SPLASH_SOUND].playing == 0) play_sprite_sound(SPLASH_SOUND, i);
  }
  if (t0 == 3) {
    t0 = 0;
    t1 += 1;
  }
  if (t1 == 5) delete_sprite(i);
}

// The owner's vel_y holds the player number. t0 rests at 0 until something sets it; from then on
// the pictures change at 8 and 16, and the latter starts the player's exit count. Without a valid
// player the pictures still change, but no exit begins.
void move_button_sequence(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t& t0 = temp(i, 0);
  PlayerState* p = live_sprite(s.owner_sprite) ? numbered_player(sprites[s.owner_sprite].vel_y) : nullptr;
  if (t0 != 0) {
    t0 += 1;
    if (t0 == 8) s.picnum = BUTTON_SEQUENCE_PICTURE + 1;
    if (t0 == 16) {
      s.picnum = BUTTON_SEQUENCE_PICTURE + 2;
      if (p) p->exit_count = 1;
    }
  }
  if (p && p->exit_count == 26) s.picnum = BUTTON_SEQUENCE_PICTURE + 3;
}

void move_blinking_light(int16_t i) {
  SpriteRecord& s = sprites[i];
  // A divisor of zero (low tag -1) is taken as one.
  int32_t divisor = s.lotag + 1 == 0 ? 1 : s.lotag + 1;
  // Five of the 32 values give the dark shade 127 and the rest the bright -127. The divisor
  // stretches the pattern, so lights with different low tags blink at different rates.
  s.shade = ((static_cast<int32_t>(tic_random) / divisor) & 31) < 5 ? 127 : -127;
}

// t0 counts bounces. The shard halves in size at each one and is deleted on the tick after the
// third, wherever it is by then.
void move_glass_shard(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t& t0 = temp(i, 0);
  actor_fall(i);
  if (s.vel_z > 4096) s.vel_z = 4096;
  if (s.z == actor_states[i].floor_under - 256 && t0 < 3) {
    // Negative is upward. The first bounce gives -768 to -1279 and the third -256 to -767, so they
    // weaken; a sector of low tag 2 halves them again.
    int32_t bounce = static_cast<int32_t>(t0) * 256 - (draw16() & 511) - 768;
    if (sectors[s.sector_index].lotag == 2) bounce >>= 1;
    s.vel_z = static_cast<int16_t>(bounce);
    s.xrepeat >>= 1;
    s.yrepeat >>= 1;
    if (draw_random() >= 0x9F000000u) replace_sprite(i);
    t0 += 1;
  } else if (t0 == 3) {
    delete_sprite(i);
    return;
  }
  if (s.vel_x > 0) {
    int32_t old = s.vel_x;
    s.vel_x = static_cast<int16_t>(s.vel_x - 2);
    // The flip bits come from the falling speed, which makes the shard tumble: at 10 the result is
    // 0, at 8 it is 8, at 6 it is 0 again. The assignment also clears every other cstat bit.
    s.cstat = static_cast<uint16_t>((old * 4 - 8) & 12);
  } else {
    s.vel_x = 0;
  }
  move_by_velocity(i);
}

// The player walking through a pool: hurt by it without boots, and leaving
// footprints of its colour.
void wade_through_pool(int16_t i, PlayerState& p) {
  SpriteRecord& s = sprites[i];
  bool burning_pool = actor_states[i].hit_weapon_picture == BURNING_OBJECT_PICTURE;
  // Only an unremapped pool hurts, and on one roll in 16. The same roll wears the boots by one
  // charge instead when there is some left.
  if (s.remap == 0 && ((draw_random() >> 20) & 15) == 0 && s.picnum != CLEAR_POOL_PICTURE) {
    if (p.boots_charge < 1) {
      if (live_sprite(p.sprite)) {
        if (sound_cache[SQUISH_SOUND].playing == 0) play_sprite_sound(SQUISH_SOUND, p.sprite);
        sprites[p.sprite].extra = static_cast<int16_t>(sprites[p.sprite].extra - 1);
      }
      tint(p, 32, 16);
    } else {
      p.boots_charge = static_cast<int16_t>(p.boots_charge - 1);
    }
  }
  // Register 1 marks a player already in the pool, so footprints are handed out once per visit;
  // move_blood_pool clears it when nobody is near enough.
  if (temp(i, 1) == 1) return;
  temp(i, 1) = 1;
  p.footprint_count = burning_pool ? 10 : 3;
  p.footprint_palette = s.remap;
  p.footprint_shade = s.shade;
  // A pool that has finished spreading shrinks by 6 at each visit. The caller admits only sizes
  // above 6, so the subtraction cannot wrap below zero.
  if (temp(i, 2) == 32) {
    s.xrepeat = static_cast<uint8_t>(s.xrepeat - 6);
    s.yrepeat = static_cast<uint8_t>(s.yrepeat - 6);
  }
}

// The first call deletes a pool on a sloped floor and queues any other with the dead bodies. Later
// calls hold it 256 above the floor, let it spread, and look for a player within 844.
void move_blood_pool(int16_t i) {
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  if (temp(i, 0) == 0) {
    temp(i, 0) = 1;
    if (sectors[s.sector_index].floor_flags & SURFACE_SLOPED) {
      delete_sprite(i);
      return;
    }
    queue_dead_body(i);
  }
  actor_fall(i);
  int32_t d = 0;
  PlayerState* p = numbered_player(find_nearest_player(i, &d));
  s.z = a.floor_under - 256;
  // Spreading lasts 32 ticks whether or not the size changes. The limit is tested before the
  // random 0 to 3 is added, so a pool limited to 32 can end at 34.
  if (temp(i, 2) < 32) {
    temp(i, 2) += 1;
    int32_t limit = a.hit_weapon_picture == BURNING_OBJECT_PICTURE ? 64 : 32;
    if (s.xrepeat < limit && s.yrepeat < limit) {
      s.xrepeat = static_cast<uint8_t>(s.xrepeat + (draw16() & 3));
      s.yrepeat = static_cast<uint8_t>(s.yrepeat + (draw16() & 3));
    }
  }
  if (p && d < 844 && s.xrepeat > 6 && s.yrepeat > 6) {
    wade_through_pool(i, *p);
  } else {
    temp(i, 1) = 0;
  }
}

// Looks through the whole effects list for a blood pool closer than 346; move_fluttering_paper
// uses it to stain paper that has just landed.
bool blood_pool_near(const SpriteRecord& s) {
  bool found = false;
  for_each_on_status(STATUS_EFFECTS, [&](int16_t j) {
    const SpriteRecord& pool = sprites[j];
    if (pool.picnum == BLOOD_POOL_PICTURE && approx_distance_2d(pool.x - s.x, pool.y - s.y) < 346) found = true;
  });
  return found;
}

// t0 is a phase that advances by a random 0 to 63 a tick. Its sine swings the forward speed
// between about -32 and 39, so the paper sways back and forth as it falls.
void move_fluttering_paper(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t& t0 = temp(i, 0);
  int32_t d1 = draw16();
  int32_t d2 = draw16();
  s.vel_x = static_cast<int16_t>((d1 & 7) + (sine_of(static_cast<int32_t>(t0 & 2047)) >> 9));
  t0 += d2 & 63;
  int32_t phase = static_cast<int32_t>(t0 & 2047);
  // Downward speed is gained in only about half of the cycle, which makes the fall uneven.
  if (phase > 512 && phase < 1596) {
    int32_t limit = sectors[s.sector_index].lotag == 2 ? 64 : 144;
    if (s.vel_z < limit) s.vel_z = static_cast<int16_t>(s.vel_z + (gravity_constant >> 5) + (draw16() & 7));
  }
  move_by_velocity(i);
  if ((draw16() & 3) == 0) replace_sprite(i);
  // The move may have left the paper outside the world, so the sector must be checked again before
  // its floor is looked up.
  if (!world_sector(s.sector_index)) {
    delete_sprite(i);
    return;
  }
  int32_t floor = floor_z_at(s.sector_index, s.x, s.y);
  if (s.z <= floor) return;
  s.z = floor;
  queue_dead_body(i);
  s.picnum = static_cast<int16_t>(s.picnum + 1);
  if (blood_pool_near(s)) s.remap = 2;
}

// Puts the paper on the floor again each tick, so it follows a floor that rises, sinks or tilts.
void move_landed_paper(int16_t i) {
  SpriteRecord& s = sprites[i];
  s.z = floor_z_at(s.sector_index, s.x, s.y);
  actor_states[i].floor_under = s.z;
}

// Straight along the velocity, through anything: pieces in the air.
void fly_unclipped(SpriteRecord& s) {
  s.x += (s.vel_x * cosine_of(s.ang)) >> 14;
  s.y += (s.vel_x * sine_of(s.ang)) >> 14;
  s.z += s.vel_z;
}

void slow_down_and_settle(int16_t i) {
  SpriteRecord& s = sprites[i];
  // Takes one off the speed and turns anything below 1 into 0: 5 becomes 4, while 0 and -3 become
  // 0.
  s.vel_x = static_cast<int16_t>(std::max<int32_t>(s.vel_x, 1) - 1);
  if (s.vel_z > 1024 && s.vel_z < 1280) replace_sprite(i);
}

// Runs 0 to last and round again. A frame beyond last also returns to 0, so a counter left by a
// longer sequence does no harm.
void advance_frame(int64_t& frame, int64_t last) { frame = frame >= last ? 0 : frame + 1; }

// Called each tick once the piece is within 512 of the floor. The first landing deletes it on a
// slope; elsewhere it turns into blood with both counters cleared. As blood it gains a frame every
// fourth tick and is deleted when t1 reaches 21.
void body_piece_landed(int16_t i, int32_t floor) {
  SpriteRecord& s = sprites[i];
  int64_t& t0 = temp(i, 0);
  int64_t& t1 = temp(i, 1);
  if (temp(i, 2) == 0 && (sectors[s.sector_index].floor_flags & SURFACE_SLOPED)) {
    delete_sprite(i);
    return;
  }
  temp(i, 2) = 1;
  s.z = floor - 512;
  s.vel_x = 0;
  if (s.picnum != BLOOD_PICTURE) {
    s.picnum = BLOOD_PICTURE;
    t0 = 0;
    t1 = 0;
    return;
  }
  t1 += 1;
  if ((t1 & 3) == 0 && t0 < 7) t0 += 1;
  if (t1 > 20) delete_sprite(i);
}

// A piece lives at most 300 ticks in the air or on the ground. fly_unclipped moves it without
// updating its sector, so the sector and its heights are checked before the piece is handled
// further.
void move_body_piece(int16_t i) {
  SpriteRecord& s = sprites[i];
  slow_down_and_settle(i);
  temp(i, 5) += 1;
  if (temp(i, 5) > 300 || !world_sector(s.sector_index)) {
    delete_sprite(i);
    return;
  }
  int32_t ceiling = 0, floor = 0;
  ceiling_and_floor_z_at(s.sector_index, s.x, s.y, &ceiling, &floor);
  // With no room between ceiling and floor, as in a closed door, there is nowhere for the piece to
  // be.
  if (ceiling == floor) {
    delete_sprite(i);
    return;
  }
  if (s.z >= floor - 512) {
    body_piece_landed(i, floor);
    return;
  }
  bool water = sectors[s.sector_index].lotag == 2;
  int64_t& t1 = temp(i, 1);
  t1 += 1;
  if (t1 >= 2 && !water) {
    t1 = 0;
    advance_frame(temp(i, 0), picture_listed(LONG_TUMBLING_PIECES, s.picnum) ? 7 : 3);
  }
  // The speed is tested before gravity is added, so it may end a little above 6144. In water the
  // gain is 48 a tick and stops from 1024 on.
  if (s.vel_z < 6144) {
    if (water) {
      if (s.vel_z < 1024) s.vel_z = static_cast<int16_t>(s.vel_z + 48);
    } else {
      s.vel_z = static_cast<int16_t>(s.vel_z + gravity_constant - 50);
    }
  }
  fly_unclipped(s);
}

void move_scrap_piece(int16_t i) {
  SpriteRecord& s = sprites[i];
  slow_down_and_settle(i);
  if (s.z >= sectors[s.sector_index].floor_height - 512) {
    // On this picture vel_y is no speed but the number of the picture to leave behind. The new
    // sprite is moved to where the scrap fell and its tags are cleared, so it answers to none.
    if (s.picnum == PROP_SCRAP_PICTURE && s.vel_y > 0) {
      int16_t j = spawn_by_picture(i, s.vel_y);
      if (live_sprite(j)) {
        set_sprite_position(j, s.x, s.y, s.z);
        get_floor_ceiling_under(j);
        sprites[j].lotag = 0;
        sprites[j].hitag = 0;
      }
    }
    delete_sprite(i);
    return;
  }
  int64_t& t1 = temp(i, 1);
  t1 += 1;
  if (t1 >= 1) {
    t1 = 0;
    // Pictures below 2398 tumble through eight frames, the others through four.
    advance_frame(temp(i, 0), s.picnum < 2398 ? 7 : 3);
  }
  if (s.vel_z < 4096) s.vel_z = static_cast<int16_t>(s.vel_z + gravity_constant - 50);
  fly_unclipped(s);
}

// Slides down 16 to 31 units a tick for 182 ticks, then stays put. Every ninth tick stretches it
// by one, 20 times in all, so the mark grows longer as it runs.
void move_sinking(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t& t0 = temp(i, 0);
  if (t0 >= 182) return;
  s.z += 16 + (draw16() & 15);
  t0 += 1;
  if (t0 % 9 == 0) s.yrepeat = static_cast<uint8_t>(s.yrepeat + 1);
}

// On dry ground the forward speed is also the lifetime: it loses one a tick, so a drop starting at
// 10 is deleted on the eleventh call. In water it slows by 4 but is not deleted for standing
// still.
void move_falling_drop(int16_t i) {
  SpriteRecord& s = sprites[i];
  move_by_velocity(i);
  if (!world_sector(s.sector_index) || s.z > sectors[s.sector_index].floor_height + 6144) {
    delete_sprite(i);
    return;
  }
  int64_t& t0 = temp(i, 0);
  int64_t& t1 = temp(i, 1);
  t1 += 1;
  if (sectors[s.sector_index].lotag == 2) {
    if (t1 > 8) {
      t1 = 0;
      t0 = (t0 + 1) & 3;
    }
    // Below 128 the drop gains speed and from there on it loses 64, so its sinking speed hovers
    // around that value.
    s.vel_z = static_cast<int16_t>(s.vel_z < 128 ? s.vel_z + gravity_constant / 13 : s.vel_z - 64);
    s.vel_x = static_cast<int16_t>(s.vel_x > 0 ? s.vel_x - 4 : 0);
    return;
  }
  if (t1 == 4) {
    t1 = 0;
    t0 = (t0 + 1) & 3;
  }
  if (s.vel_z < 512) s.vel_z = static_cast<int16_t>(s.vel_z + gravity_constant / 3);
  if (s.vel_x < 1) {
    delete_sprite(i);
    return;
  }
  s.vel_x = static_cast<int16_t>(s.vel_x - 1);
}

// The owner's registers steer the spark: 0 is the turn per tick, and 1 chooses between growing
// outward and drawing in. Its own t0 is the distance from the owner in moves.
void move_orbiting(int16_t i) {
  SpriteRecord& s = sprites[i];
  int64_t& t0 = temp(i, 0);
  int64_t& t1 = temp(i, 1);
  // A t1 of 0 means no time limit; otherwise it counts down here and the spark goes when it
  // reaches 0.
  if (!live_sprite(s.owner_sprite) || (t1 > 0 && --t1 == 0)) {
    delete_sprite(i);
    return;
  }
  const SpriteRecord& o = sprites[s.owner_sprite];
  const ActorState& oa = actor_states[s.owner_sprite];
  int32_t size = s.xrepeat;
  if (oa.script_temps[1] == 0) {
    if (t0 < 64) {
      t0 += 1;
      size = s.xrepeat + 3;
    }
  } else if (t0 > 64) {
    t0 -= 1;
    size = std::max<int32_t>(s.xrepeat, 4) - 3;
  }
  // The spark starts from the owner every tick and walks out t0 moves along its new angle, so it
  // follows the owner and no error builds up in the orbit.
  s.x = o.x;
  s.y = o.y;
  s.z = o.z;
  s.ang = static_cast<int16_t>(s.ang + oa.script_temps[0]);
  size = std::min(size, 64);
  s.xrepeat = static_cast<uint8_t>(size);
  s.yrepeat = static_cast<uint8_t>(size);
  // Larger sparks are darker: size 16 gives shade -40, and the greatest size, 64, gives -16.
  s.shade = static_cast<int8_t>((size >> 1) - 48);
  for (int64_t k = 0; k < t0 && live_sprite(i); ++k) move_by_velocity(i);
}

// A copy is solid for two ticks, translucent for two and fainter for three, and is deleted on the
// eighth. One without an owner is left alone and does not age.
void move_fading_copy(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (s.owner_sprite < 0) return;
  int64_t& t0 = temp(i, 0);
  t0 += 1;
  if (t0 > 7) {
    delete_sprite(i);
    return;
  }
  if (t0 > 2) s.cstat |= SPRITE_TRANSLUCENT;
  if (t0 > 4) s.cstat |= SPRITE_TRANSLUCENT | SPRITE_TRANSLUCENT_REVERSED;
  if (live_sprite(s.owner_sprite)) {
    // Taking the owner's offsets keeps the copy lined up with how the owner is drawn now.
    s.offset_x = sprites[s.owner_sprite].offset_x;
    s.offset_y = sprites[s.owner_sprite].offset_y;
  }
}

// One case per picture family; every other picture does nothing.
void move_effect(int16_t i) {
  int16_t picture = sprites[i].picnum;
  if (picture_listed(SCRIPTED_EFFECTS, picture)) return run_script_with_nearest_player(i);
  if (picture_listed(BLINKING_LIGHTS, picture)) return move_blinking_light(i);
  if (picture_listed(FLUTTERING, picture)) return move_fluttering_paper(i);
  if (picture_listed(LANDED_PAPER, picture)) return move_landed_paper(i);
  if (picture_listed(BODY_PIECES, picture)) return move_body_piece(i);
  if (picture >= SCRAP_PICTURE && picture <= LAST_SCRAP_PICTURE) return move_scrap_piece(i);
  if (picture >= BUTTON_SEQUENCE_PICTURE && picture <= BUTTON_SEQUENCE_PICTURE + 3) return move_button_sequence(i);
  if (picture >= GLASS_PICTURE && picture <= GLASS_PICTURE + 2) return move_glass_shard(i);
  if (picture >= WALL_SPLAT_FIRST_PICTURE && picture <= WALL_SPLAT_LAST_PICTURE) return move_sinking(i);
  switch (picture) {
    case TURRET_SHOT_PICTURE: return live_one_more_tick(i);
    case CHAIN_PICTURE: return delete_sprite(i);
    case CHAIN_TIP_PICTURE: case CHAIN_TIP_PICTURE + 1: return move_chain_tip(i);
    case WATER_SPLASH_PICTURE: return move_splash(i);
    case BLOOD_POOL_PICTURE: case CLEAR_POOL_PICTURE: return move_blood_pool(i);
    case SHELL_PICTURE: case BIG_SHELL_PICTURE: return move_falling_drop(i);
    case SHELL_BURST_PICTURE: return move_orbiting(i);
    case AFTERIMAGE_PICTURE: return move_fading_copy(i);
    default: return;
  }
}

}  // namespace

void move_effect_sprites() {
  StatusListWalk walk(STATUS_EFFECTS);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    const SpriteRecord& s = sprites[i];
    // Checking the sector here lets handlers such as move_splash use it as an index at once. A
    // width of 0 also ends a sprite, so a glass shard halved down to nothing is deleted on the
    // next tick.
    if (!world_sector(s.sector_index) || s.xrepeat == 0) {
      delete_sprite(i);
      continue;
    }
    record_start_of_tick(i);
    move_effect(i);
  }
}

}  // namespace tolmar
