/*
 * Draws one small test tile through draw_screen_tile and compares the frame with positions and
 * texels worked out by hand. The tests start the engine, clear the frame to one known colour,
 * build a tile whose texels follow a formula, draw it and look at which pixels changed. They cover
 * turning, scaling, flipping, masking, translucency, clipping and the game pump. Two closing tests
 * use seeded random pictures, one to catch writes outside the frame and one to show that the
 * different drawing loops pick the same texels.
 */
#include "engine/screen_tiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "engine/pixel_loops.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "engine_fixture.h"

using namespace tolmar;
using enginetest::EngineTest;

namespace {

constexpr int16_t TEST_TILE = 6000;
// Texels from texel_value() stay below 240 and the transparent colour is 255, so at shade 0 a
// pixel still holding 250 was not drawn.
constexpr uint8_t FRAME_COLOUR = 250;
// Places the tile by its top left corner and draws colour 255 as well. Tests that leave out the
// first flag place it by its centre.
constexpr uint8_t OPAQUE_FLAGS = SCREEN_TILE_TOP_LEFT | SCREEN_TILE_OPAQUE;

// A global, because the pump is a plain function and cannot carry a counter of its own.
int pump_calls = 0;
void count_pump() { ++pump_calls; }

// Texel (i, j) of a test tile; never 255 or the frame colour.
uint8_t texel_value(int32_t i, int32_t j) { return static_cast<uint8_t>((i * 7 + j * 3) % 240); }

class ScreenTiles : public EngineTest {
 protected:
  // The frame is cleared after the engine starts, so that changed_box() sees only what the test
  // draws.
  void start(int32_t option = 2, int32_t width = 320, int32_t height = 200) {
    start_sample_engine(option, width, height);
    clear_all_pages(FRAME_COLOUR);
  }

  // A width x height tile whose texel (i, j) is texel_value(i, j), or 255 where `transparent` says.
  void make_tile(int32_t width, int32_t height, const std::function<bool(int32_t, int32_t)>& transparent = {}) {
    uint8_t* p = make_fixed_tile(TEST_TILE, width, height);
    ASSERT_NE(p, nullptr);
    for (int32_t i = 0; i < width; ++i)
      for (int32_t j = 0; j < height; ++j) {
        // Tiles are stored column by column: texel (i, j) is at i * height + j, so in a tile 64
        // high texel (2, 5) is byte 133.
        p[i * height + j] = transparent && transparent(i, j) ? 255 : texel_value(i, j);
      }
  }

  uint8_t px(int32_t x, int32_t y) const { return frame_pixels[row_offset[y] + x]; }

  // The bounding box of the pixels that changed, or an empty box.
  struct Box {
    // The limits start inverted, so the first changed pixel sets all four. With no change the
    // count stays 0 and the box stays inverted.
    int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    int32_t count = 0;
  };
  // Works by colour alone: a pixel drawn in FRAME_COLOUR counts as untouched.
  Box changed_box() const {
    Box b;
    for (int32_t y = 0; y < frame_height; ++y)
      for (int32_t x = 0; x < frame_width; ++x) {
        if (px(x, y) == FRAME_COLOUR) continue;
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
        ++b.count;
      }
    return b;
  }

  static void expect_box(const Box& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    EXPECT_EQ(b.x1, x1);
    EXPECT_EQ(b.y1, y1);
    EXPECT_EQ(b.x2, x2);
    EXPECT_EQ(b.y2, y2);
  }

  // Positions are in 1/65536 pixel, a zoom of 65536 is one pixel per texel, and 2048 angle units
  // make a full turn. The clip rectangle is inclusive. A negative cx2 or cy2 stands for the
  // frame's last column or row, so this helper cannot pass a negative right or bottom edge.
  void draw(int32_t x, int32_t y, int32_t zoom, int16_t angle, uint8_t flags, int32_t cx1 = 0, int32_t cy1 = 0,
            int32_t cx2 = -1, int32_t cy2 = -1) {
    if (cx2 < 0) cx2 = frame_width - 1;
    if (cy2 < 0) cy2 = frame_height - 1;
    draw_screen_tile(x, y, zoom, angle, TEST_TILE, 0, 0, flags, cx1, cy1, cx2, cy2);
  }
};

}  // namespace

