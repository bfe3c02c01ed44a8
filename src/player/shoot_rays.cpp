// The shots that are hit rays: the kick, bullets and pellets, the grower,
// wall splats and the tripbomb's laser. Each casts its ray at once and hands
// what it met to the hit reactions.
#include <cstdlib>

#include "actors/actor_math.h"
#include "actors/actor_services.h"
#include "actors/actors.h"
#include "actors/effectors.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "actors/damage.h"
#include "engine/probes.h"
#include "player/player_internal.h"
#include "player/sector.h"
#include "player/shooting.h"
#include "player/shooting_internal.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

// Compared with the sum of the x and y distances, not the straight line: a kick along one axis
// reaches just under 1024, a diagonal one only about 724.
constexpr int32_t KICK_REACH = 1024;
// The square of 290, so the check needs no square root.
constexpr int32_t TRIPBOMB_REACH_SQUARED = 84100;
// An effector with this lotag in the sector behind a wall keeps marks off that wall.
constexpr int16_t MIRROR_GUARD_KIND = 13;

// Kicks and the grower test for these pictures and pass on no hit, and a kick does not press them
// either.
bool access_pad(int16_t picture) { return picture == ACCESS_PAD_PICTURE || picture == SECOND_ACCESS_PAD_PICTURE; }

// The vertical speed of a player's bullet at an aimed target: aim a little
// low on most, at the middle of the eyes and crawlers.
int32_t bullet_vertical_at(const Shot& shot, const SpriteRecord& t) {
  // Smaller z is higher, so 768 moves the aim point below target_height and -1280 above it. With
  // target_height equal to shot.z and a gap of 1024, a crawler gives 768 * 256 / 1024 = 192 and
  // another target -320.
  bool middle = t.picnum == FLOATING_EYE_PICTURE || (t.picnum >= CRAWLER_PICTURE && t.picnum <= CRAWLER_LAST_PICTURE);
  int32_t c = middle ? 768 : -1280;
  return (c + target_height(t) - shot.z) * 256 / sprite_gap(sprites[shot.shooter], t);
}

// An actor's bullet at the nearest player, with its spread; the ray starts
// 1024 higher.
int32_t aim_actor_bullet(Shot& shot) {
  // The slope is taken from the raised start, 1024 above shot.z, though shot.z itself changes only
  // at the end. Raising it earlier would count the 1024 twice.
  int32_t distance = 0;
  int16_t player = find_nearest_player(shot.shooter, &distance);
  const PlayerState& p = players[player];
  const SpriteRecord& ps = sprites[p.sprite];
  int32_t vertical = (p.z - (shot.z - 1024)) * 256 / sprite_gap(ps, sprites[shot.shooter]);
  // Adds -127 to 128. This draw comes before the one for the angle, and swapping them would change
  // both results.
  vertical += 128 - (shot_draw() & 255);
  // This shooter turns to the player's position whichever way it faces, then spreads by -63 to 64.
  // The others keep their own heading, spread by -31 to 32.
  if (sprites[shot.shooter].picnum == GIANT_MACHINE_PICTURE) {
    shot.angle = angle_of_vector(p.x - shot.x, p.y - shot.y) + 64 - (shot_draw() & 127);
  } else {
    shot.angle += 32 - (shot_draw() & 63);
  }
  shot.z -= 1024;
  return vertical;
}

// Changes shot.angle and shot.z in place and returns the slope, which shoot_bullet multiplies by
// 64. The slope is worked out before the start rises by 512, so the ray runs parallel to the aimed
// line, 512 above it.
int32_t aim_player_bullet(Shot& shot) {
  int16_t target = aim_for(shot);
  int32_t vertical = 0;
  if (target >= 0) {
    vertical = bullet_vertical_at(shot, sprites[target]);
    shot.angle = angle_of_vector(sprites[target].x - shot.x, sprites[target].y - shot.y);
  } else {
    // With no target the shot follows the player's view: a level_aim of -10 gives -320, a climb.
    vertical = level_aim(shot.player) * 32;
  }
  // An aimed pistol shot goes straight; every other shot scatters.
  if (!(shot.picture == CRUSH_PICTURE && target >= 0)) {
    // The angle moves by -15 to 16 and the slope by -127 to 128. The aimed pistol shot skips both
    // draws, so the number of draws depends on whether a target was found.
    shot.angle += 16 - (shot_draw() & 31);
    vertical += 128 - (shot_draw() & 255);
  }
  shot.z -= 512;
  return vertical;
}

