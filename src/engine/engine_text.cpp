/*
 * Draws text into the frame one glyph bit at a time. The chosen font becomes a FontShape, so a
 * single glyph loop serves both fonts. Each pixel is clipped on its own, so a string may start or
 * end outside the frame.
 */
#include "engine_text.h"

#include "tables.h"
#include "video.h"

namespace tolmar {

namespace {

constexpr int16_t BACKGROUND_UNTOUCHED = INT16_MIN;  // bit 15
constexpr int32_t GLYPHS = 128;
constexpr int32_t GLYPH_ROWS = 8;

struct FontShape {
  const uint8_t (*glyphs)[8];
  int32_t width;     // pixels per glyph row
  int32_t advance;   // columns from one character to the next
  int32_t first_bit; // bit of the leftmost pixel
  int32_t offset;    // column of the leftmost pixel relative to x
};

FontShape shape_of(EngineFont font) {
  if (font == EngineFont::small) return {font_small, 4, 4, 6, -1};
  return {font_8x8, 8, 8, 7, 0};
}

void put_clipped(int32_t x, int32_t y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= frame_width || y >= frame_height) return;
  frame_pixels[row_offset[y] + x] = colour;
}

void draw_glyph(const FontShape& f, const uint8_t* rows, int32_t x, int32_t y, uint8_t colour, int16_t background) {
  for (int32_t r = 0; r < GLYPH_ROWS; ++r) {
    for (int32_t k = 0; k < f.width; ++k) {
      // With k running from 0, the small font tests bits 6 down to 3 and the 8x8 font bits 7 down
      // to 0.
      bool set = rows[r] & (1 << (f.first_bit - k));
      if (set) {
        put_clipped(x + f.offset + k, y + r, colour);
      } else if (!(background & BACKGROUND_UNTOUCHED)) {
        put_clipped(x + f.offset + k, y + r, static_cast<uint8_t>(background));
      }
    }
  }
}

}  // namespace

void draw_engine_text(int32_t x, int32_t y, int32_t colour, int16_t background, const char* text, EngineFont font) {
  if (!text || video_mode_class != VIDEO_MODE_READY || !frame_pixels) return;
  const FontShape f = shape_of(font);
  for (const char* p = text; *p; ++p, x += f.advance) {
    // The unsigned cast turns negative chars into 128 or more, which the bound skips instead of
    // indexing before the glyph table.
    auto code = static_cast<uint8_t>(*p);
    if (code < GLYPHS) draw_glyph(f, f.glyphs[code], x, y, static_cast<uint8_t>(colour), background);
  }
}

}  // namespace tolmar