TEST_F(ScreenTiles, UprightTileCoversExactlyItsPixels) {
  start();
  make_tile(64, 64);
  draw(100 << 16, 50 << 16, 65536, 0, OPAQUE_FLAGS);
  Box b = changed_box();
  // Both edges are inclusive: 64 columns from 100 end at 163.
  expect_box(b, 100, 50, 163, 113);
  EXPECT_EQ(b.count, 64 * 64);
  for (int32_t i = 0; i < 64; ++i)
    for (int32_t j = 0; j < 64; ++j) ASSERT_EQ(px(100 + i, 50 + j), texel_value(i, j)) << i << "," << j;
  // One bit per tile, eight to a byte: tile 6000 is bit 0 of byte 750.
  EXPECT_NE(tiles_drawn_bits[TEST_TILE >> 3] & (1 << (TEST_TILE & 7)), 0);
}

TEST_F(ScreenTiles, NothingForTinyZoomOrAnEmptyClipRectangle) {
  start();
  make_tile(64, 64);
  // Nothing is cleared between these calls, so the single count below covers them all. The cases
  // are a zoom of 16, a clip rectangle empty in x, one empty in y, a negative tile number and a
  // tile with zero width.
  draw(100 << 16, 50 << 16, 16, 0, OPAQUE_FLAGS);
  draw(100 << 16, 50 << 16, 65536, 0, OPAQUE_FLAGS, 10, 10, 9, 20);
  draw(100 << 16, 50 << 16, 65536, 0, OPAQUE_FLAGS, 0, 30, 319, 29);
  draw_screen_tile(100 << 16, 50 << 16, 65536, 0, -1, 0, 0, OPAQUE_FLAGS, 0, 0, 319, 199);
  make_fixed_tile(TEST_TILE + 1, 1, 1);
  tile_width[TEST_TILE + 1] = 0;
  draw_screen_tile(100 << 16, 50 << 16, 65536, 0, TEST_TILE + 1, 0, 0, OPAQUE_FLAGS, 0, 0, 319, 199);
  EXPECT_EQ(changed_box().count, 0);
  // 64 texels at 17/65536 come to about 0.017 of a pixel, so no pixel is covered even though the
  // zoom is above the 16 tried before.
  draw(100 << 16, 50 << 16, 17, 0, OPAQUE_FLAGS);
  EXPECT_EQ(changed_box().count, 0) << "a zoom of 17 shrinks 64 texels below one pixel";
}

TEST_F(ScreenTiles, MaskedTileLeavesColour255) {
  start();
  make_tile(16, 16, [](int32_t i, int32_t j) { return (i + j) % 3 == 0; });
  draw(10 << 16, 10 << 16, 65536, 0, SCREEN_TILE_TOP_LEFT);
  for (int32_t i = 0; i < 16; ++i)
    for (int32_t j = 0; j < 16; ++j)
      ASSERT_EQ(px(10 + i, 10 + j), (i + j) % 3 == 0 ? FRAME_COLOUR : texel_value(i, j)) << i << "," << j;
  clear_all_pages(FRAME_COLOUR);
  draw(10 << 16, 10 << 16, 65536, 0, OPAQUE_FLAGS);
  // Texel (0, 0) is 255. Drawn opaque, it goes through the shade table like any other colour.
  EXPECT_EQ(px(10, 10), shade_tables[0][255]);
}

