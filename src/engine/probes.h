#pragma once
// World queries of every tick: the floor and ceiling around a point, line of
// sight, the hit ray of a shot and the search for tagged things ahead. Each
// walks the sectors reached through portals with the clip_sectors work list.
// Main thread only, integer-exact.
#include <cstdint>

namespace tolmar {

// Where a hit ray's search starts: nothing nearer found yet.
inline constexpr int32_t HIT_RAY_START = 536870911;

// Which tags find_tagged_target counts.
inline constexpr int32_t TAG_LOW = 1;
inline constexpr int32_t TAG_HIGH = 2;
inline constexpr int32_t TAG_BOTH = 3;

// The ceiling and floor z around (x, y) within walldist, and what they are:
// HIT_SECTOR + sector or HIT_SPRITE + sprite as positive words, -1 for none.
void probe_floor_and_ceiling(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t* ceiling_z,
                             int32_t* ceiling_hit, int32_t* floor_z, int32_t* floor_hit,
                             int32_t walldist, uint32_t cliptype);

// 1 when the second point can be seen from the first, else 0.
int32_t test_line_of_sight(int32_t x1, int32_t y1, int32_t z1, int16_t sector1, int32_t x2, int32_t y2,
                           int32_t z2, int16_t sector2);

// What a shot from (x, y, z) along (vx, vy, vz) meets first. The hit numbers
// are -1 where nothing of that kind was hit; hit x and y stay at
// HIT_RAY_START when nothing was, and hit z keeps the caller's value until
// something is. 0, or -1 for a negative sector.
int32_t cast_hit_ray(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t vx, int32_t vy, int32_t vz,
                     int16_t* hit_sector, int16_t* hit_wall, int16_t* hit_sprite, int32_t* hit_x,
                     int32_t* hit_y, int32_t* hit_z, uint32_t cliptype);

// The nearest tagged sector, wall and sprite along the angle within range
// (-1 each when none) and the distance along the facing to the last found.
void find_tagged_target(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t angle,
                        int16_t* found_sector, int16_t* found_wall, int16_t* found_sprite,
                        int32_t* distance, int32_t range, uint8_t selector);

}  // namespace tolmar
