// Sectors that travel along a track of locators: the subway engine and its
// cars, the two-stop shuttle, and the turret that flies from locator to
// locator and fires at players.
#include <cstdio>

#include "damage.h"
#include "debris.h"
#include "effector_internal.h"
#include "engine/engine_math.h"
#include "engine/geometry.h"
#include "pictures.h"
#include "player_screen.h"
#include "sound_voices.h"
#include "sprite_walk.h"

namespace tolmar {

namespace {

constexpr int32_t CRUSH_HEIGHT = 27648;   // lower sectors than this can run a player over
constexpr int32_t CRUSH_SPEED = 191;      // trains above this speed crush

bool open_to_sky(const Sector& sec) { return ((sec.floor_flags | sec.ceiling_flags) & SURFACE_PARALLAX) != 0; }

// Heights grow downwards, so floor minus ceiling is the room's height. A sector exactly
// CRUSH_HEIGHT tall does not count as low.
bool low_sector(const Sector& sec) { return sec.floor_height - sec.ceiling_height < CRUSH_HEIGHT; }

// A player the train left outside every sector, or pushed into its sector
// from another one, has been run over.
void crush_players(Effector& e, bool after_move) {
  // The movers call this before and after the walls move, to catch players on both sides of the
  // step. It does nothing in a tall sector or with clipping off.
  if (!low_sector(e.sec) || game_settings.no_clip) return;
  const SpriteRecord& s = e.sprite;
  for_each_chain_player([&](int16_t pn) {
    PlayerState& p = players[pn];
    SpriteRecord* own = player_sprite(p);
    if (!own || own->extra <= 0) return;
    int16_t sector = p.current_sector;
    find_sector_of_point(p.x, p.y, &sector);
    // Say the train is sector 40 and the player was in 12. If the point is now found in 12 he is
    // spared; in 40, or in no sector at all, he is run over. A rider, whose current sector is
    // already 40, is spared too.
    if (sector != -1 && !(sector == e.sector && p.current_sector != e.sector)) return;
    p.x = s.x;
    p.y = s.y;
    p.current_sector = e.sector;
    set_sprite_position(p.sprite, s.x, s.y, s.z);
    if (after_move) {
      // The previous position is set as well, so that the body does not appear to slide from where
      // the player stood to the effector.
      p.prev_x = s.x;
      p.prev_y = s.y;
    }
    p.tint_color[0] = p.tint_color[1] = p.tint_color[2] = 48;
    p.tint_amount = 48;
    own->extra = 0;
    own->cstat |= SPRITE_INVISIBLE;
    if (!game_settings.invulnerable) spawn_debris_pieces(p.sprite, BLOOD_PICTURE, 8, local_player);
  });
}

// Enemies in the way, now inside the moving sector, are crushed to pieces.
void squash_enemies(Effector& e, int32_t pieces, bool sound_at_effector) {
  int16_t target = e.sprite.owner_sprite;
  if (!sprite_slot(target)) return;  // no target locator: nowhere to look
  // Just the sector of the target locator, the one being driven into, is searched. The walls have
  // moved by now, so find_sector_of_point tells who stands inside the moving sector.
  walk_sprites_in_sector(sprites[target].sector_index, [&](int16_t j) {
    const SpriteRecord& t = sprites[j];
    if (t.statnum != STATUS_ACTORS || !sprite_is_enemy(t) || t.picnum == LOCATOR_PICTURE ||
        t.picnum == EFFECTOR_PICTURE || t.extra < 0)
      return;
    int16_t sector = t.sector_index;
    find_sector_of_point(t.x, t.y, &sector);
    if (sector != e.sector) return;
    // Debris and sound take their place from the sprite, so both come before it is deleted.
    spawn_debris_directed(j, BLOOD_PICTURE, pieces, local_player);
    play_sprite_sound(69, sound_at_effector ? e.index : j);
    delete_sprite(j);
  });
}

void move_start_spot(int32_t spot, int16_t sector, int32_t dx, int32_t dy) {
  // A start spot moves along just when it lies in the moving sector, so that players still start
  // aboard.
  if (spot < 0 || spot >= MAX_START_SPOTS || start_spots[spot].sector != sector) return;
  start_spots[spot].x += dx;
  start_spots[spot].y += dy;
}

// The effector fires the picture with its angle, for the moment, from the
// player toward itself.
void fire_from(Effector& e, int16_t picture, const PlayerState& p) {
  SpriteRecord& s = e.sprite;
  int16_t saved = s.ang;
  // The angle is lent to the shot and put back afterwards, because s.ang is also the heading that
  // the movers steer by.
  s.ang = static_cast<int16_t>(angle_of_vector(s.x - p.x, s.y - p.y));
  actor_services().shoot_projectile(e.index, picture);
  s.ang = saved;
}

// Checked before the number in target_x is used as an index into sound_cache.
bool valid_sound(int64_t sound) { return sound >= 0 && sound < 450; }

void train_sound_and_fire(Effector& e) {
  const SpriteRecord& s = e.sprite;
  // Sound and shots belong to a train at exactly its sector's speed. While it brakes, speeds up or
  // is corrected by pace_cars, nothing happens here.
  if (s.vel_x != e.sec.extra) return;
  if (!open_to_sky(e.sec)) {
    int32_t sound = e.state.target_x;
    if (valid_sound(sound) && sound_cache[sound].playing == 0) play_sprite_sound(sound, e.index);
    return;
  }
  if (game_settings.no_enemies != 0 || (e.sec.floor_flags & SURFACE_PARALLAX) == 0 || e.sec.floor_remap != 0) return;
  // The draw is taken just when the tests above have passed, so reordering them changes how many
  // draws are used.
  if (effector_draw() < 63232) return;
  int32_t distance = 0;
  int16_t p = find_nearest_player(e.index, &distance);
  if (distance < 20480 && valid_player(p)) fire_from(e, ROCKET_PICTURE, players[p]);
}

void carry_train_load(Effector& e, int32_t q, int32_t dx, int32_t dy) {
  const int32_t ex = e.sprite.x, ey = e.sprite.y;  // turned about the point before the move
  const bool network = connected_players() >= 2;
  for_each_chain_player([&](int16_t pn) {
    PlayerState& p = players[pn];
    if (!sector_index_ok(p.current_sector) || sectors[p.current_sector].lotag == 2) return;
    move_start_spot(pn, e.sector, dx, dy);
    if (!player_sprite_in(p, e.sector)) return;
    int32_t x = 0, y = 0;
    // The turn is made about the effector's old point and the step is added afterwards, which
    // keeps a rider at the same place in the carriage.
    rotate_point_about(ex, ey, p.x, p.y, q, &x, &y);
    p.x = x + dx;
    p.y = y + dy;
    // The mask keeps the yaw within 0..2047: 2040 turned by 16 gives 8.
    p.yaw = static_cast<int16_t>((p.yaw + q) & 2047);
    p.last_x += dx;
    p.last_y += dy;
    // With two or more players connected the previous position equals the new one, so riders are
    // not smoothed between frames. That matches the set-up, which does not register a train's
    // walls for interpolation then.
    if (network) {
      p.prev_x = p.x;
      p.prev_y = p.y;
    }
    SpriteRecord* own = player_sprite(p);
    // Player sprites are left out of the sprite loop below, so the body of a dead player has to be
    // moved here.
    if (own->extra < 1) {
      own->x = p.x;
      own->y = p.y;
    }
  });
  for_each_sprite_in_sector(e.sector, [&](int16_t j) {
    SpriteRecord& t = sprites[j];
    if (t.statnum == STATUS_PLAYERS || t.picnum == EFFECTOR_PICTURE || t.picnum == LOCATOR_PICTURE) return;
    if (!sector_index_ok(t.sector_index) || sectors[t.sector_index].lotag == 2) return;
    int32_t x = 0, y = 0;
    rotate_point_about(ex, ey, t.x, t.y, q, &x, &y);
    t.x = x + dx;
    t.y = y + dy;
    t.ang = static_cast<int16_t>(t.ang + q);
    if (network) {
      actor_states[j].prev_x = t.x;
      actor_states[j].prev_y = t.y;
    }
  });
  effector_moves_walls(e);
}

// The locator with the number on the train's track, or -1.
int16_t track_locator(Effector& e, int64_t number) {
  TrackRegisters track(e.state);
  return find_locator(static_cast<int16_t>(number), static_cast<int16_t>(track.track_sector()));
}

// Steps 1 and 2 of every train: the target locator, and the next one on
// arrival (after the last, locator 0 again). False when the level ended.
bool choose_train_target(Effector& e) {
  TrainRegisters train(e.state);
  SpriteRecord& s = e.sprite;
  // The number searched for first is the effector's high tag, stored by find_track_sector; the
  // level ends if no such locator lies on the track.
  if (s.owner_sprite == -1) {
    s.owner_sprite = track_locator(e, train.target_locator());
    if (s.owner_sprite == -1) {
      char text[96];
      std::snprintf(text, sizeof text, "Could not find any locators for SE# 6 and 14 with a hitag of %d.\n",
                    static_cast<int32_t>(train.target_locator()));
      exit_game_seam(text, GameExitCode::Failure);
      return false;
    }
  }
  int16_t target = s.owner_sprite;
  if (!sprite_slot(target) || sprite_distance(s, sprites[target]) >= 1024) return true;
  // Tested on the locator just reached, before the number moves on. Bit 0 of its high tag marks a
  // station, and the countdown starts at the sector's speed value. Cars skip this, as pace_cars
  // gives them the engine's countdown.
  if (s.lotag == 6 && (sprites[target].hitag & 1)) train.stop_countdown() = e.sec.extra;  // a station: stop
  train.target_locator()++;
  target = track_locator(e, train.target_locator());
  // The first number not found counts as the end of the track: with locators 0 to 4, 5 leads back
  // to 0. With 0, 1 and 3 the train turns back to 0 after 1, so numbers must have no gaps.
  if (target < 0) {
    train.target_locator() = 0;
    target = track_locator(e, 0);
  }
  s.owner_sprite = target;
  return true;
}

void run_train(Effector& e) {
  TrainRegisters train(e.state);
  SpriteRecord& s = e.sprite;
  // The target is chosen even while the train stands; turning, sound and crushing need speed.
  if (!choose_train_target(e) || s.vel_x == 0) return;
  int16_t target = s.owner_sprite;
  int32_t q = 0;
  // An eighth of the angle still to turn on each run gives a curve that eases out: 200 gives 25,
  // and less than 8 to the positive side gives 0.
  if (sprite_slot(target)) q = turn_toward(s.ang, angle_to(s, sprites[target].x, sprites[target].y)) >> 3;
  // The walls' turn and the heading get the same q, and carry_train_load turns the load by it too,
  // so that all three stay together.
  train.turn() += q;
  s.ang = static_cast<int16_t>(s.ang + q);
  train_sound_and_fire(e);
  int32_t sound = e.state.target_x;
  if (s.vel_x < 65 && !open_to_sky(e.sec) && valid_sound(sound) && sound_cache[sound].playing > 0)
    stop_latest_voice_of_sound(sound);
  if (s.vel_x > CRUSH_SPEED) crush_players(e, false);
  // The shift by 14 undoes the scale of the sine table: speed 256 with a cosine value of 8192
  // moves 128 units.
  int32_t dx = (s.vel_x * cosine_of(s.ang)) >> 14, dy = (s.vel_x * sine_of(s.ang)) >> 14;
  carry_train_load(e, q, dx, dy);
  // Crushing after the move needs a low sector. Players are hit above CRUSH_SPEED, but enemies at
  // any speed other than 0.
  if (!low_sector(e.sec)) return;
  if (s.vel_x > CRUSH_SPEED) crush_players(e, true);
  squash_enemies(e, 72, true);
}

// The engine takes each car of its track at its pace: a car that falls
// behind its rest spacing (or runs ahead) speeds the engine up or slows it.
void pace_cars(Effector& e) {
  TrainRegisters engine(e.state);
  SpriteRecord& s = e.sprite;
  for_each_on_status(STATUS_EFFECTORS, [&](int16_t j) {
    SpriteRecord& car = sprites[j];
    TrainRegisters c(actor_states[j]);
    if (car.lotag != 14 || car.hitag != s.hitag || c.track_sector() != engine.track_sector()) return;
    // The car takes the engine's speed as corrected by the cars before it in the list, but not yet
    // by itself.
    car.vel_x = s.vel_x;
    int32_t spacing = approx_distance_3d(s.x - car.x, s.y - car.y, (s.z - car.z) >> 4);
    // 0 means not measured yet. The first run stores the present distance as the rest spacing, so
    // it gives no correction.
    if (c.spacing() == 0) c.spacing() = spacing;
    int32_t step = sign_of(spacing - c.spacing());
    // The correction is one unit a run. With a rest spacing of 4000 and 4100 now, step is 1: a car
    // whose extra is 0 speeds the engine up by 1, any other slows it by 1.
    s.vel_x = static_cast<int16_t>(s.vel_x + (car.extra == 0 ? step : -step));
    c.stop_countdown() = engine.stop_countdown();
  });
}

// The shuttle's phases: speeding up away from a stop, slowing into the next.
void shuttle_phase(Effector& e) {
  ShuttleRegisters shuttle(e.state);
  SpriteRecord& s = e.sprite;
  const SpriteRecord& stop = sprites[s.owner_sprite];
  if (shuttle.phase() == 1) {
    if (sprite_distance(s, stop) > 1919) {
      // Adds the number of the stop being left: with high tag 20 and stop 1 ahead this is 20, and
      // the arrival below fires 21.
      int16_t tag = static_cast<int16_t>(s.hitag + (shuttle.stop() == 0));
      if (s.vel_x == 0) effector_services().fire_activators_by_tag(tag, -1);
      if (s.vel_x < 256) s.vel_x = static_cast<int16_t>(s.vel_x + 16);
      return;
    }
    // Falls through to the braking below in the same run. From speed 256, steps of 16 cover 240 +
    // 224 + ... + 16 = 1920 units, which fits the 1919 at which braking begins.
    shuttle.phase() = 2;
  }
  if (shuttle.phase() != 2) return;
  if (distance_estimate(stop.x - s.x, stop.y - s.y) >= 129 && s.vel_x >= 1) {
    s.vel_x = static_cast<int16_t>(s.vel_x - 16);
    return;
  }
  s.vel_x = 0;
  effector_services().fire_activators_by_tag(static_cast<int16_t>(s.hitag + shuttle.stop()), -1);
  // Clearing the target makes move_shuttle pick the other stop next time, and the half turn of
  // 1024 points the shuttle back along its way.
  s.owner_sprite = -1;
  s.ang = static_cast<int16_t>(s.ang + 1024);
  shuttle.phase() = 0;
  effector_services().toggle_force_fields(e.index, s.hitag);
  for_each_sprite_in_sector(e.sector, [&](int16_t j) {
    const SpriteRecord& t = sprites[j];
    if (t.picnum == EFFECTOR_PICTURE || t.picnum == LOCATOR_PICTURE) return;
    // shuttle_move does not run at speed 0, so the previous positions left by the last step are
    // brought up to date here.
    actor_states[j].prev_x = t.x;
    actor_states[j].prev_y = t.y;
  });
}

// The shuttle runs straight, so its load is shifted without being turned. Unlike a train it
// crushes players at any speed.
void shuttle_move(Effector& e) {
  SpriteRecord& s = e.sprite;
  int32_t dx = (s.vel_x * cosine_of(s.ang)) >> 14, dy = (s.vel_x * sine_of(s.ang)) >> 14;
  const bool network = connected_players() >= 2;
  crush_players(e, false);
  for_each_chain_player([&](int16_t pn) {
    PlayerState& p = players[pn];
    if (!player_sprite_in(p, e.sector)) return;
    carry_player(p, dx, dy);
    if (network) {
      p.prev_x = p.x;
      p.prev_y = p.y;
    }
  });
  for (int32_t spot = 0; spot < start_spot_count && spot < MAX_START_SPOTS; ++spot)
    move_start_spot(spot, e.sector, dx, dy);
  for_each_sprite_in_sector(e.sector, [&](int16_t j) {
    SpriteRecord& t = sprites[j];
    if (t.picnum == EFFECTOR_PICTURE || t.picnum == LOCATOR_PICTURE) return;
    ActorState& a = actor_states[j];
    // Kept before the step, so that the movement is smoothed from the old point. Unlike
    // carry_train_load, this loop takes player sprites along too.
    a.prev_x = t.x;
    a.prev_y = t.y;
    t.x += dx;
    t.y += dy;
    if (network) {
      a.prev_x = t.x;
      a.prev_y = t.y;
    }
  });
  effector_moves_walls(e);
  if (!low_sector(e.sec)) return;
  crush_players(e, true);
  squash_enemies(e, 24, false);
}

// The turret's target: the numbered locator (0, 1, 2, ... anywhere) nearest
// to the player it fires at.
void choose_turret_target(Effector& e, const SpriteRecord& player) {
  TurretRegisters turret(e.state);
  SpriteRecord& s = e.sprite;
  int16_t best = -1;
  int32_t best_distance = 0;
  int32_t count = 0;
  // Counts up until a number is not found, so locators after a gap are not considered. The first
  // of equally near ones is kept.
  for (int16_t j = find_locator(0, -1); j >= 0; j = find_locator(static_cast<int16_t>(count), -1)) {
    int32_t d = sprite_distance(sprites[j], player);
    if (best < 0 || d < best_distance) best = j, best_distance = d;
    if (++count > MAX_SPRITES) break;
  }
  turret.locators_found() = count;
  s.owner_sprite = best;
  // The climb of 16 up or down is set once for the whole trip to this locator.
  if (best >= 0) s.vel_z = static_cast<int16_t>(16 * sign_of(sprites[best].z - s.z));
}

void turret_travel(Effector& e, const PlayerState& p) {
  TurretRegisters turret(e.state);
  SpriteRecord& s = e.sprite;
  const SpriteRecord& target = sprites[s.owner_sprite];
  s.vel_x = 256;
  int32_t q = turn_toward(s.ang, angle_to(s, target.x, target.y)) >> 3;
  s.ang = static_cast<int16_t>(s.ang + q);
  if (effector_draw() < 57088) {
    // The walls' turn lies a quarter circle (512 of 2048) from the gun's direction, hence the
    // offset. The gun covers a quarter of the remaining angle per run: 400 gives 100.
    int32_t aim = turn_toward(static_cast<int32_t>(turret.gun_aim() + 512), angle_to(s, p.x, p.y));
    turret.gun_aim() += aim >> 2;
    e.sec.ceiling_shade = 0;
  } else {
    // On the other draws the gun just turns with the turret, and the dark ceiling shade of 127
    // makes it flicker.
    turret.gun_aim() += q;
    e.sec.ceiling_shade = 127;
  }
  // The count moves just when a hit was applied. It starts at the effector's high tag, which
  // find_track_sector put in the same register: a tag of 0 needs five hits, a tag of 2 three.
  if (apply_pending_hit(e.index) >= 0 && ++turret.hits() == 5) {
    s.vel_z = static_cast<int16_t>(s.vel_z + 1024);  // the fifth hit brings it down
    show_player_quote(local_player, 7);
  }
  s.z += s.vel_z;
  // The effector, its own ceiling and the track sector's ceiling take the same step, so they keep
  // their distances while it climbs or sinks.
  e.sec.ceiling_height += s.vel_z;
  int64_t track = turret.track_sector();
  if (sector_index_ok(static_cast<int32_t>(track))) sectors[track].ceiling_height += s.vel_z;
  effector_moves_walls(e);
}

}  // namespace

void move_subway_engine(Effector& e) {
  TrainRegisters engine(e.state);
  SpriteRecord& s = e.sprite;
  int32_t k = e.sec.extra;
  // Outside a stop the speed is set afresh on each run, so pace_cars' corrections do not add up.
  if (engine.stop_countdown() <= 0) {
    s.vel_x = static_cast<int16_t>(k);
  } else {
    int64_t t = engine.stop_countdown()--;
    // With k = 256 a stop counts down from 256. For t from 256 to 225 the speed drops by 8 a run,
    // reaching 0; from 224 to 129 the train stands; from 128 on it gains 8 a run, and at 96 the
    // countdown is cleared and the full speed set.
    if (t > k - (k >> 3)) s.vel_x = static_cast<int16_t>(s.vel_x - (k >> 5));
    if ((k >> 1) - 1 < t - 1 && t <= k - (k >> 3)) s.vel_x = 0;
    if (t <= (k >> 1)) s.vel_x = static_cast<int16_t>(s.vel_x + (k >> 5));
    if (t <= (k >> 1) - (k >> 3)) {
      engine.stop_countdown() = 0;
      s.vel_x = static_cast<int16_t>(k);
    }
  }
  // Before run_train, so that the engine moves with the speed its cars have corrected.
  pace_cars(e);
  run_train(e);
}

// A car sets no speed of its own; it moves with what pace_cars last gave it.
void move_subway_car(Effector& e) { run_train(e); }

void move_shuttle(Effector& e) {
  ShuttleRegisters shuttle(e.state);
  SpriteRecord& s = e.sprite;
  if (s.owner_sprite == -1) {
    // The stop is flipped before the search, so from 0 the first trip goes to stop 1. If that
    // locator is not found, the next run tries the other one.
    shuttle.stop() = shuttle.stop() == 0 ? 1 : 0;
    s.owner_sprite = find_locator(static_cast<int16_t>(shuttle.stop()), static_cast<int16_t>(shuttle.track_sector()));
  } else if (sprite_slot(s.owner_sprite)) {
    shuttle_phase(e);
  }
  if (s.vel_x != 0) shuttle_move(e);
}

void move_turret(Effector& e) {
  SpriteRecord& s = e.sprite;
  int32_t distance = 0;
  int16_t pn = find_nearest_player(e.index, &distance);
  if (!valid_player(pn)) return;
  const PlayerState& p = players[pn];
  // Firing depends on the player's distance alone, before any target locator is looked at.
  if (distance < 8192) fire_from(e, TURRET_SHOT_PICTURE, p);
  if (s.owner_sprite == -1) {
    const SpriteRecord* own = player_sprite(p);
    if (!own) return;
    choose_turret_target(e, *own);
  }
  if (!sprite_slot(s.owner_sprite)) return;  // no locator 0: it stays where it is
  if (sprite_distance(s, sprites[s.owner_sprite]) >= 1024) {
    turret_travel(e, p);
  } else {
    // Arrived: the next run chooses again. If the same locator is still nearest to the player, it
    // is chosen and dropped within one run and the turret hovers there.
    s.owner_sprite = -1;
  }
}

}  // namespace tolmar