TEST_F(ScreenTiles, UpsideDownAroundTheCentrePlusItsOffsets) {
  start();
  make_tile(64, 32);
  // The offsets are signed bytes, x in bits 8 to 15 and y in bits 16 to 23. The mask stops the
  // sign of -2 from spilling into higher bits: it is stored as 254.
  tile_anim[TEST_TILE] = (3 & 255) << 8 | (-2 & 255) << 16;  // centre offsets x 3, y -2
  draw(160 << 16, 100 << 16, 65536, 1024, SCREEN_TILE_OPAQUE);
  // Upright the anchor (35, 14) of the tile would sit at (160, 100); turned
  // half round, texel (i, j) lands at (160 + 35 - 1 - i, 100 + 14 - 1 - j).
  Box b = changed_box();
  EXPECT_EQ(b.count, 64 * 32);
  // Texel (0, 0) lands at the bottom right, (194, 113), and texel (63, 31) at the top left, (131,
  // 82).
  for (int32_t i = 0; i < 64; ++i)
    for (int32_t j = 0; j < 32; ++j) ASSERT_EQ(px(194 - i, 113 - j), texel_value(i, j)) << i << "," << j;
}

TEST_F(ScreenTiles, QuarterTurnRotatesClockwise) {
  start();
  make_tile(64, 32);
  // 512 of 2048 angle units is a quarter turn, so the 64 x 32 tile covers 32 columns and 64 rows.
  draw(160 << 16, 100 << 16, 65536, 512, SCREEN_TILE_OPAQUE);
  // The texture's columns run down the screen and its rows to the left:
  // texel (i, j) at (160 + 16 - 1 - j, 100 - 32 + i).
  Box b = changed_box();
  EXPECT_EQ(b.count, 64 * 32);
  for (int32_t i = 0; i < 64; ++i)
    for (int32_t j = 0; j < 32; ++j) ASSERT_EQ(px(175 - j, 68 + i), texel_value(i, j)) << i << "," << j;

  // The same turn masked goes through the two-way masked rows.
  make_tile(64, 32, [](int32_t i, int32_t) { return i % 2 == 0; });
  clear_all_pages(FRAME_COLOUR);
  // With no flags set, colour 255 is left out and the tile is placed by its centre, so the
  // expected positions stay the same as above.
  draw(160 << 16, 100 << 16, 65536, 512, 0);
  for (int32_t i = 0; i < 64; ++i)
    for (int32_t j = 0; j < 32; ++j)
      ASSERT_EQ(px(175 - j, 68 + i), i % 2 == 0 ? FRAME_COLOUR : texel_value(i, j)) << i << "," << j;
}

TEST_F(ScreenTiles, EighthTurnStaysInsideItsOutline) {
  start();
  make_tile(40, 40);
  draw(160 << 16, 100 << 16, 3 * 65536, 256, SCREEN_TILE_OPAQUE);
  Box b = changed_box();
  // A 120-pixel square turned by 45 degrees spans about 170 pixels.
  EXPECT_NEAR(b.x2 - b.x1 + 1, 170, 3);
  EXPECT_NEAR(b.y2 - b.y1 + 1, 170, 3);
  // Turning keeps the area, 14400 pixels; the margin allows for rounding along the slanted edges.
  EXPECT_NEAR(b.count, 120 * 120, 400);
  // Two pixels below the centre is about 0.47 texel further along each of the tile's axes at this
  // zoom and angle, which is still texel (20, 20).
  EXPECT_EQ(px(160, 102), texel_value(20, 20));
}

TEST_F(ScreenTiles, TallTilesDrawByRowsWithTheSamePixels) {
  start();
  // A height above 256 takes an upright picture off the four-column path and onto the row path.
  make_tile(3, 300);
  // Scaled to half: 2 texels per pixel vertically, and also horizontally.
  draw(5 << 16, 20 << 16, 32768, 0, OPAQUE_FLAGS);
  Box b = changed_box();
  EXPECT_EQ(b.x1, 5);
  EXPECT_EQ(b.y1, 20);
  EXPECT_EQ(b.y2, 20 + 150 - 1);
  // Each pixel covers two texels and takes the second: row 0 shows texel row 1 and row 149 shows
  // texel row 299. Likewise the first column shows texel column 1.
  for (int32_t r = 0; r < 150; ++r) ASSERT_EQ(px(5, 20 + r), texel_value(1, 2 * r + 1)) << r;
}

