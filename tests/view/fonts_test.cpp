// The tile fonts: which tile each character draws and where.
#include "view/fonts.h"

#include "view_fixture.h"

namespace {

using namespace tolmar;
using namespace viewtest;

using Fonts = ViewTest;

TEST_F(Fonts, SmallFontDrawsUpperCaseTilesFourApart) {
  draw_small_text(40, 30, "Ab1", 5, 26);
  const std::vector<Call> t = tiles();
  ASSERT_EQ(t.size(), 3u);
  // A character's tile is its upper-case code plus 3039: 'A' is 65 and gives 3104, 'b' is drawn as
  // 'B' and gives 3105, '1' is 49 and gives 3088.
  const int16_t expected[] = {3104, 3105, 3088};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(t[i].tile_number, expected[i]);
    EXPECT_EQ(t[i].x, (40 + 4 * static_cast<int32_t>(i)) << 16);
    EXPECT_EQ(t[i].y, 30 << 16);
    EXPECT_EQ(t[i].remap, 5);
    EXPECT_EQ(t[i].flags, 26);
    EXPECT_EQ(t[i].zoom, 65536);
    EXPECT_EQ(t[i].cx2, frame_width - 1);
    EXPECT_EQ(t[i].cy2, frame_height - 1);
  }
}

TEST_F(Fonts, SmallFontSpaceAdvancesFiveWithoutATile) {
  draw_small_text_shaded(0, 0, "a b", -4, 0, 26);
  const std::vector<Call> t = tiles();
  ASSERT_EQ(t.size(), 2u);
  // The letter advances 4 and the space 5, so 'b' lands at 9.
  EXPECT_EQ(t[1].x, 9 << 16);
  EXPECT_EQ(t[1].shade, -4);
}

TEST_F(Fonts, ProportionalDigitsAdvanceEightAndLettersTheirWidth) {
  draw_proportional_text(10, 20, "1A 2", 0, 26);
  const std::vector<Call> t = tiles();
  // The space advances 5 but draws nothing, so four characters give three tiles.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].tile_number, 2789 + '1');
  EXPECT_EQ(t[0].x, 10 << 16);
  EXPECT_EQ(t[1].x, 18 << 16);
  EXPECT_EQ(t[2].x, (18 + tile_width[2789 + 'A'] + 5) << 16);
}

// At x 160 the text is expected centred, so its start moves left by half the width. The width has
// to stop at the tab as the drawing does, or AB would sit too far left.
TEST_F(Fonts, ATabEndsTheTextAndItsCentringWidth) {
  draw_proportional_text(160, 0, "AB\tCD", 0, 26);
  const std::vector<Call> t = tiles();
  ASSERT_EQ(t.size(), 2u);
  const int32_t width = tile_width[2789 + 'A'] + tile_width[2789 + 'B'];
  EXPECT_EQ(proportional_text_width("AB\tCD"), width);
  EXPECT_EQ(t[0].x, (160 - (width >> 1)) << 16);
}

TEST_F(Fonts, PaletteVariantAndNumberUseFlags26) {
  draw_proportional_text_pal(3, 4, "X", 2, 9);
  draw_proportional_number(3, 4, -12, 0);
  const std::vector<Call> t = tiles();
  // One tile for the X, then three for the number: the sign, the 1 and the 2.
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].remap, 9);
  EXPECT_EQ(t[0].flags, 26);
  EXPECT_EQ(t[1].tile_number, 2789 + '-');
  EXPECT_EQ(t[3].tile_number, 2789 + '2');
}

TEST_F(Fonts, PrefixDrawsItsCountThenTheNextInRemapOne) {
  draw_proportional_text_prefix(20, 5, "ABCD", 0, 2);
  const std::vector<Call> t = tiles();
  // A count of 2 gives A and B in remap 0 and C in remap 1; D is not drawn.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].remap, 0);
  EXPECT_EQ(t[1].remap, 0);
  EXPECT_EQ(t[2].remap, 1);
  EXPECT_EQ(t[2].tile_number, 2789 + 'C');
  EXPECT_EQ(t[2].x, (20 + tile_width[2789 + 'A'] + tile_width[2789 + 'B']) << 16);
}

}  // namespace
