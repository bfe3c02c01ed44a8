// The mover of the projectiles' list: every shot in flight goes one tick,
// decides what it met, hands that to the hit reactions and ends in its
// impact. What a projectile does is decided by its picture alone.
#include <cstdlib>

#include "actors/actor_math.h"
#include "actors/actor_services.h"
#include "actors/actors.h"
#include "actors/damage.h"
#include "actors/gamedef_tables.h"
#include "actors/interpreter.h"
#include "actors/movement.h"
#include "actors/movers.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "actors/tick_state.h"
#include "actors/weapon_routines.h"
#include "engine/video.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

constexpr int32_t CLIP_WALL = 0x8000;
constexpr int32_t CLIP_SPRITE = 0xC000;
// These two bits of a hit tell its kind; the lower bits carry the index of what was met, which
// clip_wall and clip_sprite take out.
constexpr int32_t CLIP_KIND = 0xC000;
constexpr int32_t LARGE_ROCKET = 10;
constexpr int16_t FIREBALL_SOUND = 160;
constexpr int16_t SPLAT_SOUND = 211;
constexpr int8_t FIREBALL_LIFETIME = 40;
// A bubble comes when the draw is at or above this, so a higher value makes bubbles rarer.
constexpr uint32_t BUBBLE_CHANCE = 0x73000000u;

// Guards sprite numbers taken from a hit or from a rocket's target: the index must be in range and
// the slot must be on a real status list.
bool sprite_live(int32_t i) { return i >= 0 && i < MAX_SPRITES && sprites[i].statnum >= 0 && sprites[i].statnum < MAX_STATUS; }

// One tick of flight: where it was, what it met.
struct Flight {
  int16_t i;
  int32_t old_x;
  int32_t old_y;
  int32_t old_z;
  // Zero means nothing was met. The move fills it first; home_in and test_heights may then
  // overwrite it.
  int32_t hit = 0;
};

// Puts the projectile back where this tick's flight began, so that the hit reactions and the
// impact happen on the near side of the surface.
void go_back(const Flight& f) { (void)set_sprite_position(f.i, f.old_x, f.old_y, f.old_z); }

// A wall number past the end of the wall table gives -1, which callers must test before they index
// walls.
int16_t clip_wall(int32_t hit) {
  int32_t w = hit & 0x1FFF;
  return w < wall_count_total ? static_cast<int16_t>(w) : -1;
}

int16_t clip_sprite(int32_t hit) {
  int32_t h = hit & 0xFFF;
  return sprite_live(h) ? static_cast<int16_t>(h) : -1;
}

bool is_mirror(const Wall& w) { return w.picnum == MIRROR_PICTURE || w.mask_tile == MIRROR_PICTURE; }

int32_t wall_direction(int16_t wall) {
  const Wall& w = walls[wall];
  const Wall& n = walls[w.next_point];
  return angle_of_vector(n.x - w.x, n.y - w.y);
}

// Mirrors the heading about the wall's line: a heading of 100 on a wall of direction 512 becomes
// 1024 - 100 = 924. The mask brings negative results back into one turn.
void reflect_off(SpriteRecord& s, int16_t wall) {
  s.ang = static_cast<int16_t>((2 * wall_direction(wall) - s.ang) & (FULL_TURN - 1));
}

// Only a parallax ceiling with remap 0 counts as sky; one with another remap is struck like a
// solid ceiling.
bool sky_ceiling(int16_t sector) {
  return (sectors[sector].ceiling_flags & SURFACE_PARALLAX) && sectors[sector].ceiling_remap == 0;
}

bool sound_voice_playing(int32_t sound) { return is_sound(sound) && sound_cache[sound].playing > 0; }

// A fireball burns out by its shade.
void age_fireball(int16_t i) {
  // The shade doubles as the age: going from 39 to 40 ends the fireball. Ticks without a hit and
  // ticks that end in impact both come here, so a stopped fireball still burns out.
  sprites[i].shade = static_cast<int8_t>(sprites[i].shade + 1);
  if (sprites[i].shade >= FIREBALL_LIFETIME) delete_sprite(i);
}

