/*
 * Checks table and palette loading, the nearest-colour search, shade remaps, fog, brightness and
 * the display palette against values recomputed here or fixed by hand. The tests work on engine
 * globals such as base_palette, shade_tables and video_option, so each one sets or loads what it
 * needs before reading results. palette_file makes a well-formed file image; the malformed cases
 * shorten it or change one byte, and the PaletteRemaps fixture loads it before each test. Where
 * duplicate colours make several answers right, the search is judged by distance, and a separate
 * test pins down which index wins a tie.
 */
#include "engine/palette.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_math.h"
#include "engine/tables.h"
#include "engine/video.h"
#include "engine_fixture.h"
#include "temp_dir.h"

using namespace tolmar;
using enginetest::EngineTest;
using enginetest::put_u16;

namespace {

// Weighted squared distance on 6-bit components. The weights add up to 100, so a step of one in
// all three components costs 100, and the largest distance, 100 * 63 * 63 = 396900, fits an int
// easily.
int distance(int colour, int r, int g, int b) {
  const uint8_t* p = &base_palette[3 * colour];
  return 30 * (p[0] - r) * (p[0] - r) + 59 * (p[1] - g) * (p[1] - g) + 11 * (p[2] - b) * (p[2] - b);
}

// Returns the least distance and not an index, so duplicate colours cannot cause a false mismatch.
int brute_force_distance(int r, int g, int b) {
  int best = INT_MAX;
  for (int i = 0; i < 256; ++i) best = std::min(best, distance(i, r, g, b));
  return best;
}

// The grid has to be rebuilt after every palette change, and after the copy, or searches would
// answer for the previous colours. rgb must hold at least PALETTE_BYTES bytes.
void set_palette(const std::vector<uint8_t>& rgb) {
  std::memcpy(base_palette, rgb.data(), PALETTE_BYTES);
  build_colour_grid(COLOUR_WEIGHT_RED, COLOUR_WEIGHT_GREEN, COLOUR_WEIGHT_BLUE);
}

// File layout: 768 component bytes, a 16-bit row count, 256 bytes per shade row, then the
// translucency table. The % 64 keeps components within the accepted 0..63. A row is 256 bytes long
// and values wrap at 256, so colour c has fill + c (mod 256) in every row.
std::vector<uint8_t> palette_file(int rows, uint8_t fill) {
  std::vector<uint8_t> out(PALETTE_BYTES);
  for (int i = 0; i < PALETTE_BYTES; ++i) out[i] = static_cast<uint8_t>(i * 7 % 64);
  put_u16(out, rows);
  for (int i = 0; i < rows * 256 + TRANSLUCENCY_BYTES; ++i) out.push_back(static_cast<uint8_t>(fill + i));
  return out;
}

}  // namespace

TEST_F(EngineTest, SampleTablesLoadWithTheirAngleRules) {
  add_sample_archive();
  load_tables_file();
  ASSERT_EQ(tables_loaded, 1);
  EXPECT_EQ(sine_by_angle[0], 0);
  // A turn is 2048 angles, so 512 is a quarter turn and 1536 three quarters, where the sine peaks
  // at plus and minus 16384.
  EXPECT_EQ(sine_by_angle[512], 16384);
  EXPECT_EQ(sine_by_angle[1536], -16384);
  EXPECT_EQ(atan_table[1279], -atan_table[0]);
  EXPECT_EQ(reciprocal_table[0], 1 << 30);
  // Both ends fit 2^41 / (2048 + i): entry 0 is 2^41 / 2048 = 2^30 and entry 2047 is 2^41 / 4095 =
  // 537002016. The shift needs a 64-bit operand.
  EXPECT_EQ(reciprocal_table[2047], static_cast<int32_t>((int64_t{1} << 41) / 4095));
  // The arctangent gives the angle of slope q / 160 the way the engine reads
  // it: (entry 640 + q) >> 6, in 2048ths of a turn.
  for (int q = -159; q <= 159; ++q) {
    // For q = 80 the slope is 0.5 and the angle about 151.2 units. The tolerance of 1.0 leaves
    // room for the fraction that the shift drops.
    double expected = std::atan(q / 160.0) * 2048 / (2 * std::numbers::pi);
    EXPECT_NEAR(atan_table[640 + q] >> 6, expected, 1.0) << q;
  }
  for (int level = 0; level < 16; ++level) {
    EXPECT_EQ(brightness_table[level][0], 0);
    EXPECT_EQ(brightness_table[level][63], 63);
  }
  for (int c = 0; c < 64; ++c) EXPECT_EQ(brightness_table[0][c], c);
  EXPECT_GT(brightness_table[15][20], brightness_table[0][20]);
  // Every printable character has a glyph in both fonts; blank has none.
  for (int ch = 33; ch < 127; ++ch) {
    uint64_t big = 0, small = 0;
    // The eight rows are ORed together, so one set pixel anywhere makes the glyph non-zero and a
    // stray bit in any row shows in the mask test below.
    for (int row = 0; row < 8; ++row) big |= font_8x8[ch][row], small |= font_small[ch][row];
    EXPECT_NE(big, 0u) << static_cast<char>(ch);
    EXPECT_NE(small, 0u) << static_cast<char>(ch);
    EXPECT_EQ(small & 0x87, 0u) << "small glyphs use bits 6..3: " << static_cast<char>(ch);
  }
  EXPECT_EQ(font_8x8[' '][3], 0);
}

