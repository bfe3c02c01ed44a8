// The masked pass: where face sprites fall and how nearer walls, grates and
// other sprites cover them, the order of sprites at one depth, wall- and
// floor-aligned sprites, translucency in both orders, masked walls, and the
// columns' own promises (pairs equal single columns, reads inside the tile).
#include "engine/render_masked.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/automap_bits.h"
#include "engine/engine_seams.h"
#include "engine/game_clock.h"
#include "engine/pixel_loops.h"
#include "engine/render_walls.h"
#include "engine/view_window.h"
#include "render_fixture.h"

using namespace tolmar;
using namespace rendertest;

namespace {

constexpr int32_t EYE_Z = -9728;
constexpr uint8_t SPRITE_A = 70;
constexpr uint8_t SPRITE_B = 80;
constexpr uint8_t SPRITE_C = 90;
constexpr uint8_t GRATE = 110;

int pumps = 0;
void count_pump() { ++pumps; }

class MaskedPass : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    map_seen_marking = 0;
  }
  void TearDown() override {
    loop_translucency_table = translucency_table;
    map_seen_marking = 0;
    game_clock = 0;
    RenderTest::TearDown();
  }

  // One room, 4096 square, in the test colours.
  int16_t room() {
    int16_t s = box(0, 0, 4096, 4096, -24576, 0);
    paint_sector(s, CEILING, FLOOR, WALL);
    return s;
  }

  static SpriteRecord& put_sprite(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t tile, uint16_t cstat,
                                  int16_t statnum = 0, int16_t ang = 0) {
    int16_t i = testworld::add_sprite(sector, statnum, x, y, z, tile);
    EXPECT_GE(i, 0);
    SpriteRecord& s = sprites[i];
    s.cstat = cstat;
    s.xrepeat = s.yrepeat = 32;
    s.ang = ang;
    return s;
  }

  void view(int32_t x, int32_t y, int32_t z, int32_t angle, int16_t sector) {
    render(x, y, z, angle, 100, sector);
    draw_masked_pass();
  }

  std::vector<uint8_t> frame() const {
    return std::vector<uint8_t>(frame_pixels, frame_pixels + static_cast<size_t>(frame_width) * frame_height);
  }

  // The first and last column of the frame where the colour shows; -1 when none.
  static std::pair<int32_t, int32_t> columns_of(uint8_t colour) {
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < frame_width; ++x) {
      for (int32_t y = 0; y < frame_height; ++y) {
        if (px(x, y) != colour) continue;
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
    return {first, last};
  }

  // Two rooms joined along x = 2048 by a portal from y 1024 to 3072 with a
  // masked layer (no picture yet); the far room's walls in their colour.
  Wall& doorway_rooms(uint8_t far_walls) {
    testworld::add_sector({{{0, 0}, {2048, 0}, {2048, 1024}, {2048, 3072}, {2048, 4096}, {0, 4096}}}, -24576, 0);
    testworld::add_sector({{{2048, 1024}, {4096, 1024}, {4096, 3072}, {2048, 3072}}}, -24576, 0);
    testworld::join_portals();
    paint_sector(0, CEILING, FLOOR, WALL);
    paint_sector(1, CEILING, FLOOR, far_walls);
    Wall& portal = wall_from(0, 2048, 1024);
    EXPECT_EQ(portal.other_sector, 1);
    portal.cstat = 0x10;
    return portal;
  }

  // A translucency table whose two orders give different colours.
  std::vector<uint8_t> mixing_table() {
    std::vector<uint8_t> t(65536);
    for (int32_t a = 0; a < 256; ++a)
      for (int32_t b = 0; b < 256; ++b) t[a * 256 + b] = static_cast<uint8_t>(a / 2 + b / 4 + 1);
    return t;
  }
};

