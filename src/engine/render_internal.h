#pragma once
// For the renderer's own files only: the exact arithmetic helpers, the
// tile and shade look-ups every surface makes, and the per-column limit and
// occluder updates that the wall drawing applies.
#include <algorithm>
#include <cstdint>

#include "palette.h"
#include "tiles.h"

namespace tolmar::render {

// A 64-bit product shifted right, kept as 32 bits.
inline int32_t mul_shr(int64_t a, int64_t b, int32_t shift) { return static_cast<int32_t>((a * b) >> shift); }

// A 32-bit left shift that wraps; the count is taken modulo 32.
inline int32_t shl32(int32_t v, int32_t shift) {
  return static_cast<int32_t>(static_cast<uint32_t>(v) << (shift & 31));
}

// Left for a positive count, right for a negative one: texture scales whose
// tiles are larger than the plane's unit step the other way.
inline int32_t shift_either(int32_t v, int32_t shift) {
  return shift >= 0 ? shl32(v, shift) : v >> std::min(-shift, 31);
}

inline int32_t wrap_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The tile of a picture number: 0 for numbers outside the tile table.
inline int32_t picture_tile(int32_t picnum) {
  return static_cast<uint32_t>(static_cast<uint16_t>(picnum)) >= static_cast<uint32_t>(MAX_TILES) ? 0 : picnum;
}
// The tile advanced by its animation at view_clock; a frame beyond the tile
// table keeps the first frame.
int32_t animated_tile(int32_t tile);
// Keeps the tile in the cache for this frame and marks it drawn.
void pin_tile(int32_t tile);
inline bool tile_has_pixels(int32_t tile) { return tile_width[tile] > 0 && tile_height[tile] > 0; }
// The tile's pixels, read in when absent; null when it has none.
const uint8_t* loaded_tile_pixels(int32_t tile);
// log2 of a tile side as the span loops address it: the size class, but 0
// for a side of one texel so that no read leaves the tile.
int32_t span_bits(int32_t side, int32_t size_class);
inline int32_t width_class(int32_t tile) { return tile_size_log2[tile] & 15; }
inline int32_t height_class(int32_t tile) { return tile_size_log2[tile] >> 4; }
// ceil(log2(height)) as the column loops address it.
inline int32_t height_bits_rounded_up(int32_t tile) {
  int32_t k = height_class(tile);
  return k + (tile_height[tile] != (1 << k) ? 1 : 0);
}

// The shade set of a remap, or set 0 when that remap has none; null when
// no palette is loaded.
inline const uint8_t* shade_set(int32_t remap) {
  const uint8_t* set = shade_tables[remap & 255];
  return set ? set : shade_tables[0];
}
// The shade row number of a surface at a depth scale: its shade plus the
// distance term, inside the shade set.
inline int32_t distance_shade_row(int32_t shade, int32_t scale, int32_t visibility) {
  int32_t d = static_cast<int32_t>((int64_t{scale} * visibility) >> 16) >> 8;
  return std::clamp(shade + d, 0, std::max<int32_t>(shade_table_count - 1, 0));
}
// Visibility times the sector's falloff, when it has one.
inline int32_t with_falloff(int32_t visibility, uint8_t falloff) {
  if (falloff == 0) return visibility;
  return static_cast<int32_t>((int64_t{visibility} * ((falloff + 16) & 255)) >> 4);
}

// A sloped plane: its hinge (the first point of its sector's first wall) and
// its height change per unit of x and y, scaled as the plane drawing uses it.
struct SlopePlane {
  int32_t wx, wy;  // the hinge point
  int32_t dx, dy;  // the first wall's direction
  int32_t length;  // its table length
  int32_t a, b;    // height change along y and x
  int32_t base;    // the stored height
  int32_t slope;
};
SlopePlane slope_plane_of(int32_t sector, bool floor);
// The plane's height less eye_z, times 256, at a point.
int32_t height_from_eye(const SlopePlane& plane, int32_t x, int32_t y);

// Per-column limits and occluders of the view being drawn.
bool column_has_rows(int32_t x);
// Whether any column of x1..x2 has rows left (x2 tested first).
bool columns_have_rows(int32_t x1, int32_t x2);
void close_columns(int32_t x1, int32_t x2);
// Open columns take the row as their new top when it is lower down.
void raise_column_tops(int32_t x1, int32_t x2, const int16_t* rows);
void lower_column_bottoms(int32_t x1, int32_t x2, const int16_t* rows);
void add_whole_occluder(int32_t view_wall);
// Saves the view wall's column limits (tops for OCCLUDER_ABOVE, bottoms for
// OCCLUDER_BELOW) when the tables have room.
void save_row_occluder(int32_t view_wall, uint8_t kind);
// Whether the sector has been scanned in this view.
bool sector_reached(int32_t sector);

}  // namespace tolmar::render
