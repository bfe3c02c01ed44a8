// The sample art against what the game needs of it: every picture the game
// names has pixels, the pictures whose sizes the game's rules depend on have
// those sizes, animations have their frames, and the run-time pictures are
// left to the game. Read through the engine's own art reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/tiles.h"
#include "engine_fixture.h"

using namespace tolmar;
using enginetest::EngineTest;

namespace {

struct Range {
  int first, last;
};

// Every tile number the game's code names (a wall or surface it tests, a
// sprite it spawns or draws, a font glyph, a status-bar or menu picture, a
// frame it steps through), without the numbers that only fill precache runs.
constexpr Range NAMED[] = {
    {0, 12}, {20, 33}, {37, 37}, {40, 42}, {44, 49}, {51, 57}, {59, 61}, {70, 70}, {78, 93}, {100, 100},
    {120, 125}, {130, 160}, {162, 171}, {200, 202}, {230, 230}, {255, 255}, {263, 275}, {285, 285}, {293, 293},
    {297, 297}, {299, 299}, {301, 301}, {305, 307}, {336, 338}, {341, 343}, {351, 351}, {357, 363}, {387, 387},
    {391, 391}, {395, 395}, {407, 407}, {411, 412}, {416, 416}, {447, 449}, {499, 499}, {502, 510}, {514, 514},
    {516, 517}, {546, 552}, {554, 554}, {556, 557}, {559, 559}, {563, 569}, {571, 571}, {573, 573}, {577, 581},
    {595, 596}, {602, 603}, {607, 607}, {609, 609}, {615, 619}, {621, 625}, {633, 637}, {660, 665}, {669, 669},
    {672, 675}, {678, 678}, {680, 680}, {685, 686}, {689, 689}, {693, 695}, {697, 697}, {700, 706}, {712, 713},
    {716, 717}, {753, 753}, {762, 762}, {765, 765}, {768, 769}, {774, 774}, {779, 779}, {781, 781}, {792, 792},
    {806, 806}, {830, 830}, {859, 865}, {867, 867}, {869, 869}, {888, 888}, {901, 904}, {908, 908}, {910, 911},
    {913, 916}, {921, 926}, {939, 940}, {950, 952}, {954, 957}, {963, 965}, {969, 969}, {971, 975}, {977, 979},
    {981, 981}, {988, 988}, {990, 990}, {994, 997}, {1003, 1003}, {1005, 1005}, {1007, 1009}, {1012, 1014},
    {1020, 1020}, {1024, 1029}, {1031, 1033}, {1046, 1046}, {1059, 1059}, {1062, 1063}, {1069, 1069}, {1079, 1082},
    {1088, 1088}, {1092, 1092}, {1096, 1096}, {1102, 1102}, {1111, 1114}, {1122, 1124}, {1141, 1144}, {1155, 1166},
    {1169, 1169}, {1174, 1174}, {1178, 1179}, {1212, 1212}, {1214, 1215}, {1217, 1217}, {1221, 1229}, {1232, 1234},
    {1238, 1238}, {1240, 1240}, {1247, 1250}, {1255, 1255}, {1260, 1261}, {1267, 1272}, {1280, 1280}, {1289, 1289},
    {1293, 1294}, {1298, 1298}, {1306, 1306}, {1312, 1312}, {1317, 1317}, {1321, 1325}, {1334, 1336}, {1346, 1348},
    {1352, 1355}, {1358, 1384}, {1390, 1390}, {1395, 1395}, {1400, 1403}, {1405, 1409}, {1420, 1429}, {1465, 1469},
    {1518, 1518}, {1520, 1543}, {1550, 1550}, {1620, 1620}, {1625, 1625}, {1630, 1630}, {1636, 1637}, {1640, 1641},
    {1646, 1650}, {1656, 1656}, {1670, 1671}, {1680, 1682}, {1715, 1715}, {1725, 1725}, {1741, 1742}, {1744, 1744},
    {1768, 1779}, {1795, 1799}, {1820, 1821}, {1860, 1861}, {1880, 1880}, {1890, 1890}, {1920, 1921}, {1960, 1973},
    {1975, 1975}, {2000, 2001}, {2045, 2045}, {2120, 2121}, {2150, 2150}, {2160, 2161}, {2165, 2165}, {2200, 2212},
    {2219, 2219}, {2245, 2268}, {2270, 2271}, {2286, 2293}, {2296, 2311}, {2324, 2327}, {2329, 2329}, {2333, 2333},
    {2360, 2360}, {2370, 2377}, {2380, 2380}, {2390, 2397}, {2400, 2420}, {2445, 2445}, {2448, 2451}, {2456, 2458},
    {2460, 2463}, {2465, 2465}, {2467, 2484}, {2489, 2499}, {2502, 2506}, {2510, 2511}, {2521, 2526}, {2528, 2530},
    {2532, 2542}, {2544, 2548}, {2550, 2568}, {2570, 2577}, {2581, 2581}, {2590, 2590}, {2595, 2595}, {2605, 2613},
    {2615, 2619}, {2630, 2631}, {2710, 2710}, {2760, 2760}, {2813, 2820}, {2822, 2915}, {2929, 2965}, {3002, 3007},
    {3010, 3022}, {3072, 3134}, {3190, 3190}, {3200, 3200}, {3210, 3210}, {3240, 3251}, {3260, 3268}, {3280, 3281},
    {3292, 3293}, {3370, 3370}, {3400, 3400}, {3450, 3450}, {4095, 4095}, {4099, 4100}, {4120, 4120}, {4123, 4123},
    {4125, 4125}, {4127, 4145}, {4147, 4147}, {4181, 4181}, {4203, 4203}, {4240, 4240}, {4359, 4359}, {4361, 4361},
    {4389, 4389}, {4391, 4391}, {4397, 4397}, {4410, 4411}, {4427, 4427}, {4444, 4444}, {4460, 4461}, {4465, 4465},
    {4470, 4470}, {4498, 4498}, {4502, 4502}, {4525, 4528}, {4545, 4545}, {4557, 4557}, {4560, 4562}, {4580, 4582},
    {4591, 4592}, {4610, 4611}, {4740, 4741}, {4864, 4864}, {4866, 4866}, {4871, 4872}, {4874, 4874}, {4890, 4890},
    {4893, 4893}, {4900, 4900}, {4909, 4909}, {4912, 4912}, {4943, 4943}, {4946, 4947}, {4957, 4957},
};

bool has_pixels(int t) { return tile_width[t] > 0 && tile_height[t] > 0; }
bool power_of_two(int v) { return v > 0 && (v & (v - 1)) == 0; }

class SampleArtTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    add_sample_archive();
    ASSERT_EQ(load_art_files("tiles000.art"), 0);
  }
};