TEST_F(ScreenTiles, FlipRunsTheRowsBackwardAboveTheAnchor) {
  start();
  make_tile(8, 20);
  // The anchor row is 50, so the 20 rows end at 49. The top one, row 30, shows the tile's last
  // row, 19.
  draw(30 << 16, 50 << 16, 65536, 0, OPAQUE_FLAGS | SCREEN_TILE_FLIP_Y);
  Box b = changed_box();
  EXPECT_EQ(b.y1, 30);
  EXPECT_EQ(b.y2, 49);
  for (int32_t i = 0; i < 8; ++i)
    for (int32_t j = 0; j < 20; ++j) ASSERT_EQ(px(30 + i, 30 + j), texel_value(i, 19 - j)) << i << "," << j;
}

TEST_F(ScreenTiles, TranslucentTilesMixInBothOrders) {
  start();
  // The diagonal is transparent, so both mixing orders are also checked for leaving colour 255
  // out.
  make_tile(16, 12, [](int32_t i, int32_t j) { return i == j; });
  for (uint8_t flags : {uint8_t{SCREEN_TILE_TRANSLUCENT}, uint8_t{SCREEN_TILE_TRANSLUCENT | SCREEN_TILE_REVERSED}}) {
    clear_all_pages(FRAME_COLOUR);
    draw(40 << 16, 40 << 16, 65536, 0, flags | SCREEN_TILE_TOP_LEFT);
    bool reversed = flags & SCREEN_TILE_REVERSED;
    EXPECT_EQ(translucency_reversed, reversed ? 1 : 0);
    for (int32_t i = 0; i < 16; ++i)
      for (int32_t j = 0; j < 12; ++j) {
        uint8_t c = texel_value(i, j);
        // The table has 256 entries per row. Normally the frame's colour picks the row and the
        // texel the column, so texel 5 over 250 reads entry 250 * 256 + 5. Reversed, it reads 5 *
        // 256 + 250.
        uint8_t want = i == j ? FRAME_COLOUR
                              : (reversed ? translucency_table[c * 256 + FRAME_COLOUR]
                                          : translucency_table[FRAME_COLOUR * 256 + c]);
        ASSERT_EQ(px(40 + i, 40 + j), want) << i << "," << j << " reversed " << reversed;
      }
  }
}

TEST_F(ScreenTiles, TranslucentRotatedTileTakesTheSameTexels) {
  start();
  make_tile(64, 32);
  // Over colour 0 through a table that keeps the new colour, so the mix
  // shows the texel chosen.
  clear_all_pages(FRAME_COLOUR);
  std::vector<uint8_t> keep_new(65536);
  // The low byte of the index is the new colour when the order is not reversed, so every row of
  // this table returns the texel unchanged.
  for (int32_t i = 0; i < 65536; ++i) keep_new[i] = static_cast<uint8_t>(i & 255);
  set_loop_translucency_table(keep_new.data());
  draw(160 << 16, 100 << 16, 65536, 512, SCREEN_TILE_TRANSLUCENT);
  for (int32_t i = 0; i < 64; ++i)
    for (int32_t j = 0; j < 32; ++j) ASSERT_EQ(px(175 - j, 68 + i), texel_value(i, j)) << i << "," << j;
  EXPECT_EQ(changed_box().count, 64 * 32);
}

