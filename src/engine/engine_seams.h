#pragma once
// Calls from the engine into modules that are not built yet. Each seam is
// named as such and is replaced by the real call when its module lands.
#include <cstdint>

namespace tolmar {

// Seam for the game's input-and-network pump (`sample_and_send_input`):
// does nothing until the game flow exists. The engine calls it from its long
// loops and around tile reads; the pump changes no engine state.
void sample_and_send_input_seam();

// Seam for the platform's palette upload (`load_vga_palette_and_present`):
// takes `count` red, green, blue triples of 6-bit components for entries
// from `start`; does nothing until the platform exists.
void palette_upload_seam(const uint8_t* rgb_triples, int32_t start, int32_t count);

}  // namespace tolmar
