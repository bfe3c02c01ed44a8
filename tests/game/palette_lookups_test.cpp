// The lookup file's reader: remap records then five palettes, components
// kept to 0..63, a file shorter than its count asks for refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/engine_startup.h"
#include "engine/palette.h"
#include "game/palette_lookups.h"
#include "runtime/grp.h"

namespace {

using namespace tolmar;

// `count` remap records (remap number 10 + i, colour c -> c + i), then the
// five palettes with every byte `component`.
std::vector<uint8_t> lookup_file(uint8_t count, uint8_t component) {
  // Braces make this one byte holding `count`; parentheses would make `count` zero bytes and lose
  // the header.
  std::vector<uint8_t> bytes{count};
  for (uint8_t i = 0; i < count; ++i) {
    bytes.push_back(static_cast<uint8_t>(10 + i));
    // The sum wraps at 256: in record 1, colour 255 gives 256, stored as 0, which
    // RemapsInFileOrder looks for.
    for (int32_t c = 0; c < 256; ++c) bytes.push_back(static_cast<uint8_t>(c + i));
  }
  bytes.insert(bytes.end(), ALT_PALETTE_COUNT * ALT_PALETTE_BYTES, component);
  return bytes;
}

TEST(PaletteLookups, NoRemapsFillsOnlyThePalettes) {
  std::vector<uint8_t> bytes = lookup_file(0, 33);
  // One count byte and 5 palettes of 768 bytes: 1 + 3840.
  ASSERT_EQ(bytes.size(), 1u + 3840u);
  auto lookups = read_palette_lookups(bytes);
  ASSERT_TRUE(lookups);
  EXPECT_TRUE(lookups->remaps.empty());
  EXPECT_EQ(lookups->palettes[0][0], 33);
  EXPECT_EQ(lookups->palettes[4][767], 33);
}

TEST(PaletteLookups, RemapsInFileOrder) {
  auto lookups = read_palette_lookups(lookup_file(2, 1));
  ASSERT_TRUE(lookups);
  ASSERT_EQ(lookups->remaps.size(), 2u);
  EXPECT_EQ(lookups->remaps[1].number, 11);
  EXPECT_EQ(lookups->remaps[1].colours[0], 1);
  EXPECT_EQ(lookups->remaps[1].colours[255], 0);
}

TEST(PaletteLookups, ComponentsAreKeptToSixBits) {
  auto lookups = read_palette_lookups(lookup_file(1, 0xFF));
  ASSERT_TRUE(lookups);
  EXPECT_EQ(lookups->palettes[2][100], 63);
}

TEST(PaletteLookups, AShortFileIsRefused) {
  // What each cut leaves: 3840 of 3841 bytes, so the last palette lacks one byte; 4255 of 4355;
  // 257 of 4098, which ends one byte short of the single 257-byte remap record; and nothing at
  // all.
  const struct {
    size_t cut;
    uint8_t count;
  } cases[] = {{1, 0}, {100, 2}, {3841, 1}, {10000, 0}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = lookup_file(c.count, 5);
    // The sizes are unsigned, so cutting 10000 from 3841 bytes would wrap to a huge length; such a
    // cut leaves an empty file instead.
    bytes.resize(bytes.size() > c.cut ? bytes.size() - c.cut : 0);
    EXPECT_FALSE(read_palette_lookups(bytes)) << c.cut;
  }
  EXPECT_FALSE(read_palette_lookups({}));
}

TEST(PaletteLookups, BytesAfterTheLastPaletteAreNotRead) {
  std::vector<uint8_t> bytes = lookup_file(0, 7);
  bytes.push_back(99);
  auto lookups = read_palette_lookups(bytes);
  ASSERT_TRUE(lookups);
  EXPECT_EQ(lookups->palettes[4][767], 7);
}

}  // namespace

namespace {

// A file that does not open gives an empty vector, which the reader refuses, so the test below
// stops at its check of `expected`.
std::vector<uint8_t> archive_lookup_file() {
  int32_t handle = group_open_file(LOOKUP_FILE_NAME, 1);
  if (handle < 0) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(group_file_length(handle)));
  group_read(handle, bytes.data(), static_cast<int32_t>(bytes.size()));
  group_close_file(handle);
  return bytes;
}

TEST(PaletteLookups, TheSampleFileGoesToTheEngineAndColour255TurnsBlack) {
  ASSERT_GE(group_add_archive(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP"), 0);
  ASSERT_EQ(start_engine(), 0);
  auto expected = read_palette_lookups(archive_lookup_file());
  ASSERT_TRUE(expected);
  ASSERT_FALSE(expected->remaps.empty());
  load_palette_lookups();
  for (const PaletteLookups::Remap& remap : expected->remaps) EXPECT_NE(shade_tables[remap.number], nullptr);
  EXPECT_EQ(std::memcmp(alt_palettes[2], expected->palettes[2], ALT_PALETTE_BYTES), 0);
  // Colour 255 is the last of 256 triples, bytes 765 to 767. The OR of the three is 0 only if each
  // of them is 0.
  const uint8_t* blackened[] = {base_palette, alt_palettes[0], alt_palettes[1]};
  for (const uint8_t* palette : blackened) {
    EXPECT_EQ(palette[765] | palette[766] | palette[767], 0);
  }
  // The file's own colour 255 must survive in palette 3, which shows that the blackening does not
  // run over all five palettes.
  EXPECT_EQ(std::memcmp(alt_palettes[3] + 765, expected->palettes[3] + 765, 3), 0) << "only palettes 0 and 1";
  shutdown_engine();
  group_close_archives();
  group_archive_count = 0;
}

}  // namespace