TEST_F(ScreenTiles, ClipRectanglePartlyOutsideTheFrameDrawsNothingOutside) {
  start();
  make_tile(64, 64);
  // A copy of the 8 * 200 row_reciprocal entries, compared after drawing to show that no pixel was
  // written over them.
  std::vector<uint8_t> tables(reinterpret_cast<uint8_t*>(row_reciprocal),
                              reinterpret_cast<uint8_t*>(row_reciprocal + 8 * frame_height));
  draw(290 << 16, 170 << 16, 65536, 0, OPAQUE_FLAGS, -50, -50, 500, 500);
  // Placed by its centre, the turned 64-pixel square reaches at most about 45 pixels from (-30,
  // -20). It cannot touch columns from 100 on, where the check below expects a clear frame.
  draw(-30 << 16, -20 << 16, 65536, 300, SCREEN_TILE_OPAQUE, -50, -50, 500, 500);
  EXPECT_EQ(std::memcmp(tables.data(), row_reciprocal, tables.size()), 0);
  // The picture at (290, 170) reaches only columns 290..319 and rows 170..199.
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 100; x < 290; ++x) ASSERT_EQ(px(x, y), FRAME_COLOUR) << x << "," << y;
  for (int32_t y = 170; y < 200; ++y)
    for (int32_t x = 290; x < 320; ++x) ASSERT_EQ(px(x, y), texel_value(x - 290, y - 170));

  // A smaller clip rectangle cuts the picture to it.
  clear_all_pages(FRAME_COLOUR);
  // The limits are inclusive: columns 110 to 120 are 11 and rows 60 to 65 are 6.
  draw(100 << 16, 50 << 16, 65536, 0, OPAQUE_FLAGS, 110, 60, 120, 65);
  Box b = changed_box();
  expect_box(b, 110, 60, 120, 65);
  EXPECT_EQ(b.count, 11 * 6);
}

TEST_F(ScreenTiles, ViewColumnLimitsApplyUnlessWholeFrame) {
  start();
  make_tile(64, 64);
  // The tile would cover (100, 50) to (163, 113), so the window cuts it on all four sides. The
  // clip rectangle is the whole frame and cannot cause the cut.
  set_view_window(120, 60, 140, 70);
  draw(100 << 16, 50 << 16, 65536, 0, OPAQUE_FLAGS);
  Box b = changed_box();
  expect_box(b, 120, 60, 140, 70);
  clear_all_pages(FRAME_COLOUR);
  draw(100 << 16, 50 << 16, 65536, 0, OPAQUE_FLAGS | SCREEN_TILE_WHOLE_FRAME);
  EXPECT_EQ(changed_box().count, 64 * 64);
}

TEST_F(ScreenTiles, ScreenUnitsScaleOntoTheWholeFrame) {
  start(1, 640, 400);
  make_tile(64, 64);
  draw(100 << 16, 50 << 16, 65536, 0,
       OPAQUE_FLAGS | SCREEN_TILE_SCREEN_UNITS | SCREEN_TILE_WHOLE_FRAME);
  Box b = changed_box();
  // Twice the 320 x 200 position and size, half a pixel on.
  expect_box(b, 200, 100, 327, 227);
  // Each texel becomes a block of 2 x 2 pixels, so (200, 100) and (201, 101) share texel (0, 0)
  // and the next column starts texel 1.
  EXPECT_EQ(px(200, 100), texel_value(0, 0));
  EXPECT_EQ(px(201, 101), texel_value(0, 0));
  EXPECT_EQ(px(202, 101), texel_value(1, 0));
  EXPECT_EQ(px(327, 227), texel_value(63, 63));
}

TEST_F(ScreenTiles, AnimatedTilesDrawTheirFrameAndUnknownShadeSetsNothing) {
  start();
  make_tile(4, 4);
  uint8_t* next = make_fixed_tile(TEST_TILE + 1, 4, 4);
  std::memset(next, 77, 16);
  // The low six bits hold the frame count and the next two the kind of animation. At clock 1 the
  // tile is one frame on, so TEST_TILE + 1 is drawn, whose 77 differs from the first tile's texel
  // 0.
  tile_anim[TEST_TILE] = 1 | 2 << 6;  // forward, 1 frame, clock not shifted
  view_clock = 1;
  draw(0, 0, 65536, 0, OPAQUE_FLAGS);
  EXPECT_EQ(px(0, 0), 77);
  clear_all_pages(FRAME_COLOUR);
  // Here 200 is the palette number, not the shade. It has no shade table, so nothing is drawn.
  draw_screen_tile(0, 0, 65536, 0, TEST_TILE + 1, 0, 200, OPAQUE_FLAGS, 0, 0, 319, 199);
  EXPECT_EQ(changed_box().count, 0);
  // Shades past the last row draw the last row.
  draw_screen_tile(0, 0, 65536, 0, TEST_TILE + 1, 127, 0, OPAQUE_FLAGS, 0, 0, 319, 199);
  EXPECT_EQ(px(0, 0), shade_tables[0][(shade_table_count - 1) * 256 + 77]);
}

