/*
 * Reads the tags, pictures and flags that a loaded map carries and turns them into the tables the
 * running game uses. scan_level_objects drives the passes, and their results gather in global
 * arrays with counts, and in player 0's record for secrets, exit point and sky. The order carries
 * meaning: sectors get defaults that markers may then override, markers are used up before the
 * other sprites are set up, lights are set up before switches turn them off, and mirror rooms are
 * finished once the wall walk has found them. A table that overflows ends the game.
 */
#include "game/level_scan.h"

#include <algorithm>
#include <iterator>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "actors/shade_cyclers.h"
#include "actors/spawn.h"
#include "actors/tick_state.h"
#include "engine/automap_bits.h"
#include "engine/render_settings.h"
#include "engine/render_targets.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "game/game_exit.h"
#include "game/player_resets.h"
#include "game/precache.h"
#include "player/sector_anims.h"

namespace tolmar {

namespace {

constexpr int16_t SHADE_CYCLER_PICTURE = 7;
constexpr int16_t SECTOR_EXTRA_PICTURE = 10;
constexpr int16_t EFFECTOR_PICTURE_NUMBER = 1;
constexpr int16_t TRAIN_CAR_KIND = 14;
constexpr int16_t SWITCHED_LIGHT_KIND = 12;
constexpr int16_t EFFECTOR_STATUS = 3;
constexpr int16_t SWITCH_PICTURES[] = {133, 135, 137, 139, 141, 163, 165, 713, 861, 863, 865, 1112, 1123};
constexpr int32_t MAX_SWITCH_TAGS = 64;
constexpr int16_t CEILING_DOOR = 20;
constexpr int16_t SPLITTING_DOOR = 22;
constexpr uint16_t SECTOR_OPEN_BIT = 0x8000;
constexpr int16_t SECRET_SECTOR = 32767;
constexpr int16_t EXIT_SECTOR = -1;
constexpr uint16_t SKY_FLAG = 0x1;
constexpr int32_t SECTOR_EXTRA_START = 256;
constexpr int16_t CLOUD_SKY = 79;
constexpr int32_t MAX_CLOUDS_ENTERED = 127;
constexpr int16_t DEEP_SKY = 89;
constexpr int16_t LAST_DEEP_SKY_TILE = 93;
constexpr int16_t ENABLED_CYCLER_ANGLE = 1536;
constexpr uint16_t EXIT_MARKER_CSTAT = 0x10;
constexpr uint16_t MIRROR_CSTAT = 0x20;
constexpr int16_t FORCE_FIELD_MASK = 230;
constexpr uint16_t FAN_CSTAT = 0x41;
constexpr uint16_t FORCE_FIELD_CSTAT = 0x155;
constexpr int32_t FORCE_FIELD_OFF_SHADE = 31;
constexpr int16_t ADULT_LOCK_SCREEN = 1293;
constexpr int16_t STATIC_SCREEN = 268;

// The range is tested first, so a negative or too large tile number counts as not loaded and does
// not index the table.
bool in_memory(int32_t tile) { return tile >= 0 && tile < MAX_TILES && tile_pixels[tile] != nullptr; }

// Marks the run of tiles unless its first one is in memory already.
void mark_run_unless_loaded(int32_t first, int32_t last) {
  if (in_memory(first)) return;
  for (int32_t t = first; t <= last; ++t) mark_tile_for_precache(t);
}

// Each tile is tested by itself, so a run that is partly in memory gets its gaps filled.
void mark_each_not_loaded(int32_t first, int32_t last) {
  for (int32_t t = first; t <= last; ++t) {
    if (!in_memory(t)) mark_tile_for_precache(t);
  }
}

// A sector open to the sky: its sky, cloud ceiling and the first sky sector.
void scan_sky_sector(int16_t s) {
  const Sector& sector = sectors[s];
  // Five tiles, 89 to 93, match the offsets 0 to 4 that set_up_sky gives this sky.
  if (sector.ceiling_tile == DEEP_SKY && !in_memory(DEEP_SKY)) mark_each_not_loaded(DEEP_SKY, LAST_DEEP_SKY_TILE);
  set_up_sky(sector.ceiling_tile);
  // Cloud sectors past the limit are left out of the list without ending the game.
  if (sector.ceiling_tile == CLOUD_SKY && cloud_count < MAX_CLOUDS_ENTERED) cloud_sectors[cloud_count++] = s;
  // -1 stands for none found yet, so the lowest-numbered sky sector is kept.
  if (players[0].sky_sector == -1) players[0].sky_sector = s;
}

void scan_sectors() {
  PlayerState& p0 = players[0];
  for (int16_t s = 0; s < sector_count; ++s) {
    Sector& sector = sectors[s];
    // This is a default: scan_marker_sprites runs later and may replace it with a marker's lotag.
    sector.extra = SECTOR_EXTRA_START;
    if (sector.lotag == CEILING_DOOR || sector.lotag == SPLITTING_DOOR) {
      // A door that the map left open starts in its open state.
      if (sector.floor_height > sector.ceiling_height) {
        // Heights grow downwards, so a floor value above the ceiling's means a gap. Lotag 20
        // (0x0014) becomes 0x8014, which reads as -32748 in the signed field.
        sector.lotag = static_cast<int16_t>(static_cast<uint16_t>(sector.lotag) | SECTOR_OPEN_BIT);
      }
      // A door sector skips the sky test below, even when its ceiling has the sky flag.
      continue;
    }
    if (sector.ceiling_flags & SKY_FLAG) scan_sky_sector(s);
    if (sector.lotag == SECRET_SECTOR) p0.secrets_total += 1;
    // The first wall's corner serves as the exit point. An exit marker sprite, scanned later,
    // overrides it.
    if (sector.lotag == EXIT_SECTOR && sector.wall_count > 0) {
      p0.exit_point_x = walls[sector.first_wall].x;
      p0.exit_point_y = walls[sector.first_wall].y;
    }
  }
}

void add_shade_cycler(const SpriteRecord& marker) {
  // This relies on the exit call not returning, since the next line takes a slot.
  if (shade_cycler_count >= MAX_SHADE_CYCLERS) exit_game_with_message("\nToo many cycling sectors.");
  ShadeCycler& c = shade_cyclers[shade_cycler_count++];
  c.sector = marker.sector_index;
  c.phase = static_cast<uint16_t>(marker.lotag);
  // A byte in its 16-bit slot.
  c.lowest_shade = static_cast<uint8_t>(marker.shade);
  // The floor's shade as the map has it becomes the upper end of the cycle, while the marker's own
  // shade gives the lower end.
  c.highest_shade = sectors[marker.sector_index].floor_shade;
  c.activator_tag = marker.hitag;
  c.enabled = marker.ang == ENABLED_CYCLER_ANGLE ? 1 : 0;
}

void scan_marker_sprites() {
  for (int16_t i = status_list_head[0]; i >= 0;) {
    // The link is read first because remove_sprite may take this sprite out of the list.
    int16_t next = status_list_next[i];
    const SpriteRecord& s = sprites[i];
    // The exit marker stays in the world, unlike the two kinds below, and the last one in the list
    // decides.
    if (s.lotag == -1 && (s.cstat & EXIT_MARKER_CSTAT)) {
      players[0].exit_point_x = s.x;
      players[0].exit_point_y = s.y;
    } else if (s.picnum == SHADE_CYCLER_PICTURE) {
      add_shade_cycler(s);
      remove_sprite(i);
    } else if (s.picnum == SECTOR_EXTRA_PICTURE) {
      // The marker is only a carrier: its lotag moves into the sector's extra and the sprite goes.
      sectors[s.sector_index].extra = s.lotag;
      remove_sprite(i);
    }
    i = next;
  }
}

bool train_car(int16_t i) {
  return sprites[i].picnum == EFFECTOR_PICTURE_NUMBER && sprites[i].lotag == TRAIN_CAR_KIND;
}

// Every map sprite by its picture; the train cars last, once the engines
// they follow are set up.
void set_up_map_sprites() {
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    if (sprites[i].statnum < MAX_STATUS && !train_car(i)) spawn_by_picture(-1, i);
  }
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    if (sprites[i].statnum < MAX_STATUS && train_car(i)) spawn_by_picture(-1, i);
  }
}

