#pragma once
// Loading what a level needs before it starts, so that no file is read in
// the middle of play: the small sound effects, and every tile the map's
// walls, floors, ceilings and visible sprites show with the frames of each
// sprite's picture, plus the weapons, the status bar and the screens. Tiles
// are marked first and loaded together afterwards; the other players'
// messages are received after every eighth item so that a slow machine does
// not stall them. Main thread only.
#include <cstdint>

#include "engine/tiles.h"

namespace tolmar {

// Sounds shorter than this are loaded; longer ones when first played.
inline constexpr int32_t PRECACHED_SOUND_BYTES = 12288;

// What the last load of marked tiles and precache of sounds did, for the
// state log: items loaded and receives made between them.
struct PrecacheCounts {
  int32_t sounds_opened = 0;
  int32_t tiles_loaded = 0;
  int32_t receives = 0;
};
extern PrecacheCounts precache_counts;

// Caches the sounds and marks the tiles of the loaded level.
void precache_level();
// The sound step of precache_level alone.
void precache_all_sounds();
// 1 when the sound's file was opened (loaded or not), 0 when it was not (a
// number above 449, sound off, no device, the file missing).
int32_t cache_sound(int32_t sound);
// Marks a tile (0..6143; other numbers are ignored) for loading.
inline void mark_tile_for_precache(int32_t tile) {
  if (tile >= 0 && tile < MAX_TILES) tiles_drawn_bits[tile >> 3] |= static_cast<uint8_t>(1 << (tile & 7));
}
// Loads every marked tile not in memory, receiving messages after every
// eighth, and clears the marks.
void load_marked_tiles();

}  // namespace tolmar
