#pragma once
// The engine's exact integer maths: angles, the table square root and
// reciprocal, segment and ray intersections, rotation, the nearness test
// and the simulation's one random generator. Identical on every machine.
#include <bit>
#include <cstdint>

#include "tables.h"

namespace tolmar {

// Seed of engine_random; part of the synchronised game state.
extern uint32_t random_state;

// Low byte: input shift; high byte: output shift.
extern int16_t sqrt_shift_table[4352];
extern uint16_t sqrt_root_table[4096];

void build_sqrt_tables();

// floor(sqrt(n)), exact over the whole range.
uint32_t integer_sqrt(uint64_t n);

// floor(sqrt(n)) below 4096; above, one more at times, about 12 significant bits.
inline uint32_t table_sqrt(uint32_t n) {
  uint32_t s = static_cast<uint16_t>(n < (1u << 24) ? sqrt_shift_table[n >> 12]
                                                   : sqrt_shift_table[4096 + (n >> 24)]);
  return static_cast<uint32_t>(sqrt_root_table[n >> (s & 31)]) >> ((s >> 8) & 31);
}

// 0..2047; (0, 0) gives 0.
int32_t angle_of_vector(int32_t dx, int32_t dy);
// 0..65535.
int32_t engine_random();
// About 2^30 / a, from the float bits of a; negative a gives the complement.
// Inline: the sloped planes take one per pixel.
inline int32_t reciprocal_lookup(int32_t a) {
  uint32_t u = std::bit_cast<uint32_t>(static_cast<float>(a));
  int32_t e = reciprocal_table[(u >> 12) & 2047];
  return (e >> (((u + 0x800000u) >> 23) & 31)) ^ (a >> 31);
}

// Whether the segment p1-p2 crosses p3-p4 (meeting at p2 does not count);
// 1 and the crossing point with z interpolated, or 0.
int32_t intersect_segments(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                           int32_t x3, int32_t y3, int32_t x4, int32_t y4, int32_t* out_x,
                           int32_t* out_y, int32_t* out_z);
// The same for a ray from p1 along (vx, vy, vz), without a far limit.
int32_t intersect_ray_segment(int32_t x1, int32_t y1, int32_t z1, int32_t vx, int32_t vy,
                              int32_t vz, int32_t x3, int32_t y3, int32_t x4, int32_t y4,
                              int32_t* out_x, int32_t* out_y, int32_t* out_z);
void rotate_point_about(int32_t centre_x, int32_t centre_y, int32_t x, int32_t y, int32_t angle,
                        int32_t* out_x, int32_t* out_y);
// 0 when the segment misses the square of side 2 * distance around the
// point, else 1 when the point is in front of it (or on it), 2 when behind.
int32_t point_near_segment(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t distance);

}  // namespace tolmar