// A fading light that a switch controls starts the level switched off.
void switch_off_lights_of(int16_t tag) {
  for (int16_t e = status_list_head[EFFECTOR_STATUS]; e >= 0; e = status_list_next[e]) {
    // Every light of this kind with the tag is set, so one switch can govern several.
    if (sprites[e].lotag == SWITCHED_LIGHT_KIND && sprites[e].hitag == tag) actor_states[e].script_temps[0] = 1;
  }
}

void scan_switches() {
  int16_t tags[MAX_SWITCH_TAGS];
  int32_t count = 0;
  // The scan follows the set-up of the sprites, so it finds the switches that are in list 0 at
  // that point.
  for (int16_t i = status_list_head[0]; i >= 0; i = status_list_next[i]) {
    const SpriteRecord& s = sprites[i];
    if (!picture_listed(SWITCH_PICTURES, s.picnum)) continue;
    // Switches that share a tag take one place, so the limit of 64 counts distinct tags, not
    // switches.
    if (std::find(tags, tags + count, s.lotag) != tags + count) continue;
    if (count == MAX_SWITCH_TAGS) exit_game_with_message("\nToo many switches (64 max).");
    tags[count++] = s.lotag;
    switch_off_lights_of(s.lotag);
  }
}

// The next entry of the animated walls; the 513th ends the game.
void add_animated_wall(int16_t wall, int32_t tag) {
  if (animated_wall_count >= MAX_ANIMATED_WALLS) exit_game_with_message("\nToo many 'anim' walls (max 512.)");
  // The tag is a picture number, 0 or -1, depending on the kind of wall the caller found.
  animated_walls[animated_wall_count++] = AnimatedWall{wall, tag};
}

