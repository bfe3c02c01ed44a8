/*
 * Draws strings as rows of screen tiles, one tile per visible character. The proportional
 * functions mostly funnel into draw_proportional, which measures the text first so that it can
 * centre it; measuring and drawing share advance_of and the same stopping test, and must change
 * together or centred text shifts. The prefix variant keeps its own loops because it advances by
 * tile width alone. Small text is never centred.
 */
#include "view/fonts.h"

#include <cstdio>

#include "engine/tiles.h"
#include "view/screen_calls.h"

namespace tolmar {

namespace {

constexpr int32_t SPACE_ADVANCE = 5;
constexpr int32_t DIGIT_ADVANCE = 8;
constexpr int32_t SMALL_ADVANCE = 4;
constexpr uint8_t PREFIX_CURSOR_REMAP = 1;

bool printable(unsigned char c) { return c >= '!' && c <= '~'; }

int16_t proportional_tile(unsigned char c) { return static_cast<int16_t>(PROPORTIONAL_FONT_BASE + c); }

// Digits take a fixed 8 units, so a number's width depends on how many digits it has and not on
// which. Callers pass only spaces and printable codes.
int32_t advance_of(unsigned char c) {
  if (c == ' ') return SPACE_ADVANCE;
  if (c >= '0' && c <= '9') return DIGIT_ADVANCE;
  return tile_width[proportional_tile(c)];
}

// An x of exactly 160 is a request to centre: width 51 starts at 160 - 25 = 135. Text therefore
// cannot be made to begin at 160 itself.
int32_t centred_start(int32_t x, int32_t width) { return x == SCREEN_CENTRE_X ? SCREEN_CENTRE_X - (width >> 1) : x; }

void draw_proportional(int32_t x, int32_t y, const char* text, int8_t shade, uint8_t remap, uint8_t flags) {
  if (!text) return;
  x = centred_start(x, proportional_text_width(text));
  const ClipBox clip = whole_frame();
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c != ' ' && !printable(c)) break;
    if (c != ' ') put_tile(x, y, proportional_tile(c), shade, remap, flags, clip);
    x += advance_of(c);
  }
}

}  // namespace

int32_t proportional_text_width(const char* text) {
  int32_t width = 0;
  for (const char* p = text; p && *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c != ' ' && !printable(c)) break;
    width += advance_of(c);
  }
  return width;
}

void draw_proportional_text(int16_t x, int16_t y, const char* text, int8_t shade, uint8_t flags) {
  draw_proportional(x, y, text, shade, 0, flags);
}

void draw_proportional_text_pal(int16_t x, int16_t y, const char* text, int8_t shade, uint8_t remap) {
  draw_proportional(x, y, text, shade, remap, TEXT_FLAGS);
}

void draw_proportional_number(int16_t x, int16_t y, int32_t value, int8_t shade) {
  // The longest value, -2147483648, needs 11 characters and the ending zero, so 16 are enough.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  draw_proportional_text(x, y, text, shade, TEXT_FLAGS);
}

void draw_proportional_text_prefix(int16_t x, int16_t y, const char* text, int8_t shade, int16_t count) {
  if (!text) return;
  int32_t width = 0;
  for (int32_t i = 0; i < count && text[i]; ++i)
    width += tile_width[proportional_tile(static_cast<unsigned char>(text[i]))];
  // Only the characters before the cursor place count towards the width, so the cursor character
  // does not shift a centred text.
  int32_t at = centred_start(x, width);
  const ClipBox clip = whole_frame();
  // Runs one past count to reach the cursor character: "ABC" with count 1 draws A plainly and B in
  // remap 1. Text that ends sooner has no cursor character.
  for (int32_t i = 0; i <= count && text[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != ' ' && !printable(c)) break;
    uint8_t remap = i == count ? PREFIX_CURSOR_REMAP : 0;
    if (c != ' ') put_tile(at, y, proportional_tile(c), shade, remap, TEXT_FLAGS, clip);
    at += tile_width[proportional_tile(c)];
  }
}

void draw_small_text(int16_t x, int16_t y, const char* text, uint8_t remap, uint8_t flags) {
  draw_small_text_shaded(x, y, text, 0, remap, flags);
}

void draw_small_text_shaded(int16_t x, int16_t y, const char* text, int8_t shade, uint8_t remap, uint8_t flags) {
  if (!text) return;
  int32_t at = x;
  const ClipBox clip = whole_frame();
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Folded before the tile is chosen: 'g' becomes 'G', code 71, tile 3039 + 71 = 3110.
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c == ' ') {
      at += SPACE_ADVANCE;
      continue;
    }
    put_tile(at, y, static_cast<int16_t>(SMALL_FONT_BASE + c), shade, remap, flags, clip);
    at += SMALL_ADVANCE;
  }
}

}  // namespace tolmar