TEST_F(SampleArtTest, EveryNamedPictureHasPixelsAndTheRunTimePicturesAreEmpty) {
  int drawn = 0;
  for (const Range& r : NAMED) {
    for (int t = r.first; t <= r.last; ++t) {
      EXPECT_TRUE(has_pixels(t)) << "tile " << t;
      drawn += has_pixels(t);
    }
  }
  EXPECT_GT(drawn, 1100);
  // A room-over-room opening and a mirror draw nothing: what the view drew
  // before them shows through.
  EXPECT_FALSE(has_pixels(13));
  EXPECT_FALSE(has_pixels(560));
  // The cut-scene, save-preview, tilted-view and save-picture tiles are made at run time.
  for (int t = 6130; t < MAX_TILES; ++t) EXPECT_EQ(tile_width[t] * tile_height[t], 0) << "tile " << t;
}

struct Size {
  int tile, width, height;  // 0: any
};

// Sizes that layouts and rules rely on.
constexpr Size SIZES[] = {
    {2462, 320, 34},   // the status bar covers the screen from row 166 down
    {2465, 320, 0},    // the frag bar spans the screen
    {2445, 320, 200},  {3280, 320, 200}, {2492, 320, 200}, {2493, 320, 200}, {3292, 320, 200},
    {3293, 320, 200},  {3240, 320, 200}, {3245, 320, 200}, {2456, 320, 200}, {3281, 320, 200},
    {2504, 320, 200},  {2505, 320, 200}, {2506, 320, 200},
    {3260, 320, 150},  // drawn at row 50 to the bottom
    {1141, 128, 128},  // laid in 128-pixel steps
    {3250, 0, 64},     // the view border's edge, stepped by 64
    {2567, 128, 0},    // beam segments laid 1024 units apart join up
    {2581, 117, 0},    // two mask halves meet in the middle of the screen
};

TEST_F(SampleArtTest, PicturesWhoseSizesTheRulesUseHaveThem) {
  for (const Size& s : SIZES) {
    if (s.width) {
      EXPECT_EQ(tile_width[s.tile], s.width) << "tile " << s.tile;
    }
    if (s.height) {
      EXPECT_EQ(tile_height[s.tile], s.height) << "tile " << s.tile;
    }
  }
  for (int t : {499, 502}) {  // viewscreens: a square picture is turned into place
    EXPECT_GT(tile_width[t], 0);
    EXPECT_EQ(tile_width[t], tile_height[t]) << "tile " << t;
  }
  // Floor and ceiling pictures repeat by powers of two; skies wrap by their width.
  for (int t : {0, 79, 200, 201, 202, 342, 343, 416, 859, 1082, 4240}) {
    EXPECT_TRUE(power_of_two(tile_width[t]) && power_of_two(tile_height[t])) << "tile " << t;
  }
  for (int t = 78; t <= 93; ++t) {
    if (t != 79) {
      EXPECT_TRUE(power_of_two(tile_width[t])) << "sky tile " << t;
    }
  }
}