TEST_F(EngineTest, TablesFileMissingOrShortLeavesTheFileTablesZero) {
  // Cleared so that the table_sqrt check can pass only if this load fills them again.
  std::memset(sqrt_root_table, 0, sizeof sqrt_root_table);
  std::memset(sqrt_shift_table, 0, sizeof sqrt_shift_table);
  load_tables_file();
  // Set even though no file was found: the flag says that loading has been carried out, not that
  // the file was good.
  EXPECT_EQ(tables_loaded, 1);
  EXPECT_EQ(sine_by_angle[512], 0);
  // Built all the same.
  EXPECT_EQ(reciprocal_table[0], 1 << 30);
  EXPECT_EQ(reciprocal_lookup(1), 1 << 30);
  // 65 squared is 4225, so the true root is just under 65; the table gives 65 and not the floor,
  // 64.
  EXPECT_EQ(table_sqrt(4224), 65u);

  tables_loaded = 0;
  // One byte short and filled with 5, so any part of it copied into the tables would show as a
  // non-zero value.
  std::vector<uint8_t> almost(TABLES_FILE_BYTES - 1, 5);
  testsupport::write_file(file("tables.dat"), almost);
  testing::internal::CaptureStdout();
  load_tables_file();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Bad tables file tables.dat"), std::string::npos);
  EXPECT_EQ(tables_loaded, 1);
  EXPECT_EQ(sine_by_angle[512], 0);
  EXPECT_EQ(font_8x8[65][0], 0);
}

TEST_F(EngineTest, SamplePaletteTablesFollowTheEnginesNearestColourRule) {
  add_sample_archive();
  ASSERT_EQ(load_palette_file(), 0);
  ASSERT_EQ(palette_loaded, 1);
  ASSERT_EQ(shade_table_count, 32);
  ASSERT_NE(shade_tables[0], nullptr);
  ASSERT_NE(translucency_table, nullptr);
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(shade_tables[0][c], c) << "row 0 holds the colours themselves";
    // Compared by distance, because any palette entry that is pure black will do.
    EXPECT_EQ(distance(shade_tables[0][31 * 256 + c], 0, 0, 0), 0) << "the last row is black";
  }
  // Each translucency entry is the engine's nearest colour of its mix.
  for (int a = 0; a < 256; a += 5) {
    for (int b = 0; b < 256; b += 3) {
      // One part a to two parts b, with 1 added so the division rounds to nearest: 10 over 20
      // gives (10 + 40 + 1) / 3 = 17.
      auto mixed = [&](int k) { return (base_palette[3 * a + k] + 2 * base_palette[3 * b + k] + 1) / 3; };
      ASSERT_EQ(translucency_table[a * 256 + b], nearest_palette_colour(mixed(0), mixed(1), mixed(2)))
          << a << " over " << b;
    }
  }
  // A second load does nothing.
  uint8_t* set0 = shade_tables[0];
  EXPECT_EQ(load_palette_file(), 0);
  EXPECT_EQ(shade_tables[0], set0);
}

TEST_F(EngineTest, NearestColourHasTheLeastDistanceOfABruteForceSearch) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 6; ++trial) {
    std::vector<uint8_t> rgb(PALETTE_BYTES);
    // Spread, clustered in a corner, and sparse palettes with many duplicates.
    int spread = trial % 3 == 0 ? 64 : trial % 3 == 1 ? 12 : 4;
    for (int i = 0; i < PALETTE_BYTES; ++i) {
      int v = static_cast<int>(random() % static_cast<unsigned>(spread));
      // The sparse palettes use only 0, 21, 42 and 63, which allows 64 different colours for 256
      // entries, so duplicates are certain.
      rgb[i] = static_cast<uint8_t>(trial % 3 == 2 ? v * 21 : v);
    }
    set_palette(rgb);
    for (int q = 0; q < 4000; ++q) {
      int r = static_cast<int>(random() % 64), g = static_cast<int>(random() % 64), b = static_cast<int>(random() % 64);
      int found = nearest_palette_colour(r, g, b);
      ASSERT_EQ(distance(found, r, g, b), brute_force_distance(r, g, b))
          << "trial " << trial << " colour " << r << "," << g << "," << b;
    }
  }
}

