// Spawning the enemies the game knows by picture: their palette, size and
// collision radius, the skill and no-enemies rules, and the list they start
// on (asleep when the map holds them, awake when something spawns them).

#include "game_settings.h"
#include "movement.h"
#include "pictures.h"
#include "spawn_internal.h"

namespace tolmar {

namespace {

// Recognises the built-in enemies by picture number and starts them asleep or awake.
// spawn_builtin_enemy finds the picture in one of three lists, applies what is special to that
// list, and set_up_enemy then does the shared work: size, drop rules, fall, flags, count and
// status list.
constexpr int16_t FROM_SIZE_STEP[] = {1267, 1550, 1680, 1681, 1715, 1725, 1741, 1742, 1744, 1820, 1880, 1920,
                                      2000, 2120, 2150, 2160, 2165, 2420};
constexpr int16_t KEPT_IN_SECTOR[] = {1682, 1821, 1921, 2001, 2045, 2121, 2631, 4741};
constexpr int16_t PLAIN_START[] = {2360, 2370, 2630, 2710, 2760, 4740};
// This table and BOSSES only refine the size step, so a picture added to either must also stand in
// one of the three lists above to have any effect.
constexpr int16_t TINTED_BY_DEFAULT[] = {1680, 1681, 1682, 1715, 1725, 1741, 1742, 1744};
constexpr int16_t BOSSES[] = {2630, 2631, 2710, 2760, 4740, 4741};

// A boss without a remap is the big one.
void size_boss(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (!t.map && t.parent_picture() == RESPAWN_TRIGGER_PICTURE) s.remap = t.p().remap;
  if (s.remap != 0) {
    s.xrepeat = s.yrepeat = 40;
    s.clipdist = 80;
  } else {
    s.xrepeat = s.yrepeat = 80;
    s.clipdist = 164;
  }
}

void size_enemy(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (s.remap == 0 && picture_listed(TINTED_BY_DEFAULT, s.picnum)) s.remap = 22;
  if (s.picnum == BRUTE_PICTURE) {
    s.xrepeat = s.yrepeat = 60;
    s.clipdist = 40;
  } else if (picture_listed(BOSSES, s.picnum)) {
    size_boss(t);
  } else {
    s.xrepeat = s.yrepeat = 40;
    s.clipdist = 80;
  }
}

void set_up_enemy(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  // Sizing must come before the drop rules: they hide a sprite by zeroing its size, which a later
  // sizing would undo.
  size_enemy(t);
  // A spawned enemy's lotag is cleared so that the skill rule just below doesn't take it for a
  // minimum skill level.
  if (!t.map) s.lotag = 0;
  if (skill_rule(t)) return;
  if (game_settings.no_enemies == 1) return hide_to(t, STATUS_EFFECTS);
  actor_fall(t.i);
  if (s.picnum == CRITTER_PICTURE) {
    s.ang = static_cast<int16_t>(spawn_draw() & 0x7ff);
    s.xrepeat = s.yrepeat = 48;
    s.cstat = 0;
  } else {
    uint16_t before = s.cstat;
    s.cstat |= SPRITE_BLOCKS_MOVEMENT | SPRITE_HITTABLE;
    // Reached only after the drop rules, so an enemy that was hidden is not counted.
    if (s.picnum != BRUTE_PICTURE) count_enemy();
    if (s.picnum == ROBOT_PICTURE) s.cstat = static_cast<uint16_t>(before | 0x181);
  }
  if (t.map) {
    to_status(t, STATUS_DORMANT);
  } else {
    t.a().sleep_timer = 0;
    play_first_sight_sound(t.i);
    to_status(t, STATUS_ACTORS);
  }
  if (s.picnum == FLOATING_EYE_PICTURE) s.vel_z = 0;
}

}  // namespace

bool spawn_builtin_enemy(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (picture_listed(KEPT_IN_SECTOR, s.picnum)) {
    t.a().stay_sector = s.sector_index;
  } else if (picture_listed(PLAIN_START, s.picnum)) {
    if (s.picnum == CRAWLER_PICTURE) s.extra = 1;
  } else if (!picture_listed(FROM_SIZE_STEP, s.picnum)) {
    return false;
  }
  set_up_enemy(t);
  return true;
}

}  // namespace tolmar
