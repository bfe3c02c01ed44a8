/*
 * Turns an order to fire, a shooter and a picture, into a shot. The start and heading are gathered
 * in a Shot first; the picture then selects either a launcher that creates a flying sprite or one
 * of the ray shots. A launcher aims, creates its sprite and then adjusts it, and aiming may move
 * or turn the Shot, so the order must hold. Spread comes from one shared random sequence, so
 * adding, dropping or reordering a draw changes the results that follow. Actor code reaches firing
 * and weapon dropping through the service table, once the install routine has run.
 */
#include "player/shooting.h"

#include "actors/actor_math.h"
#include "actors/actor_services.h"
#include "actors/actors.h"
#include "actors/effectors.h"
#include "actors/gamedef_tables.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "engine/geometry.h"
#include "engine/tiles.h"
#include "player/local_input.h"
#include "player/player_internal.h"
#include "player/shooting_internal.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

// These two sizes apply to the shots of shoot_spit; the other launchers set their own.
constexpr int32_t SHOT_SIZE_FROM_PLAYER = 7;
constexpr int32_t SHOT_SIZE_FROM_ACTOR = 18;
constexpr int16_t PLAYER_SHOT_IDLE_TIME = 777;

// A player's sprite fires from his eye, bobbing with his steps; any other
// sprite from below its top, an enemy a little off to its side.
Shot shot_origin(int16_t shooter, int16_t picture) {
  const SpriteRecord& s = sprites[shooter];
  Shot shot;
  shot.shooter = shooter;
  shot.picture = picture;
  // A player's sprite keeps its player number in vel_y. The next test also asks that this player
  // owns this very sprite, so any other sprite with the player picture fires as an actor.
  int16_t player = s.picnum == PLAYER_PICTURE ? s.vel_y : -1;
  if (valid_player(player) && players[player].sprite == shooter) {
    PlayerState& p = players[player];
    shot.player = player;
    shot.x = p.x;
    shot.y = p.y;
    shot.z = p.z + p.bob_offset + 1024;
    shot.angle = p.yaw;
    shot.sector = p.current_sector;
    // Set as soon as the shot is prepared, even if shoot_projectile then refuses it for its
    // sector.
    p.idle_timer = PLAYER_SHOT_IDLE_TIME;
    return shot;
  }
  shot.x = s.x;
  shot.y = s.y;
  // With a tile 50 high and a yrepeat of 40 this is 4000, so a sprite at z 0 fires from -4768, or
  // from -2976 if it is a floating eye.
  int32_t top = tile_height[s.picnum] * s.yrepeat * 2;
  shot.z = s.z - top + (s.picnum == FLOATING_EYE_PICTURE ? 1024 : -768);
  shot.angle = s.ang;
  shot.sector = s.sector_index;
  if (sprite_is_enemy(s) && s.picnum != LAMP_HOUND_PICTURE) {
    // The two sines together step along the heading s.ang + 608, a little more than a quarter turn
    // from where the enemy faces.
    shot.x += sine_of(s.ang + 1120) >> 7;
    shot.y += sine_of(s.ang + 608) >> 7;
  }
  return shot;
}

// Wraps the angle and narrows the numbers to the sprite's field sizes. The sector is the shot's
// own even when x and y were moved aside, so offsets should stay small. Returns a negative index
// on failure.
int16_t new_shot_sprite(const Shot& shot, int32_t x, int32_t y, int32_t z, int16_t picture, int8_t shade,
                        int32_t size, int32_t angle, int32_t speed, int32_t vertical_speed, int8_t status) {
  return create_sprite(shot.sector, x, y, z, picture, shade, static_cast<uint8_t>(size), static_cast<uint8_t>(size),
                       static_cast<int16_t>(angle & (FULL_TURN - 1)), static_cast<int16_t>(speed),
                       static_cast<int16_t>(vertical_speed), shot.shooter, status);
}

// A player's shot aims at a target when one is in his sights; without one
// it rises or falls by his level aim at the shot's scale.
const SpriteRecord* player_target(const Shot& shot, int32_t level_scale, int32_t* vertical) {
  // Writes *vertical only when there is no target. With one, the caller must work out the slope
  // itself from the sprite returned.
  int16_t target = aim_for(shot);
  if (target >= 0) return &sprites[target];
  *vertical = level_aim(shot.player) * level_scale;
  return nullptr;
}