TEST_F(EngineTest, NearestColourTiesGoLowInTheNeighbourhoodAndHighInTheFullScan) {
  // Every entry is white except 3 and 200, which share one grey and therefore tie in each search
  // below.
  std::vector<uint8_t> rgb(PALETTE_BYTES, 63);
  for (int i : {3, 200}) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = 40;
  set_palette(rgb);
  EXPECT_EQ(nearest_palette_colour(40, 40, 40), 3);
  EXPECT_EQ(nearest_palette_colour(41, 39, 40), 3);
  // Nothing near black: the full scan, where the later of the equals wins.
  EXPECT_EQ(nearest_palette_colour(0, 0, 0), 200);
  // Components outside 0..63 are taken at the nearest end.
  EXPECT_EQ(nearest_palette_colour(-5, 100, 63), nearest_palette_colour(0, 63, 63));
}

struct BadPalette {
  const char* label;
  std::vector<uint8_t> bytes;
  const char* message;
};

// GoogleTest finds this by argument type and prints the label in place of the parameter's bytes.
void PrintTo(const BadPalette& c, std::ostream* os) { *os << c.label; }

class MalformedPaletteFile : public EngineTest, public ::testing::WithParamInterface<BadPalette> {};

TEST_P(MalformedPaletteFile, IsRefusedWithAMessageAndChangesNothing) {
  testsupport::write_file(file("palette.dat"), GetParam().bytes);
  // A marker to reveal a partial load: palette_file puts 5 * 7 % 64 = 35 at this place, so a copy
  // made before the file was refused would replace the 17.
  base_palette[5] = 17;
  testing::internal::CaptureStdout();
  EXPECT_EQ(load_palette_file(), -1);
  std::string out = testing::internal::GetCapturedStdout();
  // A result of 0 from rfind means that the message opens the output and does not occur again
  // later.
  EXPECT_EQ(out.rfind("Bad palette file palette.dat: ", 0), 0u) << out;
  EXPECT_NE(out.find(GetParam().message), std::string::npos) << out;
  EXPECT_EQ(palette_loaded, 0);
  EXPECT_EQ(base_palette[5], 17);
  EXPECT_EQ(shade_tables[0], nullptr);
  EXPECT_EQ(translucency_table, nullptr);
}

std::vector<uint8_t> edited(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// The row count sits at bytes 768 and 769, low byte first, so 0x80 at 769 turns 1 into 0x8001, or
// -32767. Cutting to 769 bytes leaves the header one byte short. The last two cases have three of
// four shade rows, and a translucency table lacking its final byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPaletteFile,
    ::testing::Values(BadPalette{"empty", {}, "shorter than its header"},
                      BadPalette{"no_row_count", cut(palette_file(1, 0), 769), "shorter than its header"},
                      BadPalette{"no_rows", palette_file(0, 0), "shade row count 0 is below 1"},
                      BadPalette{"negative_rows", edited(palette_file(1, 0), 769, 0x80), "shade row count -32767"},
                      BadPalette{"component_64", edited(palette_file(1, 0), 300, 64), "above 63 at byte 300"},
                      BadPalette{"shade_rows_cut", cut(palette_file(4, 0), 770 + 3 * 256), "needs"},
                      BadPalette{"translucency_cut", cut(palette_file(2, 0), 770 + 2 * 256 + 65535), "needs"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(EngineTest, MissingPaletteFileReturnsMinusOne) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(load_palette_file(), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("palette.dat"), std::string::npos);
  EXPECT_EQ(palette_loaded, 0);
  uint8_t map[256] = {};
  // With no palette loaded, a remap request must leave its set unallocated.
  build_palette_remap(1, map, 0, 0, 0, 1);
  EXPECT_EQ(shade_tables[1], nullptr);
}

class PaletteRemaps : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testsupport::write_file(file("palette.dat"), palette_file(rows_, 3));
    ASSERT_EQ(load_palette_file(), 0);
    // Reversing the colours leaves none in place and is its own inverse, so 10 and 245 change
    // places.
    for (int c = 0; c < 256; ++c) map_[c] = static_cast<uint8_t>(255 - c);
  }
  // More than 32 rows, so that the grey stereo test can see a row beyond the ones it overwrites.
  int rows_ = 40;
  uint8_t map_[256];
};

