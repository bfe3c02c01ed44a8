/*
 * Exercises loading numbered art files, reading tile pixels on demand, and making, copying and
 * transposing tiles in memory. The art comes from the sample archive, from a Python script that
 * works from the format alone, and from art_bytes, which can damage a chosen field. Loading has to
 * come first: it fills the size, offset and file-number tables that cache_tile_pixels later uses
 * to seek and read. Those tables are globals shared by the engine and the tests, so the checks
 * look at them directly.
 */
#include "engine/tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "runtime/grp.h"
#include "temp_dir.h"
#include "../../tools/sampledata/sample_tiles.h"

using namespace tolmar;
using enginetest::EngineTest;
using enginetest::put_u16;
using enginetest::put_u32;

namespace {

namespace st = sampledata::tiles;

// Art files written by python's struct module, from the format alone.
// Pixel i of tile t is (7t + 13i) & 255.
const char* ART_WRITER = R"PY(
import struct
def word(frames, kind, ox, oy, speed):
    return struct.unpack('<i', struct.pack('<I', frames | kind << 6 | (ox & 255) << 8 | (oy & 255) << 16 | speed << 24))[0]
def art(name, first, tiles):
    with open(name, 'wb') as f:
        f.write(struct.pack('<iiii', 1, len(tiles), first, first + len(tiles) - 1))
        for w, h, a in tiles: f.write(struct.pack('<h', w))
        for w, h, a in tiles: f.write(struct.pack('<h', h))
        for w, h, a in tiles: f.write(struct.pack('<i', a))
        for k, (w, h, a) in enumerate(tiles):
            t = first + k
            f.write(bytes((7 * t + 13 * i) & 255 for i in range(w * h)))
art('tiles000.art', 10, [(4, 3, word(5, 1, -3, 7, 2)), (0, 0, 0), (3, 200, 0), (1, 1, 0),
                         (2500, 2000, word(0, 2, 1, -1, 0))])
art('TILES001.ART', 6143, [(2, 2, word(63, 3, -128, 127, 15))])
)PY";

// The expected value depends on the tile number as well as the position, which helps expose a read
// from the wrong offset. The loop stops at the first mismatch, and a fatal failure ends this
// helper but not the test that called it.
void expect_tile_pixels(int tile) {
  ASSERT_NE(tile_pixels[tile], nullptr) << "tile " << tile;
  int size = tile_width[tile] * tile_height[tile];
  for (int i = 0; i < size; ++i) {
    if (tile_pixels[tile][i] != static_cast<uint8_t>(7 * tile + 13 * i)) {
      FAIL() << "tile " << tile << " pixel " << i;
    }
  }
}

int count_sized_tiles() {
  int n = 0;
  // A tile counts when any of its three entries is non-zero, so a leftover animation word is
  // noticed even where both sizes are zero.
  for (int t = 0; t < MAX_TILES; ++t) n += tile_width[t] != 0 || tile_height[t] != 0 || tile_anim[t] != 0;
  return n;
}

// The defaults describe a valid file: tile 100 is 2x2 and tile 101 is 3x1, which makes 16 + 8 * 2
// + 7 = 39 bytes. The range is independent of the size lists, so a case can make them disagree.
struct ArtLayout {
  int32_t version = 1;
  int32_t first = 100;
  int32_t last = 101;
  std::vector<int> widths{2, 3};
  std::vector<int> heights{2, 1};
  int pixel_bytes_delta = 0;  // added to the pixel bytes written
  // Total file length, replacing the computed one; a small value cuts into the tables or the
  // header.
  std::optional<size_t> cut_to;
};