// The nearest player's sprite, for an actor's shot.
const SpriteRecord& nearest_player_sprite(const Shot& shot, int16_t* player) {
  // The caller gets the sprite for its position and the player number for fields held only in the
  // player record.
  int32_t distance = 0;
  *player = find_nearest_player(shot.shooter, &distance);
  return sprites[players[*player].sprite];
}

// Mines and bouncing bombs, lobbed at the nearest player.
void shoot_lobbed(Shot& shot) {
  light_shooter(shot.shooter);
  int16_t player = 0;
  // This holds for a player's shot too: the throw's strength comes from the distance to the
  // nearest player, while its heading stays the shooter's.
  int32_t d = sprite_gap(nearest_player_sprite(shot, &player), sprites[shot.shooter]);
  // Farther throws rise more: a gap of 1000 gives -501, with a speed of 1000 >> 4 = 62. From a gap
  // of 8192 the value passes -4096 and is replaced by the flatter -2048.
  int32_t vertical = (-d - 1) >> 1;
  if (vertical < -4096) vertical = -2048;
  new_shot_sprite(shot, shot.x + (sine_of(shot.angle + 1024) >> 8), shot.y + (sine_of(shot.angle + 512) >> 8),
                  shot.z + 1536, shot.picture, -64, 32, shot.angle, d >> 4, vertical, STATUS_ACTORS);
}

int32_t spit_speed(const Shot& shot) {
  switch (shot.picture) {
    case FIREBALL_PICTURE: return sprites[shot.shooter].picnum == GIANT_BRUTE_PICTURE ? 644 : 348;
    case TURRET_SHOT_PICTURE: return 840;
    default: return 292;
  }
}

// Long: one rule with its own order of draws from aim to launch.
void shoot_spit(Shot& shot) {
  light_shooter(shot.shooter);
  int32_t speed = spit_speed(shot);
  // The slope below is measured from this height. Spit is lowered by 2560 only after that, so the
  // drop does not alter its slope.
  int32_t start_z = shot.picture == SPIT_PICTURE ? shot.z : shot.z - 512;
  int32_t vertical = 0;
  int32_t angle = shot.angle;
  if (shot.player < 0) {
    int16_t player = 0;
    const SpriteRecord& target = nearest_player_sprite(shot, &player);
    // Height difference times speed over distance, so the shot covers the height in the time it
    // needs for the distance. A difference of 2000 at speed 292 over a gap of 1000 gives 584.
    vertical = (players[player].prev_z - start_z + 768) * speed / sprite_gap(target, sprites[shot.shooter]);
    angle += 16 - (shot_draw() & 31);
  } else if (const SpriteRecord* t = player_target(shot, 98, &vertical)) {
    vertical = (target_height(*t) - start_z + 3072) * speed / sprite_gap(*t, sprites[shot.shooter]);
    angle = angle_of_vector(t->x - shot.x, t->y - shot.y);
  }
  if (shot.picture == SPIT_PICTURE) start_z += 2560;
  int32_t size = shot.player < 0 ? SHOT_SIZE_FROM_ACTOR : SHOT_SIZE_FROM_PLAYER;
  int16_t j = new_shot_sprite(shot, shot.x, shot.y, start_z, shot.picture, -127, size, angle, speed, vertical,
                              STATUS_PROJECTILES);
  if (j < 0) return;
  SpriteRecord& s = sprites[j];
  s.extra = static_cast<int16_t>(s.extra + (shot_draw() & 7));
  if (shot.picture == FIREBALL_PICTURE) {
    s.shade = 0;
    if (sprites[shot.shooter].picnum == GIANT_BRUTE_PICTURE) {
      (void)move_sprite_clipped(j, cosine_of(s.ang) >> 4, sine_of(s.ang) >> 4, s.vel_z, MOVER_CLIP_MASK);
      s.ang = static_cast<int16_t>((s.ang + 128 - (shot_draw() & 255)) & (FULL_TURN - 1));
    }
  }
  // Replaces all flags the new sprite had, not just one bit.
  s.cstat = 128;
  s.clipdist = 4;
  // Two more draws whose values go unused: every machine still makes them.
  (void)shot_draw();
  (void)shot_draw();
}