// The spit splats the screen of the player it hits.
void splat_player(int16_t player) {
  if (!valid_player(player)) return;
  PlayerState& p = players[player];
  p.pitch += 32;
  p.recenter_count = 8;
  // The jolt of the view above comes with each hit, but new splats wait until the timer of the
  // last ones has run down to 0.
  if (p.splat_timer != 0) return;
  if (!sound_voice_playing(SPLAT_SOUND)) play_sprite_sound(SPLAT_SOUND, p.sprite);
  // Three to six splats; the loop below also stops at MAX_SPLATS, the bound it keeps for the
  // position arrays.
  p.splat_count = 3 + (engine_random() & 3);
  p.splat_timer = 96;
  // The screen's size only places the splats; every machine draws as often.
  int32_t width = frame_width > 0 ? frame_width : 1;
  int32_t height = frame_height > 0 ? frame_height : 1;
  for (int32_t k = 0; k < p.splat_count && k < MAX_SPLATS; ++k) {
    p.splat_x[k] = engine_random() % width;
    p.splat_y[k] = engine_random() % height;
  }
}

// Five fading copies behind a turret shot.
void leave_turret_trail(int16_t i) {
  const SpriteRecord& s = sprites[i];
  int32_t q = s.vel_z / 24;
  // Steps j run from -3 to 1 along the heading, 32 units apart where the cosine is 16384, with
  // height following the vertical speed. The shade goes -52, -48, -44, -40, -36.
  for (int32_t j = -3, k = 0; j <= 1; ++j, ++k) {
    if (sprite_table_full()) return;
    int16_t t = create_sprite(s.sector_index, s.x + ((cosine_of(s.ang) * j) >> 9), s.y + ((sine_of(s.ang) * j) >> 9),
                              s.z + j * q, TURRET_SHOT_PICTURE, static_cast<int8_t>(-52 + 4 * k), s.xrepeat,
                              s.yrepeat, 0, 0, 0, s.owner_sprite, STATUS_EFFECTS);
    if (t < 0) return;
    sprites[t].cstat = 128;
    sprites[t].remap = s.remap;
  }
}

void rocket_blast(int16_t i) {
  const SpriteRecord& s = sprites[i];
  int32_t d = s.extra;
  int32_t radius = blast_radii[0];
  // A small rocket does 0 to 3 extra damage over half the radius; a large one takes its strength
  // as it is and draws nothing.
  if (s.xrepeat < LARGE_ROCKET) {
    d = s.extra + (tic_random & 3);
    radius >>= 1;
  }
  // The four strengths rise in quarters: d = 40 gives 10, 20, 30 and 40.
  radius_damage(i, radius, d >> 2, d >> 1, d - (d >> 2), d);
}

void rocket_impact(const Flight& f) {
  SpriteRecord& s = sprites[f.i];
  int16_t e = spawn_by_picture(f.i, EXPLOSION_PICTURE);
  if (e >= 0) {
    (void)set_sprite_position(e, f.old_x, f.old_y, f.old_z);
    // A small rocket only shrinks its explosion, whatever it met. The floor and ceiling cases
    // below are for large ones.
    if (s.xrepeat < LARGE_ROCKET) {
      sprites[e].xrepeat = sprites[e].yrepeat = 6;
    } else if ((f.hit & CLIP_KIND) == CLIP_SECTOR) {
      // Heights grow downward, so a positive vertical speed means the floor was hit and gets the
      // scorch mark. Otherwise the explosion hangs 12288 below the place the flight began.
      if (s.vel_z > 0) {
        spawn_by_picture(f.i, SCORCH_MARK_PICTURE);
      } else {
        sprites[e].cstat |= 8;
        sprites[e].z = f.old_z + 12288;
      }
    }
  }
  play_sprite_sound(9, f.i);
  // The blast takes its centre and strength from the rocket's sprite, so the delete has to come
  // last.
  rocket_blast(f.i);
  delete_sprite(f.i);
}

