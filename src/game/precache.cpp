/*
 * Gets a level's sounds and tiles into memory ahead of play. precache_level loads the sounds at
 * once but only marks tiles: a fixed set, then those of walls, sectors and visible sprites.
 * load_marked_tiles later goes through the bits in tiles_drawn_bits, loads what is not yet in
 * memory and clears them, so the marking has to come first. Both loading loops stop regularly to
 * receive network packets, and precache_counts keeps a running tally of the work.
 */
#include "game/precache.h"

#include <algorithm>
#include <iterator>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "game/messages.h"
#include "gamesound/sounds.h"
#include "runtime/cache.h"
#include "runtime/grp.h"
#include "sound/sound_settings.h"

namespace tolmar {

PrecacheCounts precache_counts;

namespace {

constexpr int32_t RECEIVE_EVERY = 8;
constexpr uint8_t PRECACHED_SOUND_LOCK = 2;
constexpr int32_t OPENING_SOUNDS[] = {17, 99, 189, 232, 233};
constexpr uint16_t SPRITE_INVISIBLE = 0x8000;
constexpr int32_t STATUS_BAR_VIEW_SIZE = 8;

struct TileRange {
  int16_t first, last;
};
// The weapons, status bar, effects and fonts every level shows.
constexpr TileRange ALWAYS_MARKED[] = {
    {502, 502},   {550, 552},   {952, 952},   {1890, 1910}, {2245, 2283}, {2310, 2327}, {2329, 2332},
    {2400, 2418}, {2524, 2526}, {2528, 2535}, {2822, 2915}, {2940, 3021},
};

// The frames a sprite's picture brings along: a run from the picture and
// extra tiles.
struct PictureTiles {
  // A sprite marks run tiles starting at its own picture, not at the entry's first. Picture 1821
  // with run 38 marks 1821..1858. With run 0 only the extra ranges count: picture 1725 marks
  // 1680..1751 and 1768..1778.
  int16_t pictures[6];
  int16_t run;
  TileRange extra[2];
};
constexpr PictureTiles PICTURE_TILES[] = {
    {{100}, 14, {}},
    {{569}, 1, {{615, 615}, {921, 924}}},
    {{571}, 1, {{573, 573}, {921, 924}}},
    {{621}, 5, {}},
    {{904}, 5, {{1026, 1029}}},
    {{921}, 4, {}},
    {{981}, 1, {{950, 950}, {921, 924}}},
    {{1062}, 2, {}},
    {{1079}, 3, {}},
    {{1227}, 5, {}},
    {{1238, 1247}, 3, {}},
    {{1280}, 44, {}},
    {{1550}, 30, {}},
    {{1680, 1681, 1715, 1725, 1741, 1744}, 0, {{1680, 1751}, {1768, 1778}}},
    {{1820, 1821, 1920, 1921}, 38, {}},
    {{1880}, 10, {}},
    {{1960}, 13, {}},
    {{2000, 2045}, 61, {}},
    {{2120, 2150, 2161, 2165}, 80, {{2201, 2211}}},
    {{2630}, 30, {}},
    {{2710, 2760}, 30, {}},
    {{4610, 4611}, 90, {}},
};
constexpr int16_t PLAYER_RUN = 5;
constexpr TileRange MULTIPLAYER_PLAYER_TILES = {1420, 1525};

// The range check comes first, so a tile number outside the table is never used as an index.
bool in_memory(int32_t tile) { return tile >= 0 && tile < MAX_TILES && tile_pixels[tile] != nullptr; }

void mark_unless_loaded(int32_t tile) {
  if (!in_memory(tile)) mark_tile_for_precache(tile);
}

void mark_range(TileRange r) {
  for (int32_t t = r.first; t <= r.last; ++t) mark_unless_loaded(t);
}

void mark_run(int32_t first, int32_t count) {
  for (int32_t t = first; t < first + count; ++t) mark_unless_loaded(t);
}

const PictureTiles* tiles_of_picture(int16_t picture) {
  for (const PictureTiles& entry : PICTURE_TILES) {
    for (int16_t p : entry.pictures) {
      if (p == picture) return &entry;
    }
  }
  return nullptr;
}

void receive_between_items() {
  // Loading can take long, and the other machines' packets would wait unread without this.
  receive_game_packets();
  precache_counts.receives += 1;
}

// The tiles of one visible sprite's picture.
void mark_sprite_picture(const SpriteRecord& s) {
  // With enemies switched off their frames are not marked, which saves loading them.
  if (game_settings.no_enemies && sprite_is_enemy(s)) return;
  if (s.picnum == PLAYER_PICTURE) {
    if (game_settings.player_count < 2) return;
    mark_run(PLAYER_PICTURE, PLAYER_RUN);
    mark_range(MULTIPLAYER_PLAYER_TILES);
    return;
  }
  const PictureTiles* entry = tiles_of_picture(s.picnum);
  if (!entry) {
    mark_run(s.picnum, 1);
    return;
  }
  mark_run(s.picnum, entry->run);
  for (TileRange r : entry->extra) {
    // Unused extra entries are zero-filled, and a first tile of 0 marks them as empty.
    if (r.first != 0) mark_range(r);
  }
}

void mark_fixed_tiles() {
  if (game_settings.view_size >= STATUS_BAR_VIEW_SIZE) {
    mark_unless_loaded(2462);
    if (game_settings.player_count >= 2) {
      mark_unless_loaded(2465);
      mark_range({3072, 3134});
    }
  }
  for (TileRange r : ALWAYS_MARKED) mark_range(r);
}

void mark_wall_tiles() {
  for (int32_t w = 0; w < wall_count_total; ++w) {
    mark_unless_loaded(walls[w].picnum);
    // A negative mask_tile means that the wall has none.
    if (walls[w].mask_tile >= 0) mark_unless_loaded(walls[w].mask_tile);
  }
}

void mark_sector_tiles() {
  for (int16_t s = 0; s < sector_count; ++s) {
    mark_unless_loaded(sectors[s].floor_tile);
    mark_unless_loaded(sectors[s].ceiling_tile);
    for (int16_t i = sector_list_head[s]; i >= 0; i = sector_list_next[i]) {
      const SpriteRecord& sprite = sprites[i];
      // Sprites with a zero size in either direction or the invisible bit set are not drawn, so
      // their pictures are left out.
      bool shown = sprite.xrepeat != 0 && sprite.yrepeat != 0 && !(sprite.cstat & SPRITE_INVISIBLE);
      if (shown && !in_memory(sprite.picnum)) mark_sprite_picture(sprite);
    }
  }
}

// The first level of the first episode loads these sounds even when they reach the size limit in
// cache_sound.
bool loaded_whatever_its_length(int32_t sound) {
  return game_settings.episode == 0 && game_settings.level == 0 &&
         std::find(std::begin(OPENING_SOUNDS), std::end(OPENING_SOUNDS), sound) != std::end(OPENING_SOUNDS);
}

}  // namespace

void precache_all_sounds() {
  if (fx_device == NO_SOUND_DEVICE) return;
  int32_t counted = 0;
  for (int32_t n = 0; n < SOUND_SLOT_COUNT; ++n) {
    if (sound_cache[n].data) continue;
    // Counts only sounds not yet in memory, so packets are received before the 8th, 16th and so on
    // of those.
    if (++counted % RECEIVE_EVERY == 0) receive_between_items();
    precache_counts.sounds_opened += cache_sound(n);
  }
}

void precache_level() {
  precache_all_sounds();
  mark_fixed_tiles();
  mark_wall_tiles();
  mark_sector_tiles();
}

// Returns 1 once the file was opened, even if the sound is too long to be kept and only its length
// was noted. 0 means a bad number, sound switched off or no such file.
int32_t cache_sound(int32_t sound) {
  if (sound < 0 || sound >= SOUND_SLOT_COUNT || sound_toggle == 0 || fx_device == NO_SOUND_DEVICE) return 0;
  // The extra zero byte ends the name even when it fills all SOUND_FILE_BYTES.
  char name[SOUND_FILE_BYTES + 1] = {};
  std::copy_n(sound_file_names[sound], SOUND_FILE_BYTES, name);
  int32_t handle = group_open_file(name, script_from_group_only);
  if (handle < 0) return 0;
  int32_t length = std::max(group_file_length(handle), 0);
  sound_lengths[sound] = length;
  if (length > 0 && (length < PRECACHED_SOUND_BYTES || loaded_whatever_its_length(sound))) {
    SoundCacheEntry& entry = sound_cache[sound];
    // Set before the allocation, which is handed the address of this lock.
    entry.lock = PRECACHED_SOUND_LOCK;
    cache_allocate(&entry.data, static_cast<uint32_t>(length), &entry.lock);
    // Only what was really read is ever handed to the mixer.
    if (entry.data) sound_lengths[sound] = std::max(group_read(handle, entry.data, length), 0);
  }
  group_close_file(handle);
  return 1;
}

void load_marked_tiles() {
  int32_t loaded = 0;
  for (int32_t t = 0; t < MAX_TILES; ++t) {
    // One bit for each tile: tile 19 is bit 3 of byte 2.
    if (!(tiles_drawn_bits[t >> 3] & (1 << (t & 7))) || in_memory(t)) continue;
    cache_tile_pixels(t);
    precache_counts.tiles_loaded += 1;
    if (++loaded % RECEIVE_EVERY == 0) receive_between_items();
  }
  // Clears the bits of tiles that were already loaded too, so the next level starts with no marks
  // left over.
  std::fill(std::begin(tiles_drawn_bits), std::end(tiles_drawn_bits), 0);
}

}  // namespace tolmar
