/*
 * Builds small art files in memory, wraps them in group archives and checks what the art readers
 * store, refuse and report. The fixture's functions make the bytes of one member, `archive_of`
 * puts the members into an archive, and a reader turns that into a palette, a tile table or a list
 * of palettes. Sound and damaged inputs mostly sit side by side in case tables, with `what` naming
 * the case in a failure. The last test reads the sample archive instead, so it checks real data
 * against the same layout.
 */
#include "frontend/art.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "art_fixture.h"
#include "runtime/bytes.h"

using namespace tolmar;
using namespace artfixture;

namespace {

// The span has a fixed extent, so `triples` must hold at least VGA_PALETTE_BYTES bytes; a shorter
// vector would be read past its end.
RgbPalette convert(const Bytes& triples) {
  return vga_palette_to_rgb(std::span<const uint8_t, VGA_PALETTE_BYTES>(triples.data(), VGA_PALETTE_BYTES));
}

}  // namespace

TEST(ArtReaders, PaletteConversionScalesAndClampsEachComponent) {
  Bytes triples(VGA_PALETTE_BYTES, 0);
  // 32 tells rounding from truncation: (32 * 255 + 31) / 63 is 130, while 32 * 255 / 63 would give
  // 129. 70 and 255 lie above the largest component, 63.
  const uint8_t samples[][3] = {{0, 63, 32}, {70, 255, 1}, {62, 31, 33}};
  for (size_t i = 0; i < std::size(samples); ++i)
    for (size_t k = 0; k < 3; ++k) triples[3 * i + k] = samples[i][k];
  RgbPalette rgb = convert(triples);
  EXPECT_EQ(rgb[0], 0x00FF82u);  // 0 stays 0, 63 becomes 255, 32 becomes 130
  EXPECT_EQ(rgb[1], 0xFFFF04u);  // 70 and 255 convert like 63; 1 becomes (255 + 31) / 63 = 4
  // The whole-palette conversion must agree with the one for a single colour.
  EXPECT_EQ(rgb[2], vga_rgb(62, 31, 33));
  EXPECT_EQ(rgb[255], 0u);
}

