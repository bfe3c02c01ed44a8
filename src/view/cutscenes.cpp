#include <cstring>

#include "actors/game_settings.h"
#include "engine/frame_end.h"
#include "engine/game_clock.h"
#include "engine/palette.h"
#include "engine/screen_tiles.h"
#include "engine/tiles.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/present.h"
#include "runtime/cache.h"
#include "runtime/grp.h"
#include "sound/mixer.h"
#include "view/anm.h"
#include "view/cutscene_cues.h"
#include "view/cutscenes.h"
#include "view/menu_services.h"
#include "view/screen_calls.h"
#include "view/screens.h"

namespace tolmar {

namespace {

// The block of the last cut-scene stays in the cache after it, purgeable,
// and is taken again when the same type plays next.
uint8_t* anim_block = nullptr;
int32_t anim_block_tile = -1;
uint32_t anim_block_bytes = 0;

constexpr uint8_t CUTSCENE_TILE_FLAGS =
    SCREEN_TILE_SCREEN_UNITS | SCREEN_TILE_FLIP_Y | SCREEN_TILE_WHOLE_FRAME | SCREEN_TILE_TOP_LEFT | SCREEN_TILE_OPAQUE;
constexpr int16_t CUTSCENE_TILE_ANGLE = 512;
constexpr uint8_t PURGEABLE_LOCK = 1;

// The tile's header as it was before the cut-scene declared it.
struct SavedTile {
  int16_t width, height;
  int32_t anim;
  uint8_t* pixels;
};

// The second and later parts of a sequence keep a key typed during the first.
bool continues_sequence(uint8_t type) { return type == 7 || type == 9 || type == 10 || type == 11; }

void end_cutscene(int16_t tile) {
  anim_loaded = 0;
  tile_lock[tile] = PURGEABLE_LOCK;
}

// Whether the cache still holds the block under our handle: it forgets it
// when it starts anew (the engine shut down and started again).
bool block_still_ours() {
  for (int32_t i = 0; i < cacnum; ++i) {
    if (cache_entries[i].handle == &anim_block) return *cache_entries[i].handle == anim_block;
  }
  return false;
}

// Pins the tile's lock and has a block for the state and the file: the one
// kept from before when it was made for this tile and is large enough.
AnimState* state_block(int16_t tile, uint8_t type, uint32_t bytes) {
  // Types 0..11 pin it at 219..230; any other type is pinned all the same.
  const uint8_t lock = static_cast<uint8_t>(type - 37);
  tile_lock[tile] = lock >= CACHE_PINNED_LOCK ? lock : CACHE_PINNED_LOCK;
  if (anim_block && !block_still_ours()) anim_block = nullptr;
  if (anim_block && (anim_block_tile != tile || anim_block_bytes < bytes)) {
    // One handle, one block: the old one goes before its handle is reused.
    cache_remove_object(anim_block);
    anim_block = nullptr;
  }
  if (!anim_block) {
    cache_allocate(&anim_block, bytes, &tile_lock[tile]);
    anim_block_tile = tile;
    anim_block_bytes = bytes;
  }
  return reinterpret_cast<AnimState*>(anim_block);
}

// Reads the whole file behind the state; its length, or -1.
int32_t read_cutscene_file(int32_t handle, int16_t tile, uint8_t type, AnimState** state) {
  const int32_t length = group_file_length(handle);
  const int64_t bytes = int64_t{sizeof(AnimState)} + (length > 0 ? length : 0);
  if (length < ANIM_PAGES_OFFSET || length > ANIM_MAX_FILE_BYTES || bytes > cachesize) {
    group_close_file(handle);
    return -1;
  }
  *state = state_block(tile, type, static_cast<uint32_t>(bytes));
  uint8_t* file = anim_block + sizeof(AnimState);
  const int32_t got = group_read(handle, file, length);
  group_close_file(handle);
  return got == length ? length : -1;
}

void show_cutscene_palette(const uint8_t* palette) {
  uint8_t rgb[256 * 3];
  for (int32_t i = 0; i < 256; ++i) {
    for (int32_t c = 0; c < 3; ++c) rgb[3 * i + c] = static_cast<uint8_t>(palette[3 * i + c] >> 2);
    display_palette[i][0] = rgb[3 * i + 2];
    display_palette[i][1] = rgb[3 * i + 1];
    display_palette[i][2] = rgb[3 * i];
    display_palette[i][3] = 0;
  }
  load_vga_palette_and_present(0, 256, rgb);
}

// Waits for the frame's time, keeping the window and the network alive;
// false when a key was typed meanwhile.
bool wait_for_frame(int32_t until) {
  while (game_clock.load(std::memory_order_relaxed) < until) {
    service_platform_events(0);
    if (key_char_waiting()) return false;
    if (menu_services().receive_game_packets) menu_services().receive_game_packets();
  }
  return true;
}

void show_frame(int16_t tile) {
  const ClipBox all = whole_frame();
  screen_calls().draw_screen_tile(0, 0, 65536, CUTSCENE_TILE_ANGLE, tile, 0, 0, CUTSCENE_TILE_FLAGS, all.x1, all.y1,
                                  all.x2, all.y2);
  finish_frame();
}

// Frames 1 .. records - 1 at the type's pace, each followed by its cues.
void play_frames(uint8_t type, int16_t tile) {
  const uint32_t records = NumFrames();
  int32_t next = game_clock.load(std::memory_order_relaxed) + 10;
  for (uint32_t k = 1; k < records; ++k) {
    if (!wait_for_frame(next)) return;
    next += cutscene_frame_delay(type, game_settings.episode);
    if (!DrawFrame(static_cast<uint16_t>(k))) return;
    show_frame(tile);
    cue_cutscene_sounds(type, static_cast<int32_t>(k));
  }
}

}  // namespace

int32_t cutscene_frame_delay(uint8_t type, int32_t episode) {
  switch (type) {
    case 5: return 9;
    case 6: return 14;
    case 7: return 18;
    case 9: return 10;
    case 10: return 14;
    default: return episode == 1 ? 18 : 10;
  }
}

int16_t cutscene_tile(uint8_t type) { return static_cast<int16_t>(CUTSCENE_TILE_BASE - type); }

const uint8_t* cutscene_block() { return anim_block; }

// The steps follow one fixed order: queue, file, block, state, palette, frames, end.
void play_cutscene(const char* file_name, uint8_t type) {
  const int16_t tile = cutscene_tile(type);
  if (!continues_sequence(type)) flush_key_chars();
  service_platform_events(0);
  if (key_char_waiting()) {
    mixer_drop_all_voices();
    end_cutscene(tile);
    return;
  }
  // A missing file is no cut-scene at all: nothing to end.
  const int32_t handle = group_open_file(file_name, 0);
  if (handle < 0) return;
  AnimState* state = nullptr;
  const int32_t length = read_cutscene_file(handle, tile, type, &state);
  if (length < 0 || load_anm(state, anim_block + sizeof(AnimState), length) != 0) {
    end_cutscene(tile);
    return;
  }
  const SavedTile saved{tile_width[tile], tile_height[tile], tile_anim[tile], tile_pixels[tile]};
  tile_width[tile] = ANIM_HEIGHT;
  tile_height[tile] = ANIM_WIDTH;
  tile_anim[tile] = 0;
  tile_pixels[tile] = state->image;
  show_cutscene_palette(GetPalette());
  play_frames(type, tile);
  // The block may be purged once the cut-scene is over: the tile no longer
  // points into it.
  tile_width[tile] = saved.width;
  tile_height[tile] = saved.height;
  tile_anim[tile] = saved.anim;
  tile_pixels[tile] = saved.pixels;
  end_cutscene(tile);
}

}  // namespace tolmar
