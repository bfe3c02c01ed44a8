/*
 * Smooths listed world values by overwriting them in place for drawing and then putting them back.
 * Three parallel arrays hold each location's address, start value and exact value, and only
 * entries below interp_count are live. interp_update_all sets the start values, interp_apply saves
 * the exact values and writes the smoothed ones, and interp_restore must follow before anything
 * else reads or changes the world.
 */
#include "interpolation.h"

#include "engine/world.h"

namespace tolmar {

int32_t interp_count = 0;
int32_t* interp_targets[MAX_INTERPOLATIONS] = {};
int32_t interp_prev_values[MAX_INTERPOLATIONS] = {};
int32_t interp_saved_values[MAX_INTERPOLATIONS] = {};

namespace {

bool valid_wall(int32_t wall) { return wall >= 0 && wall < MAX_WALLS; }

void register_wall_point(int32_t wall) {
  if (!valid_wall(wall)) return;
  interp_register(&walls[wall].x);
  interp_register(&walls[wall].y);
}

}  // namespace

void interp_register(int32_t* location) {
  if (interp_count > MAX_INTERPOLATIONS - 1) return;
  // A location listed twice would have its smoothed value saved as exact, and interp_restore would
  // then leave that in the world.
  for (int32_t i = interp_count - 1; i >= 0; --i)
    if (interp_targets[i] == location) return;
  interp_targets[interp_count] = location;
  interp_prev_values[interp_count] = *location;
  interp_count++;
}

void interp_register_sector_walls(int16_t sprite) {
  if (sprite < 0 || sprite >= MAX_SPRITES) return;
  int16_t sector = sprites[sprite].sector_index;
  if (sector < 0 || sector >= MAX_SECTORS) return;
  const Sector& sec = sectors[sector];
  if (sec.wall_count < 1) return;
  for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
    if (!valid_wall(w)) return;
    register_wall_point(w);
    int32_t other = walls[w].other_wall;
    if (other < 0 || !valid_wall(other)) continue;
    register_wall_point(other);
    // Each wall stores its own copy of a corner, so both sides must be listed or they would draw
    // apart.
    register_wall_point(walls[other].next_point);
  }
}

void interp_unregister(int32_t* location) {
  for (int32_t j = interp_count - 1; j >= 0; --j) {
    // Going downward, the last entry moved into this place has already been examined.
    if (interp_targets[j] != location) continue;
    interp_count--;
    interp_targets[j] = interp_targets[interp_count];
    interp_prev_values[j] = interp_prev_values[interp_count];
    interp_saved_values[j] = interp_saved_values[interp_count];
  }
}

void interp_update_all() {
  for (int32_t i = 0; i < interp_count; ++i) interp_prev_values[i] = *interp_targets[i];
}

void interp_save_all() {
  for (int32_t i = 0; i < interp_count; ++i) interp_saved_values[i] = *interp_targets[i];
}

void interp_apply(int32_t fraction) {
  for (int32_t i = interp_count - 1; i >= 0; --i) {
    int32_t v = *interp_targets[i];
    interp_saved_values[i] = v;
    // Differences and sums wrap in 32 bits, as the world values do.
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(v) - static_cast<uint32_t>(interp_prev_values[i]));
    // With start 100, current 200 and fraction 32768 the step is 100 x 32768 >> 16 = 50, giving
    // 150. The product needs 64 bits.
    int64_t step = (static_cast<int64_t>(d) * fraction) >> 16;
    *interp_targets[i] =
        static_cast<int32_t>(static_cast<uint32_t>(interp_prev_values[i]) + static_cast<uint32_t>(step));
  }
}

void interp_restore() {
  for (int32_t i = 0; i < interp_count; ++i) *interp_targets[i] = interp_saved_values[i];
}

}  // namespace tolmar