// Long: the impact table by picture.
void impact(const Flight& f) {
  SpriteRecord& s = sprites[f.i];
  switch (s.picnum) {
    case TURRET_SHOT_PICTURE:
    case SPIT_PICTURE: delete_sprite(f.i); return;
    case SHRINK_BLAST_PICTURE:
      spawn_by_picture(f.i, SHRINKER_IMPACT_PICTURE);
      play_sprite_sound(246, f.i);
      // All four strengths are zero here, unlike the rocket's blast; only the radius is passed on
      // with them.
      radius_damage(f.i, blast_radii[2], 0, 0, 0, 0);
      delete_sprite(f.i);
      return;
    case ROCKET_PICTURE: rocket_impact(f); return;
    // The one picture here that outlives its impact: it ages by a tick and is deleted only when
    // its shade runs out.
    case FIREBALL_PICTURE: age_fireball(f.i); return;
    default: {
      int16_t e = spawn_by_picture(f.i, EXPLOSION_PICTURE);
      if (e >= 0) {
        sprites[e].xrepeat = sprites[e].yrepeat = static_cast<uint8_t>(s.xrepeat >> 1);
        if ((f.hit & CLIP_KIND) == CLIP_SECTOR && s.vel_z < 0) {
          sprites[e].cstat |= 8;
          sprites[e].z += 18432;
        }
      }
      delete_sprite(f.i);
    }
  }
}

// False when the projectile is gone without an impact (a sky).
bool struck_floor_or_ceiling(const Flight& f) {
  // Stepping back comes before the sector is read, so the sky test and the ceiling reaction use
  // the sector the projectile holds after its return.
  go_back(f);
  SpriteRecord& s = sprites[f.i];
  if (s.vel_z < 0) {
    if (sky_ceiling(s.sector_index)) {
      delete_sprite(f.i);
      return false;
    }
    actor_services().hit_ceiling(s.sector_index);
  }
  return true;
}

// False when a mirror sent it on without an impact.
bool struck_wall(const Flight& f) {
  SpriteRecord& s = sprites[f.i];
  int16_t w = clip_wall(f.hit);
  // With no usable wall number there is no wall reaction and no step back, but the impact still
  // follows.
  if (w < 0) return true;
  // Spit and rockets strike a mirror like any other wall; other shots turn around on it.
  if (s.picnum != SPIT_PICTURE && s.picnum != ROCKET_PICTURE && is_mirror(walls[w])) {
    reflect_off(s, w);
    // The reflected shot becomes its own owner, so the sprite that fired it is no longer named in
    // it.
    s.owner_sprite = f.i;
    spawn_by_picture(f.i, RESPAWN_FLASH_PICTURE);
    return false;
  }
  go_back(f);
  // s is a reference, so the position passed here is the one go_back has just restored.
  actor_services().hit_wall(f.i, w, s.x, s.y, s.z, s.picnum);
  return true;
}

void struck_sprite(const Flight& f) {
  int16_t h = clip_sprite(f.hit);
  if (h < 0) return;
  // The reaction runs while the projectile still exists; its sprite is removed later, by impact.
  actor_services().hit_sprite(static_cast<uint16_t>(h), f.i);
  if (sprites[h].picnum != PLAYER_PICTURE) return;
  play_positional_sound(2, h, sprites[h].x, sprites[h].y, sprites[h].z);
  // A player's sprite keeps his player number in vel_y, which splat_player checks before use.
  if (sprites[f.i].picnum == SPIT_PICTURE) splat_player(sprites[h].vel_y);
}

// The heights decide a hit the clipped move did not report.
void test_heights(Flight& f) {
  SpriteRecord& s = sprites[f.i];
  const ActorState& a = actor_states[f.i];
  int16_t lotag = sectors[s.sector_index].lotag;
  if (s.z < a.ceiling_under) {
    // The sign is a message to later steps: struck_floor_or_ceiling and rocket_impact tell ceiling
    // from floor by vel_z, so a level shot needs -1 here and 1 for the floor.
    s.vel_z = -1;
    f.hit = CLIP_SECTOR + s.sector_index;
  } else if (s.z > a.floor_under && lotag != 1) {
    s.vel_z = 1;
    f.hit = CLIP_SECTOR + s.sector_index;
  } else if (s.z > a.floor_under + 4096 && lotag == 1) {
    f.hit = CLIP_SECTOR + s.sector_index;
  }
}

