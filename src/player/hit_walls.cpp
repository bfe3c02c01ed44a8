// The reactions of struck walls and ceilings: mirrors, windows and force
// fields, lights that go dark, screens that break.
#include <algorithm>
#include <cstdint>

#include "actors/actor_math.h"
#include "actors/actor_services.h"
#include "actors/actors.h"
#include "actors/debris.h"
#include "actors/effector_registers.h"
#include "actors/effectors.h"
#include "actors/game_settings.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "actors/sprite_walk.h"
#include "engine/clip_move.h"
#include "engine/engine_math.h"
#include "engine/geometry.h"
#include "engine/world.h"
#include "player/hit_reactions.h"

namespace tolmar {

namespace {

constexpr int32_t CRACK_SOUND = 18;
constexpr int32_t SHATTER_SOUND = 19;
constexpr int32_t SMASH_SOUND = 20;
constexpr int32_t SPARK_SOUND = 35;
constexpr int16_t FORCE_FIELD_SPARK_PICTURE = 1671;
constexpr int16_t CHAINGUN_PICTURE = 2536;
constexpr int16_t BROKEN_MIRROR_PICTURE = 70;
constexpr int16_t KIND_FLICKER_WHILE_ON = 3;
constexpr int16_t KIND_FADING_LIGHT = 12;
constexpr int16_t KIND_BREAKING_GLASS = 128;
constexpr uint16_t WALL_MASKED = 0x10;

// Weapons strong enough to break a mirror.
constexpr int16_t MIRROR_BREAKERS[] = {PIPEBOMB_PICTURE, 981, FUSED_EXPLOSIVE_PICTURE, GENERATOR_PICTURE,
                                       EXPLOSIVE_BARREL_PICTURE, BLAST_PICTURE, ROCKET_PICTURE};
// The next picture number is the dark form. None of those is in this list, so a broken light does
// not break twice.
constexpr int16_t LIGHTS[] = {120, 122, 124, 701, 703, 705};
constexpr int16_t SCREENS[] = {263, 264, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 806, 1289, 1298,
                               3370, 4120, 4123, 4125, 4127, 4128, 4129};
struct BrokenWall {
  int16_t picture;
  int16_t broken;
};
// No broken picture appears in the left column, so a wall goes through this table once.
constexpr BrokenWall BREAKING_WALLS[] = {{297, 362}, {299, 4147}, {301, 360}, {305, 361},
                                         {306, 4145}, {307, 4144}, {4181, 4203}};


bool in_use(int16_t sprite) {
  return sprite >= 0 && sprite < MAX_SPRITES && sprites[sprite].statnum >= 0 && sprites[sprite].statnum < MAX_STATUS;
}
// Also rejects the negative index of a wall with nothing behind it.
bool wall_ok(int32_t wall) { return wall >= 0 && wall < wall_count_total; }

void sound_at(int32_t sound, int16_t sprite) { play_sprite_sound(sound, sprite); }

// Every light of the tag that flickers while on is switched on, dark or not
// by one draw for all of them.
template <typename Extra>
void wake_flickering_lights(int16_t tag, Extra extra) {
  // Drawn before the search, so the generator steps once however many lights carry the tag, even
  // none.
  int64_t dark = engine_random() & 1;
  for_each_on_status(STATUS_EFFECTORS, [&](int16_t j) {
    if (sprites[j].lotag != KIND_FLICKER_WHILE_ON || sprites[j].hitag != tag) return;
    // The registers are a view onto the actor state; writing through them changes the light
    // itself.
    FlickerWhileOnRegisters light(actor_states[j]);
    light.held_dark() = dark;
    light.on() = 1;
    extra(light);
  });
}

// The wall and the one behind it lose their flags.
void set_both_sides_cstat(Wall& w, uint16_t keep_mask) {
  // Bits set in the mask survive: 0 clears everything, and ~0x41 turns 0x51 into 0x10. A wall
  // between two sectors has one record per side, and leaving one unchanged would make the opening
  // differ by direction.
  w.cstat = static_cast<uint16_t>(w.cstat & keep_mask);
  if (wall_ok(w.other_wall)) walls[w.other_wall].cstat = static_cast<uint16_t>(walls[w.other_wall].cstat & keep_mask);
}

void force_field_spark(int16_t s, int16_t wall, int32_t x, int32_t y, int32_t z, int16_t p) {
  // A point outside the world stays at -1 and makes no spark.
  int16_t sector = -1;
  find_sector_of_point(x, y, &sector);
  if (sector < 0) return;
  const SpriteRecord& hitter = sprites[s];
  uint8_t size_x = 32, size_y = 32;
  // The spark follows the size of a chaingun shot, is small for a player's body (-1) and is 32 for
  // the rest.
  if (p == CHAINGUN_PICTURE) {
    size_x = static_cast<uint8_t>(hitter.xrepeat + 16);
    size_y = static_cast<uint8_t>(hitter.yrepeat + 16);
  } else if (p == -1) {
    size_x = size_y = 8;
  }
  int16_t j = create_sprite(sector, x, y, z, FORCE_FIELD_SPARK_PICTURE, -127, size_x, size_y, 0, 0, 0, s,
                            STATUS_EFFECTS);
  if (j < 0) return;
  const Wall& w = walls[wall];
  sprites[j].cstat |= 0x92;
  if (wall_ok(w.next_point)) {
    const Wall& end = walls[w.next_point];
    // A quarter turn off the wall's own direction, wrapped into the circle: a direction of 0 gives
    // -512, stored as 1536.
    sprites[j].ang = static_cast<int16_t>((angle_of_vector(w.x - end.x, w.y - end.y) - 512) & 2047);
  }
  sound_at(SPARK_SOUND, j);
}

// A glass wall that breaks frame by frame: an effector in the point's sector.
void start_breaking_glass(int16_t s, int16_t wall, int32_t x, int32_t y, int32_t z, int16_t sector) {
  Wall& w = walls[wall];
  w.mask_tile = 504;
  spawn_wall_glass(s, wall, 10);
  // The wall loses its flags at once; the effector made below only carries the frames. If it can't
  // be created, the glass is already gone.
  set_both_sides_cstat(w, 0);
  // Player 0 rather than the local player, so the effector gets the same angle on all machines.
  int16_t yaw = valid_player(0) ? players[0].yaw : 0;
  int16_t j = create_sprite(sector, x, y, z, EFFECTOR_PICTURE, 0, 0, 0, yaw, 0, 0, s, STATUS_EFFECTORS);
  if (j < 0) return;
  sprites[j].lotag = KIND_BREAKING_GLASS;
  BreakingGlassRegisters glass(actor_states[j]);
  // The effector is handed a count of five frames and the wall they belong to.
  glass.frames() = 5;
  glass.wall() = wall;
  sound_at(SHATTER_SOUND, j);
}

// A masked wall with open space behind it: true when its tile reacted.
bool hit_masked_wall(int16_t s, int16_t wall, int32_t x, int32_t y, int32_t z, int16_t p) {
  Wall& w = walls[wall];
  // The plain force field reacts even without the masked bit.
  if (!(w.cstat & WALL_MASKED) && w.mask_tile != FORCE_FIELD_PICTURE) return false;
  if (!sector_in_world(w.other_sector)) return false;
  const Sector& behind = sectors[w.other_sector];
  // Heights grow downward, so the first test finds a hit below the opening, on the step. Equal
  // heights mean the space behind is shut. Both are left to the wall's own picture.
  if (behind.floor_height <= z || behind.floor_height == behind.ceiling_height) return false;
  int16_t tile = w.mask_tile;
  if (tile == FORCE_FIELD_PICTURE || (tile >= FORCE_FIELD_WALL_PICTURE && tile <= FORCE_FIELD_WALL_LAST_PICTURE)) {
    // Marks the wall itself as struck; the plain force field gets the spark alone.
    if (tile != FORCE_FIELD_PICTURE) w.extra = 1;
    force_field_spark(s, wall, x, y, z, p);
    return true;
  }
  if (tile == 407) {
    w.mask_tile = 411;
    set_both_sides_cstat(w, static_cast<uint16_t>(~0x41));
    sound_at(CRACK_SOUND, s);
    sound_at(SHATTER_SOUND, s);
    return true;
  }
  if (tile != 503 && tile != 510) return false;
  int16_t sector = -1;
  find_sector_of_point(x, y, &sector);
  // The hit is used up although nothing breaks, because there is no sector to put the effect in.
  if (sector < 0) return true;
  if (tile == 503) return start_breaking_glass(s, wall, x, y, z, sector), true;
  spawn_wall_glass_colored(s, wall, 80);
  set_both_sides_cstat(w, 0);
  sound_at(CRACK_SOUND, s);
  sound_at(SHATTER_SOUND, s);
  return true;
}

void hit_light_wall(int16_t s, int16_t wall) {
  Wall& w = walls[wall];
  sound_at(engine_random() < 0x7F00 ? SHATTER_SOUND : SMASH_SOUND, s);
  spawn_wall_glass(s, wall, 30);
  w.picnum = static_cast<int16_t>(w.picnum + 1);
  // The picture is broken by now; an untagged wall, or one with no sector behind it, has no lights
  // to wake.
  if (w.lotag == 0 || !sector_in_world(w.other_sector)) return;
  const Sector& behind = sectors[w.other_sector];
  // A higher shade is darker. Starting from 0 means bright negative shades don't count: -4, 10 and
  // 22 give 22, while -4 and -8 give 0.
  int32_t darkest = 0;
  for (int32_t k = behind.first_wall; k < behind.first_wall + behind.wall_count && wall_ok(k); ++k) {
    darkest = std::max<int32_t>(darkest, walls[k].shade);
  }
  wake_flickering_lights(w.lotag, [darkest](FlickerWhileOnRegisters& light) { light.dark_shade() = darkest; });
}

// The wall's own picture; false when it has no reaction.
void hit_wall_picture(int16_t s, int16_t wall) {
  Wall& w = walls[wall];
  // Copied first, because the tests further down still need the old picture after the wall has
  // changed.
  int16_t picture = w.picnum;
  if (picture_listed(LIGHTS, picture)) return hit_light_wall(s, wall);
  if (picture_listed(SCREENS, picture)) {
    spawn_wall_glass(s, wall, 30);
    // One of 357, 358 or 359 by a draw; none is in the screen list, so the screen breaks once.
    w.picnum = static_cast<int16_t>(357 + engine_random() % 3);
    sound_at(SMASH_SOUND, s);
    return;
  }
  for (const BrokenWall& b : BREAKING_WALLS) {
    if (b.picture == picture) return break_wall_picture(b.broken, s, wall);
  }
  bool frame_after = picture == 4134 || picture == 4136 || picture == 4138 || picture == 4140 || picture == 4142;
  if (picture == 293 || (picture >= 4130 && picture <= 4133) || frame_after || picture == 1212 || picture == 1215) {
    // 1212 becomes 1214, 4134 becomes 4135, and 293 and 4130 to 4133 all become 363.
    w.picnum = picture == 1212 || picture == 1215 ? static_cast<int16_t>(picture + 2)
               : frame_after                      ? static_cast<int16_t>(picture + 1)
                                                  : static_cast<int16_t>(363);
    sound_at(CRACK_SOUND, s);
    sound_at(SMASH_SOUND, s);
    spawn_wall_glass(s, wall, 10);
    if (picture == 1212 || picture == 1215) sound_at(CRACK_SOUND, s);
    return;
  }
  if (picture == 867) {
    w.picnum = 888;
    // One to eight pieces. The new picture 888 has no reaction here, so the wall pays out once.
    spawn_money_pieces(s, 1 + (engine_random() & 7));
    sound_at(SMASH_SOUND, s);
  }
}

}  // namespace

void break_wall_picture(int16_t picture, int16_t hitter, int16_t wall) {
  // Checks its own arguments because it can be called from outside, not just through hit_wall.
  if (!wall_ok(wall) || !in_use(hitter)) return;
  walls[wall].picnum = picture;
  sound_at(CRACK_SOUND, hitter);
  sound_at(SMASH_SOUND, hitter);
  spawn_wall_glass(hitter, wall, 10);
}

void hit_wall(int16_t s, int16_t wall, int32_t x, int32_t y, int32_t z, int16_t p) {
  if (!wall_ok(wall) || !in_use(s)) return;
  Wall& w = walls[wall];
  // The mirror comes first, then the masked tile, then the wall's picture, and the first to react
  // ends the hit. A mirror struck by a weaker weapon goes on to the later tests.
  if (w.mask_tile == MIRROR_PICTURE && picture_listed(MIRROR_BREAKERS, p)) {
    spawn_wall_glass(s, wall, 70);
    w.cstat = static_cast<uint16_t>(w.cstat & ~WALL_MASKED);
    w.mask_tile = BROKEN_MIRROR_PICTURE;
    sound_at(SMASH_SOUND, s);
    return;
  }
  if (hit_masked_wall(s, wall, x, y, z, p)) return;
  hit_wall_picture(s, wall);
}

bool hit_ceiling(int16_t sector) {
  if (!sector_in_world(sector)) return false;
  Sector& sec = sectors[sector];
  if (!picture_listed(LIGHTS, sec.ceiling_tile)) return false;
  if (valid_player(local_player)) drop_glass_from_ceiling(players[local_player].sprite, sector, 10);
  if (valid_player(viewed_player)) sound_at(SHATTER_SOUND, players[viewed_player].sprite);
  // The dark picture is not in the light list, so a second hit returns false.
  sec.ceiling_tile = static_cast<int16_t>(sec.ceiling_tile + 1);
  // An untagged sector may hold a fading light instead. The first one found lends its tag, by
  // which its whole group is reached.
  if (sec.hitag == 0) {
    int16_t fader = -1;
    for_each_sprite_in_sector(sector, [&fader](int16_t j) {
      if (fader < 0 && sprites[j].picnum == EFFECTOR_PICTURE && sprites[j].lotag == KIND_FADING_LIGHT) fader = j;
    });
    if (fader >= 0) {
      int16_t tag = sprites[fader].hitag;
      // Every effector of the fader's tag, whatever its kind, takes the restore.
      for_each_on_status(STATUS_EFFECTORS, [tag](int16_t j) {
        if (sprites[j].hitag == tag) actor_states[j].script_temps[3] = 1;
      });
    }
  }
  // Runs for tag 0 as well, matching flickering lights whose hitag is 0. Their dark shade is left
  // alone, unlike with a wall light.
  wake_flickering_lights(sec.hitag, [](FlickerWhileOnRegisters&) {});
  return true;
}

void install_hit_reactions() {
  // Starts from a copy of the services in place, so the slots not set here keep what they had.
  ActorServices s = actor_services();
  s.hit_sprite = hit_sprite;
  s.hit_wall = hit_wall;
  s.hit_ceiling = hit_ceiling;
  set_actor_services(s);
}

}  // namespace tolmar