TEST_F(MaskedPass, FaceSpriteAheadIsCentredAndHiddenByANearerWall) {
  room();
  put_sprite(0, 3072, 2048, 0, solid_tile(SPRITE_A), 0);
  view(1024, 2048, EYE_Z, 0, 0);
  auto [first, last] = columns_of(SPRITE_A);
  ASSERT_GE(first, 0);
  EXPECT_LE(std::abs(first + last - 319), 1) << first << ".." << last;
  // A square picture keeps its shape in the frame's pixels: 8192 height
  // units at 2048 ahead are 32 rows, and it is about as many columns wide.
  EXPECT_NEAR(last - first + 1, 32, 1);
  // It stands on the floor, its last row one above the floor's row there.
  EXPECT_EQ(first_row_of(160, SPRITE_A), 106);
  EXPECT_EQ(px(160, 136), SPRITE_A);
  EXPECT_EQ(px(160, 137), FLOOR);

  // Beyond a narrow doorway: hidden by the wall beside it, seen through it.
  testworld::clear_world();
  testworld::add_sector({{{0, 0}, {2048, 0}, {2048, 1900}, {2048, 2196}, {2048, 4096}, {0, 4096}}}, -24576, 0);
  testworld::add_sector({{{2048, 0}, {4096, 0}, {4096, 4096}, {2048, 4096}, {2048, 2196}, {2048, 1900}}}, -24576, 0);
  testworld::join_portals();
  for (auto [x, y] : {std::pair{2048, 0}, std::pair{2048, 2196}, std::pair{2048, 1900}, std::pair{2048, 4096}}) {
    for (int16_t s : {int16_t{0}, int16_t{1}}) {
      Wall& w = wall_from(s, x, y);
      if (walls[w.next_point].x != 2048) continue;
      if ((y == 1900 && s == 0) || (y == 2196 && s == 1)) continue;  // the doorway
      w.other_sector = w.other_wall = -1;
    }
  }
  paint_sector(0, CEILING, FLOOR, WALL);
  paint_sector(1, CEILING, FLOOR, WALL);
  SpriteRecord& s = put_sprite(1, 3072, 2048 + 900, 0, solid_tile(SPRITE_A), 0);
  map_seen_marking = 1;
  std::memset(automap_sprites_seen, 0, sizeof automap_sprites_seen);
  render(1024, 2048, EYE_Z, 0, 100, 0);
  ASSERT_EQ(visible_sprite_count, 1);
  draw_masked_pass();
  EXPECT_EQ(count_of(SPRITE_A), 0);
  EXPECT_EQ(automap_sprites_seen[0] & 1, 0);
  // In line with the doorway it shows, and the overhead map learns it was seen.
  s.y = 2048;
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_GT(count_of(SPRITE_A), 0);
  EXPECT_EQ(automap_sprites_seen[0] & 1, 1);
}

TEST_F(MaskedPass, SpritesTooNearOrBehindAreLeftOutButNotFlatOnes) {
  room();
  put_sprite(0, 1024 + 15, 2048, 0, solid_tile(SPRITE_A), 0);
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_EQ(count_of(SPRITE_A), 0);
  // A floor sprite around the eye's feet at the same depth is drawn where
  // it reaches into the view.
  SpriteRecord& floor = put_sprite(0, 1024 + 15, 2048, 0, solid_tile(SPRITE_B), SPRITE_ALIGN_FLOOR);
  floor.xrepeat = floor.yrepeat = 255;
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_GT(count_of(SPRITE_B), 0);
  EXPECT_EQ(visible_sprite_count, 0);
  EXPECT_EQ(masked_wall_count, 0);
}

TEST_F(MaskedPass, SpritesAtOneDepthStackByHeightThenStatus) {
  room();
  // Three equal pictures in one place: the lowest status number is on top.
  put_sprite(0, 3072, 2048, 0, solid_tile(SPRITE_A), 0, 5);
  put_sprite(0, 3072, 2048, 0, solid_tile(SPRITE_B), 0, 1);
  put_sprite(0, 3072, 2048, 0, solid_tile(SPRITE_C), 0, 3);
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_EQ(px(160, 120), SPRITE_B);
  EXPECT_EQ(count_of(SPRITE_A) + count_of(SPRITE_C), 0);

  // With one status, the picture spanning the eye's height comes first, then
  // the one whose middle is nearer the eye's height.
  testworld::clear_world();
  room();
  put_sprite(0, 3072, 2048, 0, solid_tile(SPRITE_A), 0);        // -8192..0
  put_sprite(0, 3072, 2048, -4096, solid_tile(SPRITE_B), 0);    // -12288..-4096, spans the eye
  put_sprite(0, 3072, 2048, 2048, solid_tile(SPRITE_C), 0);      // -6144..2048
  view(1024, 2048, EYE_Z, 0, 0);
  auto row_of = [](int32_t z) { return 100 + static_cast<int32_t>(65536.0 * (z - EYE_Z) / (32.0 * 2048 * 256)); };
  EXPECT_EQ(px(160, row_of(-5000)), SPRITE_B);  // all three overlap
  EXPECT_EQ(px(160, row_of(-2000)), SPRITE_A);  // A and C overlap
  EXPECT_EQ(px(160, row_of(-11000)), SPRITE_B);
}

