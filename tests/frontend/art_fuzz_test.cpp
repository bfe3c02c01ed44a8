// Mutated palette, tile art and lookup members fed to the art readers: no
// sanitizer report, and whatever they answer is consistent.
#include <gtest/gtest.h>

#include <random>

#include "art_fixture.h"

using namespace tolmar;
using namespace artfixture;

namespace {

// Applies one to four random edits in place. An earlier edit may have emptied the data, so the bit
// flip and the byte overwrite test for that before they take a remainder by its size.
void mutate(Bytes& d, std::mt19937& random) {
  int steps = 1 + random() % 4;
  for (int i = 0; i < steps; ++i) {
    switch (random() % 5) {
      case 0:
        if (!d.empty()) d[random() % d.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        break;
      case 1:
        // The + 1 allows both an empty result and an uncut one, and avoids a remainder by zero on
        // empty data.
        d.resize(random() % (d.size() + 1));
        break;
      case 2:
        for (unsigned n = random() % 40; n > 0; --n) d.push_back(static_cast<uint8_t>(random()));
        break;
      case 3:  // a count, size or tile number pushed to an extreme
        if (d.size() > 16) d[random() % 18] = random() % 2 ? 0xFF : 0x00;
        break;
      default:
        if (!d.empty()) d[random() % d.size()] = static_cast<uint8_t>(random());
        break;
    }
  }
}

}  // namespace

TEST(ArtReadersFuzz, MutatedMembersNeverBreakTheReaders) {
  std::mt19937 random(20240617);
  const Bytes seeds[] = {
      art_file(0, {{3, 2, 0, 1}, {0, 4, 0, 0}, {2, 5, 7, 9}}),
      art_file(6142, {{1, 1, 0, 1}, {2, 2, 0, 2}, {1, 3, 0, 3}}),
      palette_dat(3, 10),
      lookup_dat(2),
  };
  for (int round = 0; round < 3000; ++round) {
    // Fresh copies keep damage from piling up over the rounds, and the two art seeds take turns.
    Bytes art = seeds[round % 2], palette = seeds[2], lookup = seeds[3];
    mutate(art, random);
    mutate(palette, random);
    mutate(lookup, random);
    // The archive is built after the mutation with matching sizes, so the damage reaches the
    // member readers instead of the archive parser.
    GroupArchive archive = archive_of({{"TILES000.ART", art}, {"PALETTE.DAT", palette}, {"LOOKUP.DAT", lookup}});
    std::vector<std::string> problems;
    ArtTable tiles = load_art_tiles(archive, &problems);
    ASSERT_EQ(tiles.size(), MAX_ART_TILES);
    for (const ArtTile& t : tiles) ASSERT_EQ(t.pixels.size(), size_t(t.width) * t.height);
    EXPECT_LE(problems.size(), 1u);
    // Refusing a damaged member is a valid answer. An accepted palette needs 256 bytes for each
    // shade, so 3 shades mean 768.
    if (auto dat = load_palette_dat(archive)) {
      EXPECT_GT(dat->shade_count, 0);
      EXPECT_EQ(dat->shade_tables.size(), dat->shade_count * 256u);
    }
    if (auto palettes = load_lookup_dat(archive)) EXPECT_EQ(palettes->size(), LOOKUP_PALETTE_COUNT);
  }
}
