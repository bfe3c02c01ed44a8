/*
 * Turns members of a group archive into RGB palettes, shade tables and a table of tile pictures.
 * The two palette loaders answer none when their member is missing or too short, and both convert
 * colours through the same helper. The tile loader is more forgiving: it keeps what it could read
 * and reports each faulty file as a message.
 */
#include "frontend/art.h"

#include <cstdio>

#include "platform/present.h"

namespace tolmar {

namespace {

constexpr char PALETTE_MEMBER[] = "PALETTE.DAT";
constexpr char LOOKUP_MEMBER[] = "LOOKUP.DAT";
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
  ArtFileHeader header = read_art_file_header(bytes.first<ART_HEADER_BYTES>());
  int64_t first = header.first;
  int64_t count = header.entries();
  if (count < 0) return "skipped: its last tile number is below its first";
  uint64_t pixels_at = ART_HEADER_BYTES + uint64_t{ART_ENTRY_BYTES} * static_cast<uint64_t>(count);
  // Checked before any entry is read, so the size lists are known to lie inside the file.
  if (pixels_at > bytes.size()) return "skipped: shorter than its tile sizes";
  std::span<const uint8_t> entries = bytes.subspan(ART_HEADER_BYTES);
  uint64_t position = pixels_at;
  // Pixels are stored back to back, so each tile's place depends on the lengths of those before
  // it.
  for (int64_t j = 0; j < count; ++j) {
    int64_t tile = first + j;
    // A first tile number below zero or past the table adds nothing.
    if (tile < 0 || tile >= int64_t(MAX_ART_TILES)) break;
    ArtTileEntry entry = read_art_tile_entry(entries, count, j);
    uint32_t width = entry.width;
    uint32_t height = entry.height;
    // Widened before multiplying, so large sizes cannot wrap in 32 bits; 64 by 32 gives 2048
    // bytes.
    uint64_t length = uint64_t(width) * height;
    // position never passes the file's end, so the subtraction cannot wrap. Tiles copied before a
    // failure stay in the table.
    if (bytes.size() - position < length)
      return "ends inside the pixels of tile " + std::to_string(tile) + "; the tiles after it are not read";
    // A tile number repeated in a later file replaces the earlier picture.
    ArtTile& out = table[static_cast<size_t>(tile)];
    out.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(position),
                      bytes.begin() + static_cast<std::ptrdiff_t>(position + length));
    out.width = width;
    out.height = height;
    out.anim = entry.anim;
    position += length;
  }
  return std::nullopt;
}

}  // namespace

RgbPalette vga_palette_to_rgb(std::span<const uint8_t, VGA_PALETTE_BYTES> triples) {
  RgbPalette out{};
  // Three bytes make one colour: colour 2 starts at byte 6.
  for (size_t i = 0; i < out.size(); ++i) out[i] = vga_to_rgb(&triples[3 * i]);
  return out;
}

std::optional<PaletteDat> load_palette_dat(const GroupArchive& archive) {
  auto bytes = group_archive_lookup(archive, PALETTE_MEMBER);
  if (!bytes) return std::nullopt;
  std::optional<PaletteFileHeader> header = read_palette_file_header(*bytes);
  if (!header) return std::nullopt;
  uint16_t count = header->shade_rows;
  size_t tables = size_t(count) * SHADE_ROW_BYTES;
  // A palette without shade rows is refused; bytes after the tables are ignored.
  if (count == 0 || bytes->size() < PALETTE_FILE_HEADER_BYTES + tables) return std::nullopt;
  PaletteDat out;
  out.palette = vga_palette_to_rgb(header->colours);
  out.shade_tables.assign(bytes->begin() + PALETTE_FILE_HEADER_BYTES,
                          bytes->begin() + PALETTE_FILE_HEADER_BYTES + static_cast<std::ptrdiff_t>(tables));
  out.shade_count = count;
  return out;
}

ArtTable load_art_tiles(const GroupArchive& archive, std::vector<std::string>* problems) {
  ArtTable table(MAX_ART_TILES);
  for (int n = 0; n < MAX_ART_FILES; ++n) {
    auto bytes = group_archive_lookup(archive, art_member_name(n));
    // The first missing number ends the search, so with 000, 001 and 003 present, 003 is not read.
    // A faulty file does not end it.
    if (!bytes) break;
    std::optional<std::string> problem = read_art_file(*bytes, table);
    if (problem && problems) problems->push_back(art_problem(n, *problem));
  }
  return table;
}

std::optional<std::vector<RgbPalette>> read_rgb_palettes(std::span<const uint8_t> bytes, uint64_t offset,
                                                         uint32_t first, uint32_t last) {
  std::vector<RgbPalette> out;
  // last is included. The 64-bit counter lets the loop end even at the largest 32-bit last; first
  // above last gives an empty list.
  for (uint64_t k = first; k <= last; ++k) {
    uint64_t at = offset + VGA_PALETTE_BYTES * k;
    // One palette that does not fit fails the whole call.
    if (at > bytes.size() || bytes.size() - at < VGA_PALETTE_BYTES) return std::nullopt;
    out.push_back(vga_palette_to_rgb(bytes.subspan(static_cast<size_t>(at)).first<VGA_PALETTE_BYTES>()));
  }
  return out;
}

std::optional<std::vector<RgbPalette>> load_lookup_dat(const GroupArchive& archive) {
  auto bytes = group_archive_lookup(archive, LOOKUP_MEMBER);
  if (!bytes) return std::nullopt;
  std::optional<uint64_t> offset = lookup_palettes_offset(*bytes);
  if (!offset) return std::nullopt;
  return read_rgb_palettes(*bytes, *offset, 0, LOOKUP_PALETTE_COUNT - 1);
}

}  // namespace tolmar