// Puts a sprite where the ray ended, owned by the shooter and facing along the shot. Spread can
// push the angle out of range, so it is wrapped here. Callers must check for a negative index.
int16_t new_spark(const Shot& shot, const RayResult& hit, int16_t picture, int8_t shade, uint8_t size, int8_t status) {
  return create_sprite(hit.sector, hit.x, hit.y, hit.z, picture, shade, size, size,
                       static_cast<int16_t>(shot.angle & (FULL_TURN - 1)), 0, 0, shot.shooter, status);
}

// Shrinks the sprite to nothing instead of deleting it, so its index stays valid for the rest of
// the shot.
void hide(SpriteRecord& s) { s.xrepeat = s.yrepeat = 0; }

// The walk over the list cannot be stopped, so once a hole is near the remaining ones return at
// once, before their draw. The limit is drawn afresh for each hole compared, from 12 to 19.
bool bullet_hole_near(int16_t spark) {
  bool near = false;
  for_each_on_status(STATUS_EFFECTS, [&](int16_t i) {
    if (near || sprites[i].picnum != BULLET_HOLE_PICTURE) return;
    // One draw for every hole compared, as every machine compares them.
    if (sprite_distance_estimate(sprites[i], sprites[spark]) < 12 + (shot_draw() & 7)) near = true;
  });
  return near;
}

// The hole starts at the spark and is turned a quarter turn from the wall's line to face the room.
// The speed of -1 then sets it back by one unit, so speed and angle must both be set before the
// move.
void leave_bullet_hole(int16_t spark, int16_t wall) {
  int16_t hole = spawn_by_picture(spark, BULLET_HOLE_PICTURE);
  if (hole < 0) return;
  sprites[hole].vel_x = -1;
  sprites[hole].ang = static_cast<int16_t>((wall_angle(wall) + 512) & (FULL_TURN - 1));
  (void)move_sprite_forward(hole, MOVER_CLIP_MASK);
}

// A player's bullet meeting a wall; false when the shot ends at a switch.
bool player_bullet_on_wall(const Shot& shot, const RayResult& hit, int16_t spark) {
  // The puff comes before the switch test, so a shot that ends at a switch still shows one.
  spawn_puff(spark);
  int16_t picture = walls[hit.wall].picnum;
  if (picture_listed(SHOT_SWITCH_PICTURES, picture) && !picture_is_door_wall(picture)) {
    press_switch(shot.player, hit.wall, SwitchKind::wall);
    return false;
  }
  // The order matters: bullet_hole_near makes random draws, and they are made only for a wall that
  // can take a mark.
  if (wall_takes_marks(hit.wall, hit.sector) && !bullet_hole_near(spark)) leave_bullet_hole(spark, hit.wall);
  // Only the damage goes to the wall across the opening; the switch and mark tests above used the
  // wall the ray met. The picture passed on is CRUSH_PICTURE for chaingun and shotgun shots too.
  int16_t wall = wall_taking_low_hit(hit.wall, hit.z);
  actor_services().hit_wall(spark, wall, hit.x, hit.y, hit.z, CRUSH_PICTURE);
  return true;
}

// Outside cooperative play there is always blood; in cooperative play only when friendly_fire is
// on.
bool blood_for_player_hit() {
  return game_settings.game_mode != GAME_MODE_COOPERATIVE || game_settings.friendly_fire != 0;
}

// A player's bullet meeting a sprite; false when the shot ends at a switch.
bool player_bullet_on_sprite(const Shot& shot, const RayResult& hit, int16_t spark) {
  // The hit is reported first, so the picture tests below see the sprite as the reaction leaves
  // it.
  actor_services().hit_sprite(static_cast<uint16_t>(hit.sprite), spark);
  if (sprites[hit.sprite].picnum == PLAYER_PICTURE && blood_for_player_hit()) {
    int16_t blood = spawn_by_picture(spark, BLOOD_PICTURE);
    if (blood >= 0) {
      SpriteRecord& b = sprites[blood];
      b.z += 1024;
      b.vel_x = 16;
      b.xrepeat = b.yrepeat = 24;
      // Turns the blood by -63 to 64 from the angle it was spawned with.
      b.ang = static_cast<int16_t>((b.ang + 64 - (shot_draw() & 127)) & (FULL_TURN - 1));
    }
    // The blood stands in for the spark, which is hidden even when no blood sprite could be made.
    hide(sprites[spark]);
  } else {
    spawn_puff(spark);
  }
  if (picture_is_wall_switch(hit.sprite)) {
    press_switch(shot.player, hit.sprite, SwitchKind::sprite);
    return false;
  }
  return true;
}