TEST(ArtReaders, PaletteFileNeedsAllItsShadeTables) {
  // `shades` is the expected table count, or nullopt when the file must be refused. The sizes
  // follow from 768 palette bytes, a 2-byte count and 256 bytes a table: 32 tables need 770 + 8192
  // = 8962 bytes, and a file of 769 cuts the count itself.
  struct Case {
    const char* what;
    Members members;
    std::optional<uint16_t> shades;
  } cases[] = {
      {"exactly 770 + 32 tables", {{"PALETTE.DAT", palette_dat(32)}}, 32},
      {"translucency table after them", {{"palette.dat", palette_dat(2, 65536)}}, 2},
      {"one byte short", {{"PALETTE.DAT", [] { Bytes b = palette_dat(32); b.pop_back(); return b; }()}}, std::nullopt},
      {"no shade table", {{"PALETTE.DAT", palette_dat(0, 300)}}, std::nullopt},
      {"shorter than the count", {{"PALETTE.DAT", Bytes(769, 1)}}, std::nullopt},
      {"empty", {{"PALETTE.DAT", {}}}, std::nullopt},
      {"absent", {{"LOOKUP.DAT", lookup_dat(0)}}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<PaletteDat> dat = load_palette_dat(archive_of(c.members));
    // Stops here on a mismatch, since the lines below dereference both optionals.
    ASSERT_EQ(dat.has_value(), c.shades.has_value()) << c.what;
    if (!dat) continue;
    EXPECT_EQ(dat->shade_count, *c.shades) << c.what;
    ASSERT_EQ(dat->shade_tables.size(), *c.shades * 256u) << c.what;
    // Each table's last byte holds the table's number, so with 2 tables the 512th byte must be 1.
    EXPECT_EQ(dat->shade_tables.back(), *c.shades - 1) << c.what;  // the last table, not the bytes after it
    EXPECT_EQ(dat->palette[5], vga_rgb(5, 6, 12)) << c.what;
  }
}

TEST(ArtReaders, TilesAreStoredByNumberColumnAfterColumn) {
  // The fields are width, height, animation word and first pixel value; the following pixels count
  // up from that value.
  TileSpec wide{3, 2, 0x00FE0500, 10};
  // The first tile number is 100, so the four specs become tiles 100 to 103.
  GroupArchive archive = archive_of({{"TILES000.ART", art_file(100, {wide, {0, 7, 0, 0}, {5, 0, 9, 0}, {1, 1, 0, 200}})}});
  ArtTable tiles = load_art_tiles(archive);
  ASSERT_EQ(tiles.size(), MAX_ART_TILES);
  const ArtTile& t = tiles[100];
  EXPECT_EQ(t.width, 3u);
  EXPECT_EQ(t.height, 2u);
  EXPECT_EQ(t.anim, 0x00FE0500);
  // The bytes keep the order they have in the file; nothing is transposed, so the first column is
  // 10, 11.
  EXPECT_EQ(t.pixels, (Bytes{10, 11, 12, 13, 14, 15}));
  // A side of 0 is stored with its sizes but no pixels, and counts as empty.
  EXPECT_TRUE(tiles[101].pixels.empty() && tiles[101].empty());
  EXPECT_EQ(tiles[101].height, 7u);
  EXPECT_EQ(tiles[102].width, 5u);
  EXPECT_EQ(tiles[102].anim, 9);
  EXPECT_TRUE(tiles[102].empty());
  // The pixels of the tile after the empty ones follow those of the first.
  EXPECT_EQ(tiles[103].pixels, Bytes{200});
  // The neighbours on both sides stay untouched, which would show a number that is off by one.
  EXPECT_TRUE(tiles[99].empty() && tiles[104].empty());
}

// A later file overrides an earlier one tile by tile, and the first missing number ends the
// reading, whatever files come after it.
TEST(ArtReaders, TileFilesAreReadInTurnUntilOneIsMissing) {
  GroupArchive archive = archive_of({
      {"TILES000.ART", art_file(0, {{2, 2, 0, 1}, {2, 2, 0, 2}})},
      {"tiles001.art", art_file(1, {{4, 1, 0, 50}})},  // replaces tile 1
      {"TILES003.ART", art_file(5, {{1, 1, 0, 9}})},    // after the gap: never read
  });
  ArtTable tiles = load_art_tiles(archive);
  EXPECT_EQ(tiles[0].pixels, (Bytes{1, 2, 3, 4}));
  // Both versions of tile 1 have four pixels, so the width is what shows that the sizes were
  // replaced too.
  EXPECT_EQ(tiles[1].width, 4u);
  EXPECT_EQ(tiles[1].pixels, (Bytes{50, 51, 52, 53}));
  EXPECT_TRUE(tiles[5].empty());

  GroupArchive gap = archive_of({{"TILES000.ART", art_file(0, {{1, 1, 0, 1}})}, {"TILES002.ART", art_file(2, {{1, 1, 0, 2}})}});
  EXPECT_TRUE(load_art_tiles(gap)[2].empty());
}

// Tile numbers outside the table are no damage: the reader drops them without a report.
TEST(ArtReaders, TilesPastTheTableAndBelowZeroAreIgnored) {
  std::vector<TileSpec> ten(10, TileSpec{1, 1, 0, 4});
  // The file claims tiles 6140 to 6149; those that fit must be stored although the rest do not.
  ArtTable tiles = load_art_tiles(archive_of({{"TILES000.ART", art_file(6140, ten)}}));
  for (size_t n = 6140; n < MAX_ART_TILES; ++n) EXPECT_EQ(tiles[n].width, 1u) << n;

  // A first tile below zero: the file adds nothing, even the tiles from 0 on.
  std::vector<std::string> problems;
  // The file claims tiles -2 to 7, so 0 to 7 would fit if the reader only skipped the negative
  // ones.
  ArtTable below = load_art_tiles(archive_of({{"TILES000.ART", art_file(-2, ten)}}), &problems);
  EXPECT_TRUE(std::all_of(below.begin(), below.end(), [](const ArtTile& t) { return t.width == 0; }));
  EXPECT_TRUE(problems.empty());
}

TEST(ArtReaders, DamagedTileFilesAreReportedAndTheOthersRead) {
  TileSpec a{2, 2, 0, 1}, b{2, 2, 0, 20};
  // Tile 10 is whole and tile 11 lacks its last pixel, so the report names 11 while 10 is kept.
  Bytes cut = art_file(10, {a, b});
  cut.resize(cut.size() - 1);  // ends inside the pixels of the second tile
  // The header claims tiles 0 to INT32_MAX, a count of 2147483648, which a signed 32-bit number
  // cannot hold. The reader has to compare it with the file's length without overflowing.
  Bytes huge = art_file(0, INT32_MAX, {a});
  Bytes backwards = art_file(5, 3, {});
  Bytes sizes_cut = art_file(0, {a, b});
  // A 16-byte header, two widths and two heights of 2 bytes and two animation words of 4 end at
  // 32, so 28 bytes lose the second word.
  sizes_cut.resize(28);  // the animation words end past it
  struct Case {
    const char* what;
    Bytes file;
    std::string problem;  // what the report says, after the member name
    // Tiles the damaged file still adds; the table must show no others from 2 on.
    std::vector<int> stored;
  } cases[] = {
      {"cut in the pixels", cut, "TILES001.ART: ends inside the pixels of tile 11", {10}},
      {"header cut", Bytes(15, 0), "TILES001.ART: skipped: shorter than its header", {}},
      {"count beyond the file", huge, "TILES001.ART: skipped: shorter than its tile sizes", {}},
      {"sizes arrays cut", sizes_cut, "TILES001.ART: skipped: shorter than its tile sizes", {}},
      {"last before first", backwards, "TILES001.ART: skipped: its last tile number is below its first", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    // Sound files before and after the damaged one: the reading goes on.
    GroupArchive archive = archive_of({{"TILES000.ART", art_file(0, {{1, 1, 0, 7}})},
                                       {"TILES001.ART", c.file},
                                       {"TILES002.ART", art_file(1, {{1, 1, 0, 8}})}});
    ArtTable tiles = load_art_tiles(archive, &problems);
    // Exactly one report: the two sound files must not add their own.
    ASSERT_EQ(problems.size(), 1u) << c.what;
    // Only the beginning is compared, so a report may go on with details.
    EXPECT_EQ(problems[0].substr(0, c.problem.size()), c.problem) << c.what << ": " << problems[0];
    // Two of the damaged files also claim tile 0, so this shows that a skipped file overwrites
    // nothing.
    EXPECT_EQ(tiles[0].pixels, Bytes{7}) << c.what;
    EXPECT_EQ(tiles[1].pixels, Bytes{8}) << c.what;
    for (int n = 2; n < 20; ++n) {
      bool stored = std::find(c.stored.begin(), c.stored.end(), n) != c.stored.end();
      EXPECT_EQ(tiles[n].width != 0, stored) << c.what << " tile " << n;
    }
  }
}

TEST(ArtReaders, LookupFileGivesItsFivePalettesAfterTheRemaps) {
  // The palettes start at 1 + 257 * remaps, so three remaps make a file of 1 + 771 + 3840 = 4612
  // bytes. With the count set to 255 they would start at 65536, far past the 3841 bytes there are.
  struct Case {
    const char* what;
    Bytes file;
    bool found;
  } cases[] = {
      {"no remaps, 1 + 5 x 768 bytes", lookup_dat(0), true},
      {"three remaps skipped", lookup_dat(3), true},
      {"one byte short", [] { Bytes b = lookup_dat(0); b.pop_back(); return b; }(), false},
      {"count larger than the file", [] { Bytes b = lookup_dat(0); b[0] = 255; return b; }(), false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    auto palettes = load_lookup_dat(archive_of({{"LOOKUP.DAT", c.file}}));
    ASSERT_EQ(palettes.has_value(), c.found) << c.what;
    if (!palettes) continue;
    ASSERT_EQ(palettes->size(), LOOKUP_PALETTE_COUNT) << c.what;
    // The blue component grows with k, from 11 to 15, so palettes read twice or in the wrong order
    // would show.
    for (uint32_t k = 0; k < LOOKUP_PALETTE_COUNT; ++k)
      EXPECT_EQ((*palettes)[k][10], vga_rgb(10, 11, (10 + k + 1) % 64)) << c.what << " palette " << k;
  }
  EXPECT_FALSE(load_lookup_dat(archive_of({{"PALETTE.DAT", palette_dat(1)}})));
}

// The arguments after the bytes are the offset of palette 0 and the first and last palette wanted,
// both inclusive. A last below the first gives an empty list, not a failure.
TEST(ArtReaders, PalettesAreReadOnlyWhollyInsideTheBytes) {
  Bytes bytes = lookup_dat(0);
  EXPECT_EQ(read_rgb_palettes(bytes, 1, 4, 4)->at(0), convert(Bytes(bytes.begin() + 1 + 4 * 768, bytes.end())));
  EXPECT_EQ(read_rgb_palettes(bytes, 1, 2, 1)->size(), 0u);
  EXPECT_FALSE(read_rgb_palettes(bytes, 1, 0, 5));
  // Adding 768 to this offset wraps round to 757, which would look like a place inside the file.
  EXPECT_FALSE(read_rgb_palettes(bytes, UINT64_MAX - 10, 0, 0));
  // One byte further on, palette 4 would end at 3842 in a file of 3841 bytes.
  EXPECT_FALSE(read_rgb_palettes(bytes, 2, 4, 4));
}

// The sample data's lookup file: remap records, then five palettes, nothing more.
TEST(ArtReaders, SampleLookupFileIsWellFormed) {
  Result<GroupArchive> archive = open_group_archive(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP");
  ASSERT_TRUE(archive.ok());
  auto bytes = group_archive_lookup(archive.value(), "lookup.dat");
  ASSERT_TRUE(bytes);
  size_t remaps = (*bytes)[0];
  EXPECT_GT(remaps, 0u);
  // Must stop the test on failure: the loops below index by these sizes without checking again.
  ASSERT_EQ(bytes->size(), 1 + 257 * remaps + 5 * 768);
  std::array<bool, 256> seen{};
  for (size_t r = 0; r < remaps; ++r) {
    // A record is its remap number followed by 256 bytes, one for each colour.
    const uint8_t* record = bytes->data() + 1 + 257 * r;
    EXPECT_FALSE(seen[record[0]]) << "remap " << int(record[0]) << " twice";
    seen[record[0]] = true;
    EXPECT_NE(record[0], 0) << "remap 0 is the palette file's own";
    EXPECT_EQ(record[1 + 255], 255) << "the transparent colour stays itself";
  }
  for (size_t i = 1 + 257 * remaps; i < bytes->size(); ++i) EXPECT_LE((*bytes)[i], 63) << "byte " << i;
  auto palettes = load_lookup_dat(archive.value());
  ASSERT_TRUE(palettes);
  for (const RgbPalette& p : *palettes) EXPECT_EQ(p[255], 0u);
  // Guards against the same palette being read for both.
  EXPECT_NE((*palettes)[0], (*palettes)[1]);
}
