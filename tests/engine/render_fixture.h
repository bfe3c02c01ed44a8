#pragma once
// Views of small worlds built in the test: the sample engine in a 320 x 200
// frame, every shade row of set 0 showing texels as they are and no distance
// shading, so that each surface shows the one colour of its tile.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/palette.h"
#include "engine/render_settings.h"
#include "engine/render_view.h"
#include "engine/render_walls.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "engine/world.h"
#include "engine_fixture.h"
#include "test_world.h"

namespace rendertest {

// Colours of the solid test tiles, and the frame's colour before a view.
inline constexpr uint8_t CLEAR = 250;
inline constexpr uint8_t CEILING = 10;
inline constexpr uint8_t FLOOR = 20;
inline constexpr uint8_t WALL = 30;
inline constexpr uint8_t FLOOR_BEYOND = 40;
inline constexpr uint8_t DOOR = 50;
inline constexpr int16_t FIRST_TEST_TILE = 6000;

class RenderTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    start_sample_engine(1, 320, 200);
    for (int32_t row = 0; row < tolmar::shade_table_count; ++row)
      for (int32_t c = 0; c < 256; ++c) tolmar::shade_tables[0][row * 256 + c] = static_cast<uint8_t>(c);
    tolmar::distance_shading = 0;
    tolmar::sky_distance_shading = 0;
    testworld::clear_world();
  }

  // A tile of one colour; its number is FIRST_TEST_TILE + the colour.
  static int16_t solid_tile(uint8_t colour, int32_t width = 64, int32_t height = 64) {
    int16_t tile = static_cast<int16_t>(FIRST_TEST_TILE + colour);
    uint8_t* p = tolmar::make_fixed_tile(tile, width, height);
    std::memset(p, colour, static_cast<size_t>(width) * height);
    return tile;
  }

  // Every wall of the sector, its ceiling and its floor in their colours.
  static void paint_sector(int16_t s, uint8_t ceiling, uint8_t floor, uint8_t wall) {
    tolmar::Sector& sec = tolmar::sectors[s];
    sec.ceiling_tile = solid_tile(ceiling);
    sec.floor_tile = solid_tile(floor);
    for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) tolmar::walls[w].picnum = solid_tile(wall);
  }

  static int16_t box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ceiling_z, int32_t floor_z) {
    return testworld::add_sector({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}, ceiling_z, floor_z);
  }

  // The wall of sector s that starts at (x, y).
  static tolmar::Wall& wall_from(int16_t s, int32_t x, int32_t y) {
    const tolmar::Sector& sec = tolmar::sectors[s];
    for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w)
      if (tolmar::walls[w].x == x && tolmar::walls[w].y == y) return tolmar::walls[w];
    ADD_FAILURE() << "no wall from " << x << "," << y;
    return tolmar::walls[0];
  }

  void render(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int16_t sector) {
    std::memset(tolmar::frame_pixels, CLEAR, static_cast<size_t>(tolmar::frame_width) * tolmar::frame_height);
    tolmar::render_view(x, y, z, angle, horizon, sector);
  }

  // The surface state of a plain picture: no shade, no panning, no distance
  // shading, the texture coordinate 0 one row above the horizon.
  static void plain_surface(int16_t tile, int16_t row_shift, int32_t v_step) {
    tolmar::surface_tile = tile;
    tolmar::surface_row_shift = row_shift;
    tolmar::surface_v_step = v_step;
    tolmar::surface_v_origin = 0;
    tolmar::surface_shade = 0;
    tolmar::surface_remap = 0;
    tolmar::surface_visibility = 0;
    tolmar::surface_pan_x = 0;
  }

  static uint8_t px(int32_t x, int32_t y) { return tolmar::frame_pixels[tolmar::row_offset[y] + x]; }

  // The first row of a column, from the top, that shows the colour; -1 when none does.
  static int32_t first_row_of(int32_t x, uint8_t colour) {
    for (int32_t y = 0; y < tolmar::frame_height; ++y)
      if (px(x, y) == colour) return y;
    return -1;
  }

  static int32_t count_of(uint8_t colour) {
    int32_t n = 0;
    for (int32_t y = 0; y < tolmar::frame_height; ++y)
      for (int32_t x = 0; x < tolmar::frame_width; ++x) n += px(x, y) == colour;
    return n;
  }
};

}  // namespace rendertest
