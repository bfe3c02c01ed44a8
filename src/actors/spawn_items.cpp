// Spawning the pickups and the stand-alone objects: weapons, ammunition and
// inventory, breakable props, switches and screens, the scenery that blocks.

#include "actor_math.h"
#include "game_settings.h"
#include "gamedef_tables.h"
#include "movement.h"
#include "pictures.h"
#include "spawn_internal.h"
#include "engine/clip_move.h"

namespace tolmar {

namespace {

// Sets up pickups, breakable props, devices and blocking scenery. spawn_pickup and spawn_prop are
// tried in turn and answer whether the picture is theirs; props go through a switch first and fall
// back to tables of plain pictures that share one treatment. Several helpers run the single-player
// and skill rules, which hide the sprite and list it themselves, so a caller must stop once a rule
// answers true. Those rules read remap and lotag, so remap is cleared only after they have run.
constexpr uint16_t SOLID = SPRITE_BLOCKS_MOVEMENT | SPRITE_HITTABLE;
constexpr int8_t PICKUP_SHADE = -17;

constexpr int16_t PICKUPS[] = {21, 22, 23, 24, 25, 27, 28, 29, 37, 40, 41, 42, 44, 45, 46, 47, 48, 49,
                               51, 52, 53, 54, 55, 56, 57, 59, 61, 100, 1348};

constexpr int16_t UNMOVED[] = {142, 1520, 1528, 1536, 1768, 1772, 1776, 2201, 2205, 2209, 2245, 2250,
                               2255, 2260, 2265, 2286};
constexpr int16_t FLAT_SCENERY[] = {255, 285, 387, 391, 514, 609, 830, 913, 914, 915, 988, 1024, 1059, 1124, 1174};
constexpr int16_t SOLID_SCENERY[] = {342, 343, 407, 516, 517, 556, 557, 595, 602, 607, 616, 618, 619, 669, 678,
                                     680, 685, 686, 689, 694, 695, 697, 716, 765, 768, 769, 774, 779, 792, 911,
                                     939, 954, 955, 956, 957, 971, 972, 973, 975, 979, 981, 994, 995, 996, 1012,
                                     1013, 1014, 1025, 1157, 1158, 1159, 1160, 1161, 1162, 1163, 1164, 1165, 1166,
                                     1352, 1354, 1355, 1358, 1359, 4444, 4943};
constexpr int16_t BREAKABLE_GLASS[] = {908, 910, 951, 978, 990};
constexpr int16_t TAGGED_PROPS[] = {603, 753, 1294, 1312, 1317, 1321, 1323, 1325, 1334, 1336, 1395, 3450,
                                    4864, 4866};
constexpr int16_t LOOSE_PROPS[] = {4359, 4361, 4502};

void pickup_size_and_list(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  uint8_t size = s.picnum == SMALL_AMMO_PICTURE ? 16 : 32;
  s.xrepeat = s.yrepeat = size;
  s.shade = PICKUP_SHADE;
  if (!t.map) return to_status(t, STATUS_ACTORS);
  // A map pickup is put to sleep and settled on the floor at once. A spawned one is already awake
  // on the actors list, still carrying its upward speed, and is not dropped here.
  to_status(t, STATUS_DORMANT);
  actor_fall(t.i);
}

// A spawned pickup pops up from its parent; a map pickup lies where it is.
void set_up_pickup(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (t.map) {
    s.owner_sprite = t.i;
    s.cstat = 0;
  } else {
    s.z -= 8192;
    s.vel_z = -1024;
    // Clears the skill tag, so the skill rule further down doesn't judge a pickup that came out of
    // a parent during play.
    s.lotag = 0;
    // Splits the forward speed along the angle. Sine and cosine are scaled to 16384, hence the
    // shift by 14: speed 64 at angle 0 gives 64 * 16384 >> 14 = 64 on x and 0 on y.
    move_sprite_clipped(t.i, (s.vel_x * cosine_of(s.ang)) >> 14, (s.vel_x * sine_of(s.ang)) >> 14, s.vel_z,
                        MOVER_CLIP_MASK);
    s.cstat = static_cast<uint16_t>(spawn_draw() & 4);
  }
  if (single_player_rule(t) || skill_rule(t)) return;
  s.remap = 0;
  if (s.picnum == SUPER_HEALTH_PICTURE) s.cstat |= SPRITE_CENTRED;
  pickup_size_and_list(t);
}

// Only a multiplayer game of deathmatch keeps it away.
void set_up_multiplayer_pickup(const SpawnTarget& t) {
  // This picture is decided by the game mode alone; its remap and lotag are not looked at, and its
  // remap is not cleared.
  if (!single_player() && !cooperative()) return hide_to(t, STATUS_EFFECTS);
  pickup_size_and_list(t);
}

// Glowing and plain: the shade and palette most held items take.
bool lit_item(const SpawnTarget& t) {
  // False means the sprite was dropped and already stands on the effects list. Callers therefore
  // choose a list only on true; doing so regardless would move a hidden sprite to the wrong mover.
  if (single_player_rule(t)) return false;
  t.s().shade = PICKUP_SHADE;
  t.s().remap = 0;
  return true;
}

void set_up_explosive_barrel(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  // Callers fill in flags and extra before this call, so a dropped sprite keeps those values but
  // is hidden, with its remap intact.
  if (single_player_rule(t)) return;
  s.remap = 0;
  s.owner_sprite = t.i;
  to_status(t, STATUS_STANDING);
  s.vel_x = 8;
  move_sprite_forward(t.i, MOVER_CLIP_MASK);
}

void set_up_breakable(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  s.extra = 1;
  // When props are set not to break, the sprite gets no flags at all, so it neither blocks nor
  // takes hits.
  s.cstat = breakable_props ? SOLID : 0;
  if (single_player_rule(t)) return;
  s.remap = 0;
  // A vase keeps its own picture and its present list; the other breakables all turn into picture
  // 621 and become active.
  if (s.picnum == VASE_PICTURE) return;
  // The change of picture doesn't disturb the dispatch, because the switch in set_up_object has
  // already picked its case and returns true afterwards.
  s.picnum = 621;
  to_status(t, STATUS_ACTORS);
}

void set_up_sizeable(const SpawnTarget& t, uint8_t size) {
  t.s().xrepeat = t.s().yrepeat = size;
  to_status(t, STATUS_STANDING);
}

void set_up_lamp(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  s.shade = -16;
  // Size decides whether it is really there: a width of 9 gives a solid object, while 8 or less
  // gives a hidden, non-blocking one that still receives its strength, owner and list.
  if (s.xrepeat > 8) {
    s.cstat = SOLID;
  } else {
    hide_sprite(s);
    s.cstat = SPRITE_INVISIBLE;
  }
  s.extra = static_cast<int16_t>(startup_values * 4);
  s.owner_sprite = t.i;
  to_status(t, STATUS_STANDING);
}

// The enemy-like object that counts toward the level's enemies.
void set_up_egg(const SpawnTarget& t) {
  // The skill rule runs before the count, so one above the current skill level never reaches the
  // level's total.
  if (skill_rule(t)) return;
  count_enemy();
  t.a().script_temps[5] = 0;
  if (game_settings.no_enemies == 1) return hide_to(t, STATUS_EFFECTS);
  t.s().extra = 130;
  t.s().cstat |= SOLID;
  if (lit_item(t)) to_status(t, STATUS_DORMANT);
}

// The tables are tried from top to bottom and the first match wins. Pictures with a case of their
// own in set_up_object don't get this far.
bool set_up_listed_prop(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  if (picture_listed(UNMOVED, s.picnum)) {
    to_status(t, STATUS_EFFECTS);
  } else if (picture_listed(FLAT_SCENERY, s.picnum)) {
    // Keeps only bits 0x04 to 0x20 of the map's flags and adds blocking, without the hittable
    // flag: 0x0135 becomes 0x34 plus the blocking bit.
    s.cstat = static_cast<uint16_t>((s.cstat & 0x3c) | SPRITE_BLOCKS_MOVEMENT);
    to_status(t, 0);
  } else if (picture_listed(SOLID_SCENERY, s.picnum)) {
    s.clipdist = 32;
    s.cstat |= SOLID;
    to_status(t, 0);
  } else if (picture_listed(BREAKABLE_GLASS, s.picnum)) {
    s.cstat = SOLID;
    s.extra = 1;
    to_status(t, STATUS_STANDING);
  } else if (picture_listed(TAGGED_PROPS, s.picnum)) {
    // The tag has to be copied before the next line overwrites it with -1; from then on vel_y is
    // the only place that holds it.
    s.vel_y = s.hitag;
    s.hitag = -1;
    if (s.picnum == DOUBLED_TAG_OBJECT_PICTURE) s.extra = static_cast<int16_t>(s.extra * 2);
    s.cstat |= SOLID;
    s.clipdist = 32;
    to_status(t, STATUS_DORMANT);
  } else if (picture_listed(LOOSE_PROPS, s.picnum)) {
    s.extra = 1;
    s.cstat |= SOLID;
    to_status(t, STATUS_ACTORS);
  } else {
    return false;
  }
  return true;
}

// Long: one case per picture, as the tables of pictures read.
bool set_up_object(const SpawnTarget& t) {
  SpriteRecord& s = t.s();
  switch (s.picnum) {
    case PIPEBOMB_PICTURE:
      // A bomb spawned in play belongs to its parent, one placed by the map to itself.
      s.owner_sprite = t.map ? t.i : t.parent;
      s.xrepeat = s.yrepeat = 9;
      s.vel_y = 4;
      s.cstat |= SOLID;
      if (lit_item(t)) to_status(t, STATUS_DORMANT);
      return true;
    case MACHINE_PICTURE: case SECOND_MACHINE_PICTURE:
      s.extra = static_cast<int16_t>(startup_values);
      s.cstat |= SOLID;
      if (lit_item(t)) to_status(t, STATUS_DORMANT);
      return true;
    case PATROL_FLYER_PICTURE: set_up_egg(t); return true;
    case STRETCHED_COLUMN_PICTURE: s.cstat |= SOLID; s.shade = -12; to_status(t, STATUS_STANDING); return true;
    case INERT_CABINET_PICTURE: to_status(t, 0); return true;
    case VIEWSCREEN_PICTURE: case SECOND_VIEWSCREEN_PICTURE:
      s.owner_sprite = t.i;
      s.lotag = 1;
      s.extra = 1;
      to_status(t, STATUS_STANDING);
      return true;
    case FOUNTAIN_PICTURE: s.lotag = 1; s.cstat = SOLID; s.extra = 1; to_status(t, STATUS_STANDING); return true;
    // The mask clears bits 0x100 and 0x01 and leaves the rest, so 0x0111 becomes 0x0010.
    case POSTER_PICTURE: case SECOND_POSTER_PICTURE: s.cstat &= 0xfefe; to_status(t, 0); return true;
    case TOILET_PICTURE: case SECOND_TOILET_PICTURE:
      s.lotag = 1;
      s.cstat |= SOLID;
      s.clipdist = 8;
      s.owner_sprite = t.i;
      // Returns without choosing a list, so the sprite stays on the one it came with.
      return true;
    case WALL_CHARGE_FIRST_PICTURE: case WALL_CHARGE_FIRST_PICTURE + 1: case WALL_CHARGE_FIRST_PICTURE + 2:
    case WALL_CHARGE_LAST_PICTURE:
      s.cstat |= 0x11;
      s.extra = 1;
      // Strength and flags are set first because the helper sets neither; it deals with the remap,
      // owner, list and first move.
      set_up_explosive_barrel(t);
      return true;
    case EXPLOSIVE_OBJECT_PICTURE:
      s.cstat = SOLID;
      s.extra = static_cast<int16_t>(startup_values * 4);
      set_up_explosive_barrel(t);
      return true;
    case VASE_PICTURE: case CAMERA_PICTURE: case CAMERA_PICTURE + 1: case CAMERA_PICTURE + 2: case CAMERA_PICTURE + 3:
    case CAMERA_LAST_PICTURE:
      set_up_breakable(t);
      return true;
    // The rule needs the remap to decide, so it is cleared only for a sprite that stays; either
    // way no further list is chosen here.
    case SINGLE_PLAYER_TROPHY_PICTURE: if (!single_player_rule(t)) s.remap = 0; return true;
    case STATUE_PICTURE: s.cstat |= SOLID; s.clipdist = 32; to_status(t, STATUS_DORMANT); return true;
    case ROLLING_BALL_PICTURE: case SECOND_ROLLING_BALL_PICTURE:
      s.cstat = SPRITE_HITTABLE;
      s.clipdist = 8;
      to_status(t, STATUS_DORMANT);
      return true;
    case BEACON_PICTURE: s.vel_y = s.hitag; to_status(t, STATUS_ACTORS); return true;
    case ACTIVE_BEACON_PICTURE: to_status(t, STATUS_ACTORS); return true;
    case CRATE_PICTURE: s.cstat |= SOLID; s.clipdist = 128; to_status(t, STATUS_ACTORS); return true;
    case RESPAWN_MARKER_PICTURE:
      s.xrepeat = s.yrepeat = 24;
      // Takes the floor height recorded for the parent, so the marker lies on the ground even if
      // the parent was above it.
      if (!t.map) s.z = actor_states[t.parent].floor_under;
      to_status(t, STATUS_ACTORS);
      return true;
    case STANDING_BEACON_PICTURE: to_status(t, STATUS_STANDING); return true;
    case SMALL_BEACON_PICTURE: set_up_sizeable(t, 24); return true;
    case TUMBLING_PIECE_PICTURE:
      s.ang = static_cast<int16_t>(spawn_draw() & 0x7ff);
      set_up_sizeable(t, 24);
      return true;
    case INVISIBLE_OBJECT_PICTURE: s.cstat |= SPRITE_INVISIBLE; to_status(t, STATUS_STANDING); return true;
    case SPIN_OFF_PICTURE: s.shade = -16; to_status(t, STATUS_STANDING); return true;
    case GLOWING_OBJECT_PICTURE: s.shade = -127; to_status(t, STATUS_STANDING); return true;
    case PROXIMITY_MINE_PICTURE:
      s.owner_sprite = t.i;
      s.cstat |= SOLID;
      s.xrepeat = s.yrepeat = 24;
      s.shade = -127;
      s.extra = static_cast<int16_t>(startup_values * 4);
      to_status(t, STATUS_DORMANT);
      return true;
    case FUSED_EXPLOSIVE_PICTURE: case EXPLOSIVE_BARREL_PICTURE: set_up_lamp(t); return true;
    case SHELL_BURST_PICTURE:
      // Placed by the map it waits unseen and asleep; spawned, it starts at 1 x 1 on the effects
      // list.
      if (t.map) {
        s.cstat = SPRITE_INVISIBLE;
        to_status(t, STATUS_DORMANT);
      } else {
        s.xrepeat = s.yrepeat = 1;
        to_status(t, STATUS_EFFECTS);
      }
      return true;
    case SCRIPTED_SPARK_PICTURE: if (!t.map) s.xrepeat = s.yrepeat = 1; to_status(t, STATUS_EFFECTS); return true;
    case WADING_PICTURE:
      if (!t.map) {
        s.xrepeat = t.p().xrepeat;
        s.yrepeat = t.p().yrepeat;
        s.vel_z = 128;
        // Shown only in a sector tagged 2. The sector is checked first, so an index outside the
        // world is never used and simply counts as not being there.
        if (!sector_in_world(s.sector_index) || sectors[s.sector_index].lotag != 2) s.cstat |= SPRITE_INVISIBLE;
      }
      to_status(t, 13);
      return true;
    default: return set_up_listed_prop(t);
  }
}

}  // namespace

bool spawn_pickup(const SpawnTarget& t) {
  int16_t picture = t.s().picnum;
  if (picture_listed(PICKUPS, picture)) {
    set_up_pickup(t);
    return true;
  }
  if (picture == MULTIPLAYER_PICKUP_PICTURE) {
    set_up_multiplayer_pickup(t);
    return true;
  }
  return false;
}

// Runs after spawn_pickup in set_up_by_picture, so a number present in both families would be set
// up as a pickup.
bool spawn_prop(const SpawnTarget& t) { return set_up_object(t); }

}  // namespace tolmar