// A homing rocket strikes its target once it is close across the floor; a
// target that is gone ends the homing.
void home_in(Flight& f) {
  SpriteRecord& s = sprites[f.i];
  // For a rocket vel_y is the sprite number of its target, and a negative value means it has none.
  if (s.vel_y < 0) return;
  if (!sprite_live(s.vel_y) || s.vel_y == f.i) {
    s.vel_y = -1;
    return;
  }
  const SpriteRecord& t = sprites[s.vel_y];
  // Height plays no part, and the target replaces whatever the move reported, even a wall.
  if (approx_distance_2d(t.x - s.x, t.y - s.y) < 256) f.hit = CLIP_SPRITE + s.vel_y;
}

void after_move(Flight& f) {
  SpriteRecord& s = sprites[f.i];
  // Spit gains gravity less 112 each tick, until its downward speed has reached 6144.
  if (s.picnum == SPIT_PICTURE && s.vel_z < 6144) s.vel_z = static_cast<int16_t>(s.vel_z + gravity_constant - 112);
  if (s.picnum == TURRET_SHOT_PICTURE) leave_turret_trail(f.i);
}

void drift_without_hit(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (s.picnum == FIREBALL_PICTURE) return age_fireball(i);
  // The draw is made only for a large rocket in a sector tagged 2, and before the table is
  // checked, so a full sprite table doesn't change the sequence of random numbers.
  if (s.picnum == ROCKET_PICTURE && s.xrepeat >= LARGE_ROCKET && sectors[s.sector_index].lotag == 2 &&
      draw_random() >= BUBBLE_CHANCE && !sprite_table_full()) {
    spawn_by_picture(i, BUBBLE_PICTURE);
  }
}

// Long: one tick of straight flight in its fixed order of steps.
void fly_straight(int16_t i) {
  SpriteRecord& s = sprites[i];
  if (s.picnum == FIREBALL_PICTURE && !sound_voice_playing(FIREBALL_SOUND)) play_sprite_sound(FIREBALL_SOUND, i);
  // Speeds are halved in local copies only, so a rocket regains its full stored speed once it
  // leaves a sector tagged 2.
  int32_t speed = s.vel_x;
  int32_t vertical = s.vel_z;
  bool rocket = s.picnum == ROCKET_PICTURE;
  if (rocket && sectors[s.sector_index].lotag == 2) {
    speed >>= 1;
    vertical >>= 1;
  }
  // The starting place must be saved before the move, since go_back and rocket_impact depend on
  // it.
  Flight f{i, s.x, s.y, s.z};
  // Refreshes the floor and ceiling heights in the actor state that test_heights compares against.
  get_floor_ceiling_under(i);
  // A trail puff with no free sprite for it is left out.
  if (rocket && s.xrepeat >= LARGE_ROCKET && actor_states[i].hit_weapon_picture != GIANT_BRUTE_PICTURE &&
      sectors[s.sector_index].lotag != 2 && !sprite_table_full()) {
    int16_t puff = spawn_by_picture(i, SPARK_PICTURE);
    if (puff >= 0) sprites[puff].z += 256;
  }
  f.hit = move_sprite_clipped(i, (speed * cosine_of(s.ang)) >> 14, (speed * sine_of(s.ang)) >> 14, vertical,
                              SHOT_CLIP_MASK);
  if (rocket) home_in(f);
  // A projectile that ended outside every sector goes at once, because test_heights and the later
  // steps index sectors by this number.
  if (s.sector_index < 0) return delete_sprite(i);
  // A sprite hit, from the move or from homing, stands as it is; no hit or a wall hit can still be
  // turned into a floor or ceiling hit.
  if (f.hit < CLIP_SPRITE) test_heights(f);
  after_move(f);
  if (f.hit == 0) return drift_without_hit(i);
  if (s.picnum == FIREBALL_PICTURE) {
    // A fireball passes through everything but a player.
    int16_t h = clip_sprite(f.hit);
    // A sprite that is no player ends the tick here, with speed kept and no ageing. At a player, a
    // wall, a floor or a ceiling the fireball stops instead.
    if ((f.hit & CLIP_KIND) == CLIP_SPRITE && (h < 0 || sprites[h].picnum != PLAYER_PICTURE)) return;
    s.vel_x = 0;
    s.vel_z = 0;
  }
  // A handler that returns false has deleted the projectile or sent it on, so impact must not
  // touch it.
  switch (f.hit & CLIP_KIND) {
    case CLIP_SECTOR:
      if (!struck_floor_or_ceiling(f)) return;
      break;
    case CLIP_WALL:
      if (!struck_wall(f)) return;
      break;
    default: struck_sprite(f); break;
  }
  impact(f);
}