TEST_F(ScreenTiles, PumpRunsPerGroupOfFourColumnsPerTranslucentColumnAndEvery32Rows) {
  start();
  make_tile(10, 64);
  set_game_pump(count_pump);
  pump_calls = 0;
  draw(0, 0, 65536, 0, OPAQUE_FLAGS);
  // Ten columns go as groups of 4, 4 and 2. The translucent loop below takes them singly, hence 10
  // calls.
  EXPECT_EQ(pump_calls, 3);
  pump_calls = 0;
  draw(0, 0, 65536, 0, SCREEN_TILE_TRANSLUCENT | SCREEN_TILE_TOP_LEFT);
  EXPECT_EQ(pump_calls, 10);
  // Turned a quarter, a 64-column tile covers rows 0..63.
  make_tile(64, 10);
  pump_calls = 0;
  draw(10 << 16, 0, 65536, 512, SCREEN_TILE_OPAQUE | SCREEN_TILE_TOP_LEFT);
  EXPECT_EQ(changed_box().y2, 63);
  // Rows 0 to 63 make two lots of 32.
  EXPECT_EQ(pump_calls, 2);
}

TEST_F(ScreenTiles, ClipQuadKeepsInsideCornersAndAddsCrossings) {
  // A square from (-10, 0) to (10, 20), clipped to x >= 0 and y <= 10.
  const int64_t xs[4] = {-10, 10, 10, -10}, ys[4] = {0, 0, 20, 20};
  // The corners are global arrays in 1/65536 pixel. clip_quad_to_rect works on them in place and
  // returns the new number of corners.
  for (int32_t i = 0; i < 4; ++i) {
    screen_tile_corner_x[i] = xs[i] << 16;
    screen_tile_corner_y[i] = ys[i] << 16;
  }
  // The limits of -100 and 100 lie well outside the square, so only the left and bottom edges cut
  // it.
  int32_t n = clip_quad_to_rect(0, -100 << 16, 100 << 16, 10 << 16);
  ASSERT_EQ(n, 4);
  const int64_t want_x[4] = {0, 10, 10, 0}, want_y[4] = {0, 0, 10, 10};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(screen_tile_corner_x[i], want_x[i] << 16) << i;
    EXPECT_EQ(screen_tile_corner_y[i], want_y[i] << 16) << i;
  }
  // A diamond cut by all four sides becomes an octagon.
  const int64_t dx[4] = {0, 10, 0, -10}, dy[4] = {-10, 0, 10, 0};
  for (int32_t i = 0; i < 4; ++i) {
    screen_tile_corner_x[i] = dx[i] << 16;
    screen_tile_corner_y[i] = dy[i] << 16;
  }
  // Every side cuts off one point and leaves two crossings, as x = 6 does at y = -4 and y = 4. The
  // arrays must therefore hold at least eight corners.
  EXPECT_EQ(clip_quad_to_rect(-6 << 16, -6 << 16, 6 << 16, 6 << 16), 8);
  // Entirely outside: nothing left.
  for (int32_t i = 0; i < 4; ++i) screen_tile_corner_x[i] = (dx[i] + 100) << 16;
  // Only x is set again; y still holds values from the clip before. That is enough, since every x
  // is 90 or more and the right limit is 6.
  EXPECT_EQ(clip_quad_to_rect(-6 << 16, -6 << 16, 6 << 16, 6 << 16), 0);
}