TEST_F(MaskedPass, SpriteBehindAGrateShowsOnlyThroughItsTransparentTexels) {
  Wall& portal = doorway_rooms(WALL);
  const int16_t grate = FIRST_TEST_TILE + GRATE;
  uint8_t* g = make_fixed_tile(grate, 64, 64);
  put_sprite(1, 3072, 2048, 0, solid_tile(SPRITE_A), 0);

  auto seen_with = [&](auto pattern) {
    for (int32_t i = 0; i < 64 * 64; ++i) g[i] = pattern(i / 64, i % 64);
    portal.mask_tile = grate;
    view(512, 2048, EYE_Z, 0, 0);
    return frame();
  };
  const std::vector<uint8_t> open = seen_with([](int32_t, int32_t) { return TRANSPARENT_COLOUR; });
  const std::vector<uint8_t> closed = seen_with([](int32_t, int32_t) { return GRATE; });
  const std::vector<uint8_t> bars = seen_with([](int32_t x, int32_t) { return x % 8 < 3 ? GRATE : TRANSPARENT_COLOUR; });
  int32_t through = 0, barred = 0;
  for (size_t i = 0; i < open.size(); ++i) {
    if (open[i] != SPRITE_A) {
      EXPECT_NE(bars[i], SPRITE_A);
      continue;
    }
    EXPECT_EQ(closed[i], GRATE);
    EXPECT_TRUE(bars[i] == SPRITE_A || bars[i] == GRATE);
    through += bars[i] == SPRITE_A;
    barred += bars[i] == GRATE;
  }
  EXPECT_GT(through, 100);
  EXPECT_GT(barred, 100);
}

TEST_F(MaskedPass, WallSpritesShowTheirFrontAndTheirBackOnlyWhenTwoSided) {
  room();
  // Left half one colour, right half the other.
  const int16_t tile = FIRST_TEST_TILE + 120;
  uint8_t* p = make_fixed_tile(tile, 64, 64);
  for (int32_t i = 0; i < 64 * 64; ++i) p[i] = i < 32 * 64 ? SPRITE_A : SPRITE_B;
  SpriteRecord& s = put_sprite(0, 3072, 2048, 0, tile, SPRITE_ALIGN_WALL | SPRITE_ONE_SIDED, 0, 1024);
  view(1024, 2048, EYE_Z, 0, 0);
  auto a = columns_of(SPRITE_A), b = columns_of(SPRITE_B);
  ASSERT_GE(a.first, 0);
  ASSERT_GE(b.first, 0);
  EXPECT_LT(a.second, b.first);  // the front: its left half on the left
  EXPECT_NEAR(b.second - a.first + 1, 40, 2);

  s.ang = 0;  // turned round: the eye sees its back
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_EQ(count_of(SPRITE_A) + count_of(SPRITE_B), 0);
  s.cstat = SPRITE_ALIGN_WALL;
  view(1024, 2048, EYE_Z, 0, 0);
  a = columns_of(SPRITE_A);
  b = columns_of(SPRITE_B);
  ASSERT_GE(a.first, 0);
  EXPECT_LT(b.second, a.first);  // mirrored
}

TEST_F(MaskedPass, WallSpritesAreCutAtTheViewEdgeAndAtTheirSectorsCeiling) {
  room();
  // Running from beside the eye far ahead: it leaves the view on the left.
  SpriteRecord& s = put_sprite(0, 2048, 2048 - 600, 0, solid_tile(SPRITE_A), SPRITE_ALIGN_WALL, 0, 512);
  s.xrepeat = 96;
  view(1024, 2048, EYE_Z, 0, 0);
  auto a = columns_of(SPRITE_A);
  EXPECT_EQ(a.first, 0);
  EXPECT_GT(a.second, 40);
  // A picture taller than the room is cut at the ceiling's row.
  testworld::clear_world();
  room();
  put_sprite(0, 3072, 2048, 0, solid_tile(SPRITE_B), SPRITE_ALIGN_WALL, 0, 1024).yrepeat = 255;
  sectors[0].ceiling_height = -16384;
  view(1024, 2048, EYE_Z, 0, 0);
  const int32_t ceiling_row = 100 + (65536 * (-16384 - EYE_Z)) / (32 * 2048 * 256);
  EXPECT_EQ(first_row_of(160, SPRITE_B), ceiling_row);
  EXPECT_EQ(px(160, ceiling_row - 1), CEILING);
}

