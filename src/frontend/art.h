#pragma once
// The front end's loaders of the game's art, straight out of an open group
// archive: the palette with its shade tables, every tile of the tile art
// files, and the five extra palettes of the lookup file. The launcher and the
// tile browser draw with them before (or without) the engine; the files are
// read by the engine's readers of their formats (engine/art_format.h), and
// what is kept of a damaged file is decided here.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/art_format.h"
#include "runtime/grp.h"

namespace tolmar {

inline constexpr size_t MAX_ART_TILES = MAX_TILES;
inline constexpr size_t VGA_PALETTE_BYTES = PALETTE_BYTES;
inline constexpr size_t LOOKUP_PALETTE_COUNT = 5;
inline constexpr uint8_t TRANSPARENT_PIXEL = TRANSPARENT_COLOUR;

// 256 packed colours 0xRRGGBB.
using RgbPalette = std::array<uint32_t, 256>;

struct PaletteDat {
  RgbPalette palette{};
  std::vector<uint8_t> shade_tables;  // shade_count tables of 256 bytes, table after table
  uint16_t shade_count = 0;
};

struct ArtTile {
  std::vector<uint8_t> pixels;  // column after column, each column `height` bytes from the top
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t anim = 0;  // bits 8..15 and 16..23: signed horizontal and vertical picture offsets
  bool empty() const { return width == 0 || height == 0; }
};

// Exactly MAX_ART_TILES entries, indexed by tile number.
using ArtTable = std::vector<ArtTile>;

// 256 triples of 6-bit components; each is clamped to 63 and scaled to 8 bits
// as the presentation scales them (`vga_to_rgb`).
RgbPalette vga_palette_to_rgb(std::span<const uint8_t, VGA_PALETTE_BYTES> triples);

// "PALETTE.DAT": none when it is absent, shorter than its shade tables, or
// holds no shade table at all (nothing could be drawn with it).
std::optional<PaletteDat> load_palette_dat(const GroupArchive& archive);

// Every "TILESnnn.ART" from 000 up to the first one missing. A file whose
// header does not fit is skipped; one that ends inside its pixels keeps the
// tiles before that point. Each such file adds one line to `problems` when
// given; nothing is printed here.
ArtTable load_art_tiles(const GroupArchive& archive, std::vector<std::string>* problems = nullptr);

// The five palettes of "LOOKUP.DAT", after its remap records; none when the
// member is absent, empty or too short for them.
std::optional<std::vector<RgbPalette>> load_lookup_dat(const GroupArchive& archive);

// The palette remaps of "LOOKUP.DAT" are read by `read_lookup_remaps`
// (engine/art_format.h).

// Palettes first..last (inclusive) of 768 bytes each from `offset` on; none
// when any of them does not lie wholly inside the bytes.
std::optional<std::vector<RgbPalette>> read_rgb_palettes(std::span<const uint8_t> bytes, uint64_t offset,
                                                         uint32_t first, uint32_t last);

}  // namespace tolmar