// False when the shot ends (a sky, a switch).
bool player_bullet_hit(const Shot& shot, const RayResult& hit, int32_t vertical) {
  // The spark is made before anything else because the hit reactions take its index as the thing
  // that struck.
  int16_t spark = new_spark(shot, hit, CRUSH_PICTURE, -15, 10, STATUS_PROJECTILES);
  if (spark < 0) return false;
  // Adds 0 to 5 to the extra the new sprite came with, before any reaction can read it.
  sprites[spark].extra = static_cast<int16_t>(sprites[spark].extra + shot_draw() % 6);
  // With neither wall nor sprite met, the ray ended on a floor or ceiling, and the sign of the
  // slope tells which: negative climbs. A sky ceiling hides the spark and ends the shot; a solid
  // one is reported and gets a puff, as a floor does.
  if (hit.wall < 0 && hit.sprite < 0) {
    if (vertical < 0) {
      if (sectors[hit.sector].ceiling_flags & SURFACE_PARALLAX) {
        hide(sprites[spark]);
        return false;
      }
      actor_services().hit_ceiling(hit.sector);
    }
    spawn_puff(spark);
    return true;
  }
  if (hit.wall >= 0) return player_bullet_on_wall(shot, hit, spark);
  return player_bullet_on_sprite(shot, hit, spark);
}

// Simpler than the player's hit: extra gets no random part, walls get no hole, puff or switch
// press, and the wall met takes the damage even when struck low. On a floor or ceiling only the
// spark is left.
void actor_bullet_hit(const Shot& shot, const RayResult& hit) {
  int16_t spark = new_spark(shot, hit, CRUSH_PICTURE, -15, 24, STATUS_PROJECTILES);
  if (spark < 0) return;
  if (hit.sprite >= 0) {
    actor_services().hit_sprite(static_cast<uint16_t>(hit.sprite), spark);
    if (sprites[hit.sprite].picnum == PLAYER_PICTURE) hide(sprites[spark]);
    else spawn_puff(spark);
  } else if (hit.wall >= 0) {
    actor_services().hit_wall(spark, hit.wall, hit.x, hit.y, hit.z, CRUSH_PICTURE);
  }
}

// Sets the shot's angle and height and returns its slope. A player's kick never seeks a target: it
// starts 1536 lower, turned by 15, and follows his view. An actor's kick turns to the nearest
// player, and the + 1 keeps the division valid at distance zero.
int32_t kick_vertical(Shot& shot) {
  if (shot.player >= 0) {
    shot.angle += 15;
    shot.z += 1536;
    return level_aim(shot.player) * 32;
  }
  int32_t distance = 0;
  const SpriteRecord& ps = sprites[players[find_nearest_player(shot.shooter, &distance)].sprite];
  shot.angle = angle_of_vector(ps.x - shot.x, ps.y - shot.y);
  return (ps.z - shot.z) * 256 / (distance + 1);
}

// A player's kick into shallow water splashes.
void kick_splash(const Shot& shot, const RayResult& hit) {
  // shoot_kick calls this only when neither wall nor sprite was met; of those kicks, only a
  // player's in a sector with lotag 1 splashes.
  if (shot.player < 0 || sectors[hit.sector].lotag != 1) return;
  int16_t splash = spawn_by_picture(shot.shooter, WATER_SPLASH_PICTURE);
  if (splash < 0) return;
  SpriteRecord& s = sprites[splash];
  s.x = hit.x;
  s.y = hit.y;
  s.ang = players[shot.player].yaw;
  // The speed serves the single move below and is then cleared, so it does not stay on the splash.
  s.vel_x = 32;
  (void)move_sprite_forward(splash, MOVER_CLIP_MASK);
  s.vel_x = 0;
}

