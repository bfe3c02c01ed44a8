#pragma once
// Text in the two fixed engine fonts of "tables.dat", for diagnostic lines
// where the game's own tile fonts are not wanted.
#include <cstdint>

namespace tolmar {

enum class EngineFont : int32_t { eight_by_eight = 0, small = 1 };

// Draws the NUL-terminated text from column x with its top row at y: 8x8
// glyphs 8 columns apart, or small glyphs 4 columns apart starting one column
// left of x. Set glyph pixels take the colour; unset ones the background's
// low byte, or stay as they are when background bit 15 is set (-1). Pixels
// outside the frame are left out; codes above 127 draw nothing but take their
// place.
void draw_engine_text(int32_t x, int32_t y, int32_t colour, int16_t background, const char* text, EngineFont font);

}  // namespace tolmar
