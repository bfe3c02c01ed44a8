#pragma once
// Smooth drawing of moving level geometry between ticks. The list holds up to
// 2048 locations of world values (wall points, floor and ceiling heights,
// animated values). Every tick records each one's start value; a frame shows
// each at its fraction between start and current value and then puts the
// exact values back, so game logic never sees a smoothed value. Sprites are
// not listed: their start positions are the prev_ fields of their records.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAX_INTERPOLATIONS = 2048;

extern int32_t interp_count;
extern int32_t* interp_targets[MAX_INTERPOLATIONS];
extern int32_t interp_prev_values[MAX_INTERPOLATIONS];
extern int32_t interp_saved_values[MAX_INTERPOLATIONS];

// Adds the location with its current value as start value; nothing when the
// list is full or holds it already.
void interp_register(int32_t* location);
// Registers the wall points of the sprite's sector and, for each two-sided
// wall, the two points of the walls on the other side that share its corners.
void interp_register_sector_walls(int16_t sprite);
// Removes the location if present; the last entry moves into its place.
void interp_unregister(int32_t* location);
void interp_update_all();
void interp_save_all();
// Fraction in 16.16 (0..65536): each location becomes start + (current -
// start) x fraction, rounded toward minus infinity. Saves the exact values.
void interp_apply(int32_t fraction);
void interp_restore();

}  // namespace tolmar