void burst_freeze_blast(int16_t i) {
  int16_t b = spawn_by_picture(i, RESPAWN_FLASH_PICTURE);
  if (b >= 0) {
    sprites[b].remap = 1;
    sprites[b].xrepeat = sprites[b].yrepeat = 32;
  }
  delete_sprite(i);
}

void bounce_off_plane(const Flight& f) {
  // False means the sky took the shot and its sprite is already deleted, so nothing below may run.
  if (!struck_floor_or_ceiling(f)) return;
  SpriteRecord& s = sprites[f.i];
  bounce_off_floor_or_ceiling(f.i);
  (void)move_sprite_forward(f.i, SHOT_CLIP_MASK);
  // Each bounce costs half the strength: 20 goes to 10, 5, 2, then 1, which fly_bouncing treats as
  // spent. vel_y counts the bounces left.
  s.extra = static_cast<int16_t>(s.extra >> 1);
  // Shrinking stops at 7 or 8: 9 becomes 7, 10 becomes 8, and neither is cut again.
  if (s.xrepeat >= 9) s.xrepeat = static_cast<uint8_t>(s.xrepeat - 2);
  if (s.yrepeat >= 9) s.yrepeat = static_cast<uint8_t>(s.yrepeat - 2);
  s.vel_y = static_cast<int16_t>(s.vel_y - 1);
}

void bounce_off_wall(const Flight& f) {
  SpriteRecord& s = sprites[f.i];
  int16_t w = clip_wall(f.hit);
  go_back(f);
  // Without a usable wall the shot stays at its old place with heading and strength unchanged.
  if (w < 0) return;
  actor_services().hit_wall(f.i, w, s.x, s.y, s.z, FREEZER_SHOT_PICTURE);
  // A mirror sends it back at full strength.
  if (!is_mirror(walls[w])) {
    s.extra = static_cast<int16_t>(s.extra >> 1);
    s.vel_y = static_cast<int16_t>(s.vel_y - 1);
  }
  reflect_off(s, w);
}

void freeze_sprite_hit(const Flight& f) {
  int16_t h = clip_sprite(f.hit);
  if (h < 0) return delete_sprite(f.i);
  const SpriteRecord& t = sprites[h];
  // An enemy or player already in remap 1 takes no hit reaction; the shot just bursts on it.
  if (t.remap == 1 && (sprite_is_enemy(t) || t.picnum == PLAYER_PICTURE)) return burst_freeze_blast(f.i);
  actor_services().hit_sprite(static_cast<uint16_t>(h), f.i);
  if (sprites[h].picnum == PLAYER_PICTURE) play_positional_sound(2, h, sprites[h].x, sprites[h].y, sprites[h].z);
  delete_sprite(f.i);
}

void fly_bouncing(int16_t i) {
  SpriteRecord& s = sprites[i];
  // The shot ends when its bounces are used up, its strength is below 2 or it no longer moves.
  // This is tested before the flight, so a spent shot bursts on the tick after its last bounce.
  if (s.vel_y <= 0 || s.extra < 2 || (s.vel_x == 0 && s.vel_z == 0)) return burst_freeze_blast(i);
  Flight f{i, s.x, s.y, s.z};
  get_floor_ceiling_under(i);
  f.hit = move_sprite_clipped(i, (s.vel_x * cosine_of(s.ang)) >> 14, (s.vel_x * sine_of(s.ang)) >> 14, s.vel_z,
                              SHOT_CLIP_MASK);
  if (s.sector_index < 0) return delete_sprite(i);
  switch (f.hit & CLIP_KIND) {
    case 0: return;
    case CLIP_SECTOR: return bounce_off_plane(f);
    case CLIP_WALL: return bounce_off_wall(f);
    default: return freeze_sprite_hit(f);
  }
}

