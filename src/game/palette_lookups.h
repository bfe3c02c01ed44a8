#pragma once
// The colour remaps and the five whole palettes of "lookup.dat": each remap
// (player colours, tinted enemies, lighting variants) becomes a shade-table
// set of the engine, the palettes go to alt_palettes. Read once at start-up,
// after the engine has its base palette. Main thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "player/palettes.h"

namespace tolmar {

inline constexpr char LOOKUP_FILE_NAME[] = "lookup.dat";

struct PaletteLookups {
  struct Remap {
    uint8_t number;
    std::array<uint8_t, 256> colours;  // the colour that replaces each index
  };
  std::vector<Remap> remaps;
  // Components masked to 0..63.
  uint8_t palettes[ALT_PALETTE_COUNT][ALT_PALETTE_BYTES];
};

// The file's count byte, its remap records and the five palettes after them;
// none when the file is shorter than its count asks. Bytes after the last
// palette are not read.
std::optional<PaletteLookups> read_palette_lookups(std::span<const uint8_t> bytes);

// Reads the file (a loose file first, then the archives) and hands each remap
// to the engine with a black fog; fills alt_palettes; colour 255 of the base
// palette and of palettes 0 and 1 becomes black. A missing or short file
// ends the game with "\nERROR: File 'LOOKUP.DAT' not found.".
void load_palette_lookups();

}  // namespace tolmar
