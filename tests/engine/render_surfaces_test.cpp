// Walls, planes and skies: where they meet, how their textures follow the
// world, and how they keep inside their tables and tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/engine_seams.h"
#include "engine/pixel_loops.h"
#include "engine/render_floors.h"
#include "engine/render_walls.h"
#include "engine/view_window.h"
#include "render_fixture.h"

using namespace tolmar;
using namespace rendertest;

namespace {

// Bits of a sector's floor_flags. Masked alone skips transparent texels, and translucent alone
// mixes with the frame's colour as the table's row. Both together swap the order, so the texel
// becomes the row.
constexpr uint16_t PLANE_MASKED = 0x80;
constexpr uint16_t PLANE_TRANSLUCENT = 0x100;
constexpr uint8_t SKY_A = 60;  // four consecutive tiles around the turn

// The pump is a plain function pointer with nothing passed to it, so the count lives here and a
// test must zero it before the view it measures.
int pumps = 0;
void count_pump() { ++pumps; }

class RenderSurfaces : public RenderTest {
 protected:
  // A copy rather than a pointer, because the next render draws over the same pixels and the tests
  // compare two views.
  std::vector<uint8_t> frame() const {
    return std::vector<uint8_t>(frame_pixels, frame_pixels + static_cast<size_t>(frame_width) * frame_height);
  }
};

TEST_F(RenderSurfaces, SlopedFloorMeetsTheFarWallAlongItsSlope) {
  int16_t s = box(0, 0, 4096, 4096, -24576, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  // The first wall runs along y = 0: the floor rises by half of y.
  sectors[s].floor_flags = SURFACE_SLOPED;
  // In the heights used below, -128 is half a unit up for each unit of y, so at y = 2048 the floor
  // lies at -1024.
  sectors[s].floor_slope = -128;
  render(3072, 2048, -6000, 0, 100, s);
  int32_t left = 0, right = 0;
  for (int32_t x = 0; x < 320; ++x) {
    // The east wall 1024 ahead: column x sees y = 2048 + (x - 160) * 1024 / 160.
    double y = 2048 + (x - 160 + 0.5) * 1024 / 160;
    double dz = -y / 2 + 6000;
    // At 1024 ahead one row covers 128 height units. In the middle dz is 6000 - 1024 = 4976, which
    // puts the edge near row 138.9.
    double expected = 100 + 65536.0 * dz / (32.0 * 1024 * 256);
    int32_t row = first_row_of(x, FLOOR);
    EXPECT_NEAR(row, expected, 1.0) << x;
    // Below its first row the floor must fill the column without gaps.
    for (int32_t r = row; r < 200; ++r) ASSERT_EQ(px(x, r), FLOOR) << x << "," << r;
    if (x == 0) left = row;
    if (x == 319) right = row;
  }
  // The exact rows are about 142.9 at the left and 134.9 at the right, 8 apart; one row of
  // tolerance at each end leaves 6.
  EXPECT_GE(left - right, 6);
}

TEST_F(RenderSurfaces, SkySeamSitsWhereTheViewAngleWraps) {
  int16_t s = box(0, 0, 4096, 4096, -20000, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  for (uint8_t i = 0; i < 4; ++i) solid_tile(static_cast<uint8_t>(SKY_A + i));
  sectors[s].ceiling_flags = SURFACE_PARALLAX;
  sectors[s].ceiling_tile = FIRST_TEST_TILE + SKY_A;
  sky_kind = 0;
  // 2 to the power 2 is four tiles, and the offsets 0 to 3 count from the ceiling's own tile.
  sky_tiles_log2 = 2;
  for (int16_t i = 0; i < 4; ++i) sky_tile_offsets[i] = i;
  // A turn is 256 texture columns, 64 a tile: angles 0..511 show the first
  // tile, 1536..2047 the last.
  struct Case {
    int32_t angle;
    uint8_t left, right;
  };
  // The frame spans 512 angle units, 256 to each side of its middle. At angle 0 the left half sees
  // 1792 to 2047, the last tile, and the right half 0 to 255, the first, so the wrap falls exactly
  // between columns 159 and 160.
  for (Case c : {Case{0, SKY_A + 3, SKY_A}, Case{512, SKY_A, SKY_A + 1}, Case{1536, SKY_A + 2, SKY_A + 3}}) {
    render(2048, 2048, -9728, c.angle, 100, s);
    for (int32_t x = 0; x < 320; ++x) EXPECT_EQ(px(x, 0), x < 160 ? c.left : c.right) << c.angle << " " << x;
  }
}

TEST_F(RenderSurfaces, CeilingAtEyeHeightIsDrawnAndOneBelowTheEyeIsNot) {
  int16_t s = box(0, 0, 4096, 4096, -9728, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  render(2048, 2048, -9728, 0, 100, s);
  // Heights grow downwards. A ceiling level with the eye still fills all 100 rows above the
  // horizon; from -10000 the eye is above it and none of it may show.
  EXPECT_EQ(count_of(CEILING), 320 * 100);
  render(2048, 2048, -10000, 0, 100, s);
  EXPECT_EQ(count_of(CEILING), 0);
  EXPECT_GT(count_of(FLOOR), 0);
}

TEST_F(RenderSurfaces, FloorTexturesFollowTheWorld) {
  int16_t s = box(0, 0, 8192, 4096, -24576, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  // A 64-texel checker covers 1024 units: moving the eye by that leaves the floor alone.
  int16_t tile = FIRST_TEST_TILE + 100;
  uint8_t* p = make_fixed_tile(tile, 64, 64);
  // Squares of 8 texels in colours 100 and 101. Neither is a colour of the ceiling or walls, so
  // the loop below can tell floor pixels by value.
  for (int32_t i = 0; i < 64; ++i)
    for (int32_t j = 0; j < 64; ++j) p[i * 64 + j] = static_cast<uint8_t>(100 + ((i / 8 + j / 8) & 1));
  sectors[s].floor_tile = tile;
  render(1024, 2048, -9728, 0, 100, s);
  std::vector<uint8_t> near = frame();
  render(2048, 2048, -9728, 0, 100, s);
  std::vector<uint8_t> far = frame();
  int32_t compared = 0;
  for (size_t i = 0; i < near.size(); ++i) {
    // The far wall is nearer in the second view and covers other rows, so only pixels that show
    // floor in both frames are compared.
    if (near[i] < 100 || far[i] < 100 || near[i] > 101 || far[i] > 101) continue;
    EXPECT_EQ(near[i], far[i]) << i % 320 << "," << i / 320;
    ++compared;
  }
  EXPECT_GT(compared, 15000);
  // Both colours must appear, or a floor of one flat colour would pass the comparison too.
  std::set<uint8_t> colours(near.begin(), near.end());
  EXPECT_TRUE(colours.count(100) && colours.count(101));
}

TEST_F(RenderSurfaces, MaskedFloorKeepsTransparentTexelsAndTranslucentOnesMix) {
  int16_t s = box(0, 0, 4096, 4096, -24576, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  int16_t tile = FIRST_TEST_TILE + 101;
  uint8_t* p = make_fixed_tile(tile, 64, 64);
  // Half the tile is transparent; under those texels the frame must keep CLEAR, which render fills
  // in before each view.
  for (int32_t i = 0; i < 64 * 64; ++i) p[i] = i < 32 * 64 ? TRANSPARENT_COLOUR : FLOOR;
  sectors[s].floor_tile = tile;
  ASSERT_NE(translucency_table, nullptr);
  struct Case {
    uint16_t flags;
    uint8_t shown;
  };
  const Case cases[] = {
      {PLANE_MASKED, FLOOR},
      {PLANE_TRANSLUCENT, translucency_table[CLEAR * 256 + FLOOR]},
      {PLANE_MASKED | PLANE_TRANSLUCENT, translucency_table[FLOOR * 256 + CLEAR]},
  };
  for (const Case& c : cases) {
    sectors[s].floor_flags = c.flags;
    render(2048, 2048, -9728, 0, 100, s);
    std::set<uint8_t> floor_colours;
    // The far wall is 2048 ahead and the floor 9728 below the eye. At 256 height units a row the
    // floor starts at row 138, so rows from 140 on hold nothing else.
    for (int32_t y = 140; y < 200; ++y)
      for (int32_t x = 0; x < 320; ++x) floor_colours.insert(px(x, y));
    EXPECT_EQ(floor_colours, (std::set<uint8_t>{CLEAR, c.shown})) << c.flags;
  }
}

TEST_F(RenderSurfaces, LowerWallTakesTheOtherSidesPictureWithBitOne) {
  box(0, 0, 1024, 1024, -8192, 0);
  // This floor is 1024 higher than the first room's, which leaves a lower wall in the portal.
  box(1024, 0, 2048, 1024, -8192, -1024);
  testworld::join_portals();
  paint_sector(0, CEILING, FLOOR, WALL);
  paint_sector(1, CEILING, FLOOR_BEYOND, WALL);
  // The same edge seen from the second room. Only this side gets DOOR, so the colour can reach the
  // view only when the near side borrows its picture.
  wall_from(1, 1024, 1024).picnum = solid_tile(DOOR);
  Wall& portal = wall_from(0, 1024, 0);
  render(512, 512, -4096, 0, 100, 0);
  EXPECT_EQ(count_of(DOOR), 0);
  portal.cstat = 0x2;
  render(512, 512, -4096, 0, 100, 0);
  EXPECT_GT(count_of(DOOR), 0);
  for (int32_t x = 0; x < 320; ++x) {
    int32_t row = first_row_of(x, DOOR);
    if (row >= 0) {
      EXPECT_GT(row, 100) << "only the lower wall, below the horizon";
    }
  }
}

TEST_F(RenderSurfaces, PortalBetweenTwoSkiesHasNoUpperWall) {
  box(0, 0, 1024, 1024, -8192, 0);
  // The lower ceiling here makes an upper wall from -8192 to -4096. At 512 ahead a row is 64
  // units, so its top is 6192 / 64, about 97 rows above the horizon.
  box(1024, 0, 2560, 1024, -4096, 0);
  testworld::join_portals();
  paint_sector(0, CEILING, FLOOR, WALL);
  paint_sector(1, CEILING, FLOOR, WALL);
  solid_tile(SKY_A);
  for (int16_t s : {0, 1}) sectors[s].ceiling_tile = FIRST_TEST_TILE + SKY_A;
  sectors[1].ceiling_flags = SURFACE_PARALLAX;
  render(512, 512, -2000, 0, 100, 0);
  EXPECT_LT(first_row_of(160, WALL), 10) << "the upper wall under a plain ceiling";
  sectors[0].ceiling_flags = SURFACE_PARALLAX;
  render(512, 512, -2000, 0, 100, 0);
  // Only the far wall is left: its top 2048 units ahead, 2096 above the eye.
  EXPECT_EQ(first_row_of(160, WALL), 100 - 9);
  for (int32_t y = 0; y < 100 - 9; ++y) EXPECT_EQ(px(160, y), SKY_A) << y;
}

TEST_F(RenderSurfaces, WallTextureColumnsFollowTheWallAndStayInsideItsRepeat) {
  int16_t s = box(0, 0, 4096, 4096, -24576, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  render(1500, 1000, -9728, 200, 100, s);
  int32_t checked = 0;
  for (int32_t z = 0; z < view_wall_count; ++z) {
    Wall& w = walls[view_wall_index[z]];
    // The wall's length in texture columns; valid columns are 0 to e - 1.
    const int32_t e = w.xrepeat * 8;
    const double hw = view_half_width, px1 = view_wall_px1[z], py1 = view_wall_py1[z];
    const double dx = view_wall_px2[z] - px1, dy = view_wall_py2[z] - py1;
    for (uint16_t flip : {0, 8}) {
      w.cstat = flip;
      setup_wall_texturing(z, w);
      for (int32_t x = view_wall_x1[z]; x <= view_wall_x2[z]; ++x) {
        int32_t c = wall_texture_column[x];
        ASSERT_GE(c, 0) << x;
        ASSERT_LT(c, e) << x;
        // Where the ray through column x meets the wall, as a fraction from its first point:
        // solves (px1 + t * dx) * hw = (py1 + t * dy) * (x - hw) for t.
        double t = (px1 * hw - py1 * (x - hw)) / ((x - hw) * dy - hw * dx);
        double exact = std::clamp(t * e, 0.0, e - 1.0);
        // With bit 8 set the columns run backwards, so c is mirrored before it is compared.
        EXPECT_NEAR(flip ? e - 1 - c : c, exact, 1.5) << z << " " << x;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 320);
}

TEST_F(RenderSurfaces, ColumnsOfAnOddSizedTileAreReadInsideIt) {
  int16_t s = box(0, 0, 4096, 4096, -24576, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  render(2048, 2048, -9728, 0, 100, s);
  // Three columns of 100 rows: the column coordinate reaches 128 rows.
  int16_t tile = FIRST_TEST_TILE + 102;
  uint8_t* p = make_fixed_tile(tile, 3, 100);
  for (int32_t i = 0; i < 300; ++i) p[i] = static_cast<uint8_t>(1 + i % 200);
  // A shift of 25 leaves 7 bits for the row, hence 128 rows, and a step of 1 << 25 moves one texel
  // per frame row at scale 1.
  plain_surface(tile, 25, 1 << 25);
  // Puts texture coordinate 0 on row 0, so the frame row is also the texel row.
  horizon_row = 1;
  int16_t top[4] = {0, 0, 0, 0}, bottom[4] = {128, 128, 128, 128};
  int32_t scale[4] = {1, 1, 1, 1}, texture[4] = {2, 5, -1, 0};
  for (int32_t x = 0; x < 4; ++x) {
    column_top[x] = 0;
    column_bottom[x] = 128;
  }
  draw_wall_columns(0, 3, top, bottom, scale, texture);
  const int32_t column_of[4] = {2, 2, 2, 0};  // 5 and -1 wrap into the tile
  for (int32_t x = 0; x < 4; ++x) {
    for (int32_t y = 0; y < 128; ++y) {
      int32_t i = column_of[x] * 100 + y;
      // Column 2 reaches texel 299 on row 99 and holds it from there. Column 0 runs on into texels
      // 100 to 127, which belong to the next column but are still inside the tile.
      uint8_t expected = i < 300 ? p[i] : p[299];
      ASSERT_EQ(px(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(RenderSurfaces, PicturesAndShadeSetsOutsideTheTablesFallBack) {
  int16_t s = box(0, 0, 4096, 4096, -24576, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  // Tile 0 is the picture that the numbers 7000 and -5 must fall back to, so its view is the
  // reference.
  for (int32_t w = 0; w < 4; ++w) walls[w].picnum = 0;
  render(1500, 1000, -9728, 200, 100, s);
  const std::vector<uint8_t> reference = frame();
  for (int16_t picnum : {int16_t{7000}, int16_t{-5}}) {
    for (int32_t w = 0; w < 4; ++w) walls[w].picnum = picnum;
    render(1500, 1000, -9728, 200, 100, s);
    EXPECT_EQ(frame(), reference) << picnum;
  }
  // Set 9 must be absent for the fallback to be tested. The walls still carry picture -5 here, so
  // both fallbacks act in one view.
  ASSERT_EQ(shade_tables[9], nullptr);
  for (int32_t w = 0; w < 4; ++w) walls[w].remap = 9;
  sectors[s].floor_remap = sectors[s].ceiling_remap = 9;
  render(1500, 1000, -9728, 200, 100, s);
  EXPECT_EQ(frame(), reference);
}

TEST_F(RenderSurfaces, TheGamePumpRunsWhileAViewIsDrawn) {
  int16_t s = box(0, 0, 4096, 4096, -24576, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  pumps = 0;
  set_game_pump(&count_pump);
  // Looking along angle 200 the view takes in the walls at x = 4096 and y = 4096, which with the
  // ceiling and floor makes four.
  render(1500, 1000, -9728, 200, 100, s);
  // At least: the ceiling, the floor and every wall drawn.
  EXPECT_GE(pumps, 4);
}

}  // namespace