// The kick becomes a sprite of size zero that carries the hit to the reactions. It needs a wall or
// sprite in hit, which shoot_kick makes sure of, since the last part indexes walls without a
// check.
void kick_struck(const Shot& shot, const RayResult& hit) {
  int16_t kick = create_sprite(hit.sector, hit.x, hit.y, hit.z, KICK_PICTURE, -15, 0, 0,
                               static_cast<int16_t>(shot.angle & (FULL_TURN - 1)), 32, 0, shot.shooter,
                               STATUS_PROJECTILES);
  if (kick < 0) return;
  sprites[kick].extra = static_cast<int16_t>(sprites[kick].extra + (shot_draw() & 7));
  if (shot.player >= 0) {
    int16_t puff = spawn_puff(kick);
    if (puff >= 0) sprites[puff].z -= 2048;
    play_sprite_sound(0, kick);
    int16_t charge = players[shot.player].steroids_charge;
    // A charge from 1 to 399 adds a quarter of max_health, so 100 adds 25. A charge of exactly 400
    // adds nothing.
    if (charge > 0 && charge < 400) sprites[kick].extra = static_cast<int16_t>(sprites[kick].extra + max_health / 4);
  }
  if (hit.sprite >= 0) {
    if (access_pad(sprites[hit.sprite].picnum)) return;
    actor_services().hit_sprite(static_cast<uint16_t>(hit.sprite), kick);
    if (shot.player >= 0) press_switch(shot.player, hit.sprite, SwitchKind::sprite);
    return;
  }
  // The pad test, the damage and the switch press all use the wall chosen here, which may be the
  // one across the opening.
  int16_t wall = wall_taking_low_hit(hit.wall, hit.z);
  if (access_pad(walls[wall].picnum)) return;
  actor_services().hit_wall(kick, wall, hit.x, hit.y, hit.z, KICK_PICTURE);
  if (shot.player >= 0) press_switch(shot.player, wall, SwitchKind::wall);
}

}  // namespace

// Casts from the shot's place at the given height. Wall, sprite or sector indexes that are out of
// range or not in use come back as -1, so callers need only test for a negative number.
RayResult cast_shot_ray(const Shot& shot, int32_t z, int32_t vertical_speed) {
  RayResult r;
  r.z = z;
  SpriteRecord& s = sprites[shot.shooter];
  // Bits 1 and 256 are cleared during the cast so that the ray does not meet the shooter's own
  // sprite. Both are set afterwards, whatever they were before.
  s.cstat = static_cast<uint16_t>(s.cstat & ~257u);
  (void)cast_hit_ray(shot.x, shot.y, z, shot.sector, cosine_of(shot.angle), sine_of(shot.angle), vertical_speed,
                     &r.sector, &r.wall, &r.sprite, &r.x, &r.y, &r.z, SHOT_CLIP_MASK);
  s.cstat = static_cast<uint16_t>(s.cstat | 257u);
  if (!sector_in_level(r.sector)) r.sector = -1;
  if (r.wall >= wall_count_total) r.wall = -1;
  if (!sprite_in_use(r.sprite)) r.sprite = -1;
  return r;
}

// The direction from the wall's first point to its next. Callers add 512, a quarter turn, to get
// the way the wall faces.
int32_t wall_angle(int16_t wall) {
  const Wall& w = walls[wall];
  const Wall& n = walls[w.next_point];
  return angle_of_vector(n.x - w.x, n.y - w.y);
}

int16_t wall_taking_low_hit(int16_t wall, int32_t hit_z) {
  const Wall& w = walls[wall];
  // Larger z is lower, so this picks hits on the step below an opening. With the far floor at
  // 8192, a hit at 9000 goes to the other wall and one at 8000 stays with this one.
  if ((w.cstat & 2) && w.other_wall >= 0 && sector_in_level(w.other_sector) &&
      hit_z >= sectors[w.other_sector].floor_height) {
    return w.other_wall;
  }
  return wall;
}

bool sector_has_effector_kind(int16_t sector, int16_t kind) {
  bool found = false;
  for_each_sprite_in_sector(sector, [&](int16_t i) {
    if (sprites[i].statnum == STATUS_EFFECTORS && sprites[i].lotag == kind) found = true;
  });
  return found;
}

// Both sides of the wall must have hitag 0 and the hit sector lotag 0. A wall with no sector
// behind it then passes; otherwise that sector must have lotag 0 and no guarding effector.
// hit_sector must be a valid index.
bool wall_takes_marks(int16_t wall, int16_t hit_sector) {
  const Wall& w = walls[wall];
  if (w.hitag != 0 || (w.other_wall >= 0 && walls[w.other_wall].hitag != 0)) return false;
  if (sectors[hit_sector].lotag != 0 || w.mask_tile == FORCE_FIELD_PICTURE || (w.cstat & 16)) return false;
  if (!sector_in_level(w.other_sector)) return true;
  return sectors[w.other_sector].lotag == 0 && !sector_has_effector_kind(w.other_sector, MIRROR_GUARD_KIND);
}

