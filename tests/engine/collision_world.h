#pragma once
// Small worlds for the movement and probe tests: rooms in a row joined by
// portals, and sprites with a known picture size.
#include <cstdint>

#include "engine/tiles.h"
#include "engine/world.h"
#include "test_world.h"

namespace collisionworld {

// A 64x64 picture with no offsets: at repeat 8 a face sprite is 2048 tall.
inline constexpr int16_t PICTURE = 40;
inline constexpr int32_t ROOM = 1024;

inline void set_picture(int16_t tile, int16_t width, int16_t height, int32_t anim = 0) {
  tolmar::tile_width[tile] = width;
  tolmar::tile_height[tile] = height;
  tolmar::tile_anim[tile] = anim;
}

// Rooms 0..count-1, each ROOM square, in a row along +x, ceilings at
// `ceiling_z` and floors at 0, every shared edge a portal. Walls of room i
// are 4i (along +x at y = 0), 4i+1 (east), 4i+2 (north), 4i+3 (west).
inline void build_row(int32_t count, int32_t ceiling_z = -65536) {
  testworld::clear_world();
  for (int32_t i = 0; i < count; ++i) {
    int32_t x0 = i * ROOM, x1 = x0 + ROOM;
    testworld::add_sector({{{x0, 0}, {x1, 0}, {x1, ROOM}, {x0, ROOM}}}, ceiling_z, 0);
  }
  testworld::join_portals();
  set_picture(PICTURE, 64, 64);
}

inline int16_t east_wall(int32_t room) { return static_cast<int16_t>(4 * room + 1); }
inline int16_t west_wall(int32_t room) { return static_cast<int16_t>(4 * room + 3); }

inline int16_t add_sprite(int16_t sector, int32_t x, int32_t y, int32_t z, uint16_t cstat,
                          int16_t angle = 0, uint8_t repeat = 8) {
  int16_t i = testworld::add_sprite(sector, 0, x, y, z, PICTURE);
  tolmar::SpriteRecord& sp = tolmar::sprites[i];
  sp.cstat = cstat;
  sp.xrepeat = repeat;
  sp.yrepeat = repeat;
  sp.clipdist = 16;
  sp.ang = angle;
  return i;
}

}  // namespace collisionworld