void shoot_shrinker(Shot& shot) {
  light_shooter(shot.shooter);
  int32_t vertical = 0;
  if (shot.player < 0) {
    // A shooter on the effectors' list fires level along its own angle and seeks no player.
    if (sprites[shot.shooter].statnum != STATUS_EFFECTORS) {
      int16_t player = 0;
      const SpriteRecord& target = nearest_player_sprite(shot, &player);
      vertical = (players[player].prev_z - shot.z) * 512 / sprite_gap(target, sprites[shot.shooter]);
    }
  } else if (const SpriteRecord* t = player_target(shot, 98, &vertical)) {
    // 786432 is 1024 * 768, so the aim point is 1024 above target_height, and 768 is the speed the
    // shot is launched with.
    vertical = ((target_height(*t) - shot.z) * 768 - 786432) / sprite_gap(*t, sprites[shot.shooter]);
    shot.angle = angle_of_vector(t->x - shot.x, t->y - shot.y);
  }
  int16_t j = new_shot_sprite(shot, shot.x + (sine_of(shot.angle + 1024) >> 12),
                              shot.y + (sine_of(shot.angle + 512) >> 12), shot.z + 512, SHRINK_BLAST_PICTURE, -16,
                              28, shot.angle, 768, vertical, STATUS_PROJECTILES);
  if (j < 0) return;
  sprites[j].cstat = 128;
  sprites[j].clipdist = 32;
}

// Where an actor's rocket starts and how fast it flies, by who fires it.
void aim_actor_rocket(Shot& shot, int32_t* speed, int32_t* vertical) {
  const SpriteRecord& s = sprites[shot.shooter];
  int32_t distance = 0;
  const PlayerState& p = players[find_nearest_player(shot.shooter, &distance)];
  // The heading depends only on x and y, so the changes of height below do not disturb it.
  shot.angle = angle_of_vector(p.prev_x - shot.x, p.prev_y - shot.y);
  *speed = 644;
  if (s.picnum == GIANT_BRUTE_PICTURE) {
    *speed = 772;
    shot.z += 6144;
  } else if (s.picnum == GIANT_HORNED_PICTURE) {
    shot.z -= 8192;
  }
  // Speed and start height must be settled by now, as the slope uses both. The + 1 avoids a
  // division by zero.
  int32_t d = approx_distance_2d(p.prev_x - shot.x, p.prev_y - shot.y) + 1;
  *vertical = (p.prev_z - shot.z) * *speed / d;
  // With bit 64 set, the aimed heading gives way to the shooter's own, spread by -16 to 15; the
  // slope stays aimed at the player.
  if (s.hitag & 64) shot.angle = s.ang + (shot_draw() & 31) - 16;
}

void aim_player_rocket(Shot& shot, int16_t* target, int32_t* vertical) {
  *target = aim_for(shot);
  if (*target < 0) {
    *vertical = level_aim(shot.player) * 81;
  } else {
    const SpriteRecord& t = sprites[*target];
    *vertical = ((target_height(t) - shot.z) * 644 - 1318912) / sprite_gap(t, sprites[shot.shooter]);
    // Against this target the rocket keeps the player's heading, though its slope and target are
    // still set.
    if (t.picnum != PATROL_FLYER_PICTURE) shot.angle = angle_of_vector(t.x - shot.x, t.y - shot.y);
  }
  if (shot.picture == ROCKET_PICTURE) play_sprite_sound(7, shot.shooter);
}

// Rounds down, so the usual rocket size of 14 becomes 7.
void halve_size(SpriteRecord& s) {
  s.xrepeat = static_cast<uint8_t>(s.xrepeat >> 1);
  s.yrepeat = static_cast<uint8_t>(s.yrepeat >> 1);
}

void set_size(SpriteRecord& s, uint8_t size) { s.xrepeat = s.yrepeat = size; }

// The mask wraps sums below zero as well as those past a full turn.
void turn_by(SpriteRecord& s, int32_t amount) { s.ang = static_cast<int16_t>((s.ang + amount) & (FULL_TURN - 1)); }

// The devastator's barrels: the start moves to one side or the other by
// throw_hold, with a spread.
void spread_devastator(SpriteRecord& s, const Shot& shot) {
  // Needs a valid player number, which shoot_rocket checks before calling.
  const PlayerState& p = players[shot.player];
  // Division comes after the random part was added: an extra of 140 + 4 becomes 36.
  s.extra = static_cast<int16_t>(s.extra / 4);
  turn_by(s, 16 - (shot_draw() & 31));
  s.vel_z = static_cast<int16_t>(s.vel_z + 256 - (shot_draw() & 511));
  // The two sides are not equal: dividing by 644 shifts the start less than half as far as >> 8
  // does. Any other throw_hold leaves it in the middle.
  if (p.throw_hold == 1) {
    s.x -= sine_of(shot.angle) / 644;
    s.y -= sine_of(shot.angle + 1536) / 644;
  } else if (p.throw_hold == 0) {
    s.x += sine_of(shot.angle) >> 8;
    s.y += sine_of(shot.angle + 1536) >> 8;
  }
  halve_size(s);
}