TEST_F(PaletteRemaps, WithoutFogARemapShadesTheMappedColour) {
  build_palette_remap(4, map_, 0, 0, 0, 1);
  ASSERT_NE(shade_tables[4], nullptr);
  for (int row = 0; row < rows_; row += 13) {
    for (int c = 0; c < 256; c += 17) EXPECT_EQ(shade_tables[4][row * 256 + c], shade_tables[0][row * 256 + 255 - c]);
  }
  // Built again with another map: the same block, new rows.
  uint8_t* block = shade_tables[4];
  uint8_t identity[256];
  for (int c = 0; c < 256; ++c) identity[c] = static_cast<uint8_t>(c);
  build_palette_remap(4, identity, 0, 0, 0, 1);
  // The address must stay the same, so that pointers already taken to the set remain good after a
  // rebuild.
  EXPECT_EQ(shade_tables[4], block);
  EXPECT_EQ(std::memcmp(shade_tables[4], shade_tables[0], static_cast<size_t>(rows_) * 256), 0);
  // Remap 0 rebuilt from itself reads the rows as they were.
  std::vector<uint8_t> before(shade_tables[0], shade_tables[0] + rows_ * 256);
  build_palette_remap(0, map_, 0, 0, 0, 1);
  EXPECT_EQ(shade_tables[0][5 * 256 + 10], before[5 * 256 + 245]);
  EXPECT_EQ(shade_tables[0][5 * 256 + 245], before[5 * 256 + 10]);
}

TEST_F(PaletteRemaps, FogMovesEachRowTowardTheFogColour) {
  build_palette_remap(9, map_, 63, 20, 0, 1);
  for (int row : {0, 17, rows_ - 1}) {
    // The fog share in 16.16 fixed point. Row 0 has none, and row 39 of 40 has 63897 / 65536, so
    // even the last row falls short of the full fog colour.
    int f = (row << 16) / rows_;
    for (int c = 0; c < 256; c += 11) {
      const uint8_t* p = &base_palette[3 * (255 - c)];
      // The shift rounds down for negative differences too, where a division would round toward
      // zero; the components must match the engine's exactly to name the same nearest colour.
      int r = p[0] + ((f * (63 - p[0])) >> 16), g = p[1] + ((f * (20 - p[1])) >> 16), b = p[2] + ((f * (0 - p[2])) >> 16);
      EXPECT_EQ(shade_tables[9][row * 256 + c], nearest_palette_colour(r, g, b)) << row << "," << c;
    }
  }
  // A fog component above 63 (or below 0) makes the set but builds nothing.
  build_palette_remap(10, map_, 64, 0, 0, 1);
  build_palette_remap(11, map_, -1, 0, 0, 1);
  // A last argument of 0 likewise yields a set without the rows being checked, while the numbers
  // 256 and -1 below lie outside the sets and the calls need only return.
  build_palette_remap(12, map_, 0, 0, 0, 0);
  for (int set : {10, 11, 12}) EXPECT_NE(shade_tables[set], nullptr) << set;
  build_palette_remap(256, map_, 0, 0, 0, 1);
  build_palette_remap(-1, map_, 0, 0, 0, 1);
}

TEST_F(PaletteRemaps, GreyStereoRowsOverwriteTheFirst32RowsInOption6) {
  video_option = 6;
  video_mode_class = VIDEO_MODE_READY;
  build_palette_remap(2, map_, 0, 0, 0, 1);
  for (int c = 0; c < 256; c += 7) {
    const uint8_t* p = &base_palette[3 * c];
    // The weights add up to 10, so d is at most 630. Row r scales it by 32 - r: row 0 can reach 19
    // and is capped at 15, while row 31 is always 0. The grey comes from colour c itself, not from
    // the mapped one.
    int d = 3 * p[0] + 5 * p[1] + 2 * p[2];
    EXPECT_EQ(shade_tables[2][c], std::min(15, (32 * d) >> 10));
    EXPECT_EQ(shade_tables[2][31 * 256 + c], std::min(15, d >> 10));
    EXPECT_EQ(shade_tables[2][32 * 256 + c], shade_tables[0][32 * 256 + 255 - c]) << "row 32 is a shade row";
  }
}

