#pragma once
// Tiles: every picture the engine draws. Headers come from the art files
// once at start-up; pixels are read into the cache when first drawn.
#include <cstdint>

#include "art_format.h"

namespace tolmar {

inline constexpr uint8_t TILE_LOCK_ON_DEMAND = 199;
inline constexpr uint8_t TILE_LOCK_FIXED = 255;

// Tile animation word: bits 0..5 frame count, 6..7 kind, 8..15 and 16..23
// signed centre offsets, 24..27 clock shift.
enum class TileAnimKind : int32_t { none = 0, oscillating = 1, forward = 2, backward = 3 };
inline constexpr int32_t anim_frame_count(int32_t word) { return word & 63; }
inline constexpr TileAnimKind anim_kind(int32_t word) { return static_cast<TileAnimKind>((word >> 6) & 3); }
inline constexpr int32_t anim_offset_x(int32_t word) { return static_cast<int8_t>((word >> 8) & 0xff); }
inline constexpr int32_t anim_offset_y(int32_t word) { return static_cast<int8_t>((word >> 16) & 0xff); }
inline constexpr int32_t anim_speed(int32_t word) { return (word >> 24) & 15; }

extern int16_t tile_width[MAX_TILES];
extern int16_t tile_height[MAX_TILES];
extern int32_t tile_anim[MAX_TILES];
extern uint8_t* tile_pixels[MAX_TILES];  // column-major: pixel (x, y) at x * height + y
extern uint8_t tile_lock[MAX_TILES];
extern uint8_t tile_file_number[MAX_TILES];
extern int32_t tile_file_offset[MAX_TILES];
extern uint8_t tile_size_log2[MAX_TILES];  // low nibble width class, high nibble height class
extern uint8_t tiles_drawn_bits[MAX_TILES / 8];

inline constexpr int32_t ART_FILE_NAME_SIZE = 128;
extern char art_file_name[ART_FILE_NAME_SIZE];
extern int32_t art_file_count;
extern int32_t art_file_handle;
extern int32_t open_art_file_number;
extern int32_t art_file_position;
extern uint8_t* art_cache_memory;
extern int32_t art_cache_size;
extern int32_t art_tiles_total;
extern uint8_t tile_load_trace;

// The game clock as latched at the start of the current view.
extern int32_t view_clock;

// Reads every art file's header; 0, or -1 for a bad art file (refused with a
// message; the files before it stay loaded) or when no cache block could be had.
int32_t load_art_files(const char* name_template);
void cache_tile_pixels(int32_t tile);
int32_t tile_animation_offset(int32_t tile);
uint8_t* make_fixed_tile(int32_t tile, int32_t width, int32_t height);
void copy_tile_rectangle(int32_t src_tile, int32_t src_x, int32_t src_y, int32_t width, int32_t height,
                         int32_t dst_tile, int32_t dst_x, int32_t dst_y);
void transpose_square_tile(int32_t tile);
// Closes the open art file and gives the cache block back (engine shut-down).
void release_art_files();

// Size class of one dimension: the largest k in 1..15 with v >= 2^k, 1 below 4.
int32_t tile_size_class(int32_t v);

}  // namespace tolmar