// Chosen by who fires first, then by picture. The two giants keep the full extra; a rocket from
// any other actor has it cut to a quarter.
void shape_actor_rocket(SpriteRecord& s, const Shot& shot) {
  int16_t from = sprites[shot.shooter].picnum;
  if (from == GIANT_BRUTE_PICTURE) {
    s.x -= sine_of(shot.angle) / 56;
    s.y -= sine_of(shot.angle + 1536) / 56;
    turn_by(s, 120 - (shot_draw() & 255));
    set_size(s, 24);
  } else if (from == GIANT_HORNED_PICTURE) {
    // One draw picks the side, and the small turn goes with it: 4 on one side, -8 on the other.
    int32_t side = (shot_draw() & 1) ? -1 : 1;
    s.x += side * (sine_of(shot.angle) >> 6);
    s.y += side * (sine_of(shot.angle + 1536) >> 6);
    turn_by(s, side > 0 ? 4 : -8);
    set_size(s, 42);
  } else if (shot.picture == ROCKET_PICTURE) {
    set_size(s, 30);
    s.extra = static_cast<int16_t>(s.extra / 4);
  } else {
    s.cstat = 128;
    s.clipdist = 40;
  }
}

// Rockets and freeze blasts.
void shoot_rocket(Shot& shot) {
  // Lowered before aiming, so the slope allows for it.
  if (shot.picture == FREEZER_SHOT_PICTURE) shot.z += 768;
  light_shooter(shot.shooter);
  int32_t speed = 644;
  int32_t vertical = 0;
  int16_t target = -1;
  if (shot.player < 0) aim_actor_rocket(shot, &speed, &vertical);
  else aim_player_rocket(shot, &target, &vertical);
  // The offsets use shot.angle as the aim step left it, so the start lies beside the final
  // heading.
  int16_t j = new_shot_sprite(shot, shot.x + sine_of(shot.angle + 860) / 448, shot.y + sine_of(shot.angle + 348) / 448,
                              shot.z - 256, shot.picture, 0, 14, shot.angle, speed, vertical, STATUS_PROJECTILES);
  if (j < 0) return;
  SpriteRecord& s = sprites[j];
  s.extra = static_cast<int16_t>(s.extra + (shot_draw() & 7));
  if (shot.picture == FREEZER_SHOT_PICTURE) {
    // vel_y has two uses: a freeze blast counts its bounces there, a rocket keeps its target's
    // index, or -1 for none.
    s.vel_y = static_cast<int16_t>(projectile_bounces);
    halve_size(s);
    s.vel_z = static_cast<int16_t>(s.vel_z - 32);
  } else {
    s.vel_y = target;
  }
  // Goes by the weapon in hand, not the picture. It must follow the changes above, since it
  // divides extra and halves the size already set.
  if (shot.player >= 0 && players[shot.player].weapon == WEAPON_DEVASTATOR) spread_devastator(s, shot);
  if (shot.player < 0) shape_actor_rocket(s, shot);
  s.cstat = 128;
  s.clipdist = shot.picture == ROCKET_PICTURE ? 4 : 40;
}

}  // namespace

// Each call advances the shared sequence, so even an unused result matters.
int32_t shot_draw() { return engine_random(); }

// Zero is level: a pitch of 100 with no slope_pitch. A pitch of 130 gives -30, and negative values
// climb.
int32_t level_aim(int16_t player) { return 100 - players[player].pitch - players[player].slope_pitch; }

// A point above the sprite's z, scaled by xrepeat: a tile 60 high at 32 gives 3840 above.
int32_t target_height(const SpriteRecord& target) {
  return target.z - tile_height[target.picnum] * target.xrepeat * 2;
}

// The added 1 lets callers divide by the result even when both sprites stand on the same spot.
int32_t sprite_gap(const SpriteRecord& a, const SpriteRecord& b) { return approx_distance_2d(a.x - b.x, a.y - b.y) + 1; }

// A shooter whose extra is below zero keeps its shade.
void light_shooter(int16_t shooter) {
  if (sprites[shooter].extra >= 0) sprites[shooter].shade = -96;
}

int16_t aim_for(const Shot& shot) { return find_aim_target(shot.shooter, 48); }