void hang_chain_pieces(int16_t i, int32_t pieces) {
  const SpriteRecord& s = sprites[i];
  int32_t q = s.vel_z / 12;
  // Puts a piece k steps out along the heading. It returns -1 when the sprite table is full, and
  // that piece is left out.
  auto place = [&](int32_t k, int16_t picture, int8_t shade, uint8_t size) -> int16_t {
    if (sprite_table_full()) return -1;
    int16_t c = create_sprite(s.sector_index, s.x + ((cosine_of(s.ang) * k) >> 9), s.y + ((sine_of(s.ang) * k) >> 9),
                              s.z + k * q, picture, shade, size, size, 0, 0, 0, i, STATUS_EFFECTS);
    if (c >= 0) sprites[c].cstat = 128;
    return c;
  };
  for (int32_t k = 0; k < pieces; ++k) {
    int16_t c = place(k, CHAIN_PICTURE, static_cast<int8_t>(-40 + 2 * k), 8);
    if (c >= 0) sprites[c].remap = 8;
  }
  // The tip sits one step beyond the last piece, or on the projectile itself when the count is
  // zero or negative.
  int16_t tip = place(pieces > 0 ? pieces : 0, CHAIN_TIP_PICTURE, -40, 32);
  int64_t phase = actor_states[i].script_temps[1];
  // The other tip picture shows from phase 513 to 1023, while the sine is falling and the chain
  // draws in.
  if (tip >= 0 && phase >= 513 && phase <= 1023) sprites[tip].picnum = CHAIN_TIP_PICTURE + 1;
}

// The chain hangs from its owner and swings out and back once.
void swing_chain(int16_t i) {
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  // The sine of the phase sets the length: 16384 >> 9 makes 32 pieces at the peak. The phase grows
  // by 32 a tick, so from 0 it passes 2047 on the 64th tick; in its second half only the tip
  // hangs.
  a.script_temps[0] = sine_by_angle[a.script_temps[1] & (FULL_TURN - 1)] >> 9;
  a.script_temps[1] += 32;
  if (a.script_temps[1] > 2047) return delete_sprite(i);
  int16_t owner = s.owner_sprite;
  if (owner < 0 || owner >= MAX_SPRITES) return delete_sprite(i);
  const SpriteRecord& o = sprites[owner];
  // A freed owner ends the chain unless its slot still holds an enemy's picture.
  if (o.statnum == FREE_LIST && !sprite_is_enemy(o)) return delete_sprite(i);
  s.ang = o.ang;
  s.x = o.x;
  s.y = o.y;
  // Only a player's chain follows its owner's height; with any other owner it keeps its own z.
  if (o.picnum == PLAYER_PICTURE) s.z = o.z - 8704;
  hang_chain_pieces(i, static_cast<int32_t>(a.script_temps[0]));
}

void run_projectile_script(int16_t i) {
  int32_t distance = 0;
  int16_t player = find_nearest_player(i, &distance);
  run_actor_script(i, player, distance);
}

}  // namespace

// Long: the dispatch by picture.
void move_projectiles() {
  StatusListWalk walk(STATUS_PROJECTILES);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    SpriteRecord& s = sprites[i];
    // The movers index sectors by this number without asking again, so a projectile outside the
    // world is dropped first.
    if (s.sector_index < 0 || s.sector_index >= sector_count) {
      delete_sprite(i);
      continue;
    }
    record_start_of_tick(i);
    switch (s.picnum) {
      case TURRET_SHOT_PICTURE:
      case SPIT_PICTURE:
      case SHRINK_BLAST_PICTURE:
      case FIREBALL_PICTURE:
      case ROCKET_PICTURE: fly_straight(i); break;
      case FREEZER_SHOT_PICTURE: fly_bouncing(i); break;
      case CHAIN_PICTURE: swing_chain(i); break;
      case CRUSH_PICTURE: run_projectile_script(i); break;
      case BLAST_PICTURE:
      // These two don't fly: the first pass that meets them removes them.
      case KICK_PICTURE: delete_sprite(i); break;
      default: break;
    }
  }
}

}  // namespace tolmar