// Any placement, size, angle, flag and clip rectangle stays inside the frame
// and reads only the tile's own bytes (held apart so that the sanitizer sees
// a read past them).
TEST_F(ScreenTiles, RandomPicturesStayInsideTheFrameAndTheTile) {
  start(1, 97, 61);
  // A fixed seed repeats the same pictures on each run, so a trial number in a failure can be
  // reproduced.
  std::mt19937 rng(1234);
  auto pick = [&rng](std::initializer_list<int64_t> values) {
    return *(values.begin() + rng() % values.size());
  };
  const size_t table_bytes = 8 * static_cast<size_t>(frame_height) * sizeof(int32_t);
  std::vector<uint8_t> tables(reinterpret_cast<uint8_t*>(row_reciprocal),
                              reinterpret_cast<uint8_t*>(row_reciprocal) + table_bytes);
  // Counts the trials that changed the frame, by drawing loop: 0 translucent columns, 1 upright
  // columns, 2 rows. Without it the test could pass while hardly drawing anything.
  int32_t drawn_by_path[3] = {};
  for (int32_t trial = 0; trial < 3000; ++trial) {
    int32_t w = 1 + static_cast<int32_t>(rng() % (trial % 10 == 0 ? 400 : 40));
    int32_t h = 1 + static_cast<int32_t>(rng() % (trial % 7 == 0 ? 400 : 40));
    // The buffer is exactly w * h bytes and new for each trial, so a read past the tile leaves its
    // allocation.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    for (auto& p : pixels) p = static_cast<uint8_t>(rng());
    tile_width[TEST_TILE] = static_cast<int16_t>(w);
    tile_height[TEST_TILE] = static_cast<int16_t>(h);
    // Gives -8 to 8, packed as signed bytes in the next line.
    auto offset = [&rng] { return static_cast<int32_t>(rng() % 17) - 8; };
    tile_anim[TEST_TILE] = (offset() & 255) << 8 | (offset() & 255) << 16;
    tile_pixels[TEST_TILE] = pixels.data();
    // Every tenth trial uses positions and zooms near the integer limits, where the position and
    // size arithmetic could overflow. The others start between 15 pixels before the frame and a
    // little past its far edge.
    bool extreme = trial % 10 == 0;
    int32_t x = extreme ? static_cast<int32_t>(pick({INT32_MIN / 2, INT32_MAX / 2, -(300 << 16)}))
                        : static_cast<int32_t>(rng() % (130 << 16)) - (15 << 16);
    int32_t y = extreme ? static_cast<int32_t>(pick({INT32_MIN / 2, INT32_MAX / 2, 200 << 16}))
                        : static_cast<int32_t>(rng() % (90 << 16)) - (15 << 16);
    int32_t zoom = static_cast<int32_t>(extreme ? pick({17, 300, 3000000, INT32_MAX}) : 8000 + rng() % 200000);
    // Half the angles are exact quarter turns, which random values would rarely hit. The rest use
    // all 16 bits, so they can be negative or more than a full turn.
    auto angle = static_cast<int16_t>(rng() % 2 == 0 ? (rng() % 4) * 512 : rng());
    // Screen units in a quarter of the pictures: they mostly land beside a small frame.
    auto flags = static_cast<uint8_t>(rng() & (trial % 4 == 0 ? 0xff : ~SCREEN_TILE_SCREEN_UNITS));
    int32_t cx1 = -5, cy1 = -5, cx2 = 200, cy2 = 200;
    if (trial % 2 == 0) {
      cx1 = static_cast<int32_t>(rng() % 60) - 20;
      cy1 = static_cast<int32_t>(rng() % 40) - 20;
      // The right edge is never left of cx1, but the rectangle may lie partly or wholly outside
      // the frame.
      cx2 = cx1 + static_cast<int32_t>(rng() % 140);
      cy2 = cy1 + static_cast<int32_t>(rng() % 100);
    }
    if (trial % 3 == 0) {
      // The corners are drawn independently, so the left one may lie right of the right one.
      set_view_window(static_cast<int32_t>(rng() % 97), static_cast<int32_t>(rng() % 61),
                      static_cast<int32_t>(rng() % 97), static_cast<int32_t>(rng() % 61));
    } else {
      set_view_window(0, 0, 96, 60);
    }
    std::vector<uint8_t> before(frame_pixels, frame_pixels + 97 * 61);
    draw_screen_tile(x, y, zoom, angle, TEST_TILE, static_cast<int8_t>(rng()), 0, flags, cx1, cy1, cx2, cy2);
    if (before != std::vector<uint8_t>(frame_pixels, frame_pixels + 97 * 61)) {
      // Angles 0 and 1024 both pass the mask, so upside-down pictures count as upright ones. Tiles
      // more than 256 high go by rows.
      int path = (flags & SCREEN_TILE_TRANSLUCENT) ? 0 : (angle & 1023) == 0 && h <= 256 ? 1 : 2;
      ++drawn_by_path[path];
    }
    ASSERT_EQ(std::memcmp(tables.data(), row_reciprocal, table_bytes), 0) << "trial " << trial;
  }
  // The last buffer was freed when the loop ended, so the tile table must not keep pointing at it.
  tile_pixels[TEST_TILE] = nullptr;
  // Translucent, upright and rotated pictures all reach the frame.
  for (int32_t path = 0; path < 3; ++path) EXPECT_GT(drawn_by_path[path], 150) << path;
}

