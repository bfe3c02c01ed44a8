// The textured overhead map: which sectors are filled and where, clipping at
// the view window, floor sprites and their order, and lines on exact pixels.
#include "engine/overhead_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/automap_bits.h"
#include "engine/view_window.h"
#include "render_fixture.h"

using namespace tolmar;
using namespace rendertest;

namespace {

constexpr uint8_t SPRITE_LOW = 70;
constexpr uint8_t SPRITE_HIGH = 80;
constexpr uint8_t LINE = 33;

// At zoom 1024 and angle 0 one pixel is 16 world units; the heading (+x)
// points up the screen and +y to the right. Centred on (1024, 512), world
// (x, y) lands on column 160 + (y - 512) / 16 and row 100 - (x - 1024) / 16.
constexpr int32_t ZOOM = 1024;

class OverheadMap : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    std::memset(automap_sectors_seen, 0, sizeof automap_sectors_seen);
    std::memset(frame_pixels, CLEAR, static_cast<size_t>(frame_width) * frame_height);
  }

  static void see(int32_t s) { automap_sectors_seen[s >> 3] |= static_cast<uint8_t>(1 << (s & 7)); }
  static bool reached(int32_t s) { return (sector_reached_bits[s >> 3] >> (s & 7)) & 1; }

  // Sector 0 (x 0..1024) on rows 100..164, sector 1 (x 1024..2048) on rows
  // 36..100; both on columns 128..192.
  void two_rooms() {
    testworld::build_two_rooms();
    paint_sector(0, CEILING, FLOOR, WALL);
    paint_sector(1, CEILING, FLOOR_BEYOND, WALL);
  }

  static void map() { draw_textured_map(1024, 512, ZOOM, 0); }

  // Whether every pixel of the rectangle (inclusive) shows the colour.
  static bool all(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x)
        if (px(x, y) != colour) return false;
    return true;
  }

  static SpriteRecord& floor_sprite(int32_t x, int32_t y, int32_t z, uint8_t colour, uint16_t cstat = 0) {
    int16_t i = allocate_sprite(0, 0);
    EXPECT_GE(i, 0);
    SpriteRecord& s = sprites[i];
    s = SpriteRecord{};
    s.x = x;
    s.y = y;
    s.z = z;
    s.cstat = static_cast<uint16_t>(SPRITE_ALIGN_FLOOR | cstat);
    s.picnum = solid_tile(colour);
    s.xrepeat = s.yrepeat = 32;  // 512 world units: 32 pixels
    s.sector_index = 0;
    return s;
  }
};

TEST_F(OverheadMap, OnlySectorsSeenAreFilledWithTheirFloors) {
  two_rooms();
  see(0);
  map();
  EXPECT_TRUE(all(130, 102, 190, 162, FLOOR));
  EXPECT_TRUE(all(0, 0, 319, 98, CLEAR));
  EXPECT_TRUE(all(0, 166, 319, 199, CLEAR));
  EXPECT_TRUE(all(0, 0, 126, 199, CLEAR));
  EXPECT_TRUE(reached(0));
  EXPECT_FALSE(reached(1));

  see(1);
  map();
  EXPECT_TRUE(all(130, 38, 190, 98, FLOOR_BEYOND));
  EXPECT_TRUE(reached(1));

  // A sky floor is marked reached and left unfilled.
  std::memset(frame_pixels, CLEAR, static_cast<size_t>(frame_width) * frame_height);
  sectors[1].floor_flags |= SURFACE_PARALLAX;
  map();
  EXPECT_TRUE(reached(1));
  EXPECT_TRUE(all(130, 38, 190, 98, CLEAR));
  EXPECT_TRUE(all(130, 102, 190, 162, FLOOR));
}

TEST_F(OverheadMap, TurningTheHeadingTurnsTheMap) {
  two_rooms();
  see(0);
  // Heading +y (angle 512): +y points up, and +x to the left.
  draw_textured_map(1024, 512, ZOOM, 512);
  EXPECT_TRUE(all(162, 70, 222, 130, FLOOR));
  EXPECT_TRUE(all(98, 0, 158, 199, CLEAR));
}

