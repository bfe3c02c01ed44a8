/*
 * Decodes the packed little-endian fields of three file formats by offset from the start of the
 * caller's bytes, keeping no state between calls.
 */
#include "art_format.h"

#include <algorithm>

#include "runtime/bytes.h"

namespace tolmar {

ArtFileHeader read_art_file_header(std::span<const uint8_t, ART_HEADER_BYTES> bytes) {
  return {read_le32(bytes.data()), read_le32(bytes.data() + 4), read_le32(bytes.data() + 8),
          read_le32(bytes.data() + 12)};
}

ArtTileEntry read_art_tile_entry(std::span<const uint8_t> entries, int64_t count, int64_t j) {
  const uint8_t* at = entries.data();
  // The three arrays lie one after another, so with count 3, entry 1 takes its width at byte 2,
  // height at byte 8 and animation word at byte 16.
  return {read_u16le(at + 2 * j), read_u16le(at + 2 * (count + j)), read_le32(at + 4 * count + 4 * j)};
}

std::optional<PaletteFileHeader> read_palette_file_header(std::span<const uint8_t> bytes) {
  if (bytes.size() < static_cast<size_t>(PALETTE_FILE_HEADER_BYTES)) return std::nullopt;
  // The colours are a view into the caller's bytes, which must outlive the returned header.
  return PaletteFileHeader{bytes.first<PALETTE_BYTES>(), read_u16le(bytes.data() + PALETTE_BYTES)};
}

std::optional<uint64_t> lookup_palettes_offset(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  // Two records give 1 + 514 = 515, which may lie past the end of a short file.
  return 1 + uint64_t{LOOKUP_RECORD_BYTES} * bytes[0];
}

RemapTable read_lookup_remaps(std::span<const uint8_t> bytes) {
  RemapTable remaps{};
  if (bytes.empty()) return remaps;
  for (size_t i = 0; i < bytes[0]; ++i) {
    size_t at = 1 + size_t{LOOKUP_RECORD_BYTES} * i;
    if (bytes.size() < at + LOOKUP_RECORD_BYTES) break;
    std::array<uint8_t, 256>& remap = remaps[bytes[at]].emplace();
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1), remap.size(), remap.begin());
  }
  return remaps;
}

}  // namespace tolmar
