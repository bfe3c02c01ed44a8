/*
 * Reads the lookup file into memory, splits it into remaps and palettes and passes both on. The
 * parser works on plain bytes and answers a bad length with an empty optional, so a file that is
 * missing, empty or cut short ends in the same exit message.
 */
#include "game/palette_lookups.h"

#include <algorithm>
#include <cstring>

#include "engine/palette.h"
#include "game/game_exit.h"
#include "runtime/grp.h"

namespace tolmar {

namespace {

// One number byte and 256 colours: with 2 remaps the palettes start at byte 1 + 257 * 2 = 515.
constexpr size_t REMAP_RECORD_BYTES = 257;
constexpr size_t PALETTES_BYTES = ALT_PALETTE_COUNT * ALT_PALETTE_BYTES;
// The longest file that is read: 255 remaps and the palettes.
constexpr size_t LARGEST_FILE = 1 + REMAP_RECORD_BYTES * 255 + PALETTES_BYTES;
constexpr uint8_t COMPONENT_MASK = 63;
constexpr int32_t BLACKENED_COLOUR = 255;

std::vector<uint8_t> read_lookup_file() {
  std::vector<uint8_t> bytes;
  int32_t handle = group_open_file(LOOKUP_FILE_NAME, 0);
  if (handle < 0) return bytes;
  // The clamp keeps a negative length or an oversized file from reaching the resize.
  int32_t length = std::max(0, std::min<int32_t>(group_file_length(handle), static_cast<int32_t>(LARGEST_FILE)));
  bytes.resize(static_cast<size_t>(length));
  int32_t got = length > 0 ? group_read(handle, bytes.data(), length) : 0;
  // After a partial or failed read only the bytes that arrived are kept for the length check.
  bytes.resize(static_cast<size_t>(std::max(0, got)));
  group_close_file(handle);
  return bytes;
}

void blacken_colour(uint8_t* palette) { std::memset(palette + 3 * BLACKENED_COLOUR, 0, 3); }

}  // namespace

std::optional<PaletteLookups> read_palette_lookups(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  size_t count = bytes[0];
  size_t palettes_at = 1 + REMAP_RECORD_BYTES * count;
  if (bytes.size() < palettes_at + PALETTES_BYTES) return std::nullopt;
  PaletteLookups lookups;
  lookups.remaps.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = &bytes[1 + REMAP_RECORD_BYTES * i];
    lookups.remaps[i].number = record[0];
    std::copy(record + 1, record + REMAP_RECORD_BYTES, lookups.remaps[i].colours.begin());
  }
  for (size_t i = 0; i < PALETTES_BYTES; ++i) {
    lookups.palettes[i / ALT_PALETTE_BYTES][i % ALT_PALETTE_BYTES] = bytes[palettes_at + i] & COMPONENT_MASK;
  }
  return lookups;
}

void load_palette_lookups() {
  std::optional<PaletteLookups> lookups = read_palette_lookups(read_lookup_file());
  if (!lookups) exit_game_with_message("\nERROR: File 'LOOKUP.DAT' not found.");
  for (const PaletteLookups::Remap& remap : lookups->remaps) {
    build_palette_remap(remap.number, remap.colours.data(), 0, 0, 0, 1);
  }
  std::memcpy(alt_palettes, lookups->palettes, sizeof alt_palettes);
  // The blackening follows the copy into alt_palettes, which would otherwise bring the file's
  // colours back.
  blacken_colour(base_palette);
  blacken_colour(alt_palettes[UNDERWATER_PALETTE]);
  blacken_colour(alt_palettes[NIGHT_VISION_PALETTE]);
}

}  // namespace tolmar
