#pragma once
// The shapes a sprite takes for collision, probes and hit rays: its vertical
// extent, the segment of a wall-aligned sprite and the four corners of a
// floor-aligned one. Exact integers, identical on every machine.
#include <cstdint>

#include "tables.h"
#include "world.h"

namespace tolmar {

inline int32_t sine_at(int32_t angle) { return sine_by_angle[angle & (FULL_TURN - 1)]; }
inline int32_t cosine_at(int32_t angle) { return sine_by_angle[(angle + 512) & (FULL_TURN - 1)]; }

// 32-bit wrapping absolute value, as the engine's comparisons take it.
inline int32_t wrap_abs(int32_t v) { return v < 0 ? -v : v; }

// The sprite's picture, with a number outside the tile range read as tile 0
// so that game code that stores an odd picture cannot index past the tables.
int32_t sprite_tile(const SpriteRecord& sp);

// Bottom and top z of the picture (top above bottom, so top <= bottom).
struct SpriteExtent {
  int32_t bottom;
  int32_t top;
};
SpriteExtent sprite_vertical_extent(const SpriteRecord& sp);

struct Segment {
  int32_t x1, y1, x2, y2;
};
// The horizontal segment a wall-aligned sprite stands on.
Segment wall_sprite_segment(const SpriteRecord& sp);

// Corners 0..3 of a floor-aligned sprite, in order around the rectangle.
struct Quad {
  int32_t x[4];
  int32_t y[4];
};
Quad floor_sprite_corners(const SpriteRecord& sp);

// Whether (0, 0) lies inside the quadrilateral, by the crossing count.
bool origin_inside_quad(const Quad& q);

// A one-sided floor sprite counts only from the side its y-flip bit names.
bool floor_sprite_faces(const SpriteRecord& sp, int32_t z);

}  // namespace tolmar
