#include "frontend/art.h"

#include <algorithm>
#include <cstdio>

#include "runtime/bytes.h"

namespace tolmar {

namespace {

constexpr char PALETTE_MEMBER[] = "PALETTE.DAT";
constexpr char LOOKUP_MEMBER[] = "LOOKUP.DAT";
constexpr size_t SHADE_TABLE_BYTES = 256;
constexpr size_t PALETTE_HEADER_BYTES = VGA_PALETTE_BYTES + 2;
constexpr size_t ART_HEADER_BYTES = 16;
// Widths and heights (2 bytes each) and animation words (4 bytes) per tile.
constexpr uint64_t ART_BYTES_PER_TILE_ENTRY = 8;
constexpr uint64_t LOOKUP_RECORD_BYTES = 257;
// Three decimal digits in the member name.
constexpr int MAX_ART_FILES = 1000;

std::string art_member_name(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "TILES%03d.ART", n);
  return name;
}

std::string art_problem(int n, const std::string& what) { return art_member_name(n) + ": " + what; }

// The tiles of one art file go into the table; answers what was wrong with
// the file, if anything.
std::optional<std::string> read_art_file(std::span<const uint8_t> bytes, ArtTable& table) {
  if (bytes.size() < ART_HEADER_BYTES) return "skipped: shorter than its header";
  int64_t first = read_le32(bytes.data() + 8);
  int64_t count = int64_t(read_le32(bytes.data() + 12)) - first + 1;
  if (count < 0) return "skipped: its last tile number is below its first";
  uint64_t pixels_at = ART_HEADER_BYTES + ART_BYTES_PER_TILE_ENTRY * static_cast<uint64_t>(count);
  if (pixels_at > bytes.size()) return "skipped: shorter than its tile sizes";
  uint64_t position = pixels_at;
  for (int64_t j = 0; j < count; ++j) {
    int64_t tile = first + j;
    // A first tile number below zero or past the table adds nothing.
    if (tile < 0 || tile >= int64_t(MAX_ART_TILES)) break;
    const uint8_t* sizes = bytes.data() + ART_HEADER_BYTES + 2 * j;
    uint32_t width = read_u16le(sizes);
    uint32_t height = read_u16le(sizes + 2 * count);
    uint64_t length = uint64_t(width) * height;
    if (bytes.size() - position < length)
      return "ends inside the pixels of tile " + std::to_string(tile) + "; the tiles after it are not read";
    ArtTile& out = table[static_cast<size_t>(tile)];
    out.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(position),
                      bytes.begin() + static_cast<std::ptrdiff_t>(position + length));
    out.width = width;
    out.height = height;
    out.anim = read_le32(bytes.data() + ART_HEADER_BYTES + 4 * count + 4 * j);
    position += length;
  }
  return std::nullopt;
}

}  // namespace

RgbPalette vga_palette_to_rgb(std::span<const uint8_t, VGA_PALETTE_BYTES> triples) {
  RgbPalette out{};
  auto scale = [](uint8_t v) { return (std::min<uint32_t>(v, 63) * 255 + 31) / 63; };
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = scale(triples[3 * i]) << 16 | scale(triples[3 * i + 1]) << 8 | scale(triples[3 * i + 2]);
  return out;
}

std::optional<PaletteDat> load_palette_dat(const GroupArchive& archive) {
  auto bytes = group_archive_lookup(archive, PALETTE_MEMBER);
  if (!bytes || bytes->size() < PALETTE_HEADER_BYTES) return std::nullopt;
  uint16_t count = read_u16le(bytes->data() + VGA_PALETTE_BYTES);
  size_t tables = size_t(count) * SHADE_TABLE_BYTES;
  if (count == 0 || bytes->size() < PALETTE_HEADER_BYTES + tables) return std::nullopt;
  PaletteDat out;
  out.palette = vga_palette_to_rgb(bytes->first<VGA_PALETTE_BYTES>());
  out.shade_tables.assign(bytes->begin() + PALETTE_HEADER_BYTES, bytes->begin() + PALETTE_HEADER_BYTES + tables);
  out.shade_count = count;
  return out;
}

ArtTable load_art_tiles(const GroupArchive& archive, std::vector<std::string>* problems) {
  ArtTable table(MAX_ART_TILES);
  for (int n = 0; n < MAX_ART_FILES; ++n) {
    auto bytes = group_archive_lookup(archive, art_member_name(n));
    if (!bytes) break;
    std::optional<std::string> problem = read_art_file(*bytes, table);
    if (problem && problems) problems->push_back(art_problem(n, *problem));
  }
  return table;
}

std::optional<std::vector<RgbPalette>> read_rgb_palettes(std::span<const uint8_t> bytes, uint64_t offset,
                                                         uint32_t first, uint32_t last) {
  std::vector<RgbPalette> out;
  for (uint64_t k = first; k <= last; ++k) {
    uint64_t at = offset + VGA_PALETTE_BYTES * k;
    if (at > bytes.size() || bytes.size() - at < VGA_PALETTE_BYTES) return std::nullopt;
    out.push_back(vga_palette_to_rgb(bytes.subspan(static_cast<size_t>(at)).first<VGA_PALETTE_BYTES>()));
  }
  return out;
}

std::optional<uint64_t> lookup_palettes_offset(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  return 1 + LOOKUP_RECORD_BYTES * bytes[0];
}

RemapTable read_lookup_remaps(std::span<const uint8_t> bytes) {
  RemapTable remaps{};
  if (bytes.empty()) return remaps;
  for (size_t i = 0; i < bytes[0]; ++i) {
    size_t at = 1 + LOOKUP_RECORD_BYTES * i;
    if (bytes.size() < at + LOOKUP_RECORD_BYTES) break;
    std::array<uint8_t, 256>& remap = remaps[bytes[at]].emplace();
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1), remap.size(), remap.begin());
  }
  return remaps;
}

std::optional<std::vector<RgbPalette>> load_lookup_dat(const GroupArchive& archive) {
  auto bytes = group_archive_lookup(archive, LOOKUP_MEMBER);
  if (!bytes) return std::nullopt;
  std::optional<uint64_t> offset = lookup_palettes_offset(*bytes);
  if (!offset) return std::nullopt;
  return read_rgb_palettes(*bytes, *offset, 0, LOOKUP_PALETTE_COUNT - 1);
}

}  // namespace tolmar
