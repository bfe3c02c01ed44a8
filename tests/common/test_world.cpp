/*
 * Computes the engine's lookup tables and lays out sectors, walls and sprites directly in its
 * global arrays. A world starts with clear_world(), then add_sector() for each room, and
 * join_portals() once all walls stand, since it compares every pair. Sprites go through the
 * engine's own allocation, and the list functions copy its chains out for checking.
 */
#include "test_world.h"

#include <cmath>
#include <numbers>

#include "engine/engine_math.h"
#include "engine/tables.h"
#include "engine/world.h"

using namespace tolmar;

namespace testworld {

void fill_engine_tables() {
  for (int i = 0; i < 2048; ++i) {
    // A full turn is 2048 steps, so entry 512, a quarter turn, holds 16384.
    sine_by_angle[i] = static_cast<int16_t>(std::lround(16384 * std::sin(i * std::numbers::pi / 1024)));
    reciprocal_table[i] = static_cast<int32_t>((int64_t{1} << 41) / (2048 + i));
  }
  // atan(q / 160) in angle units times 64 at 640 + q; the file holds the
  // first half and the other half mirrors it.
  for (int j = 0; j < 640; ++j) {
    // The half step puts zero between entries 639 (q = -0.5) and 640, so negation mirrors exactly.
    double q = j - 639.5;
    atan_table[j] = static_cast<int16_t>(std::lround(std::atan(q / 160) * 1024 / std::numbers::pi * 64));
    atan_table[1279 - j] = static_cast<int16_t>(-atan_table[j]);
  }
  build_sqrt_tables();
}

void clear_world() {
  // Old records may stay, as add_sector() clears each sector and wall it takes.
  sector_count = 0;
  wall_count_total = 0;
  reset_sprite_lists();
}

int16_t add_sector(const std::vector<Loop>& loops, int32_t ceiling_z, int32_t floor_z) {
  int16_t s = sector_count++;
  Sector& sec = sectors[s];
  sec = Sector{};
  sec.first_wall = wall_count_total;
  sec.ceiling_height = ceiling_z;
  sec.floor_height = floor_z;
  for (const Loop& loop : loops) {
    int16_t start = wall_count_total;
    for (size_t i = 0; i < loop.size(); ++i) {
      Wall& w = walls[wall_count_total] = Wall{};
      w.x = loop[i].first;
      w.y = loop[i].second;
      // The last wall closes its own loop: four points from wall 4 link 4, 5, 6, 7 and back to 4.
      w.next_point = static_cast<int16_t>(i + 1 < loop.size() ? wall_count_total + 1 : start);
      w.other_wall = -1;
      w.other_sector = -1;
      w.xrepeat = w.yrepeat = 8;
      ++wall_count_total;
    }
  }
  sec.wall_count = static_cast<int16_t>(wall_count_total - sec.first_wall);
  return s;
}

void join_portals() {
  std::vector<int16_t> owner(wall_count_total);
  for (int16_t s = 0; s < sector_count; ++s) {
    for (int i = 0; i < sectors[s].wall_count; ++i) owner[sectors[s].first_wall + i] = s;
  }
  for (int a = 0; a < wall_count_total; ++a) {
    const Wall& wa = walls[a];
    const Wall& ea = walls[wa.next_point];
    for (int b = 0; b < wall_count_total; ++b) {
      const Wall& wb = walls[b];
      const Wall& eb = walls[wb.next_point];
      // In build_two_rooms() wall 1 runs (1024,0) to (1024,1024) and wall 7 runs back, so they
      // match. Each pass sets only side a; b gets its link when the outer loop reaches it.
      if (a != b && wa.x == eb.x && wa.y == eb.y && ea.x == wb.x && ea.y == wb.y) {
        walls[a].other_wall = static_cast<int16_t>(b);
        walls[a].other_sector = owner[b];
      }
    }
  }
}

int16_t add_sprite(int16_t sector, int16_t status, int32_t x, int32_t y, int32_t z, int16_t picture) {
  int16_t i = allocate_sprite(sector, status);
  if (i < 0) return i;
  SpriteRecord& s = sprites[i];
  // This also wipes the sector and status, which must be set again to agree with the lists.
  s = SpriteRecord{};
  s.sector_index = sector;
  s.statnum = status;
  s.x = x;
  s.y = y;
  s.z = z;
  s.picnum = picture;
  s.owner_sprite = -1;
  return i;
}

void build_two_rooms() {
  clear_world();
  add_sector({{{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}}, -8192, 0);
  add_sector({{{1024, 0}, {2048, 0}, {2048, 1024}, {1024, 1024}}}, -8192, 1024);
  join_portals();
}

namespace {
std::vector<int16_t> walk(const int16_t* head, const int16_t* next, int32_t n) {
  std::vector<int16_t> out;
  // The size limit ends the walk even if a damaged list loops.
  for (int16_t s = head[n]; s >= 0 && out.size() <= MAX_SPRITES; s = next[s]) out.push_back(s);
  return out;
}
}  // namespace

std::vector<int16_t> sector_list(int32_t n) { return walk(sector_list_head, sector_list_next, n); }
std::vector<int16_t> status_list(int32_t n) { return walk(status_list_head, status_list_next, n); }

}  // namespace testworld