TEST_F(SampleArtTest, FontGlyphsFitTheirAdvancesAndRows) {
  for (int c = '!'; c <= '~'; ++c) {  // proportional font: lines 8 or 9 rows apart
    EXPECT_LE(tile_height[2789 + c], 9) << "character " << c;
  }
  for (int c = '0'; c <= '9'; ++c) EXPECT_LE(tile_width[2789 + c], 8) << "digit " << c;  // digits advance 8
  for (int t = 3072; t <= 3134; ++t) EXPECT_LE(tile_width[t], 4) << "small font tile " << t;  // advance 4
  for (int t = 3010; t <= 3021; ++t) EXPECT_LE(tile_width[t], 4) << "small digit tile " << t;
  for (int t = 2472; t <= 2481; ++t) {  // three digits centred in a 24 by 11 field
    EXPECT_LE(3 * (tile_width[t] + 1), 24) << "status digit tile " << t;
    EXPECT_LE(tile_height[t], 11) << "status digit tile " << t;
  }
  for (int t : {2929, 3002, 3003, 3004, 3005, 3006, 3007, 3022}) EXPECT_LE(tile_height[t], 17) << "tile " << t;
  for (int t = 2930; t <= 2965; ++t) EXPECT_LE(tile_height[t], 16) << "menu font tile " << t;  // rows 16 apart
  EXPECT_EQ(tile_width[2820], tile_width[2813]);  // the cursor's width places the left cursor
}

TEST_F(SampleArtTest, SpritesSuitTheEyeHeightAndTheirSetsMatch) {
  // At yrepeat 36 the player's eye sits 9728 units above the feet.
  for (int t = 1405; t <= 1409; ++t) {
    EXPECT_GE(tile_height[t] * 36 * 4, 9728) << "tile " << t;
    EXPECT_LE(tile_height[t] * 36 * 4, 9728 * 5 / 4) << "tile " << t;
  }
  // The views of one frame share a size, so mirrored views do not jump.
  for (int first : {621, 1267, 1405, 1430, 1465, 1680, 1795, 1920, 2120, 2360}) {
    for (int k = 1; k < 5; ++k) EXPECT_EQ(tile_height[first + k], tile_height[first]) << "tile " << first + k;
  }
  for (int k = 1; k < 7; ++k) EXPECT_EQ(tile_width[1960 + k], tile_width[1960]) << "flyer view " << k;
}

// Weapon pictures at rest, by their anchors: each reaches below the screen
// far enough that the bob (16 rows) never shows its lower edge.
struct Anchored {
  int tile, x, y;
};

constexpr Anchored WEAPONS[] = {
    {2524, 195, 180}, {2528, 194, 166}, {2532, 184, 171}, {2613, 150, 138}, {2617, 202, 146}, {2619, 244, 132},
    {2536, 180, 196}, {2544, 171, 107}, {2548, 222, 197}, {2556, 228, 194}, {2554, 228, 194}, {2510, 280, 174},
    {2563, 150, 195}, {2570, 102, 194}, {2573, 202, 196}, {2324, 160, 174}, {2521, 232, 186},
};

TEST_F(SampleArtTest, WeaponPicturesReachBelowTheScreenAtRest) {
  for (const Anchored& a : WEAPONS) {
    int top = a.y - (anim_offset_y(tile_anim[a.tile]) + tile_height[a.tile] / 2);
    int left = a.x - (anim_offset_x(tile_anim[a.tile]) + tile_width[a.tile] / 2);
    EXPECT_GE(top + tile_height[a.tile], 216) << "tile " << a.tile;
    EXPECT_LT(top, 200) << "tile " << a.tile;
    EXPECT_LT(left, 320) << "tile " << a.tile;
    EXPECT_GT(left + tile_width[a.tile], 0) << "tile " << a.tile;
  }
}

TEST_F(SampleArtTest, AnimationWordsStayInsideTheirFrames) {
  for (int t = 0; t < MAX_TILES; ++t) {
    int32_t frames = anim_frame_count(tile_anim[t]);
    if (anim_kind(tile_anim[t]) == TileAnimKind::none || frames == 0) continue;
    for (int f = 1; f <= frames; ++f) EXPECT_TRUE(has_pixels(t + f)) << "frame " << f << " of tile " << t;
  }
  EXPECT_EQ(anim_frame_count(tile_anim[336]), 2);  // the wall the level scan marks with 337 and 338
}

}  // namespace
