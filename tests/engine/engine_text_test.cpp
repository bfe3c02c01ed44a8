/*
 * Draws short strings into a frame filled with colour 250 and compares the pixels with the glyph
 * bit tables. The fixture repaints the pages before each test, so a pixel that is not 250 was
 * touched by the drawing call. Exact pixels are checked inside the glyph boxes and untouched
 * colour outside them.
 */
#include "engine/engine_text.h"

#include <gtest/gtest.h>

#include "engine/tables.h"
#include "engine/video.h"
#include "engine_fixture.h"

using namespace tolmar;
using enginetest::EngineTest;

namespace {

constexpr uint8_t FRAME_COLOUR = 250;

class EngineText : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    start_sample_engine(2, 320, 200);
    clear_all_pages(FRAME_COLOUR);
  }
  uint8_t px(int32_t x, int32_t y) const { return frame_pixels[row_offset[y] + x]; }
  bool changed_outside(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    for (int32_t y = 0; y < frame_height; ++y)
      for (int32_t x = 0; x < frame_width; ++x)
        if ((x < x1 || x > x2 || y < y1 || y > y2) && px(x, y) != FRAME_COLOUR) return true;
    return false;
  }
};

}  // namespace

TEST_F(EngineText, SmallGlyphsTakeFourColumnsFromOneLeftOfX) {
  draw_engine_text(10, 20, 5, 0, "A", EngineFont::small);
  EXPECT_FALSE(changed_outside(9, 20, 12, 27));
  for (int32_t r = 0; r < 8; ++r)
    for (int32_t k = 0; k < 4; ++k) {
      // Column k takes bit 6 - k, so the four columns read the bits of mask 0x78.
      bool set = font_small['A'][r] & (1 << (6 - k));
      ASSERT_EQ(px(9 + k, 20 + r), set ? 5 : 0) << r << "," << k;
    }
  int32_t set_pixels = 0;
  for (int32_t r = 0; r < 8; ++r) set_pixels += __builtin_popcount(font_small['A'][r] & 0x78);
  EXPECT_GT(set_pixels, 0) << "the sample font draws an A";
}

TEST_F(EngineText, EightByEightGlyphsWithAndWithoutBackground) {
  draw_engine_text(100, 50, 9, -1, "Hi", EngineFont::eight_by_eight);
  for (int32_t c = 0; c < 2; ++c)
    for (int32_t r = 0; r < 8; ++r)
      for (int32_t k = 0; k < 8; ++k) {
        bool set = font_8x8[static_cast<uint8_t>("Hi"[c])][r] & (1 << (7 - k));
        ASSERT_EQ(px(100 + 8 * c + k, 50 + r), set ? 9 : FRAME_COLOUR) << c << " " << r << "," << k;
      }
  EXPECT_FALSE(changed_outside(100, 50, 115, 57));
  // The second drawing lies over the first. A background of 0x0102 must come out as its low byte,
  // 2.
  draw_engine_text(100, 50, 9, 0x0102, "Hi", EngineFont::eight_by_eight);
  for (int32_t x = 100; x < 116; ++x)
    for (int32_t y = 50; y < 58; ++y) ASSERT_TRUE(px(x, y) == 9 || px(x, y) == 2) << x << "," << y;
}

TEST_F(EngineText, ClippedToTheFrameAndHighCodesDrawNothing) {
  draw_engine_text(316, 196, 9, 0, "WW", EngineFont::eight_by_eight);
  draw_engine_text(-6, -5, 9, 0, "W", EngineFont::eight_by_eight);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      // At x = 316 four columns remain; at x = -6 and y = -5 columns 0 to 1 and rows 0 to 2
      // remain.
      bool in_corner = (x >= 316 && y >= 196) || (x <= 1 && y <= 2);
      if (!in_corner) {
        ASSERT_EQ(px(x, y), FRAME_COLOUR) << x << "," << y;
      }
    }
  clear_all_pages(FRAME_COLOUR);
  // The literal is split because A is a hex digit and would join the escape.
  draw_engine_text(10, 10, 9, 0, "\xc1" "A", EngineFont::small);
  EXPECT_FALSE(changed_outside(13, 10, 16, 17)) << "the high code keeps its place, A comes after it";
  draw_engine_text(10, 10, 9, 0, "", EngineFont::small);
  draw_engine_text(10, 10, 9, 0, nullptr, EngineFont::small);
}
