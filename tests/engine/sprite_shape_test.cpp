/*
 * Places one sprite in the world and compares its vertical extent, wall segment, floor quad and
 * visible side with values worked out by hand. The fixture writes the picture's size and offsets
 * straight into the engine's tile tables, so no art file is read, and gives every test a fresh
 * record. The tests then change a flag, angle or picture number and call the geometry again.
 */
#include "engine/sprite_shape.h"

#include <gtest/gtest.h>

#include "engine/tiles.h"
#include "engine/world.h"
#include "test_world.h"

using namespace tolmar;

namespace {

constexpr int16_t TILE = 41;

// A 32x16 picture whose own offsets are 3 across and -2 up.
class SpriteShape : public ::testing::Test {
 protected:
  void SetUp() override {
    testworld::fill_engine_tables();
    tile_width[TILE] = 32;
    tile_height[TILE] = 16;
    // Offsets are signed bytes, x from bit 8 and y from bit 16, so 0xFE is -2.
    tile_anim[TILE] = (3 << 8) | (0xFE << 16);
    tile_width[0] = 8;
    tile_height[0] = 8;
    tile_anim[0] = 0;
    sp = SpriteRecord{};
    sp.x = 5000;
    sp.y = 7000;
    sp.z = 1000;
    sp.picnum = TILE;
    sp.xrepeat = 8;
    sp.yrepeat = 4;
    sp.offset_x = 1;
  }
  SpriteRecord sp;
};

TEST_F(SpriteShape, VerticalExtent) {
  SpriteExtent e = sprite_vertical_extent(sp);  // 16 * 4 * 4 = 256 tall, lowered by 2 * 4 * 4
  EXPECT_EQ(e.bottom, 1032);
  EXPECT_EQ(e.top, 776);
  sp.cstat = SPRITE_CENTRED;
  e = sprite_vertical_extent(sp);
  EXPECT_EQ(e.bottom, 1160);
  EXPECT_EQ(e.top, 904);
  // A picture outside the tile range is read as tile 0.
  for (int16_t picture : {int16_t{-5}, int16_t{6144}, int16_t{32000}}) {
    sp.picnum = picture;
    sp.cstat = 0;
    EXPECT_EQ(sprite_tile(sp), 0);
    e = sprite_vertical_extent(sp);
    EXPECT_EQ(e.bottom, 1000);
    EXPECT_EQ(e.top, 1000 - 8 * 4 * 4);
  }
}

TEST_F(SpriteShape, WallSegmentFollowsOffsetsAndFlip) {
  sp.ang = 512;
  // Repeat 8 makes a column 8 / 4 = 2 units wide. The left end is half the width plus the offset
  // away, (16 + 4) * 2 = 40; flipping negates the offset, giving (16 - 4) * 2 = 24.
  Segment g = wall_sprite_segment(sp);  // 64 long along +x, the picture's offset 3 + 1 to the left
  EXPECT_EQ(g.x1, 5000 - 40);
  EXPECT_EQ(g.x2, 5000 + 24);
  EXPECT_EQ(g.y1, 7000);
  EXPECT_EQ(g.y2, 7000);
  sp.cstat = SPRITE_FLIP_X;
  g = wall_sprite_segment(sp);
  EXPECT_EQ(g.x1, 5000 - 24);
  EXPECT_EQ(g.x2, 5000 + 40);
}

TEST_F(SpriteShape, FloorCornersAndInsideTest) {
  Quad q = floor_sprite_corners(sp);
  // At angle 0 the rows run along x, 4 / 4 = 1 unit each: from 8 - 2 = 6 past 5000 back 16 to
  // 4990.
  const int32_t xs[4] = {5006, 5006, 4990, 4990};
  const int32_t ys[4] = {6960, 7024, 7024, 6960};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q.x[i], xs[i]) << i;
    EXPECT_EQ(q.y[i], ys[i]) << i;
  }
  auto inside_at = [&](int32_t px, int32_t py) {
    // The inside test asks about the origin, so the quad is shifted by the point.
    Quad r = q;
    for (int i = 0; i < 4; ++i) {
      r.x[i] -= px;
      r.y[i] -= py;
    }
    return origin_inside_quad(r);
  };
  EXPECT_TRUE(inside_at(5000, 7000));
  EXPECT_TRUE(inside_at(5005, 6961));
  EXPECT_FALSE(inside_at(5007, 7000));
  EXPECT_FALSE(inside_at(5000, 7025));
  EXPECT_FALSE(inside_at(4000, 7000));
}

TEST_F(SpriteShape, OneSidedFloorSpriteFacesBySideBit) {
  // z grows downwards: with the sprite at 1000, a viewer at 0 is above it and one at 2000 below.
  EXPECT_TRUE(floor_sprite_faces(sp, 0));
  EXPECT_TRUE(floor_sprite_faces(sp, 2000));
  sp.cstat = SPRITE_ONE_SIDED;
  EXPECT_TRUE(floor_sprite_faces(sp, 0));  // from above
  EXPECT_FALSE(floor_sprite_faces(sp, 2000));
  sp.cstat = SPRITE_ONE_SIDED | SPRITE_FLIP_Y;
  EXPECT_FALSE(floor_sprite_faces(sp, 0));
  EXPECT_TRUE(floor_sprite_faces(sp, 2000));  // from below
}

}  // namespace
