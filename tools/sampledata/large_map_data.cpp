// A large map for measuring the renderer: a grid of square rooms, each its
// own sector and open to its neighbours through portals, with pillars where a
// room is left out, floors and ceilings at varied heights, some sloped floors,
// a quarter open to the sky, and a few hundred sprites of every kind.
#include "large_map_data.h"

#include <cstdint>

#include "map_writer.h"
#include "sample_tiles.h"

namespace sampledata {

namespace {

namespace st = tiles;

constexpr int32_t COLUMNS = 26;
constexpr int32_t ROWS = 20;
constexpr int32_t CELL = 1024;
constexpr int32_t EYE_HEIGHT = 9728;
constexpr int32_t SKY_HEIGHT = -49152;
constexpr int32_t START_COLUMN = 13;
constexpr int32_t START_ROW = 10;

// A fixed scramble of a cell's position: the same map on every run.
uint32_t cell_hash(int32_t i, int32_t j) {
  uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

bool is_pillar(int32_t i, int32_t j) {
  if (i == START_COLUMN && j == START_ROW) return false;
  return cell_hash(i, j) % 11 == 0;
}

bool under_sky(int32_t i, int32_t j) { return i < 9 && j < 7; }

int32_t floor_of(int32_t i, int32_t j) { return -static_cast<int32_t>(cell_hash(i, j) % 5) * 512; }

Surface ceiling_of(int32_t i, int32_t j) {
  if (under_sky(i, j)) return {SKY_HEIGHT, st::SKY_FIRST, SKY};
  int32_t extra = static_cast<int32_t>((cell_hash(i, j) >> 8) % 4) * 2048;
  return {floor_of(i, j) - 12288 - extra, st::CEILING_PLASTER};
}

bool sloped_cell(int32_t i, int32_t j) { return (i + 2 * j) % 7 == 3; }

Surface floor_surface(int32_t i, int32_t j) {
  Surface f{floor_of(i, j), static_cast<int16_t>((i + j) % 3 == 0 ? st::FLOOR_GRASS : st::FLOOR_TILES)};
  // The first wall of a box is its edge at y0: the floor tilts along y.
  if (sloped_cell(i, j)) {
    f.flags = SLOPED;
    f.slope = slope_for((cell_hash(i, j) & 1) ? 1024 : -1024, CELL);
  }
  return f;
}

int16_t wall_tile_of(int32_t i, int32_t j) {
  static constexpr int16_t tiles[] = {st::WALL_STONE, st::WALL_BRICK, st::WALL_PANEL};
  return tiles[(cell_hash(i, j) >> 4) % 3];
}

// One or two sprites in most rooms: lamps, trees, crates against a wall and
// decals on the floor.
void add_cell_sprites(MapBuilder& map, int sector, int32_t i, int32_t j) {
  uint32_t h = cell_hash(i, j) >> 3;
  if (h % 4 == 0 || sloped_cell(i, j)) return;
  int32_t x = i * CELL + CELL / 2, y = j * CELL + CELL / 2, z = floor_of(i, j);
  static constexpr int16_t face[] = {st::SPRITE_LAMP, st::SPRITE_TREE, st::SPRITE_SPIN};
  map.add_sprite(placed_sprite(sector, x - 256, y, z, face[h % 3], 0, 0));
  if (h % 5 < 2) {
    map.add_sprite(placed_sprite(sector, x + 256, y + 256, z, st::SPRITE_CRATE, 0x10, static_cast<int16_t>(h % 4 * 512)));
  }
  if (h % 7 < 2) map.add_sprite(placed_sprite(sector, x, y - 256, z - 16, st::SPRITE_DECAL, 0x20, 0));
}

}  // namespace

void add_large_map(GroupWriter& grp) {
  MapBuilder map;
  int start = 0;
  for (int32_t j = 0; j < ROWS; ++j) {
    for (int32_t i = 0; i < COLUMNS; ++i) {
      if (is_pillar(i, j)) continue;
      int s = map.add_sector({box(i * CELL, j * CELL, (i + 1) * CELL, (j + 1) * CELL)}, ceiling_of(i, j),
                             floor_surface(i, j), wall_tile_of(i, j));
      if (i == START_COLUMN && j == START_ROW) start = s;
      add_cell_sprites(map, s, i, j);
    }
  }
  map.set_start({START_COLUMN * CELL + CELL / 2, START_ROW * CELL + CELL / 2},
                floor_of(START_COLUMN, START_ROW) - EYE_HEIGHT, 0, static_cast<int16_t>(start));
  grp.add(LARGE_MAP, map.build());
}

}  // namespace sampledata