// A mirror wall in front of a room not yet made a mirror room; true when it
// became the level's next mirror.
bool take_mirror(int16_t w) {
  Wall& wall = walls[w];
  if (wall.mask_tile != MIRROR_PICTURE || !(wall.cstat & MIRROR_CSTAT)) return false;
  if (mirrors_in_level >= MAX_MIRRORS) exit_game_with_message("\nToo many mirrors (64 max.)");
  if (wall.other_sector < 0 || wall.other_sector >= sector_count) return false;
  Sector& room = sectors[wall.other_sector];
  // The ceiling picture doubles as the "taken" mark, so two mirror walls onto one room yield one
  // mirror, and the second wall goes on to the other wall tests.
  if (room.ceiling_tile == MIRROR_PICTURE) return false;
  // The room's walls wait for make_mirror_rooms, because the walk still has to read their own
  // pictures.
  room.ceiling_tile = room.floor_tile = MIRROR_PICTURE;
  mirror_wall_of[mirrors_in_level] = w;
  mirror_sector_of[mirrors_in_level] = wall.other_sector;
  ++mirrors_in_level;
  return true;
}

// Force fields, fans: true when the wall is done with.
bool scan_masked_layer(int16_t w) {
  Wall& wall = walls[w];
  switch (wall.mask_tile) {
    case FORCE_FIELD_MASK:
      add_animated_wall(w, 0);
      return true;
    case 407:
    case 412:
      // A fan returns false, so the wall's main picture is examined as well and may add a second
      // entry.
      wall.cstat |= FAN_CSTAT;
      add_animated_wall(w, 0);
      return false;
    case 663:
      if (!in_memory(663)) mark_run_unless_loaded(663, 665);
      [[fallthrough]];
    case 664:
    case 665:
      // A shade above 31 marks a field that starts switched off, and its flags are cleared. A wall
      // with cstat 0 and shade 10 gets 0x155 instead.
      wall.cstat = wall.shade > FORCE_FIELD_OFF_SHADE ? 0 : static_cast<uint16_t>(wall.cstat | FORCE_FIELD_CSTAT);
      // Both sides of the field then answer to the same tag. A negative other_wall means there is
      // no far side.
      if (wall.lotag != 0 && wall.other_wall >= 0) walls[wall.other_wall].lotag = wall.lotag;
      add_animated_wall(w, 0);
      return true;
    default:
      return false;
  }
}

