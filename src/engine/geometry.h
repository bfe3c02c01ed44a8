#pragma once
// Sector geometry over the world arrays: which sector holds a point, the
// height of a (sloped) floor or ceiling at a point, neighbours by height and
// the nearness of a point to a wall. Main thread only.
#include <cstdint>

namespace tolmar {

// 1 inside, 0 outside, -1 for a sector number outside 0..sector_count-1.
int32_t point_in_sector(int32_t x, int32_t y, int16_t sector);
// Keeps the sector when it holds the point, else tries its neighbours, then
// every sector from the last down; -1 when none holds it.
void find_sector_of_point(int32_t x, int32_t y, int16_t* sector);

int32_t ceiling_z_at(int16_t sector, int32_t x, int32_t y);
int32_t floor_z_at(int16_t sector, int32_t x, int32_t y);
void ceiling_and_floor_z_at(int16_t sector, int32_t x, int32_t y, int32_t* ceiling_z,
                            int32_t* floor_z);
void align_ceiling_to_point(int16_t sector, int32_t x, int32_t y, int32_t z);
void align_floor_to_point(int16_t sector, int32_t x, int32_t y, int32_t z);

enum class HeightOf : int32_t { ceilings = 0, floors = 1 };
enum class HeightDirection : int32_t { next_above = 0, next_below = 1 };
// The neighbour whose stored floor or ceiling height is the nearest strictly
// below (greater z) or above z; -1 when none.
int16_t find_neighbour_sector_by_height(int16_t sector, int32_t z, HeightOf which,
                                        HeightDirection direction);

// point_near_segment over the wall's start and its next point's start.
int32_t point_near_wall(int32_t x, int32_t y, int16_t wall, int32_t distance);

}  // namespace tolmar
