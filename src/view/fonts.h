#pragma once
// The game's two tile fonts, drawn through screen tiles in 320 x 200 units
// and clipped to the whole frame. The proportional font has a tile per
// printable character ('!'..'~'); a space advances 5, a digit 8, any other
// character its tile's width, and any other code ends the text. The small
// font shows letters in upper case, every character 4 wide and a space 5;
// only the terminating zero ends it. Main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int16_t PROPORTIONAL_FONT_BASE = 2789;  // tile = base + character
inline constexpr int16_t SMALL_FONT_BASE = 3039;         // tile = base + upper-cased character
// x = SCREEN_CENTRE_X centres a proportional text.
inline constexpr int16_t SCREEN_CENTRE_X = 160;
// The flags of texts placed in 320 x 200 units on the whole frame by their top-left corner.
inline constexpr uint8_t TEXT_FLAGS = 26;

// The width a proportional text takes, up to the code that ends it.
int32_t proportional_text_width(const char* text);
void draw_proportional_text(int16_t x, int16_t y, const char* text, int8_t shade, uint8_t flags);
void draw_proportional_text_pal(int16_t x, int16_t y, const char* text, int8_t shade, uint8_t remap);
void draw_proportional_number(int16_t x, int16_t y, int32_t value, int8_t shade);
// The first `count` characters, then the next one in remap 1 (the editor's
// cursor place); every character advances by its tile's width.
void draw_proportional_text_prefix(int16_t x, int16_t y, const char* text, int8_t shade, int16_t count);

void draw_small_text(int16_t x, int16_t y, const char* text, uint8_t remap, uint8_t flags);
void draw_small_text_shaded(int16_t x, int16_t y, const char* text, int8_t shade, uint8_t remap, uint8_t flags);

}  // namespace tolmar