TEST_F(OverheadMap, SectorsAreClippedAtTheWindowAndCutLoopsStayApart) {
  two_rooms();
  see(0);
  set_view_window(140, 0, 319, 199);
  map();
  EXPECT_TRUE(all(140, 102, 190, 162, FLOOR));
  EXPECT_TRUE(all(0, 0, 139, 199, CLEAR));

  // A C opening to the right whose back lies left of the window: its arms
  // are filled, the gap between them stays empty.
  testworld::clear_world();
  testworld::add_sector({{{512, 0}, {1536, 0}, {1536, 1024}, {1280, 1024}, {1280, 256}, {768, 256}, {768, 1024},
                          {512, 1024}}},
                        -8192, 0);
  paint_sector(0, CEILING, FLOOR, WALL);
  std::memset(frame_pixels, CLEAR, static_cast<size_t>(frame_width) * frame_height);
  set_view_window(150, 0, 319, 199);
  map();
  EXPECT_TRUE(all(150, 70, 190, 82, FLOOR));    // the upper arm (x 1280..1536)
  EXPECT_TRUE(all(150, 118, 190, 130, FLOOR));  // the lower arm (x 512..768)
  EXPECT_TRUE(all(150, 86, 319, 114, CLEAR));
  EXPECT_TRUE(all(0, 0, 149, 199, CLEAR));
}

TEST_F(OverheadMap, FloorSpritesAreDrawnLowestFirstAndHiddenOnesLeftOut) {
  two_rooms();
  see(0);
  // Centred at (512, 512): column 160, row 132.
  floor_sprite(512, 512, 0, SPRITE_LOW);
  SpriteRecord& high = floor_sprite(512, 512, -4096, SPRITE_HIGH);
  map();
  EXPECT_EQ(px(160, 132), SPRITE_HIGH);
  EXPECT_TRUE(all(148, 120, 172, 144, SPRITE_HIGH));
  EXPECT_EQ(px(160, 110), FLOOR);

  high.z = 4096;
  map();
  EXPECT_EQ(px(160, 132), SPRITE_LOW);

  // Flipped and one-sided: not shown; flipped alone: shown.
  high.z = -4096;
  high.cstat |= SPRITE_FLIP_Y | SPRITE_ONE_SIDED;
  map();
  EXPECT_EQ(px(160, 132), SPRITE_LOW);
  high.cstat &= static_cast<uint16_t>(~SPRITE_ONE_SIDED);
  map();
  EXPECT_EQ(px(160, 132), SPRITE_HIGH);
}

// A comb of 25 teeth pointing up the screen gives each row across the teeth
// 25 crossings a direction, more than a row keeps. Its outline starts in the
// middle of the comb, so the crossings reach the lists out of column order.
TEST_F(OverheadMap, RowsWithMoreCrossingsThanTheListsKeepFillOnlyInsideThePolygon) {
  // Tooth k: y from Y0 + 128k to Y0 + 128k + 64 (columns 60 + 8k .. 63 + 8k),
  // x from 256 to 1024 (rows 100 .. 147); the base, x 0..256, rows 148..163.
  constexpr int32_t TEETH = 25, Y0 = -1088, Y_END = Y0 + 128 * (TEETH - 1) + 64;
  testworld::Loop outline{{0, Y0}};
  for (int32_t k = 0; k < TEETH; ++k) {
    const int32_t y = Y0 + 128 * k;
    if (k > 0) outline.push_back({256, y});
    outline.push_back({1024, y});
    outline.push_back({1024, y + 64});
    if (k < TEETH - 1) outline.push_back({256, y + 64});
  }
  outline.push_back({0, Y_END});
  std::rotate(outline.begin(), outline.begin() + 4 * 12 + 1, outline.end());
  testworld::add_sector({outline}, -8192, 0);
  paint_sector(0, CEILING, FLOOR, WALL);
  see(0);
  map();
  constexpr int32_t KEPT = MAX_ROW_CROSSINGS;
  for (int32_t k = 0; k < TEETH; ++k) {
    const int32_t column = 60 + 8 * k;
    SCOPED_TRACE(k);
    // The leftmost teeth the lists hold are filled, the rest left out...
    EXPECT_TRUE(all(column + 1, 102, column + 2, 146, k < KEPT ? FLOOR : CLEAR));
    // ... and never a gap between teeth.
    EXPECT_TRUE(all(column + 5, 90, column + 6, 146, CLEAR));
  }
  // The base's rows have two crossings and are filled whole.
  EXPECT_TRUE(all(61, 150, 254, 162, FLOOR));
  EXPECT_TRUE(all(0, 0, 58, 199, CLEAR));
}