// Long: the table of shots by picture.
void shoot_projectile(int16_t shooter, int16_t picture) {
  // Must come first, as shot_origin reads the shooter's sprite without a check.
  if (!sprite_in_use(shooter)) return;
  Shot shot = shot_origin(shooter, picture);
  if (!sector_in_level(shot.sector)) return;
  switch (picture) {
    case PROXIMITY_MINE_PICTURE:
    case BOUNCING_BOMB_PICTURE: return shoot_lobbed(shot);
    case FIREBALL_PICTURE:
    case TURRET_SHOT_PICTURE:
    case SPIT_PICTURE: return shoot_spit(shot);
    case FREEZER_SHOT_PICTURE:
    case ROCKET_PICTURE: return shoot_rocket(shot);
    case KICK_PICTURE: return shoot_kick(shot);
    case CRUSH_PICTURE:
    case CHAINGUN_SHOT_PICTURE:
    case SHOTGUN_SHOT_PICTURE: return shoot_bullet(shot);
    case SHRINKER_SHOT_PICTURE: return shoot_shrinker(shot);
    case TRIPBOMB_LASER_PICTURE: return shoot_tripbomb_laser(shot);
    case SHRINKER_SPARK_PICTURE: return shoot_grower(shot);
    default:
      // Wall splats fill a range of pictures; a picture that matches nothing here fires no shot.
      if (picture >= WALL_SPLAT_FIRST_PICTURE && picture <= WALL_SPLAT_LAST_PICTURE) shoot_wall_splat(shot);
      return;
  }
}

void spawn_tracer_sprites(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2, int32_t n) {
  int32_t dx = x2 - x1;
  int32_t dy = y2 - y1;
  // Skips short lines, by the sum of x and y distances, and a count of zero or less, which many
  // players can produce.
  if (n <= 0 || std::abs(dx) + std::abs(dy) <= 3083) return;
  // Dividing by n + 1 keeps the sprites off both ends: three over 4000 stand at 1000, 2000 and
  // 3000.
  int32_t sx = dx / (n + 1);
  int32_t sy = dy / (n + 1);
  int32_t sz = (z2 - z1) / (n + 1);
  int16_t sector = -1;
  int16_t owner = players[0].sprite;
  int32_t x = x1;
  int32_t y = y1;
  int32_t z = z1;
  for (int32_t i = 0; i < n; ++i) {
    x += sx;
    y += sy;
    z += sz;
    find_sector_of_point(x, y, &sector);
    // A puff outside the level, or with no sprite left for it, is left out.
    if (!sector_in_level(sector) || sprite_table_full()) continue;
    if (sectors[sector].lotag == 2) {
      // Width and height are drawn in separate statements because C++ does not fix the order of
      // draws made inside one argument list. Each is 4 to 7.
      uint8_t w = static_cast<uint8_t>(4 + (shot_draw() & 3));
      uint8_t h = static_cast<uint8_t>(4 + (shot_draw() & 3));
      create_sprite(sector, x, y, z, BUBBLE_PICTURE, -32, w, h, static_cast<int16_t>(shot_draw() & 2047), 0, 0,
                    owner, STATUS_EFFECTS);
    } else {
      create_sprite(sector, x, y, z, SPARK_PICTURE, -32, 14, 14, 0, 0, 0, owner, STATUS_EFFECTS);
    }
  }
}

void drop_current_weapon(int16_t player) {
  if (!valid_player(player)) return;
  const PlayerState& p = players[player];
  // The lower bound also protects the table below, which is indexed by weapon - 1.
  if (p.weapon < WEAPON_PISTOL || p.weapon >= PLAYER_WEAPON_COUNT || !sprite_in_use(p.sprite)) return;
  // Half the time the pickup drops. Otherwise only the RPG and the pipebomb do something: they
  // explode.
  if (shot_draw() & 1) {
    spawn_by_picture(p.sprite, WEAPON_PICKUP_PICTURES[p.weapon - 1]);
  } else if (p.weapon == WEAPON_RPG || p.weapon == WEAPON_PIPEBOMB) {
    spawn_by_picture(p.sprite, EXPLOSION_PICTURE);
  }
}

void install_weapon_routines() {
  // Starts from the current table and replaces two entries, so routines installed by others are
  // kept.
  ActorServices s = actor_services();
  s.shoot_projectile = shoot_projectile;
  s.drop_current_weapon = drop_current_weapon;
  set_actor_services(s);
}

}  // namespace tolmar
