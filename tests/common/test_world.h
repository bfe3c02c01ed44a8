#pragma once
// Builds small worlds straight into the engine's arrays for the tests.
#include <cstdint>
#include <utility>
#include <vector>

namespace testworld {

using Point = std::pair<int32_t, int32_t>;
using Loop = std::vector<Point>;

// Sine, arctangent and reciprocal tables from their definitions, and the
// square-root tables; what start-up loads or builds.
void fill_engine_tables();

// No sectors, no walls, every sprite slot free.
void clear_world();

// Appends a sector; the first loop is its outline (interior on the left of
// each wall when y grows upward), the others are holes in the opposite turn.
int16_t add_sector(const std::vector<Loop>& loops, int32_t ceiling_z, int32_t floor_z);

// Joins every pair of walls that run between the same two points in
// opposite directions into a portal.
void join_portals();

// A sprite put on the lists of its sector and status, its record cleared
// but for those, its place and picture, owned by nothing (-1); -1 when no
// slot is free. The caller sets whatever else it needs.
int16_t add_sprite(int16_t sector, int16_t status, int32_t x, int32_t y, int32_t z, int16_t picture);

// Two squares side by side: sector 0 is (0,0)-(1024,1024), sector 1 is
// (1024,0)-(2048,1024), joined by a portal along x = 1024.
void build_two_rooms();

// A sprite list from its head, at most one entry more than there are slots.
std::vector<int16_t> sector_list(int32_t n);
std::vector<int16_t> status_list(int32_t n);

}  // namespace testworld