// The floor-sprite list holds 1024; the walk over the sector's sprites fills
// it with the first 1024 floor sprites it meets and leaves the rest out.
TEST_F(OverheadMap, FloorSpritesPastTheListAreLeftOutAndTheListStillSorts) {
  two_rooms();
  see(0);
  for (int32_t i = 0; i <= MAX_MAP_FLOOR_SPRITES; ++i) floor_sprite(512, 512, 0, SPRITE_LOW);
  const std::vector<int16_t> walk = testworld::sector_list(0);
  ASSERT_EQ(walk.size(), static_cast<size_t>(MAX_MAP_FLOOR_SPRITES + 1));
  // The last sprite listed is the highest: drawn last, over the others.
  SpriteRecord& last_kept = sprites[walk[MAX_MAP_FLOOR_SPRITES - 1]];
  last_kept.z = -4096;
  last_kept.picnum = solid_tile(SPRITE_HIGH);
  // The one past the list, alone at (128, 128): column 136, row 156.
  SpriteRecord& past = sprites[walk[MAX_MAP_FLOOR_SPRITES]];
  past.x = past.y = 128;
  past.picnum = solid_tile(SPRITE_HIGH);
  past.xrepeat = past.yrepeat = 8;
  map();
  EXPECT_TRUE(all(148, 120, 172, 144, SPRITE_HIGH));
  EXPECT_TRUE(all(135, 155, 137, 157, FLOOR));

  // Only floor sprites take places: one turned to face the viewer frees one.
  sprites[walk[0]].cstat = 0;
  map();
  EXPECT_TRUE(all(148, 120, 172, 144, SPRITE_HIGH));
  EXPECT_TRUE(all(135, 155, 137, 157, SPRITE_HIGH));
}

TEST_F(OverheadMap, LinesLandOnExactPixelsInsideTheWindowAndColumnLimits) {
  // Horizontal: the centres of columns 10..29 lie between the ends.
  draw_frame_line(10 << 12, (20 << 12) + 2048, 30 << 12, (20 << 12) + 2048, LINE);
  EXPECT_TRUE(all(10, 20, 29, 20, LINE));
  EXPECT_EQ(count_of(LINE), 20);
  // Vertical, drawn from its lower end: rows 30..59 of column 50.
  draw_frame_line((50 << 12) + 2048, 60 << 12, (50 << 12) + 2048, 30 << 12, LINE);
  EXPECT_TRUE(all(50, 30, 50, 59, LINE));
  EXPECT_EQ(count_of(LINE), 50);

  std::memset(frame_pixels, CLEAR, static_cast<size_t>(frame_width) * frame_height);
  set_view_window(100, 50, 200, 150);
  column_top_start[120] = 70;
  draw_frame_line(0, (60 << 12) + 2048, 320 << 12, (60 << 12) + 2048, LINE);
  draw_frame_line(-(5 << 12), -(5 << 12), -(1 << 12), 500 << 12, LINE);  // wholly left of the window
  EXPECT_TRUE(all(100, 60, 119, 60, LINE));
  EXPECT_TRUE(all(121, 60, 200, 60, LINE));
  EXPECT_EQ(count_of(LINE), 100);
}

}  // namespace
