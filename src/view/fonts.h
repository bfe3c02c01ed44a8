#pragma once
// The game's proportional font (tile 2789 + character): quotes, messages,
// question lines, statistics. Main thread only.
#include <cstdint>

namespace tolmar {

// Draws the text at (x, y) on the 320 x 200 screen in the remap, with the
// drawing flags 26; x = 160 centres it.
void draw_proportional_text_pal(int32_t x, int32_t y, const char* text, int8_t shade, uint8_t remap);

}  // namespace tolmar
