#pragma once
// The overlays' 8x8 bitmap font of the printable ASCII characters (32..126),
// drawn for this program.
#include <array>
#include <cstdint>
#include <optional>

namespace tolmar {

// Eight rows, top first; bit k of a row is column k, counted from the left.
using Glyph8x8 = std::array<uint8_t, 8>;

// The glyph of a character, or none outside 32..126.
std::optional<Glyph8x8> font8x8_glyph(uint32_t character);

}  // namespace tolmar