TEST_F(MaskedPass, FloorSpritesLieOnTheirSideOfTheEye) {
  room();
  SpriteRecord& s = put_sprite(0, 2048, 2048, -16, solid_tile(SPRITE_A), SPRITE_ALIGN_FLOOR);
  view(1024, 2048, EYE_Z, 0, 0);
  const int32_t below = count_of(SPRITE_A);
  EXPECT_GT(below, 100);
  EXPECT_LT(first_row_of(160, SPRITE_A), 200);
  EXPECT_GT(first_row_of(160, SPRITE_A), 100);
  // At the eye's height it is seen edge-on: nothing.
  s.z = EYE_Z;
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_EQ(count_of(SPRITE_A), 0);
  // Wholly behind the eye: nothing.
  s.z = -16;
  s.x = 200;
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_EQ(count_of(SPRITE_A), 0);
  // One-sided, above the eye: shown only with its vertical flip.
  s.x = 2048;
  s.z = -24576 + 16;
  s.cstat = SPRITE_ALIGN_FLOOR | SPRITE_ONE_SIDED;
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_EQ(count_of(SPRITE_A), 0);
  s.cstat |= SPRITE_FLIP_Y;
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_GT(count_of(SPRITE_A), 100);
  EXPECT_LT(first_row_of(160, SPRITE_A), 100);
  // And one below the eye only without it.
  s.z = -16;
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_EQ(count_of(SPRITE_A), 0);
  s.cstat &= ~SPRITE_FLIP_Y;
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_EQ(count_of(SPRITE_A), below);
}

TEST_F(MaskedPass, TranslucentSpritesMixInBothOrders) {
  room();
  const std::vector<uint8_t> table = mixing_table();
  loop_translucency_table = table.data();
  struct Case {
    uint16_t cstat;
    uint8_t shown;
  };
  const Case cases[] = {
      {SPRITE_TRANSLUCENT, table[WALL * 256 + SPRITE_A]},
      {SPRITE_TRANSLUCENT | SPRITE_TRANSLUCENT_REVERSED, table[SPRITE_A * 256 + WALL]},
  };
  for (uint16_t align : {SPRITE_ALIGN_FACE, SPRITE_ALIGN_WALL}) {
    for (const Case& c : cases) {
      testworld::clear_world();
      room();
      put_sprite(0, 3072, 2048, -12000, solid_tile(SPRITE_A), c.cstat | align, 0, 1024);
      view(1024, 2048, EYE_Z, 0, 0);
      EXPECT_EQ(px(160, 90), c.shown) << c.cstat << " " << align;
      EXPECT_EQ(count_of(SPRITE_A), 0);
    }
  }
  // A floor sprite over the floor.
  testworld::clear_world();
  room();
  put_sprite(0, 2048, 2048, -16, solid_tile(SPRITE_A), SPRITE_ALIGN_FLOOR | SPRITE_TRANSLUCENT |
                                                           SPRITE_TRANSLUCENT_REVERSED);
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_EQ(px(160, 160), table[SPRITE_A * 256 + FLOOR]);
}

TEST_F(MaskedPass, TranslucentMaskedWallsTakeTheTableOrderOfBitNine) {
  Wall& portal = doorway_rooms(DOOR);
  portal.mask_tile = solid_tile(GRATE);
  const std::vector<uint8_t> table = mixing_table();
  loop_translucency_table = table.data();
  const struct {
    uint16_t cstat;
    uint8_t shown;
  } cases[] = {{0x10, GRATE}, {0x90, table[DOOR * 256 + GRATE]}, {0x290, table[GRATE * 256 + DOOR]}};
  for (const auto& c : cases) {
    portal.cstat = c.cstat;
    view(512, 2048, EYE_Z, 0, 0);
    EXPECT_EQ(px(160, 100), c.shown) << c.cstat;
  }
}

TEST_F(MaskedPass, AMaskedWallHiddenWholeIsNotDrawnAndItsTileNotMarked) {
  Wall& portal = doorway_rooms(DOOR);
  portal.mask_tile = solid_tile(GRATE);
  render(512, 2048, EYE_Z, 0, 100, 0);
  ASSERT_EQ(masked_wall_count, 1);
  // A nearer view wall across the whole view that hides every row.
  const int16_t z = view_wall_count;
  view_wall_index[z] = 0;
  view_wall_px1[z] = -4000;
  view_wall_py1[z] = 500;
  view_wall_px2[z] = 4000;
  view_wall_py2[z] = 500;
  view_wall_x1[z] = 0;
  view_wall_x2[z] = 319;
  ASSERT_EQ(wall_in_front(z, masked_walls[0]), 0);
  occluder_walls[occluder_count] = z;
  occluder_kinds[occluder_count] = OCCLUDER_WHOLE;
  ++occluder_count;
  const std::vector<uint8_t> before = frame();
  tiles_drawn_bits[portal.mask_tile >> 3] = 0;
  pumps = 0;
  set_game_pump(&count_pump);
  draw_masked_pass();
  EXPECT_EQ(frame(), before);
  EXPECT_EQ(tiles_drawn_bits[portal.mask_tile >> 3], 0);
  EXPECT_EQ(masked_wall_count, 0);
  // Nothing at all to draw: the pump is not called either.
  EXPECT_EQ(pumps, 0);
  draw_masked_pass();
  EXPECT_EQ(pumps, 0);
}