TEST_F(EngineTest, GreyStereoRowsStopAtAShortShadeSet) {
  testsupport::write_file(file("palette.dat"), palette_file(3, 0));
  ASSERT_EQ(load_palette_file(), 0);
  video_option = 6;
  video_mode_class = VIDEO_MODE_READY;
  uint8_t map[256] = {};
  build_palette_remap(1, map, 0, 0, 0, 1);
  const uint8_t* p = &base_palette[3 * 200];
  // Row 2 is the last of this set's three, with factor 32 - 2 = 30. Writing all 32 grey rows would
  // run past the set's 768 bytes.
  EXPECT_EQ(shade_tables[1][2 * 256 + 200], std::min(15, (30 * (3 * p[0] + 5 * p[1] + 2 * p[2])) >> 10));
}

TEST_F(EngineTest, BrightnessMakesTheDisplayPaletteWithClampedComponents) {
  for (int level = 0; level < 16; ++level) {
    for (int c = 0; c < 64; ++c) brightness_table[level][c] = static_cast<uint8_t>(level * 4 + c / 2);
  }
  brightness_table[15][63] = 90;  // outside data may hold more than 6 bits
  uint8_t palette[PALETTE_BYTES];
  for (int i = 0; i < PALETTE_BYTES; ++i) palette[i] = static_cast<uint8_t>(i % 64);
  palette[3 * 9] = 200;  // red of colour 9, above 63

  struct Case {
    int level, applied;
  };
  // The results fit a level cut to 8 bits and then capped at 15: -1 becomes 255 and so 15, while
  // 256 becomes 0.
  for (Case k : {Case{3, 3}, Case{20, 15}, Case{-1, 15}, Case{256, 0}}) {
    apply_brightness(k.level, palette);
    EXPECT_EQ(brightness_level, k.applied) << k.level;
    EXPECT_EQ(display_palette[1][0], brightness_table[k.applied][palette[5]]);  // blue
    EXPECT_EQ(display_palette[1][1], brightness_table[k.applied][palette[4]]);  // green
    EXPECT_EQ(display_palette[1][2], brightness_table[k.applied][palette[3]]);  // red
    EXPECT_EQ(display_palette[1][3], 0);
    // Clamped twice: the red of 200 is looked up as 63, and the 90 found there at level 15 is cut
    // to 63.
    EXPECT_EQ(display_palette[9][2], std::min<int>(63, brightness_table[k.applied][63])) << k.level;
  }

  video_option = 6;
  apply_brightness(2, palette);
  const uint8_t* t = brightness_table[2];
  // In option 6 the entry's index supplies the colour: the high four bits of 0x5A, 5, give blue,
  // and the low four, 10, give red, each times 4 before the lookup.
  EXPECT_EQ(display_palette[0x5A][0], t[4 * 5]);
  EXPECT_EQ(display_palette[0x5A][1], 0);
  EXPECT_EQ(display_palette[0x5A][2], t[4 * 10]);
}

TEST_F(EngineTest, ShadeRowsAndDisplayEntriesStayInRange) {
  shade_table_count = 32;
  // Each result is the first value divided by 256 plus the second, held to 0..31: 256 * 5 with 2
  // gives 7, and -9 + 3 gives 0.
  const int cases[][3] = {{0, 0, 0}, {256 * 5, 2, 7}, {-256 * 9, 3, 0}, {256 * 40, 0, 31}, {255, -1, 0}, {0, 31, 31}};
  for (const auto& c : cases) EXPECT_EQ(shade_row_for(c[0], c[1]), c[2]) << c[0] << "," << c[1];

  std::memset(display_palette, 0, sizeof display_palette);
  std::vector<uint8_t> entries(40);
  for (size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<uint8_t>(10 + i);
  write_display_palette(250, 10, entries.data());  // only 250..255 exist
  // Entry 255 is the sixth one written, so its first byte is entries[20] = 30. Its fourth source
  // byte is 33, yet 0 is stored.
  EXPECT_EQ(display_palette[255][0], 10 + 20);
  EXPECT_EQ(display_palette[255][3], 0);
  write_display_palette(256, 1, entries.data());
  // A start outside 0..255 drops the whole write; skipping only entry -1 would have put 14 into
  // entry 0.
  write_display_palette(-1, 4, entries.data());
  EXPECT_EQ(display_palette[0][0], 0);
  uint8_t out[4 * 8];
  std::memset(out, 0xEE, sizeof out);
  // Only entries 254 and 255 exist, so 8 of the 32 bytes are filled and the 0xEE marker must
  // survive from out[8].
  read_display_palette(254, 8, out);
  EXPECT_EQ(out[4], 10 + 20);
  EXPECT_EQ(out[8], 0xEE) << "nothing past entry 255";
}
