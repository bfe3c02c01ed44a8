// The face-latching crawler: it crawls towards the nearest player along the
// floor and the ceiling, eats the corpses it finds, and latches onto a free
// face where it bites until the player kicks it off or fires. The freezer
// stops it; a frozen crawler shatters when hit. It runs no script.
#include <cstdlib>
#include <iterator>

#include "actors/actor_math.h"
#include "actors/actors.h"
#include "actors/damage.h"
#include "actors/debris.h"
#include "actors/family_movers.h"
#include "actors/game_settings.h"
#include "actors/input_record.h"
#include "actors/movement.h"
#include "actors/movers.h"
#include "actors/movers_internal.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/world.h"

namespace tolmar {

namespace {

// Moves one crawler for one tick as a state machine kept in the actor's script_temps.
// move_face_crawler first lets keep_awake remove it or put it to sleep, then hands a frozen
// crawler to stay_frozen, a latched one to ride_face and the rest to go_about, which tries the
// latch, a hit, food and then the state's own step. Floor, climbing, ceiling and dropping follow
// one another in a circle; a meal, a face or freezing leads out of it. A latch is held on both
// sides, in the crawler's state and the player's attached_actor, so removal goes through
// remove_crawler.
constexpr int32_t DEATH_SOUND = 149;
constexpr int32_t SPLAT_SOUND = 69;
constexpr int32_t SHATTER_SOUND = 19;
constexpr int32_t FREEZE_SOUND = 303;
constexpr int32_t BITE_SOUND = 34;
constexpr int32_t CRAWL_SOUND = 163;
constexpr uint32_t BUTTON_FIRE_BIT = 1u << 2;
constexpr int32_t SLEEP_DISTANCE = 20480;
constexpr int32_t SLEEP_TICKS = 1536;
constexpr int64_t THAW_TICKS = 280;
constexpr int32_t KICK_REACH = 1024;
constexpr int32_t KICK_FACING = 127;
constexpr int16_t KICK_TICKS = 14;
constexpr int32_t SOLID_DISTANCE = 1596;
constexpr int32_t LATCH_REACH = 767;
constexpr int16_t LATCH_SPEED = 64;
constexpr int32_t FOOD_REACH = 767;
constexpr int32_t FOOD_HEIGHT = 8191;
// Of all 32-bit values, 0x21000000 lie above this bar, which is 33 in 256; the next bar leaves 5
// in 256, about one in 51.
constexpr uint32_t ONE_IN_EIGHT = 0xDEFFFFFF;
constexpr uint32_t ONE_IN_FIFTY = 0xFAFFFFFF;
constexpr int32_t LEVEL_CHANGE_GAP = 49151;
constexpr int32_t FACE_HEIGHT = 3648;
constexpr uint16_t FLOOR_CRAWL_BIT = 0x8;
constexpr int32_t PIECES = 8;
constexpr int32_t SHARDS = 17;
constexpr int16_t FOOD[] = {GRAVEL_MITE_PICTURE, SPOREHEAD_PICTURE, WICK_STALKER_PICTURE, RED_SPLATTER_PICTURE};
// The biting cycle's pictures, frames 1..7, from CRAWLER_PICTURE.
constexpr int16_t BITE_FRAMES[] = {5, 6, 6, 7, 7, 6, 5};
constexpr int64_t BITE_CYCLE = 7;
static_assert(std::size(BITE_FRAMES) == BITE_CYCLE);
constexpr int64_t BITE_HURTS = 5;

int64_t& state(int16_t i) { return actor_states[i].script_temps[CRAWLER_STATE]; }
int32_t draw() { return engine_random(); }
// One step of the generator that leaves its whole state above the bar.
bool chance(uint32_t bar) { return draw_random() > bar; }
bool sky(uint16_t flags) { return (flags & SURFACE_PARALLAX) != 0; }

// A crawler that leaves a face, however, frees it.
void free_face(int16_t i) {
  for_each_chain_player([i](int16_t n) {
    if (players[n].attached_actor == i) players[n].attached_actor = -1;
  });
}

void remove_crawler(int16_t i) {
  // The face goes first: a stale sprite number left in attached_actor would fail the -1 test in
  // go_about and keep other crawlers off that player.
  free_face(i);
  delete_sprite(i);
}

void spawn_crawler_pieces(int16_t i) {
  for (int32_t n = 0; n < PIECES; ++n) {
    const SpriteRecord& s = sprites[i];
    // Four draws a piece, in this order.
    int16_t picture = static_cast<int16_t>(CRAWLER_PIECE_PICTURE + (draw() & 3));
    int32_t angle = draw() & 2047;
    int32_t vel_x = (draw() & 63) | 64;
    // Z grows downwards, so the draw throws the piece up by 0..4095. A crawler falling at 400 adds
    // another 100 upwards.
    int32_t vel_z = -(draw() & 4095) - (s.vel_z >> 2);
    int16_t j = create_effect_piece(s.sector_index, s.x, s.y, s.z - 2048, picture, -8, 48, angle, vel_x, vel_z, i);
    if (j >= 0) sprites[j].remap = 6;
  }
}

void spawn_shards(int16_t i) {
  for (int32_t n = SHARDS - 1; n >= 0; --n) {
    const SpriteRecord& s = sprites[i];
    // Each draw has its own statement because C++ leaves the order of evaluating call arguments
    // open, and another order would give other shards from the same generator state.
    int32_t angle = draw() & 2047;
    int32_t vel_x = 32 + (draw() & 63);
    int32_t vel_z = 1024 - (draw() & 1023);
    int16_t picture = static_cast<int16_t>(GLASS_PICTURE + n % 3);
    int16_t j = create_effect_piece(s.sector_index, s.x, s.y, s.z, picture, -32, 36, angle, vel_x, vel_z, i);
    if (j >= 0) sprites[j].remap = 1;
  }
}

// Now and then a killed crawler leaves a stain.
void maybe_leave_stain(int16_t i) {
  // Three bits must all be zero, so one kill in eight goes on to spawn the stain.
  if ((draw() & 0xE0) != 0) return;
  int16_t j = spawn_by_picture(i, BLOOD_POOL_PICTURE);
  if (j >= 0) sprites[j].remap = 0;
}

// Steps 1..4: the enemies' cheat, the wobble, a sky under it, and sleep.
// False when nothing more happens this tick.
bool keep_awake(int16_t i, int32_t d) {
  SpriteRecord& s = sprites[i];
  if (!apply_enemy_cheat(s)) return false;
  temps(i)[CRAWLER_WOBBLE] += 128;
  if (sky(sectors[s.sector_index].floor_flags)) {
    // The sprite is deleted here, so the caller has to stop on false without touching its slot
    // again.
    remove_crawler(i);
    return false;
  }
  if (d <= SLEEP_DISTANCE) return true;
  ActorState& a = actor_states[i];
  // Only ticks spent beyond SLEEP_DISTANCE count, and near ticks do not reset the count here. The
  // 1537th far tick sends the crawler to sleep.
  if (++a.sleep_timer <= SLEEP_TICKS) return true;
  a.sleep_timer = 0;
  if (s.statnum == STATUS_DORMANT) return true;
  move_sprite_to_status(i, STATUS_DORMANT);
  return false;
}

void stay_frozen(int16_t i, int16_t player, int32_t d) {
  SpriteRecord& s = sprites[i];
  // take_hit zeroes the counter on freezing, so the thaw comes on the 281st tick. That 281 stays
  // in the slot, which the biting cycle shares; bite finds it out of range and starts from 0.
  if (++temps(i)[CRAWLER_FRAME] > THAW_TICKS) {
    s.remap = 0;
    state(i) = CRAWLER_ON_FLOOR;
    return;
  }
  actor_fall(i);
  s.cstat = 0x101;
  s.picnum = CRAWLER_EATING_PICTURE;
  s.extra = 1;
  s.remap = 1;
  int16_t hit = apply_pending_hit(i);
  PlayerState& p = players[player];
  if (hit < 0) {
    int32_t toward = angle_of_vector(s.x - p.x, s.y - p.y);
    // A full circle is 2048, so 127 is about 22 degrees to either side of the player's view. A
    // kick already running is not started again.
    if (d < KICK_REACH && p.quick_kick_count == 0 && std::abs(angle_difference(p.yaw, toward)) <= KICK_FACING) {
      p.quick_kick_count = KICK_TICKS;
    }
  } else if (hit != FREEZER_SHOT_PICTURE) {
    spawn_shards(i);
    play_sprite_sound(SHATTER_SOUND, i);
    remove_crawler(i);
  }
}

// The player whose face holds the crawler, or -1.
int16_t latched_player(int16_t i) {
  int16_t found = -1;
  for_each_chain_player([&](int16_t n) {
    // The walk cannot be stopped early, so the test on found keeps the first match in the chain.
    if (found < 0 && players[n].attached_actor == i) found = n;
  });
  return found;
}

// A kick works with whatever weapon is held, while fire does not count with the three bomb
// weapons. The range tests on the weapon number must come before it indexes ammo.
bool shaken_off(const PlayerState& p, int16_t player) {
  if (p.quick_kick_count > 0) return true;
  if ((current_inputs[player].buttons & BUTTON_FIRE_BIT) == 0) return false;
  bool keeps = p.weapon == WEAPON_PIPEBOMB || p.weapon == WEAPON_TRIPBOMB || p.weapon == WEAPON_REMOTE;
  return !keeps && p.weapon >= 0 && p.weapon < PLAYER_WEAPON_COUNT && p.ammo[p.weapon] >= 0;
}

void bite(int16_t i, int16_t player) {
  SpriteRecord& s = sprites[i];
  int64_t& frame = temps(i)[CRAWLER_FRAME];
  // A frame outside the cycle (a saved game's) starts the cycle over.
  if (frame < 0 || frame > BITE_CYCLE) frame = 0;
  // Frame 0 is the wait between bites: it lasts until a draw succeeds, and the first biting
  // picture shows on the following tick.
  if (frame == 0) {
    s.picnum = CRAWLER_ON_FACE_PICTURE;
    if (chance(ONE_IN_EIGHT)) frame = 1;
    return;
  }
  s.picnum = static_cast<int16_t>(CRAWLER_PICTURE + BITE_FRAMES[frame - 1]);
  // The fifth frame takes 5..8 straight off the player's extra. ride_face has already checked that
  // the body is live, so indexing it is valid here.
  if (frame == BITE_HURTS) {
    SpriteRecord& body = sprites[players[player].sprite];
    body.extra = static_cast<int16_t>(body.extra - (5 + (draw() & 3)));
    play_sprite_sound(BITE_SOUND, i);
  }
  if (++frame > BITE_CYCLE) frame = 0;
}

void ride_face(int16_t i) {
  int16_t player = latched_player(i);
  PlayerState* p = numbered_player(player);
  // A face it no longer holds counts as its player dead.
  if (!p || !live_sprite(p->sprite) || sprites[p->sprite].extra <= 0) {
    state(i) = CRAWLER_ON_FLOOR;
    return;
  }
  SpriteRecord& s = sprites[i];
  replace_sprite(i);
  s.ang = static_cast<int16_t>(p->yaw & 2047);
  if (shaken_off(*p, player)) {
    spawn_crawler_pieces(i);
    play_sprite_sound(DEATH_SOUND, i);
    play_sprite_sound(SPLAT_SOUND, i);
    maybe_leave_stain(i);
    ++p->enemies_killed;
    remove_crawler(i);
    return;
  }
  int64_t& height = temps(i)[CRAWLER_FACE_HEIGHT];
  s.z = static_cast<int32_t>(p->z + p->bob_offset - 16 * p->pitch - height + FACE_HEIGHT);
  // The offset slides by 128 a tick and rests between 348 and 512. From 3072 it reaches 512 after
  // 20 ticks; from -3328 it climbs to 384 after 29.
  if (height > 512) height -= 128;
  else if (height <= 347) height += 128;
  end_camera_view(player);
  bite(i, player);
  int32_t wobble = sine_of(static_cast<int32_t>(temps(i)[CRAWLER_WOBBLE])) >> 13;
  s.xrepeat = static_cast<uint8_t>(wobble + 20);
  s.yrepeat = static_cast<uint8_t>(wobble + 15);
  s.x = p->x + (cosine_of(p->yaw) >> 7);
  s.y = p->y + (sine_of(p->yaw) >> 7);
}

// A hit taken off the face: frozen by the freezer, else dead. True when hit.
bool take_hit(int16_t i, PlayerState& p) {
  int16_t hit = apply_pending_hit(i);
  if (hit < 0) return false;
  play_sprite_sound(DEATH_SOUND, i);
  ++p.enemies_killed;
  // go_about may have latched it earlier in the same tick, and a frozen crawler keeps its sprite,
  // so the face has to be freed here and not just on removal.
  free_face(i);
  if (hit == FREEZER_SHOT_PICTURE) {
    play_sprite_sound(FREEZE_SOUND, i);
    state(i) = CRAWLER_FROZEN;
    temps(i)[CRAWLER_FRAME] = 0;
    return true;
  }
  maybe_leave_stain(i);
  spawn_crawler_pieces(i);
  remove_crawler(i);
  return true;
}

void shrink_after_meal(int16_t i) {
  SpriteRecord& s = sprites[i];
  actor_fall(i);
  s.cstat = static_cast<uint16_t>(s.cstat & ~FLOOR_CRAWL_BIT);
  s.picnum = CRAWLER_SHRINKING_PICTURE;
  if (s.xrepeat > 32) s.xrepeat = static_cast<uint8_t>(s.xrepeat - (draw() & 7));
  // Height decides when the shrinking ends. At least 17 is left before a draw takes up to 7, so
  // the byte cannot wrap below zero.
  if (s.yrepeat < 17) {
    s.xrepeat = 40;
    s.yrepeat = 16;
    temps(i)[CRAWLER_MEAL] = -1;
    state(i) = CRAWLER_ON_FLOOR;
  } else {
    s.yrepeat = static_cast<uint8_t>(s.yrepeat - (draw() & 7));
  }
}

void eat(int16_t i) {
  actor_fall(i);
  SpriteRecord& s = sprites[i];
  int16_t corpse = static_cast<int16_t>(temps(i)[CRAWLER_MEAL]);
  // A meal that vanished under it ends the meal.
  if (temps(i)[CRAWLER_MEAL] != corpse || !live_sprite(corpse)) {
    state(i) = CRAWLER_SHRINKING;
    return;
  }
  SpriteRecord& c = sprites[corpse];
  c.vel_x = 0;
  s.z = c.z;
  s.x = c.x + (cosine_of(c.ang) >> 11);
  s.y = c.y + (sine_of(c.ang) >> 11);
  s.picnum = static_cast<int16_t>(CRAWLER_EATING_PICTURE + (tic_random & 1));
  // It swells upwards first, 2 a tick to at least 64, and only then sideways, 4 a tick to at least
  // 32. From height 16 the first part takes 24 ticks.
  if (s.yrepeat < 64) {
    s.yrepeat = static_cast<uint8_t>(s.yrepeat + 2);
  } else if (s.xrepeat < 32) {
    s.xrepeat = static_cast<uint8_t>(s.xrepeat + 4);
  } else {
    state(i) = CRAWLER_SHRINKING;
    if (point_distance_estimate(s.x, s.y, c.x, c.y) <= FOOD_REACH) c.xrepeat = 0;
  }
}

// A corpse of its sector close enough to eat, or -1.
int16_t find_food(int16_t i) {
  const SpriteRecord& s = sprites[i];
  int16_t found = -1;
  for_each_sprite_in_sector(s.sector_index, [&](int16_t j) {
    const SpriteRecord& c = sprites[j];
    if (found >= 0 || !picture_listed(FOOD, c.picnum)) return;
    if (point_distance_estimate(s.x, s.y, c.x, c.y) <= FOOD_REACH && std::abs(c.z - s.z) <= FOOD_HEIGHT) found = j;
  });
  return found;
}

// Along the floor or the ceiling towards the player, now and then changing level.
void crawl(int16_t i, const PlayerState& p) {
  SpriteRecord& s = sprites[i];
  const ActorState& a = actor_states[i];
  if (tick_parity & 1) move_sprite_forward(i, MOVER_CLIP_MASK);
  // While it is faster than 96 it only brakes, by 2 a tick, without turning, wobbling or changing
  // level.
  if (s.vel_x > 96) {
    s.vel_x = static_cast<int16_t>(s.vel_x - 2);
    return;
  }
  int32_t phase = static_cast<int32_t>(temps(i)[CRAWLER_WOBBLE]);
  int32_t w = cosine_of(phase);
  // Speed and width share one cosine: at 8192 the speed is 64 - 16 = 48 and the width 4 + 36 = 40.
  // It is slowest when widest, and that slow half is when it falls under LATCH_SPEED.
  s.vel_x = static_cast<int16_t>(64 - (w >> 9));
  // Turns by an eighth of the remaining angle, so 512 off gives 64. The shift rounds down: a
  // remainder of 7 gives no turn, while -1 still gives -1.
  s.ang = static_cast<int16_t>((s.ang + (angle_difference(s.ang, angle_of_vector(p.x - s.x, p.y - s.y)) >> 3)) & 2047);
  s.xrepeat = static_cast<uint8_t>((w >> 11) + 36);
  s.yrepeat = static_cast<uint8_t>((sine_of(phase) >> 13) + 16);
  if (chance(ONE_IN_FIFTY) && !sky(sectors[s.sector_index].ceiling_flags) &&
      a.floor_under - a.ceiling_under <= LEVEL_CHANGE_GAP) {
    s.vel_z = 0;
    // Relies on the numbering of the states: floor 0 becomes climbing 1, and ceiling 2 becomes
    // dropping 3.
    ++state(i);
  }
}

void on_floor_or_ceiling(int16_t i, const PlayerState& p) {
  SpriteRecord& s = sprites[i];
  s.picnum = CRAWLER_PICTURE;
  if ((draw() & 0x1FF) == 0) play_sprite_sound(CRAWL_SOUND, i);
  if (state(i) == CRAWLER_ON_CEILING) {
    s.vel_z = 0;
    s.cstat = static_cast<uint16_t>(s.cstat & ~FLOOR_CRAWL_BIT);
    // climb parks it 4096 below the ceiling, which leaves 2048 of slack before a rising ceiling
    // makes it let go.
    if (sky(sectors[s.sector_index].ceiling_flags) || s.z > actor_states[i].ceiling_under + 6144) {
      s.z += 2048;
      state(i) = CRAWLER_DROPPING;
      return;
    }
  } else {
    s.cstat = static_cast<uint16_t>(s.cstat | FLOOR_CRAWL_BIT);
    actor_fall(i);
  }
  crawl(i, p);
}

void drop(int16_t i) {
  SpriteRecord& s = sprites[i];
  s.picnum = CRAWLER_DROPPING_PICTURE;
  actor_fall(i);
  int32_t floor = actor_states[i].floor_under;
  if (s.z > floor - 2048) {
    s.yrepeat = static_cast<uint8_t>(s.yrepeat - 4);
    s.xrepeat = static_cast<uint8_t>(s.xrepeat + 2);
    s.z = floor - 2048;
    state(i) = CRAWLER_ON_FLOOR;
    s.vel_x = 0;
    return;
  }
  // Stretches tall and thin in the air: a height of 16 goes 24, 32, 40 and stops, and a width of
  // 36 is down to 8 after seven ticks.
  if (s.yrepeat <= 35) s.yrepeat = static_cast<uint8_t>(s.yrepeat + 8);
  if (s.xrepeat >= 9) s.xrepeat = static_cast<uint8_t>(s.xrepeat - 4);
}

void climb(int16_t i) {
  SpriteRecord& s = sprites[i];
  s.picnum = CRAWLER_PICTURE;
  if (s.yrepeat <= 39) s.yrepeat = static_cast<uint8_t>(s.yrepeat + 8);
  if (s.xrepeat > 8) s.xrepeat = static_cast<uint8_t>(s.xrepeat - 4);
  // crawl zeroes vel_z before the climb, so the speed grows by 348 a tick and stops at -3132 after
  // nine.
  if (s.vel_z >= -3071) s.vel_z = static_cast<int16_t>(s.vel_z - 348);
  s.z += s.vel_z;
  int32_t ceiling = actor_states[i].ceiling_under;
  if (s.z < ceiling + 4096) {
    s.z = ceiling + 4096;
    s.vel_x = 0;
    state(i) = CRAWLER_ON_CEILING;
  }
}

// Off a face: the latch, a hit, then what its state does.
void go_about(int16_t i, int16_t player, int32_t d) {
  PlayerState& p = players[player];
  SpriteRecord& s = sprites[i];
  // The -1 test allows one crawler to a face. The latch comes before the state is read below, so
  // it also cuts short a meal or a climb.
  if (d <= LATCH_REACH && s.vel_x < LATCH_SPEED && p.attached_actor == -1) {
    p.attached_actor = i;
    bool above = state(i) == CRAWLER_ON_CEILING || state(i) == CRAWLER_DROPPING;
    temps(i)[CRAWLER_FACE_HEIGHT] = above ? 3072 : -3328;
    state(i) = CRAWLER_ON_FACE;
  }
  if (take_hit(i, p)) return;
  int64_t st = state(i);
  if (st == CRAWLER_SHRINKING) return shrink_after_meal(i);
  if (st == CRAWLER_EATING) return eat(i);
  // A crawler that has just latched stays on the face rather than go looking for food.
  if (st == CRAWLER_ON_FACE) return;
  get_floor_ceiling_under(i);
  if (chance(ONE_IN_EIGHT)) {
    int16_t food = find_food(i);
    if (food >= 0) {
      // The number is stored for eat, which checks on each tick that the corpse is still live.
      temps(i)[CRAWLER_MEAL] = food;
      state(i) = CRAWLER_EATING;
      temps(i)[CRAWLER_WOBBLE] = 0;
      return;
    }
  }
  if (st == CRAWLER_ON_FLOOR || st == CRAWLER_ON_CEILING) on_floor_or_ceiling(i, p);
  else if (st == CRAWLER_DROPPING) drop(i);
  else if (st == CRAWLER_CLIMBING) climb(i);
}

}  // namespace

void move_face_crawler(int16_t i) {
  int32_t d = 0;
  int16_t player = find_nearest_player(i, &d);
  if (!keep_awake(i, d)) return;
  if (state(i) == CRAWLER_FROZEN) return stay_frozen(i, player, d);
  // Overwrites every bit, FLOOR_CRAWL_BIT included, so on_floor_or_ceiling has to set that one
  // again each tick. The frozen branch returns earlier because it sets its own value.
  sprites[i].cstat = d < SOLID_DISTANCE ? 0 : 0x101;
  if (state(i) == CRAWLER_ON_FACE) return ride_face(i);
  go_about(i, player, d);
}

}  // namespace tolmar
