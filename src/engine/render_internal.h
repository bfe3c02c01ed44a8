#pragma once
// For the renderer's own files only: the exact arithmetic helpers, the
// tile and shade look-ups every surface makes, and the per-column limit and
// occluder updates that the wall drawing applies.
#include <algorithm>
#include <cstdint>

#include "palette.h"
#include "pixel_loops.h"
#include "render_view.h"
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
// A shade row number kept inside the shade set.
inline int32_t shade_row_in_set(int32_t shade) {
  return std::clamp(shade, 0, std::max<int32_t>(shade_table_count - 1, 0));
}
// The shade row number of a surface at a depth scale: its shade plus the
// distance term, inside the shade set.
inline int32_t distance_shade_row(int32_t shade, int32_t scale, int32_t visibility) {
  int32_t d = static_cast<int32_t>((int64_t{scale} * visibility) >> 16) >> 8;
  return shade_row_in_set(shade + d);
}
// Visibility times the sector's falloff, when it has one.
inline int32_t with_falloff(int32_t visibility, uint8_t falloff) {
  if (falloff == 0) return visibility;
  return static_cast<int32_t>((int64_t{visibility} * ((falloff + 16) & 255)) >> 4);
}

// A colour mixed over the frame's colour through the translucency table, in
// the order translucency_reversed gives.
inline uint8_t mix_translucent(uint8_t frame_colour, uint8_t colour) {
  return translucency_reversed ? loop_translucency_table[colour * 256 + frame_colour]
                               : loop_translucency_table[frame_colour * 256 + colour];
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

// Where the columns of a surface may draw: row limits per view column, kept
// at an offset. The opaque pass draws inside its running limits, the masked
// pass inside the view window's start limits.
struct ColumnLimits {
  const int16_t* top;
  const int16_t* bottom;
  int32_t offset;
};
ColumnLimits view_limits();
ColumnLimits window_limits();

enum class ColumnMode { opaque, masked, translucent };

// The current surface's tile, set up once per run of columns.
struct ColumnSource {
  const uint8_t* pixels;
  const uint8_t* shades;
  int32_t width;
  int32_t height;
  bool width_is_power;
  int64_t reach;  // rows one column can address: 2^(32 - row shift)

  int32_t wrapped(int32_t c) const {
    if (width_is_power) return c & (width - 1);
    if (c >= 0 && c < width) return c;
    c %= width;
    return c < 0 ? c + width : c;
  }
};
ColumnSource column_source(int32_t tile, const uint8_t* pixels, const uint8_t* shades);
// The shade row of a column at its depth scale, for the surface state.
const uint8_t* column_shade_row(const ColumnSource& src, int32_t scale);

// One column ready to draw: rows ya..yb (inclusive), the texture column,
// the coordinate at ya, its step and the shade row. A bounded column's
// coordinate can reach past the tile's last byte, so it is read clamped.
struct ColumnJob {
  int32_t ya = 0;
  int32_t yb = -1;
  const uint8_t* column = nullptr;
  uint32_t v = 0;
  int32_t step = 0;
  const uint8_t* shade = nullptr;
  int32_t bytes_left = 0;  // bytes of the tile from the column's start
  bool bounded = false;
};

// Rows and texture of column x from the surface state; false when it has no
// rows. The shade row is left to the caller.
bool prepare_column(const ColumnSource& src, const ColumnLimits& limits, int32_t x, const int16_t* top,
                    const int16_t* bottom, const int32_t* scale, const int32_t* texture_column, ColumnJob& job);
// Rows from..to of the column through the mode's loop, the coordinate at
// `from` in job.v; job.v moves past them.
void draw_column_rows(ColumnJob& job, ColumnMode mode, int32_t x, int32_t from, int32_t to);

// Applies occluder i over columns lx..rx (inside its wall's columns) to a
// surface's rows: kind 0 empties them, kind 1 raises the tops to its saved
// rows, kind 2 lowers the bottoms to them.
template <class Row>
void apply_occluder(int32_t i, int32_t lx, int32_t rx, Row* top, Row* bottom) {
  const int32_t first = occluder_starts[i] - view_wall_x1[occluder_walls[i]];
  auto saved = [&](int32_t x) { return static_cast<Row>(occluder_rows[first + x]); };
  switch (occluder_kinds[i]) {
    case OCCLUDER_WHOLE:
      for (int32_t x = lx; x <= rx; ++x) bottom[x] = 0;
      break;
    case OCCLUDER_ABOVE:
      for (int32_t x = lx; x <= rx; ++x) top[x] = std::max(top[x], saved(x));
      break;
    case OCCLUDER_BELOW:
      for (int32_t x = lx; x <= rx; ++x) bottom[x] = std::min(bottom[x], saved(x));
      break;
    default:
      break;
  }
}

// Face sprites at this depth or nearer (or behind the eye's plane) are not drawn.
inline constexpr int32_t NEAREST_FACE_DEPTH = 1024;

// One sprite of the masked pass's drawing order, as each kind draws it.
struct SpriteJob {
  VisibleSprite& sprite;
  int32_t tile;      // the picture drawn, after its animation
  int32_t screen_x;  // view column << 8
  int32_t depth;
  int32_t xoff;  // the picture's centre offsets plus the sprite's own
  int32_t yoff;
};
// The kinds beyond face sprites; each answers whether it reached its drawing.
bool draw_wall_sprite(const SpriteJob& job);
bool draw_floor_sprite(const SpriteJob& job);
bool draw_voxel_sprite(const SpriteJob& job);
// A floor-aligned sprite's region between wall_top_row and wall_bottom_row
// over columns x1..x2 as row spans; row y from span_start_column[y] to x2.
void draw_floor_sprite_spans(int32_t x1, int32_t x2);
void draw_floor_sprite_span(int32_t x2, int32_t y);
// The surface state of an upright sprite picture spanning world heights
// z1 (top) to z2 (bottom); the texture hangs from z1, or from z2 when the
// picture is flipped vertically.
void set_upright_sprite_surface(const SpriteJob& job, int32_t z1, int32_t z2);
// Colour 255 transparent or, for a translucent sprite, mixed: the columns
// over lx..rx from the four work arrays.
void draw_sprite_columns(const SpriteJob& job, int32_t lx, int32_t rx);
// The world heights of an upright picture whose bottom (or centre) stands at
// z moved by `lift` height units.
struct PictureHeights {
  int32_t top;
  int32_t bottom;
};
PictureHeights upright_picture_heights(const SpriteJob& job, int32_t lift);

// Whether any column of x1..x2 has a top above its bottom.
template <class Row>
bool any_rows_between(int32_t x1, int32_t x2, const Row* top, const Row* bottom) {
  for (int32_t x = x1; x <= x2; ++x)
    if (top[x] < bottom[x]) return true;
  return false;
}

}  // namespace tolmar::render
