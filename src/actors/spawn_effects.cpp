// Spawning debris, marks and effects: footprints and pools that must lie on
// flat floor, scraps, smoke and sparks, shells, blood, bodies and the
// effect sprites that the effects and standing-object movers animate.
#include <algorithm>

#include "actor_math.h"
#include "damage.h"
#include "game_settings.h"
#include "gamedef_tables.h"
#include "movement.h"
#include "pictures.h"
#include "player_record.h"
#include "spawn_internal.h"
#include "engine/clip_move.h"
#include "engine/engine_math.h"
#include "engine/geometry.h"

namespace tolmar {

namespace {

constexpr uint16_t SOLID = SPRITE_BLOCKS_MOVEMENT | SPRITE_HITTABLE;
constexpr int16_t PROJECTILE_LIST = 4;

// Whether a mark fits the floor around it: the four corners at the offset
// must lie over the mark's own floor height. The last corner may lie
// outside every sector.
enum class Fit { flat, early_corner, last_corner };

// Probes the corners in the order (+,+), (-,-), (+,-), (-,+) and stops at the first misfit. It
// indexes sectors with the mark's own sector at once, so callers must have checked sector_in_world
// first.
Fit corner_fit(const SpriteRecord& s, int32_t offset) {
  const int32_t dx[4] = {offset, -offset, offset, -offset};
  const int32_t dy[4] = {offset, -offset, -offset, offset};
  int32_t floor = sectors[s.sector_index].floor_height;
  for (int32_t k = 0; k < 4; ++k) {
    // The lookup writes its answer through this variable, so each corner starts again from the
    // mark's own sector and not from the previous corner's result.
    int16_t sector = s.sector_index;
    find_sector_of_point(s.x + dx[k], s.y + dy[k], &sector);
    bool outside = sector < 0;
    bool other_floor = !outside && sectors[sector].floor_height != floor;
    // The callers treat the two misfits differently, which is why the corner that failed matters.
    // With an offset of 84 and a mark at (1000, 1000), a step at (1084, 1084) is an early misfit,
    // and the same step at (916, 1084) is a last one.
    if (k < 3 && (outside || other_floor)) return Fit::early_corner;
    if (k == 3 && other_floor) return Fit::last_corner;
  }
  return Fit::flat;
}

// The footprint's flip alternates with the player's steps.
uint16_t footprint_flip(const SpawnTarget& t) {
  const SpriteRecord& p = t.p();
  // A player's sprite carries its player index in vel_y. On other sprites that field is something
  // else, so the picture is tested before the index is used.
  if (p.picnum != PLAYER_PICTURE || !valid_player(p.vel_y)) return 0;
  // An odd count gives 4 and an even one 0: count 5 makes the caller's flags 32 + 4 = 36, count 6
  // leaves them at 32.
  return static_cast<uint16_t>(4 * (players[p.vel_y].footprint_count & 1));
}

// A mark placed by the map skips the corner test and keeps its own flags and angle; only a spawned
// one must fit the floor and turn with its parent.
void set_up_floor_mark(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (!sector_in_world(s.sector_index)) return hide_to(t, STATUS_EFFECTS);
  if (!t.map) {
    Fit fit = corner_fit(s, 84);
    // An early misfit is only shrunk to nothing and stays on the list it was created on, while a
    // last-corner misfit also moves to the effects list. Neither enters the dead-body queue.
    if (fit == Fit::early_corner) return hide_sprite(s);
    if (fit == Fit::last_corner) return hide_to(t, STATUS_EFFECTS);
    s.cstat = static_cast<uint16_t>(32 + footprint_flip(t));
    s.ang = t.p().ang;
  }
  const Sector& sec = sectors[s.sector_index];
  // In sectors tagged 1 or 2, the water sectors, the mark keeps its height and size instead of
  // being laid on the floor at 32 x 32.
  if (sec.lotag != 1 && sec.lotag != 2) {
    s.z = sec.floor_height;
    s.xrepeat = s.yrepeat = 32;
  }
  queue_dead_body(t.i);
  to_status(t, STATUS_EFFECTS);
}

// The parent's remap is tested before its picture, so a burning object of remap 1 still leaves a
// pool of remap 1, not 0. Reads the parent, so it is for spawned pools only.
uint8_t pool_remap(const SpawnTarget& t) {
  const SpriteRecord& p = t.p();
  if (p.remap == 6) return 0;
  if (p.remap == 1) return 1;
  if (p.picnum == BURNING_OBJECT_PICTURE || p.picnum == SPECIMEN_JAR_PICTURE) return 0;
  return p.picnum == SCRIPTED_SPARK_PICTURE ? 7 : 2;
}

void set_up_pool(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  // Unlike a footprint, a pool must fit at all four corners even when the map placed it, and its
  // wider offset of 108 needs more level floor.
  if (!sector_in_world(s.sector_index) || corner_fit(s, 108) != Fit::flat) return hide_to(t, STATUS_EFFECTS);
  // In a sector tagged 1 the pool is listed before any colour, floor alignment or size is given to
  // it.
  if (sectors[s.sector_index].lotag == 1) return to_status(t, STATUS_EFFECTS);
  if (!t.map && s.picnum == BLOOD_POOL_PICTURE) {
    s.remap = pool_remap(t);
    if (t.p().picnum == BURNING_OBJECT_PICTURE) s.shade = 127;
  }
  s.cstat |= SPRITE_ALIGN_FLOOR;
  // A spawned pool starts at the smallest visible size, 1 x 1; a map pool keeps the size it was
  // given.
  if (!t.map) s.xrepeat = s.yrepeat = 1;
  to_status(t, STATUS_EFFECTS);
}

void set_up_scrap(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  t.a().script_temps[0] = spawn_draw() & 0x7ff;
  // The mask keeps two bits of the draw, so the flags become 0, 4, 8 or 12 and whatever was set
  // before is lost.
  s.cstat = static_cast<uint16_t>(spawn_draw() & 0xc);
  s.ang = static_cast<int16_t>(spawn_draw() & 0x7ff);
  s.xrepeat = s.yrepeat = 8;
  to_status(t, STATUS_EFFECTS);
}

// Only remap 6 is passed on; with any other parent colour the sprite keeps the remap it has.
void take_blood_colour(const SpawnTarget& t) {
  if (!t.map && t.p().remap == 6) t.s().remap = 6;
}

void set_up_splat(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  s.cstat |= SPRITE_ALIGN_WALL;
  // Width and height are drawn apart, each from 7 to 14, so splats differ in shape as well as
  // size.
  s.xrepeat = static_cast<uint8_t>((spawn_draw() & 7) + 7);
  s.yrepeat = static_cast<uint8_t>((spawn_draw() & 7) + 7);
  // Height grows downward, so subtracting lifts the splat above the point it was created at.
  s.z -= 4096;
  take_blood_colour(t);
  queue_dead_body(t.i);
  to_status(t, STATUS_EFFECTS);
}

// Smoke, sparks and flashes that face the parent's way.
void set_up_puff(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (!t.map) {
    s.ang = t.p().ang;
    s.shade = -64;
    // This assignment replaces all flags, so it has to come before the switch, where some pictures
    // add flags and override the shade set above.
    s.cstat = static_cast<uint16_t>((spawn_draw() & 4) | SPRITE_CENTRED);
  }
  switch (s.picnum) {
    case SHRINKER_IMPACT_PICTURE: s.xrepeat = s.yrepeat = 32; break;
    case EXPLOSION_PICTURE: case SCORCH_MARK_PICTURE:
      s.xrepeat = s.yrepeat = 48;
      s.shade = -127;
      s.cstat |= SPRITE_CENTRED;
      break;
    case FLAME_PICTURE: case SECOND_FLAME_PICTURE: s.xrepeat = s.yrepeat = 4; break;
    case SPARK_PICTURE: s.xrepeat = s.yrepeat = 24; break;
    default: break;
  }
  // Keeps a spawned puff at least 3072 above the floor. With the floor at 20480 the limit is
  // 17408: a puff at 19000 is lifted to 17408, one at 10000 stays where it is.
  if (!t.map && sector_in_world(s.sector_index)) s.z = std::min(s.z, floor_z_at(s.sector_index, s.x, s.y) - 3072);
  to_status(t, STATUS_EFFECTS);
}

// Bubbles and splashes: at the floor of water, under the surface of the
// water below.
void set_up_splash(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (t.map) {
    // Or-ing in 16 sets the minimum: map splashes get a size from 16 to 31, and the spawned ones
    // below, with 8, from 8 to 15.
    s.xrepeat = s.yrepeat = static_cast<uint8_t>((spawn_draw() & 15) | 16);
  } else {
    set_sprite_position(t.i, t.p().x, t.p().y, t.p().z);
    s.xrepeat = s.yrepeat = static_cast<uint8_t>((spawn_draw() & 7) | 8);
  }
  s.shade = -16;
  s.cstat |= SPRITE_CENTRED;
  if (!t.map && sector_in_world(t.p().sector_index)) {
    int16_t lotag = sectors[t.p().sector_index].lotag;
    // The surface is looked up in the parent's sector at the splash's own point, so a sloped floor
    // or ceiling gives the right height. Tag 1 puts the splash on the floor, tag 2 puts it 4096
    // below the ceiling.
    if (lotag == 1) s.z = floor_z_at(t.p().sector_index, s.x, s.y);
    if (lotag == 2) {
      s.z = ceiling_z_at(t.p().sector_index, s.x, s.y) + 4096;
      s.cstat |= 0x88;
    }
  }
  if (sector_in_world(s.sector_index)) {
    const Sector& sec = sectors[s.sector_index];
    if (sec.floor_tile == SLIME_SURFACE_PICTURE || sec.ceiling_tile == SLIME_SURFACE_PICTURE) s.remap = 7;
  }
  to_status(t, STATUS_EFFECTS);
}

// The spit of an enemy that aims at the first player.
void set_up_spit(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  ActorState& a = t.a();
  // The -1 keeps a map sprite from reading a parent it doesn't have and matches neither list
  // below. A spit whose parent is on some other list gets just its size and status.
  int16_t list = t.map ? -1 : t.p().statnum;
  if (list == STATUS_ACTORS || list == STATUS_PLAYERS) {
    s.shade = 32;
    if (t.p().remap == 1) {
      s.z -= 3328;
    } else {
      s.remap = 2;
      s.z -= 4608;
    }
    if (valid_player(first_player)) {
      s.ang = static_cast<int16_t>(angle_of_vector(players[first_player].x - s.x, players[first_player].y - s.y));
    }
    // Gives a speed from 17 to 48. Height, angle and speed are all set before the forward move,
    // which is handed only the index and a clip mask and so must take its direction and distance
    // from the sprite.
    s.vel_x = static_cast<int16_t>(48 - (spawn_draw() & 31));
    move_sprite_forward(t.i, MOVER_CLIP_MASK);
  } else if (t.map) {
    s.z += 1024;
    // Saved after the shift by 1024, so the register holds the lowered height, the one the sprite
    // really starts from.
    a.script_temps[0] = s.z;
    a.script_temps[1] = spawn_draw() & 127;
  }
  s.xrepeat = s.yrepeat = 24;
  to_status(t, STATUS_STANDING);
}

// Trails and tracers that leave the parent along its angle.
void set_up_trail(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  // A map sprite of these pictures is left exactly as it is, on its present list.
  if (t.map) return;
  const SpriteRecord& p = t.p();
  if (s.picnum == TELEPORT_FLASH_PICTURE) {
    s.xrepeat = 31;
    s.yrepeat = 1;
    if (sector_in_world(p.sector_index)) s.z = sectors[p.sector_index].floor_height - 10240;
  } else if (p.statnum == PROJECTILE_LIST) {
    s.xrepeat = s.yrepeat = 8;
  } else if (p.statnum == STATUS_PLAYERS || sprite_is_enemy(p)) {
    s.xrepeat = 48;
    s.yrepeat = 64;
    s.z -= 8192;
  }
  s.shade = -127;
  s.cstat = 0x82;
  s.ang = p.ang;
  s.vel_x = 128;
  to_status(t, STATUS_EFFECTS);
  move_sprite_forward(t.i, MOVER_CLIP_MASK);
  set_sprite_position(t.i, s.x, s.y, s.z);
}

void set_up_bouncing_mine(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  // For a player parent, size and shade come from the sprite but the colour from the player
  // record, found through the index in vel_y. With any other parent these four fields stay as
  // created.
  if (!t.map && t.p().picnum == PLAYER_PICTURE && valid_player(t.p().vel_y)) {
    s.xrepeat = t.p().xrepeat;
    s.yrepeat = t.p().yrepeat;
    s.shade = t.p().shade;
    s.remap = players[t.p().vel_y].color_palette;
  }
  s.extra = 1;
  s.vel_x = 292;
  s.vel_z = 360;
  s.cstat = SOLID;
  s.clipdist = 128;
  to_status(t, STATUS_ACTORS);
}

void set_up_spore(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (!t.map) s.ang = t.p().ang;
  s.z -= 9728;
  // The draws are centred near zero: vel_z falls between -255 and 256 and vel_x between -63 and
  // 64, so a spore may rise or sink, and drift forward or back.
  s.vel_z = static_cast<int16_t>(256 - (spawn_draw() & 0x1ff));
  s.vel_x = static_cast<int16_t>(64 - (spawn_draw() & 0x7f));
  to_status(t, PROJECTILE_LIST);
}

// Bodies stretched to the height of their sector.
void set_up_hanging_body(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  ActorState& a = t.a();
  s.shade = -12;
  if (!t.map) {
    if (t.p().picnum == SPECIMEN_JAR_PICTURE) s.remap = 8;
    queue_dead_body(t.i);
  }
  to_status(t, STATUS_ACTORS);
  // Refreshes floor_under and ceiling_under, which the height below is computed from; a newly
  // created sprite can't be assumed to have them yet.
  get_floor_ceiling_under(t.i);
  int32_t d = a.floor_under - a.ceiling_under;
  // A taller gap makes the body longer and thinner: 8192 gives height 16 and width 25 - 8 = 17,
  // while 16384 gives height 32 and width 25 - 16 = 9.
  s.yrepeat = static_cast<uint8_t>(d >> 9);
  s.xrepeat = static_cast<uint8_t>(25 - (d >> 10));
  s.cstat |= static_cast<uint16_t>(spawn_draw() & 4);
}

// A spent shell flies out of the gun's side: from a player's weapon by his
// aim and bob, from anything else a little below its head.
void set_up_shell(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (t.map) return;
  const SpriteRecord& p = t.p();
  int32_t angle = s.ang;
  if (p.picnum == PLAYER_PICTURE && valid_player(p.vel_y)) {
    const PlayerState& pl = players[p.vel_y];
    // Spreads the shell from 8 above the yaw to 55 below it. A player's shell takes three draws in
    // this order: angle, flip register, upward speed; other shells take none.
    angle = pl.yaw + 8 - (spawn_draw() & 63);
    t.a().script_temps[0] = spawn_draw() & 1;
    s.vel_z = static_cast<int16_t>(-(spawn_draw() & 255));
    // Despite its name this is added to a height that grows downward, so the big shell starts 768
    // lower than the other one.
    int32_t rise = s.picnum == BIG_SHELL_PICTURE ? 3136 : 2368;
    s.z = rise + pl.bob_offset + pl.z - (pl.slope_pitch + pl.pitch) * 16;
  } else {
    s.z = p.z - 8960;
  }
  // Cosine and sine are scaled to 16384, so the shift by 7 moves the shell up to 128 units out
  // along the angle.
  s.x += cosine_of(angle) >> 7;
  s.y += sine_of(angle) >> 7;
  s.shade = -8;
  // A full turn is 2048, so 512 less points the shell a quarter turn away from the direction it
  // was offset in.
  s.ang = static_cast<int16_t>(angle - 512);
  s.vel_x = 20;
  s.xrepeat = s.yrepeat = 4;
  to_status(t, STATUS_EFFECTS);
}

void set_up_mine_trail(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  ActorState& a = t.a();
  // Comes first because a dropped mine has already been hidden and listed; going on would give it
  // a size again.
  if (skill_rule(t)) return;
  s.xrepeat = 4;
  s.yrepeat = 5;
  s.owner_sprite = t.i;
  s.hitag = t.i;
  s.vel_x = 16;
  move_sprite_forward(t.i, MOVER_CLIP_MASK);
  a.script_temps[0] = 17;
  a.script_temps[2] = 0;
  // Register 5 keeps the angle of the mine for its beam: set_up_laser_line reads it from the
  // parent when the beam is spawned.
  a.script_temps[5] = s.ang;
  to_status(t, STATUS_DORMANT);
}

void set_up_laser_line(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  s.xrepeat = 32;
  s.yrepeat = 6;
  switch (display_mode_2567) {
    case 1: s.cstat = 0x12; break;
    case 0: case 2: s.cstat = SPRITE_ALIGN_WALL; break;
    // Any other display mode shrinks the beam to nothing, but it still takes its angle and joins
    // the effects list like a visible one.
    default: hide_sprite(s); break;
  }
  // The beam stands a quarter turn from the angle the mine stored: 512 in the register gives 1024
  // here.
  if (!t.map) s.ang = static_cast<int16_t>(actor_states[t.parent].script_temps[5] + 512);
  to_status(t, STATUS_EFFECTS);
}

// Corpses and remains that fall to the floor and lie there.
void set_up_remains(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (t.map) {
    s.owner_sprite = t.i;
  } else {
    s.xrepeat = s.yrepeat = 32;
    s.owner_sprite = t.parent;
  }
  s.clipdist = 72;
  actor_fall(t.i);
  // Set after the fall and by plain assignment, so earlier flags are dropped and only the solid
  // pair and a random bit 4 remain.
  s.cstat = static_cast<uint16_t>((spawn_draw() & 4) | SOLID);
  to_status(t, STATUS_DORMANT);
}

void set_up_crawler_egg(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  // Disabled enemies take this one away too, but it neither follows the skill rule nor calls
  // count_enemy.
  if (game_settings.no_enemies == 1) return hide_to(t, STATUS_EFFECTS);
  s.clipdist = 24;
  s.cstat = static_cast<uint16_t>((spawn_draw() & 4) | SOLID);
  to_status(t, STATUS_DORMANT);
}

// Long: one case per picture, as the tables of pictures read.
bool set_up_effect(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  switch (s.picnum) {
    case FOOTPRINT_PICTURE: case FOOTPRINT_STEP_FIRST_PICTURE: case FOOTPRINT_STEP_FIRST_PICTURE + 1:
    case FOOTPRINT_STEP_LAST_PICTURE:
      set_up_floor_mark(t);
      return true;
    case BLOOD_POOL_PICTURE: case CLEAR_POOL_PICTURE: set_up_pool(t); return true;
    case BULLET_HOLE_PICTURE:
      s.xrepeat = s.yrepeat = 3;
      s.cstat = static_cast<uint16_t>((spawn_draw() & 0xc) | SPRITE_ALIGN_WALL);
      queue_dead_body(t.i);
      to_status(t, STATUS_EFFECTS);
      return true;
    case MONEY_PICTURE: case MAIL_PICTURE: case PAPER_PICTURE: set_up_scrap(t); return true;
    case WALL_SPLAT_FIRST_PICTURE: case WALL_SPLAT_FIRST_PICTURE + 1: case WALL_SPLAT_FIRST_PICTURE + 2:
    case WALL_SPLAT_LAST_PICTURE:
      set_up_splat(t);
      return true;
    case SMOKE_PUFF_PICTURE:
      s.z -= 6656;
      s.xrepeat = s.yrepeat = 16;
      take_blood_colour(t);
      to_status(t, STATUS_EFFECTS);
      return true;
    case BLOCKING_BREAKABLE_PICTURE: case BLINKING_LIGHT_PICTURE: case SECOND_BLINKING_LIGHT_PICTURE:
    case THIRD_BLINKING_LIGHT_PICTURE: case FOURTH_BLINKING_LIGHT_PICTURE: case FIFTH_BLINKING_LIGHT_PICTURE:
    case SIXTH_BLINKING_LIGHT_PICTURE:
      s.cstat |= SOLID;
      to_status(t, STATUS_EFFECTS);
      return true;
    case FIREBALL_PICTURE: case SHRINKER_IMPACT_PICTURE: case EXPLOSION_PICTURE: case SCORCH_MARK_PICTURE:
    case FLAME_PICTURE: case SECOND_FLAME_PICTURE: case SPARK_PICTURE:
      set_up_puff(t);
      return true;
    case WATER_SPLASH_PICTURE: set_up_splash(t); return true;
    case DRIP_PICTURE: set_up_spit(t); return true;
    case BUBBLE_PICTURE:
      if (!t.map) {
        if (t.p().picnum == PLAYER_PICTURE) s.z -= 4096;
        s.ang = t.p().ang;
      }
      s.xrepeat = s.yrepeat = 4;
      to_status(t, STATUS_EFFECTS);
      return true;
    case SPIN_OFF_PIECE_PICTURE:
      if (!t.map) {
        s.ang = t.p().ang;
        s.cstat = 0x92;
        s.xrepeat = s.yrepeat = 1;
        // A negative speed makes the single forward move below carry the piece backward, against
        // the angle it took from its parent.
        s.vel_x = -8;
        move_sprite_forward(t.i, MOVER_CLIP_MASK);
      }
      to_status(t, STATUS_STANDING);
      return true;
    case TELEPORT_FLASH_PICTURE: case RESPAWN_FLASH_PICTURE: set_up_trail(t); return true;
    case PLAYER_BODY_PICTURE: case RISING_CAPSULE_PICTURE: case SECOND_RISING_CAPSULE_PICTURE:
      set_up_bouncing_mine(t);
      return true;
    case CHAIN_PICTURE: set_up_spore(t); return true;
    case CLEAN_COLUMN_PICTURE: case STEEL_COLUMN_PICTURE: set_up_hanging_body(t); return true;
    case SHELL_PICTURE: case BIG_SHELL_PICTURE: set_up_shell(t); return true;
    case TRIPBOMB_PICTURE: set_up_mine_trail(t); return true;
    case HANGING_BURSTING_PICTURE: s.extra = 20; s.cstat |= SOLID; to_status(t, STATUS_DORMANT); return true;
    case TRIPBOMB_BEAM_PICTURE: set_up_laser_line(t); return true;
    case SLEEPER_PICTURE: case FALLING_BREAKABLE_PICTURE: case HANGING_FALLER_FIRST_PICTURE:
    case HANGING_FALLER_FIRST_PICTURE + 1: case HANGING_FALLER_LAST_PICTURE:
      // These pictures start with no strength left in extra. The group below shares the same
      // helper but keeps the value it arrived with.
      s.extra = 0;
      set_up_remains(t);
      return true;
    case DANCING_ROBOT_PICTURE: case POT_PLANT_PICTURE: case SPECIMEN_JAR_PICTURE: case SECOND_SPECIMEN_JAR_PICTURE:
    case THIRD_SPECIMEN_JAR_PICTURE: case GENERATOR_PICTURE: case SECOND_GENERATOR_PICTURE: case STONE_FIGURE_PICTURE:
      set_up_remains(t);
      return true;
    case HOPPER_PICTURE: set_up_crawler_egg(t); return true;
    default: return false;
  }
}

}  // namespace

bool spawn_effect(const SpawnTarget& t) { return set_up_effect(t); }

}  // namespace tolmar