// Long: the table of wall pictures that animate or need their frames.
void scan_wall_picture(int16_t w) {
  Wall& wall = walls[w];
  int16_t p = wall.picnum;
  if (p == 120 || p == 122) {
    if (!in_memory(p)) mark_tile_for_precache(p);
  } else if ((p >= 263 && p <= 267) || (p >= 271 && p <= 275)) {
    add_animated_wall(w, p);
  } else if (p >= 268 && p <= 270) {
    mark_run_unless_loaded(268, 270);
    add_animated_wall(w, -1);
  } else if (p == 293 || p == 297 || p == 301 || p == 305) {
    add_animated_wall(w, 0);
  } else if (p == 4120 || p == 4123 || p == 4125 || p == 4127 || p == 4128 || p == 4129) {
    add_animated_wall(w, p);
  } else if (p == 1280 || p == 1289 || p == 1298) {
    // The original picture is kept here before the adult lock may swap it, replacing the -1 that
    // scan_walls has just stored.
    wall.extra = p;
    if (game_settings.adult_lock) wall.picnum = p == 1280 ? ADULT_LOCK_SCREEN : STATIC_SCREEN;
    // The tag follows the swap: with the lock on, a wall of picture 1289 is entered with 268,
    // while its extra still says 1289.
    add_animated_wall(w, wall.picnum);
  } else if (p == 336) {
    mark_each_not_loaded(336, 338);
  }
}

void scan_walls() {
  mirrors_in_level = 0;
  for (int16_t w = 0; w < wall_count_total; ++w) {
    if (take_mirror(w)) continue;
    if (scan_masked_layer(w)) continue;
    // Walls settled by the two tests above keep the extra they had in the map.
    walls[w].extra = -1;
    scan_wall_picture(w);
  }
}

void make_mirror_rooms() {
  for (int32_t m = 0; m < mirrors_in_level; ++m) {
    const Sector& room = sectors[mirror_sector_of[m]];
    for (int32_t w = room.first_wall; w < room.first_wall + room.wall_count; ++w) {
      walls[w].picnum = MIRROR_PICTURE;
      walls[w].mask_tile = MIRROR_PICTURE;
    }
  }
}

}  // namespace

void scan_level_objects(uint8_t entry_flags) {
  std::fill(std::begin(automap_sectors_seen), std::end(automap_sectors_seen), 0);
  std::fill(std::begin(automap_walls_seen), std::end(automap_walls_seen), 0);
  std::fill(std::begin(automap_sprites_seen), std::end(automap_sprites_seen), 0);
  reset_pre_level_state(0, entry_flags);
  // scan_sky_sector appends to the cloud list, so the count has to start at zero before the
  // sectors are walked.
  cloud_count = 0;
  scan_sectors();
  scan_marker_sprites();
  set_up_map_sprites();
  scan_switches();
  scan_walls();
  make_mirror_rooms();
}

void set_up_sky(int16_t tile) {
  // The cases below set just the entries that differ from 0, so the values of an earlier sky must
  // go first.
  std::fill(std::begin(sky_tile_offsets), std::end(sky_tile_offsets), 0);
  // A scale of 65536 set by sky 78 survives later calls for ordinary skies, and on into the next
  // level, until the deep sky or start_new_game replaces it.
  if (sky_y_scale != 65536) sky_y_scale = 32768;
  switch (tile) {
    case 78:
      sky_y_scale = 65536;
      break;
    case 80:
      // The eight offsets for this sky come out as 0, 2, 3, 0, 2, 0, 1, 0.
      sky_tile_offsets[1] = 2;
      sky_tile_offsets[2] = 3;
      sky_tile_offsets[4] = 2;
      sky_tile_offsets[6] = 1;
      break;
    case 84:
      sky_tile_offsets[2] = 4;
      sky_tile_offsets[5] = 1;
      sky_tile_offsets[6] = 2;
      sky_tile_offsets[7] = 3;
      break;
    case DEEP_SKY: {
      sky_y_scale = 17408;
      constexpr int16_t offsets[] = {1, 2, 1, 3, 4, 0, 2, 3};
      std::copy(std::begin(offsets), std::end(offsets), std::begin(sky_tile_offsets));
      break;
    }
    default:
      break;
  }
  // A log of 3 means 1 << 3 = 8 tiles across, the number of offsets the tables above describe.
  sky_tiles_log2 = 3;
}

}  // namespace tolmar