// The three ways of drawing (four columns for upright pictures, rows for
// turned or tall ones, single translucent columns) choose the same texels.
TEST_F(ScreenTiles, EveryDrawingWayChoosesTheSameTexels) {
  start(1, 120, 90);
  std::vector<uint8_t> keep_new(65536);
  for (int32_t i = 0; i < 65536; ++i) keep_new[i] = static_cast<uint8_t>(i & 255);
  std::mt19937 rng(77);
  int32_t compared = 0;
  for (int32_t trial = 0; trial < 300; ++trial) {
    // Every fifth tile can be up to 300 high, which brings in upright pictures too tall for the
    // column loop.
    int32_t w = 1 + static_cast<int32_t>(rng() % 50), h = 1 + static_cast<int32_t>(rng() % (trial % 5 ? 50 : 300));
    make_tile(w, h, [](int32_t i, int32_t j) { return (i * 5 + j) % 11 == 0; });
    int32_t x = static_cast<int32_t>(rng() % (120 << 16)), y = static_cast<int32_t>(rng() % (90 << 16));
    int32_t zoom = 20000 + static_cast<int32_t>(rng() % 150000);
    auto angle = static_cast<int16_t>(trial % 2 ? (rng() % 4) * 512 : rng() % 2048);
    // The opaque flag is left out so that both drawings skip colour 255. The reversed flag is left
    // out because keep_new returns the new colour only in the normal order.
    auto flags = static_cast<uint8_t>(rng() & (SCREEN_TILE_FLIP_Y | SCREEN_TILE_WHOLE_FRAME | SCREEN_TILE_TOP_LEFT));
    clear_all_pages(FRAME_COLOUR);
    set_loop_translucency_table(translucency_table);
    draw(x, y, zoom, angle, flags);
    std::vector<uint8_t> masked(frame_pixels, frame_pixels + 120 * 90);
    clear_all_pages(FRAME_COLOUR);
    // With this table a translucent pixel shows its texel as it is, so the second frame can be
    // compared directly with the masked one.
    set_loop_translucency_table(keep_new.data());
    draw(x, y, zoom, angle, flags | SCREEN_TILE_TRANSLUCENT);
    ASSERT_EQ(std::vector<uint8_t>(frame_pixels, frame_pixels + 120 * 90), masked) << "trial " << trial;
    compared += changed_box().count > 0;
  }
  // Two blank frames would also be equal, so enough trials must have drawn something.
  EXPECT_GT(compared, 200);
}