TEST_F(MaskedPass, PicturesReadInsideTheirTileAndAnimationsPastTheTableDrawNothing) {
  room();
  // Three columns of five rows, each texel its own colour.
  const int16_t odd = FIRST_TEST_TILE + 130;
  uint8_t* p = make_fixed_tile(odd, 3, 5);
  std::set<uint8_t> texels;
  for (int32_t i = 0; i < 15; ++i) texels.insert(p[i] = static_cast<uint8_t>(150 + i));
  SpriteRecord& s = put_sprite(0, 3072, 2048, 0, odd, 0);
  s.xrepeat = s.yrepeat = 255;
  for (uint16_t cstat : {uint16_t{0}, SPRITE_FLIP_X, SPRITE_FLIP_Y, SPRITE_ALIGN_WALL, SPRITE_ALIGN_FLOOR}) {
    s.cstat = cstat;
    s.z = cstat == SPRITE_ALIGN_FLOOR ? -16 : 0;
    view(1024, 2048, EYE_Z, 0, 0);
    int32_t drawn = 0;
    for (int32_t y = 0; y < 200; ++y) {
      for (int32_t x = 0; x < 320; ++x) {
        uint8_t c = px(x, y);
        if (c == CEILING || c == FLOOR || c == WALL) continue;
        ++drawn;
        ASSERT_TRUE(texels.count(c)) << cstat << " at " << x << "," << y << ": " << int{c};
      }
    }
    EXPECT_GT(drawn, 0) << cstat;
  }
  // The last tile animated one frame on, past the tile table.
  const int16_t last = MAX_TILES - 1;
  uint8_t* q = make_fixed_tile(last, 64, 64);
  std::memset(q, SPRITE_B, 64 * 64);
  tile_anim[last] = 3 | (2 << 6);
  s.picnum = last;
  s.cstat = 0;
  s.z = 0;
  s.xrepeat = s.yrepeat = 32;
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_GT(count_of(SPRITE_B), 0);
  game_clock = 1;
  view(1024, 2048, EYE_Z, 0, 0);
  EXPECT_EQ(count_of(SPRITE_B), 0);
}

TEST_F(MaskedPass, TranslucentColumnPairsDrawWhatSingleColumnsDraw) {
  room();
  view(1024, 2048, EYE_Z, 0, 0);
  const std::vector<uint8_t> table = mixing_table();
  loop_translucency_table = table.data();
  const int16_t tile = FIRST_TEST_TILE + 140;
  uint8_t* p = make_fixed_tile(tile, 8, 16);
  for (int32_t i = 0; i < 128; ++i) p[i] = i % 5 == 0 ? TRANSPARENT_COLOUR : static_cast<uint8_t>(1 + i);
  plain_surface(tile, 28, 1 << 22);
  // Ranges that overlap by one row, or not at all, or end together.
  for (int32_t x = 0; x < 320; ++x) {
    wall_top_row[x] = static_cast<int16_t>(10 + (x * 37) % 50);
    wall_bottom_row[x] = static_cast<int16_t>(wall_top_row[x] + (x % 3 == 0 ? 1 : 20 + x % 30));
    wall_column_scale[x] = 1 + x % 7;
    wall_texture_column[x] = x;
  }
  wall_top_row[20] = static_cast<int16_t>(wall_bottom_row[21] - 1);
  const std::vector<uint8_t> start = frame();
  for (translucency_reversed = 0; translucency_reversed < 2; ++translucency_reversed) {
    for (auto [x1, x2] : {std::pair{3, 40}, std::pair{4, 41}, std::pair{0, 319}, std::pair{317, 319}}) {
      std::memcpy(frame_pixels, start.data(), start.size());
      draw_translucent_columns(x1, x2);
      const std::vector<uint8_t> paired = frame();
      std::memcpy(frame_pixels, start.data(), start.size());
      for (int32_t x = x1; x <= x2; ++x) draw_translucent_column(x);
      EXPECT_EQ(frame(), paired) << x1 << ".." << x2;
      EXPECT_NE(paired, start);
    }
  }
  translucency_reversed = 0;
}

}  // namespace