int16_t spawn_puff(int16_t from) { return spawn_by_picture(from, SPARK_PICTURE); }

void shoot_kick(Shot& shot) {
  // Must run before the cast, as it also moves and turns the shot.
  int32_t vertical = kick_vertical(shot) * 64;
  RayResult hit = cast_shot_ray(shot, shot.z, vertical);
  // The ray itself has no limit, so reach is tested afterwards. A hit 600 away in x and 500 in y
  // sums to 1100 and is dropped.
  if (hit.sector < 0 || std::abs(hit.x - shot.x) + std::abs(hit.y - shot.y) >= KICK_REACH) return;
  if (hit.wall < 0 && hit.sprite < 0) return kick_splash(shot, hit);
  kick_struck(shot, hit);
}

void shoot_bullet(Shot& shot) {
  light_shooter(shot.shooter);
  // The aim step also changes shot.angle and shot.z, which the cast and the tracer then use.
  int32_t vertical = (shot.player >= 0 ? aim_player_bullet(shot) : aim_actor_bullet(shot)) * 64;
  RayResult hit = cast_shot_ray(shot, shot.z, vertical);
  if (hit.sector < 0) return;
  // The draw comes first, so it is made in any sector. One shot in 16 that ends in a lotag 2
  // sector leaves a trail, with fewer sprites as players join: four players give 8 - 2 = 6.
  if ((shot_draw() & 15) == 0 && sectors[hit.sector].lotag == 2) {
    spawn_tracer_sprites(hit.x, hit.y, hit.z, shot.x, shot.y, shot.z, 8 - (game_settings.player_count >> 1));
  }
  if (shot.player >= 0) {
    if (!player_bullet_hit(shot, hit, vertical)) return;
  } else {
    actor_bullet_hit(shot, hit);
  }
  // Four values of 256 play the sound, one shot in 64. A player's shot that ended at a sky or
  // switch has returned already and makes no draw here.
  if ((shot_draw() & 255) < 4) play_positional_sound(1, shot.shooter, hit.x, hit.y, hit.z);
}

// Aims much as a bullet does, but a player's start rises before the slope is taken, and a shot at
// a target flies straight with no draws.
void shoot_grower(Shot& shot) {
  int32_t vertical = 0;
  if (shot.player < 0) {
    int32_t distance = 0;
    const PlayerState& p = players[find_nearest_player(shot.shooter, &distance)];
    vertical = (p.z - (shot.z - 1024)) * 256 / sprite_gap(sprites[p.sprite], sprites[shot.shooter]);
    vertical = vertical - (shot_draw() & 255) + 128;
    shot.angle += 32 - (shot_draw() & 63);
    shot.z -= 1024;
  } else {
    shot.z -= 512;
    int16_t target = aim_for(shot);
    if (target >= 0) {
      vertical = bullet_vertical_at(shot, sprites[target]);
      shot.angle = angle_of_vector(sprites[target].x - shot.x, sprites[target].y - shot.y);
    } else {
      // Here the angle is drawn before the slope, the reverse of the actor's branch above.
      shot.angle += 16 - (shot_draw() & 31);
      vertical = level_aim(shot.player) * 32 + 128 - (shot_draw() & 255);
    }
  }
  vertical *= 64;
  RayResult hit = cast_shot_ray(shot, shot.z, vertical);
  if (hit.sector < 0) return;
  // The spark is made for whatever the ray met, even a sky ceiling, and goes on the actors' list,
  // not the projectiles'.
  int16_t spark = new_spark(shot, hit, SHRINKER_SPARK_PICTURE, -16, 1, STATUS_ACTORS);
  if (spark < 0) return;
  sprites[spark].remap = 2;
  sprites[spark].cstat = static_cast<uint16_t>(sprites[spark].cstat | 2 | 128);
  if (hit.sprite >= 0) {
    actor_services().hit_sprite(static_cast<uint16_t>(hit.sprite), spark);
  } else if (hit.wall >= 0) {
    if (!access_pad(walls[hit.wall].picnum)) {
      actor_services().hit_wall(spark, hit.wall, hit.x, hit.y, hit.z, SHRINKER_SPARK_PICTURE);
    }
  } else if (vertical < 0 && !(sectors[hit.sector].ceiling_flags & SURFACE_PARALLAX)) {
    actor_services().hit_ceiling(hit.sector);
  }
}