std::vector<uint8_t> art_bytes(const ArtLayout& s) {
  std::vector<uint8_t> out;
  put_u32(out, s.version);
  // The count follows the lists, even when first and last say otherwise.
  put_u32(out, static_cast<int32_t>(s.widths.size()));
  put_u32(out, s.first);
  put_u32(out, s.last);
  int64_t pixels = 0;
  for (int w : s.widths) put_u16(out, w);
  for (int h : s.heights) put_u16(out, h);
  for (size_t i = 0; i < s.widths.size(); ++i) {
    put_u32(out, 0);
    // Sizes of zero or less add no pixel bytes, so a case with a negative width still gets a
    // sensible file length.
    if (s.widths[i] > 0 && s.heights[i] > 0) pixels += int64_t{s.widths[i]} * s.heights[i];
  }
  // Pixels are filled with 9, the value later checks look for. The delta makes the file longer or
  // shorter than its tables promise.
  out.resize(s.cut_to.value_or(out.size() + static_cast<size_t>(int64_t{pixels} + s.pixel_bytes_delta)), 9);
  return out;
}

}  // namespace

TEST_F(EngineTest, SampleArtLoadsFromTheArchiveAcrossItsFiles) {
  add_sample_archive();
  auto archive = open_group_archive(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP");
  ASSERT_TRUE(archive.ok());
  EXPECT_EQ(load_art_files("tiles000.art"), 0);
  EXPECT_EQ(art_file_count, 8);

  EXPECT_EQ(tile_width[st::WALL_STONE], 64);
  // The low nibble is the width's size class and the high nibble the height's. A width of 64 gives
  // 6, and 0x76 means 64 to 127 wide and 128 to 255 high.
  EXPECT_EQ(tile_size_log2[st::WALL_STONE], 0x66);
  EXPECT_EQ(tile_size_log2[st::DOOR_METAL], 0x76);
  for (int i = 0; i < st::SKY_COUNT; ++i) EXPECT_GT(tile_width[st::SKY_FIRST + i], 0);
  // The animation word stores the highest frame offset, one less than the number of frames.
  EXPECT_EQ(anim_frame_count(tile_anim[st::SPRITE_SPIN]), st::SPRITE_SPIN_FRAMES - 1);
  EXPECT_EQ(anim_kind(tile_anim[st::SPRITE_SPIN]), TileAnimKind::forward);
  EXPECT_EQ(tile_file_number[st::WALL_STONE], 0);
  EXPECT_EQ(tile_file_number[st::SPRITE_TREE], 7);
  EXPECT_GE(art_cache_size, 1048576);

  // Out of file order and across both files; each read must match the
  // member's bytes at the offset the header gives.
  for (int tile : {st::SKY_FIRST, st::WALL_STONE, st::MIRROR, st::SPRITE_TREE, st::MASKED_GRATE,
                   st::SPRITE_SPIN + 2}) {
    cache_tile_pixels(tile);
    char name[] = "tiles000.art";
    // Index 7 is the last digit of the name, which is enough while file numbers stay below 10.
    name[7] = static_cast<char>('0' + tile_file_number[tile]);
    auto member = group_archive_lookup(archive.value(), name);
    ASSERT_TRUE(member.has_value());
    size_t size = static_cast<size_t>(tile_width[tile] * tile_height[tile]);
    // This bound has to hold before the comparison below reads that far into the member.
    ASSERT_LE(tile_file_offset[tile] + size, member->size());
    ASSERT_NE(tile_pixels[tile], nullptr);
    EXPECT_TRUE(std::equal(tile_pixels[tile], tile_pixels[tile] + size, member->data() + tile_file_offset[tile]))
        << "tile " << tile;
  }
  int holes = 0;
  for (int i = 0; i < 64 * 64; ++i) holes += tile_pixels[st::MASKED_GRATE][i] == TRANSPARENT_COLOUR;
  EXPECT_GT(holes, 0);
  EXPECT_LT(holes, 64 * 64);
}

TEST_F(EngineTest, ArtFromAnIndependentWriterLoadsWithItsSizesWordsAndPixels) {
  testsupport::write_text(file("write_art.py"), ART_WRITER);
  ASSERT_EQ(testsupport::run_command("cd '" + dir_.path() + "' && python3 write_art.py"), 0);
  ASSERT_EQ(load_art_files("tiles000.art"), 0);
  // The script names its second file in capitals, so a count of 2 also shows that the lookup
  // ignores case.
  EXPECT_EQ(art_file_count, 2);  // no tiles002.art

  EXPECT_EQ(tile_width[10], 4);
  EXPECT_EQ(tile_height[10], 3);
  EXPECT_EQ(anim_frame_count(tile_anim[10]), 5);
  EXPECT_EQ(anim_kind(tile_anim[10]), TileAnimKind::oscillating);
  EXPECT_EQ(anim_offset_x(tile_anim[10]), -3);
  EXPECT_EQ(anim_offset_y(tile_anim[10]), 7);
  EXPECT_EQ(anim_speed(tile_anim[10]), 2);
  // Tile 6143 holds the extreme values of its fields, so a wrong sign or field width in the
  // unpacking shows up here.
  EXPECT_EQ(anim_offset_x(tile_anim[6143]), -128);
  EXPECT_EQ(anim_offset_y(tile_anim[6143]), 127);
  EXPECT_EQ(anim_frame_count(tile_anim[6143]), 63);
  EXPECT_EQ(anim_kind(tile_anim[6143]), TileAnimKind::backward);
  EXPECT_EQ(anim_speed(tile_anim[6143]), 15);
  EXPECT_EQ(count_sized_tiles(), 5);  // tile 11 is empty

  // An empty tile still gets class 1 both ways. 2500 x 2000 gives 11 for the width and 10 for the
  // height, hence 0xAB.
  EXPECT_EQ(tile_size_log2[11], 0x11);
  EXPECT_EQ(tile_size_log2[12], 0x71);
  EXPECT_EQ(tile_size_log2[14], 0xAB);
  EXPECT_EQ(tile_file_number[14], 0);
  EXPECT_EQ(tile_file_number[6143], 1);
  // Pixels start after the 16-byte header and 8 table bytes per tile, at 56 for five tiles. Tile
  // 10 takes 12 bytes and tile 11 none, so tile 12 starts at 68.
  EXPECT_EQ(tile_file_offset[10], 16 + 8 * 5);
  EXPECT_EQ(tile_file_offset[12], 16 + 8 * 5 + 12);
  EXPECT_EQ(tile_file_offset[6143], 16 + 8);
  // Over 1 MiB the cache is the sum of the sizes rounded up to 16 each.
  EXPECT_EQ(art_cache_size, 16 + 608 + 16 + 5000000 + 16);

  // A backward seek, a file change, and a tile read again after the change.
  for (int tile : {14, 10, 6143, 12, 13}) {
    cache_tile_pixels(tile);
    expect_tile_pixels(tile);
  }
  // Tiles 12 and 13 were read last, so file 0 is open again and the position is just past tile
  // 13's single byte.
  EXPECT_EQ(open_art_file_number, 0);
  EXPECT_EQ(art_file_position, tile_file_offset[13] + 1);
}

TEST_F(EngineTest, SmallArtGetsTheMinimumCacheAndTracesTileReads) {
  ArtLayout layout;
  layout.first = 0;
  layout.last = 1;
  testsupport::write_file(file("tiles000.art"), art_bytes(layout));
  ASSERT_EQ(load_art_files("tiles000.art"), 0);
  // The two tiles hold 4 and 3 bytes, far below 1 MiB, so the minimum size applies.
  EXPECT_EQ(art_cache_size, 1048576);
  tile_load_trace = 1;
  testing::internal::CaptureStdout();
  cache_tile_pixels(1);
  cache_tile_pixels(2);  // empty: not read, not traced
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tile:1\n");
  ASSERT_NE(tile_pixels[1], nullptr);
  EXPECT_EQ(tile_pixels[1][2], 9);
}

TEST_F(EngineTest, NoArtFileLeavesEveryTileEmpty) {
  // A missing first file ends the numbered search at once and counts as success.
  EXPECT_EQ(load_art_files("tiles000.art"), 0);
  EXPECT_EQ(art_file_count, 0);
  EXPECT_EQ(count_sized_tiles(), 0);
  EXPECT_EQ(art_cache_size, 1048576);
}

TEST_F(EngineTest, ArtFileGoneDuringPlayGivesABlackTileAndAMessage) {
  ArtLayout layout;
  testsupport::write_file(file("tiles000.art"), art_bytes(layout));
  ASSERT_EQ(load_art_files("tiles000.art"), 0);
  // Loading records sizes and offsets but leaves the pixels on disk, so deleting the file now
  // makes the first use of a tile fail.
  ASSERT_EQ(std::remove(file("tiles000.art").c_str()), 0);
  testing::internal::CaptureStdout();
  cache_tile_pixels(100);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Tile 100: cannot read"), std::string::npos) << out;
  ASSERT_NE(tile_pixels[100], nullptr);
  // The deleted file held 9s, so zeros in the first and last pixel show a cleared tile.
  EXPECT_EQ(tile_pixels[100][0], 0);
  EXPECT_EQ(tile_pixels[100][3], 0);
}

struct MalformedArt {
  const char* label;
  ArtLayout layout;
  const char* message;
};

// Keeps the test list readable: the case's label instead of its bytes.
void PrintTo(const MalformedArt& c, std::ostream* os) { *os << c.label; }

class MalformedArtFile : public EngineTest, public ::testing::WithParamInterface<MalformedArt> {};

// The bad file sits between two good ones. The third file holds tiles 100 and 101, so finding tile
// 100 empty shows that loading stopped at the bad file and did not skip past it.
TEST_P(MalformedArtFile, IsRefusedWithAMessageAndChangesNothing) {
  ArtLayout good;
  good.first = 0;
  good.last = 1;
  testsupport::write_file(file("tiles000.art"), art_bytes(good));
  testsupport::write_file(file("tiles001.art"), art_bytes(GetParam().layout));
  testsupport::write_file(file("tiles002.art"), art_bytes(ArtLayout{}));
  testing::internal::CaptureStdout();
  EXPECT_EQ(load_art_files("tiles000.art"), -1);
  std::string out = testing::internal::GetCapturedStdout();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(out.rfind("Bad art file tiles001.art: ", 0), 0u) << out;
  EXPECT_NE(out.find(GetParam().message), std::string::npos) << out;
  // The good file before it stays; the bad one and those after it change nothing.
  EXPECT_EQ(art_file_count, 1);
  EXPECT_EQ(count_sized_tiles(), 2);
  // Some cases claim a range that includes tile 0, so this would change if the tables were filled
  // before the file had passed its checks.
  EXPECT_EQ(tile_width[0], 2);
  EXPECT_EQ(tile_width[100], 0);
  // The tiles already read are still usable.
  EXPECT_GE(art_cache_size, 1048576);
  cache_tile_pixels(1);
  ASSERT_NE(tile_pixels[1], nullptr);
  EXPECT_EQ(tile_pixels[1][0], 9);
}

// Edits a copy of the valid defaults, so a case differs from a good file only in what its lambda
// changes. The parameter is a plain function pointer, which accepts lambdas without captures.
ArtLayout with(void (*edit)(ArtLayout&)) {
  ArtLayout s;
  edit(s);
  return s;
}

// tables_cut leaves 31 bytes where header and tables need 32. range_beyond_tables writes two table
// entries but claims 6144 tiles, so the tables must be measured by the range. The height 0x8000
// reads back as -32768, and last - first of the huge range does not fit in 32 bits. Labels become
// test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedArtFile,
    ::testing::Values(
        MalformedArt{"short_header", with([](ArtLayout& s) { s.cut_to = 10; }), "truncated header"},
        MalformedArt{"empty_file", with([](ArtLayout& s) { s.cut_to = 0; }), "truncated header"},
        MalformedArt{"version", with([](ArtLayout& s) { s.version = 2; }), "version 2 is not 1"},
        MalformedArt{"first_negative", with([](ArtLayout& s) { s.first = -1, s.last = 0; }), "tile range -1..0"},
        MalformedArt{"last_past_6143", with([](ArtLayout& s) { s.first = 6143, s.last = 6144; }),
                     "tile range 6143..6144 outside 0..6143"},
        MalformedArt{"last_below_first", with([](ArtLayout& s) { s.first = 101, s.last = 100; }), "tile range 101..100"},
        MalformedArt{"huge_range", with([](ArtLayout& s) { s.first = INT32_MIN, s.last = INT32_MAX; }), "tile range"},
        MalformedArt{"negative_width", with([](ArtLayout& s) { s.widths[1] = -3; }), "negative size of tile 101"},
        MalformedArt{"negative_height", with([](ArtLayout& s) { s.heights[0] = 0x8000; }), "negative size of tile 100"},
        MalformedArt{"tables_cut", with([](ArtLayout& s) { s.cut_to = 16 + 8 * 2 - 1; }), "truncated tile tables"},
        MalformedArt{"range_beyond_tables", with([](ArtLayout& s) { s.first = 0, s.last = 6143; }),
                     "truncated tile tables"},
        MalformedArt{"pixels_one_short", with([](ArtLayout& s) { s.pixel_bytes_delta = -1; }), "past the end"},
        MalformedArt{"huge_tile", with([](ArtLayout& s) { s.widths[0] = 32767, s.heights[0] = 32767, s.cut_to = 100; }),
                     "past the end"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(EngineTest, AnimationOffsetFollowsKindFramesAndSpeed) {
  struct Case {
    // The clock is shifted right by speed before the kind turns it into an offset. Since frames is
    // the highest offset, kinds 2 and 3 cycle through frames + 1 pictures.
    int frames, kind, speed, clock, offset;
  };
  const Case cases[] = {
      {2, 1, 2, 12, 1},    // c = 3, m = 3 mod 4 = 3, 2n - m = 1
      {2, 1, 0, 1, 1},     // rising
      {2, 1, 0, 2, 2},     // top
      {2, 1, 0, 4, 0},     // back at the start
      {4, 3, 0, 7, -2},    // backward: -(7 mod 5)
      {4, 2, 1, 14, 2},    // forward: (14 >> 1) mod 5
      {4, 2, 0, -3, -3},   // truncating remainder of a negative clock
      {0, 2, 0, 9, 0},     // no frames
      {5, 0, 0, 9, 0},     // kind 0
  };
  for (const Case& c : cases) {
    // Frames take bits 0 to 5, the kind bits 6 and 7, and the speed starts at bit 24.
    tile_anim[77] = c.frames | c.kind << 6 | c.speed << 24;
    view_clock = c.clock;
    EXPECT_EQ(tile_animation_offset(77), c.offset) << c.frames << " frames, kind " << c.kind << ", clock " << c.clock;
  }
  EXPECT_EQ(tile_animation_offset(-1), 0);
  EXPECT_EQ(tile_animation_offset(MAX_TILES), 0);
}

TEST_F(EngineTest, SizeClassesOfDimensions) {
  // The class is the floor of log2 but at least 1: 200 gives 7 because 128 <= 200 < 256, while 0
  // and 1 both give 1.
  const int cases[][2] = {{0, 1}, {1, 1}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {200, 7}, {16383, 13}, {16384, 14},
                          {32767, 14}, {32768, 15}, {65535, 15}};
  for (const auto& c : cases) EXPECT_EQ(tile_size_class(c[0]), c[1]) << c[0];
}

TEST_F(EngineTest, FixedTilesAreMadeCopiedAndTransposed) {
  ASSERT_EQ(load_art_files("tiles000.art"), 0);
  // A tile number past the end and a size of zero or less are refused with null.
  EXPECT_EQ(make_fixed_tile(MAX_TILES, 4, 4), nullptr);
  EXPECT_EQ(make_fixed_tile(5, 0, 4), nullptr);
  EXPECT_EQ(make_fixed_tile(5, 4, -1), nullptr);

  uint8_t* src = make_fixed_tile(200, 3, 2);
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(tile_lock[200], TILE_LOCK_FIXED);
  EXPECT_EQ(tile_size_log2[200], 0x11);
  const uint8_t source[] = {1, 2, 3, TRANSPARENT_COLOUR, 5, 6};  // columns (1,2) (3,255) (5,6)
  std::copy(std::begin(source), std::end(source), src);
  // From (1, 1), 3 x 3, wrapping in both directions, 255 skipped.
  struct Case {
    int dst_x, dst_y;
    uint8_t expected[16];  // 4 x 4, column-major
  };
  // Wrapping reads columns 1, 2, 0 and rows 1, 0, 1, which gives (255,3,255) (6,5,6) (2,1,2). At x
  // = -2 only the last of these columns lands, and y = -1 drops its first pixel, leaving 1, 2.
  const Case cases[] = {
      {1, 0, {0, 0, 0, 0, 0, 3, 0, 0, 6, 5, 6, 0, 2, 1, 2, 0}},
      {2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 6, 5}},  // clipped right and below
      {-2, -1, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Making the tile again clears it, so nothing from the previous case shows where a 255 is
    // skipped.
    uint8_t* dst = make_fixed_tile(201, 4, 4);
    ASSERT_NE(dst, nullptr);
    copy_tile_rectangle(200, 1, 1, 3, 3, 201, c.dst_x, c.dst_y);
    EXPECT_TRUE(std::equal(dst, dst + 16, c.expected)) << "at " << c.dst_x << "," << c.dst_y;
  }
  uint8_t* dst = make_fixed_tile(201, 4, 4);
  // These four calls must return without writing, so tile 201 stays zero throughout.
  copy_tile_rectangle(200, 3, 0, 2, 2, 201, 0, 0);  // start column outside the source
  copy_tile_rectangle(200, 0, 2, 2, 2, 201, 0, 0);  // start row outside the source
  copy_tile_rectangle(200, 0, 0, 0, 2, 201, 0, 0);
  copy_tile_rectangle(200, 0, 0, 2, 2, 7, 0, 0);    // empty destination
  EXPECT_TRUE(std::all_of(dst, dst + 16, [](uint8_t p) { return p == 0; }));

  uint8_t* square = make_fixed_tile(202, 3, 3);
  // Numbered pixels make the swap visible: index 1 starts as 1 and must end as 3.
  for (int i = 0; i < 9; ++i) square[i] = static_cast<uint8_t>(i);
  transpose_square_tile(202);
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 3; ++y) EXPECT_EQ(square[x * 3 + y], y * 3 + x);
  }
  transpose_square_tile(200);  // not square: left alone
  EXPECT_TRUE(std::equal(src, src + 6, source));
}

TEST_F(EngineTest, MutatedArtFilesLoadOrAreRefusedAndNeverReadPastTheirPixels) {
  ArtLayout layout;
  layout.widths = {4, 0, 8};
  layout.heights = {4, 0, 2};
  layout.last = layout.first + 2;
  const std::vector<uint8_t> good = art_bytes(layout);
  // The fixed seed gives the same sequence of damaged files on each run.
  std::mt19937 random(11);
  int refused = 0;
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<uint8_t> bytes = good;
    int edits = 1 + static_cast<int>(random() % 4);
    // Header and tables fill the first 16 + 8 * 3 = 40 bytes. Edits stay inside them, because a
    // changed pixel value cannot make a file invalid.
    for (int e = 0; e < edits; ++e) bytes[random() % 40] = static_cast<uint8_t>(random());
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    testsupport::write_file(file("tiles000.art"), bytes);
    testing::internal::CaptureStdout();
    int32_t result = load_art_files("tiles000.art");
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result == 0 || result == -1);
    // A refusal and its message must come together; neither may occur alone.
    ASSERT_EQ(result == -1, out.rfind("Bad art file tiles000.art: ", 0) == 0) << out;
    refused += result == -1;
    for (int t = 0; t < MAX_TILES; ++t) {
      int64_t size = int64_t{tile_width[t]} * tile_height[t];
      if (size <= 0) continue;
      // The tables outlive a trial, so this also catches entries left by an earlier file that
      // reach past the end of the current one.
      ASSERT_LE(tile_file_offset[t] + size, static_cast<int64_t>(bytes.size())) << "trial " << trial;
      cache_tile_pixels(t);
      ASSERT_NE(tile_pixels[t], nullptr);
    }
  }
  // The two bounds make sure the trials reach both refusals and successful loads.
  EXPECT_GT(refused, 50);
  EXPECT_LT(refused, 400);
}
