/*
 * Gives the engine its integer geometry: roots, angles, random numbers, line crossings, rotation
 * and a box-against-segment test. Fractions are carried as scaled integers and shifted back down,
 * so equal inputs and tables give equal results. The square root tables hold nothing useful until
 * build_sqrt_tables has run, and random_state is the one value that carries over from call to
 * call.
 */
#include "engine_math.h"

#include <bit>
#include <cstdlib>

#include "tables.h"

namespace tolmar {

uint32_t random_state;
int16_t sqrt_shift_table[4352];
uint16_t sqrt_root_table[4096];

namespace {

// k = 0 for 0, else floor(log4(i)) + 1.
int32_t log4_class(int32_t i) {
  // Counts base-4 digits: 5 becomes 1, then 0, giving 2.
  int32_t k = 0;
  while (i > 0) {
    ++k;
    i >>= 2;
  }
  return k;
}

// Widening first keeps the magnitude of the lowest 32-bit value, which has no positive 32-bit
// counterpart.
int64_t magnitude(int32_t v) { return std::llabs(static_cast<int64_t>(v)); }

int32_t scaled(int32_t base, int32_t delta, int64_t t, int32_t shift) {
  return base + static_cast<int32_t>((static_cast<int64_t>(delta) * t) >> shift);
}

}  // namespace

uint32_t integer_sqrt(uint64_t n) {
  uint64_t r = 0;
  // Settles one binary digit of the root per step, from the highest down, and so rounds down: 10
  // gives 3.
  for (uint64_t bit = uint64_t{1} << 62; bit != 0; bit >>= 2) {
    if (n >= r + bit) {
      n -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
  }
  return static_cast<uint32_t>(r);
}

void build_sqrt_tables() {
  for (int32_t i = 0; i < 4096; ++i) {
    int32_t k = log4_class(i);
    // Packs two numbers, 10 - k in the high byte and 2 * k in the low one; i = 5 has k = 2 and
    // stores 2052.
    sqrt_shift_table[i] = static_cast<int16_t>((10 - k) * 256 + 2 * k);
    // The added 2^17 takes the root at i + 1/2, the middle of the entry's range; the last entry is
    // 65530, which still fits 16 bits.
    sqrt_root_table[i] = static_cast<uint16_t>(2 * integer_sqrt(uint64_t(i) * (1u << 18) + (1u << 17)));
  }
  for (int32_t i = 0; i < 256; ++i) {
    int32_t k = log4_class(i);
    sqrt_shift_table[4096 + i] = static_cast<int16_t>((4 - k) * 256 + 2 * k + 12);
  }
}

int32_t angle_of_vector(int32_t x, int32_t y) {
  // A full turn is 2048. Axes and diagonals are answered exactly here, which also keeps zero
  // divisors from the code below.
  if (x == 0) return y == 0 ? 0 : (y < 0 ? 1536 : 512);
  if (y == 0) return x < 0 ? 1024 : 0;
  if (x == y) return y < 0 ? 1280 : 256;
  if (x == -y) return x > 0 ? 1792 : 768;
  // Dividing by the longer component keeps q within -159..159, and with it the table index within
  // 481..799.
  if (magnitude(x) > magnitude(y)) {
    int64_t q = (160 * static_cast<int64_t>(y)) / x;
    return ((atan_table[640 + q] >> 6) + (x < 0 ? 1024 : 0)) & 2047;
  }
  int64_t q = (160 * static_cast<int64_t>(x)) / y;
  return 512 + (atan_table[640 - q] >> 6) + (y < 0 ? 1024 : 0);
}

int32_t engine_random() {
  // The product wraps at 32 bits by design, and only the upper half is returned, so results run
  // from 0 to 65535. From state 0 the first two are 0 and 420.
  random_state = random_state * 27584621u + 1u;
  return static_cast<int32_t>(random_state >> 16);
}

int32_t intersect_segments(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                           int32_t x3, int32_t y3, int32_t x4, int32_t y4, int32_t* out_x,
                           int32_t* out_y, int32_t* out_z) {
  int32_t x21 = x2 - x1, y21 = y2 - y1;
  int32_t bot = (y3 - y4) * x21 - (x3 - x4) * y21;
  int32_t topt = (y3 - y4) * (x3 - x1) - (x3 - x4) * (y3 - y1);
  int32_t topu = (y3 - y1) * x21 - (x3 - x1) * y21;
  // Parallel segments count as a miss, even when they overlap.
  if (bot == 0) return 0;
  if (bot > 0) {
    // Each segment includes its start but not its far end, so a crossing at a shared corner is not
    // counted for both neighbours in a chain.
    if (topt < 0 || topt >= bot || topu < 0 || topu >= bot) return 0;
  } else if (topt > 0 || topt <= bot || topu > 0 || topu <= bot) {
    return 0;
  }
  // Both values have the same sign here, so their magnitudes give the fraction along the first
  // segment in 2^24ths.
  int64_t t = (magnitude(topt) << 24) / magnitude(bot);
  *out_x = scaled(x1, x21, t, 24);
  *out_y = scaled(y1, y21, t, 24);
  *out_z = scaled(z1, z2 - z1, t, 24);
  return 1;
}

int32_t intersect_ray_segment(int32_t x1, int32_t y1, int32_t z1, int32_t vx, int32_t vy,
                              int32_t vz, int32_t x3, int32_t y3, int32_t x4, int32_t y4,
                              int32_t* out_x, int32_t* out_y, int32_t* out_z) {
  int32_t bot = vx * (y3 - y4) - vy * (x3 - x4);
  int32_t topt = (y3 - y4) * (x3 - x1) - (x3 - x4) * (y3 - y1);
  int32_t topu = (y3 - y1) * vx - (x3 - x1) * vy;
  if (bot == 0) return 0;
  if (bot > 0) {
    // topt has no upper limit, unlike in intersect_segments: the ray runs on past the length of
    // its vector.
    if (topt < 0 || topu < 0 || topu >= bot) return 0;
  } else if (topt > 0 || topu > 0 || topu <= bot) {
    return 0;
  }
  // Kept as a signed 32-bit value on purpose: far hits wrap as they always have.
  int32_t t = static_cast<int32_t>((magnitude(topt) << 16) / magnitude(bot));
  *out_x = scaled(x1, vx, t, 16);
  *out_y = scaled(y1, vy, t, 16);
  *out_z = scaled(z1, vz, t, 16);
  return 1;
}

void rotate_point_about(int32_t cx, int32_t cy, int32_t x, int32_t y, int32_t angle,
                        int32_t* out_x, int32_t* out_y) {
  // A quarter turn ahead in the sine table is the cosine; the mask wraps negative angles too.
  int64_t c = sine_by_angle[(angle + 512) & 2047];
  int64_t s = sine_by_angle[angle & 2047];
  int64_t dx = x - cx, dy = y - cy;
  *out_x = cx + static_cast<int32_t>((c * dx - s * dy) >> 14);
  *out_y = cy + static_cast<int32_t>((c * dy + s * dx) >> 14);
}

int32_t point_near_segment(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t d) {
  int32_t r = d * 2;
  // Shifts the segment so that the box around the point spans 0 to r on both axes.
  int32_t a1 = x1 + d - x, b1 = y1 + d - y;
  int32_t a2 = x2 + d - x, b2 = y2 + d - y;
  if ((a1 < 0 && a2 < 0) || (b1 < 0 && b2 < 0)) return 0;
  if ((a1 >= r && a2 >= r) || (b1 >= r && b2 >= r)) return 0;
  int32_t dx = a2 - a1, dy = b2 - b1;
  // Picks the side of the line the point is on, then tests the box corner nearest the line. The
  // result is 1 in front or on the line, 2 behind, 0 when that corner does not reach across.
  if (dx * (d - b1) >= dy * (d - a1)) {
    int32_t p = dx * (dx > 0 ? -b1 : r - b1);
    int32_t q = dy * (dy > 0 ? r - a1 : -a1);
    return p < q ? 1 : 0;
  }
  int32_t p = dx * (dx > 0 ? r - b1 : -b1);
  int32_t q = dy * (dy > 0 ? -a1 : r - a1);
  return p >= q ? 2 : 0;
}

}  // namespace tolmar