// Long: the splat's wall tests, then its placing, in their fixed order.
void shoot_wall_splat(Shot& shot) {
  shot.angle += 64 - (shot_draw() & 127);
  // A half turn: for a shooter that is not a player, the splat goes on the wall behind it.
  if (shot.player < 0) shot.angle += 1024;
  int32_t vertical = (1024 - (shot_draw() & 2047)) * 64;
  RayResult hit = cast_shot_ray(shot, shot.z, vertical);
  if (hit.sector < 0 || hit.wall < 0) return;
  if (approx_distance_2d(hit.x - shot.x, hit.y - shot.y) >= 1024) return;
  if (!wall_takes_marks(hit.wall, hit.sector)) return;
  int16_t far = walls[hit.wall].other_sector;
  // Where the wall opens on another sector, its floor must be more than 4096 higher to leave room
  // for the splat. With the near floor at 10000, a far floor at 5000 passes and one at 7000 does
  // not.
  if (sector_in_level(far) && sectors[hit.sector].floor_height <= sectors[far].floor_height + 4096) return;
  int16_t splat = spawn_by_picture(shot.shooter, shot.picture);
  if (splat < 0) return;
  SpriteRecord& s = sprites[splat];
  s.vel_x = -12;
  s.ang = static_cast<int16_t>((wall_angle(hit.wall) + 512) & (FULL_TURN - 1));
  s.x = hit.x;
  s.y = hit.y;
  s.z = hit.z;
  if (shot_draw() & 1) s.cstat = static_cast<uint16_t>(s.cstat | 4);
  (void)move_sprite_forward(splat, MOVER_CLIP_MASK);
  (void)set_sprite_position(splat, s.x, s.y, s.z);
  int16_t from = sprites[shot.shooter].picnum;
  if (from == RED_SPLATTER_PICTURE || from == FUSED_EXPLOSIVE_PICTURE) s.remap = 6;
}

// Long: the wall tests of a tripbomb's place, then the planting.
void shoot_tripbomb_laser(Shot& shot) {
  int32_t z = shot.z;
  int32_t vertical = 0;
  if (shot.player >= 0) {
    // shot_origin added the bob to the height; taking it out keeps the bomb's place from swaying
    // with the player's steps.
    z -= players[shot.player].bob_offset;
    vertical = level_aim(shot.player) * 2048;
  }
  RayResult hit = cast_shot_ray(shot, z, vertical);
  // A sprite in the way stops the planting, even near a wall.
  if (hit.sector < 0 || hit.wall < 0 || hit.sprite >= 0) return;
  int64_t dx = hit.x - shot.x;
  int64_t dy = hit.y - shot.y;
  // The products are 64-bit because the ray may end far off. A hit 200 and 210 away gives 40000 +
  // 44100 = 84100, which is already too far.
  if (dx * dx + dy * dy >= TRIPBOMB_REACH_SQUARED) return;
  int16_t far = walls[hit.wall].other_sector;
  if (sectors[hit.sector].lotag > 2 || (sector_in_level(far) && sectors[far].lotag > 2)) return;
  int16_t bomb = create_sprite(hit.sector, hit.x, hit.y, hit.z, TRIPBOMB_PICTURE, -16, 4, 5,
                               static_cast<int16_t>(shot.angle & (FULL_TURN - 1)), 0, 0, shot.shooter, 6);
  if (bomb < 0) return;
  SpriteRecord& b = sprites[bomb];
  // Its own index, so no two planted bombs in the table share this number.
  b.hitag = bomb;
  play_sprite_sound(15, bomb);
  // The bomb still faces along the shot here, so -20 backs it away from the wall. It may be turned
  // to the wall's facing only after this move.
  b.vel_x = -20;
  (void)move_sprite_forward(bomb, MOVER_CLIP_MASK);
  b.cstat = 16;
  // It faces into the room the wall bounds, as a map's trip bombs do: its
  // beam runs along this angle.
  b.ang = static_cast<int16_t>((wall_angle(hit.wall) + 512) & (FULL_TURN - 1));
  actor_states[bomb].script_temps[5] = b.ang;
  // Reached only once the bomb is planted, so a refused place costs no ammunition.
  if (shot.player >= 0) players[shot.player].ammo[WEAPON_TRIPBOMB] -= 1;
}

}  // namespace tolmar
