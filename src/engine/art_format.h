#pragma once
// The byte layouts of the art, palette and lookup files, read field by
// field: the one reader of each format, which the engine's loaders and the
// tile browser share. What a short or odd file means is the caller's choice;
// these read only what lies inside the bytes they are given.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tolmar {

// Tile numbers run from 0 to MAX_TILES - 1; colour 255 of a masked picture
// is not drawn.
inline constexpr int32_t MAX_TILES = 6144;
inline constexpr uint8_t TRANSPARENT_COLOUR = 255;

// An art file: a header of four 32-bit fields, then for its tiles first..last
// their widths and their heights (16 bits each) and their animation words
// (32 bits each), then their pixels, tile after tile, column after column.
inline constexpr int32_t ART_HEADER_BYTES = 16;
inline constexpr int32_t ART_ENTRY_BYTES = 8;  // a tile's width, height and animation word

struct ArtFileHeader {
  int32_t version = 0;
  int32_t tile_count = 0;
  int32_t first = 0;
  int32_t last = 0;
  // The tiles the file describes; 0 or less when last is below first.
  int64_t entries() const { return int64_t{last} - first + 1; }
};

struct ArtTileEntry {
  uint16_t width = 0;
  uint16_t height = 0;
  int32_t anim = 0;
};

ArtFileHeader read_art_file_header(std::span<const uint8_t, ART_HEADER_BYTES> bytes);
// Entry j of the `count` entries that follow the header; `entries` holds at
// least count * ART_ENTRY_BYTES bytes.
ArtTileEntry read_art_tile_entry(std::span<const uint8_t> entries, int64_t count, int64_t j);

// A palette file: 256 colours of three 6-bit components, the number of shade
// rows (16 bits), the rows of 256 bytes, then the translucency table.
inline constexpr int32_t PALETTE_BYTES = 768;
inline constexpr int32_t SHADE_ROW_BYTES = 256;
inline constexpr int32_t PALETTE_FILE_HEADER_BYTES = PALETTE_BYTES + 2;

struct PaletteFileHeader {
  std::span<const uint8_t, PALETTE_BYTES> colours;
  uint16_t shade_rows = 0;
};
// None when the bytes are shorter than the header.
std::optional<PaletteFileHeader> read_palette_file_header(std::span<const uint8_t> bytes);

// A lookup file: a count byte, that many records of a remap number and its
// 256 colour indices, then the extra palettes of PALETTE_BYTES each.
inline constexpr int32_t LOOKUP_RECORD_BYTES = 257;
using RemapTable = std::array<std::optional<std::array<uint8_t, 256>>, 256>;
// The remaps by number: a record cut short is not taken, and a later record
// replaces an earlier one of the same number.
RemapTable read_lookup_remaps(std::span<const uint8_t> bytes);
// Where the palettes start: after the count byte and the records. None for
// an empty file.
std::optional<uint64_t> lookup_palettes_offset(std::span<const uint8_t> bytes);

}  // namespace tolmar
