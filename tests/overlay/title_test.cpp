#include <gtest/gtest.h>

#include "overlay/hud.h"
#include "picture_fixture.h"

using namespace tolmar;

TEST(TitleLogo, PictureHasOpaqueTransparentAndPartialPixels) {
  const std::vector<uint8_t>& logo = title_logo_rgba();
  ASSERT_EQ(logo.size(), 456000u);
  size_t opaque = 0, clear = 0, partial = 0;
  for (size_t i = 3; i < logo.size(); i += 4) (logo[i] == 255 ? opaque : logo[i] == 0 ? clear : partial)++;
  EXPECT_GT(opaque, 10000u);
  EXPECT_GT(clear, 10000u);
  EXPECT_GT(partial, 1000u);
}

// At its own width the box filter keeps every pixel, so the composite must
// follow the premultiplied rule pixel for pixel.
TEST(TitleLogo, CompositesPremultipliedOverTheTarget) {
  TestPicture pic(620, 200, 0x806040);
  ASSERT_EQ(draw_title_logo(pic.view(), 10, 5, 600), 190u);
  const std::vector<uint8_t>& logo = title_logo_rgba();
  size_t mismatches = 0;
  for (size_t y = 0; y < 200; ++y)
    for (size_t x = 0; x < 620; ++x) {
      uint32_t expected = 0x806040;
      if (x >= 10 && x < 610 && y >= 5 && y < 195) {
        const uint8_t* s = &logo[((y - 5) * 600 + (x - 10)) * 4];
        uint32_t a = s[3];
        if (a > 0) {
          auto ch = [&](uint32_t d, uint32_t c) {
            return std::min<uint32_t>(255, d * (255 - a) / 255 + c * a / 255);
          };
          expected = ch(0x80, s[0]) << 16 | ch(0x60, s[1]) << 8 | ch(0x40, s[2]);
        }
      }
      mismatches += pic.at(x, y) != expected;
    }
  EXPECT_EQ(mismatches, 0u);
}

TEST(TitleLogo, WidthIsClampedAndTheScaledLogoIsCached) {
  TestPicture small(40, 10, 0);
  EXPECT_EQ(draw_title_logo(small.view(), 0, 0, 5), 2u);
  Box drawn = small.bounds([](uint32_t p) { return p != 0; });
  EXPECT_LE(drawn.x1, 7u);
  EXPECT_LE(drawn.y1, 1u);

  TestPicture big(1300, 400, 0);
  uint64_t builds = title_logo_builds();
  EXPECT_EQ(draw_title_logo(big.view(), 0, 0, 5000), 380u);
  EXPECT_EQ(draw_title_logo(big.view(), 0, 0, 1200), 380u);  // same width: no rebuild
  EXPECT_EQ(title_logo_builds(), builds + 1);
  EXPECT_LE(big.bounds([](uint32_t p) { return p != 0; }).x1, 1199u);
  draw_title_logo(big.view(), 0, 0, 640);
  EXPECT_EQ(title_logo_builds(), builds + 2);
}

TEST(TitleCard, ModesPlaceLogoAndTexts) {
  TestPicture none(320, 200, 0);
  set_title_card_mode(0);
  draw_title_card(none.view(), {0, 0, 320, 200});
  EXPECT_TRUE(none.bounds([](uint32_t p) { return p != 0; }).empty());

  // Full card on 1056 x 792: logo 580 wide (190 x 580 / 600 = 183 high) at
  // y 118, text scale 2, the title at 118 + 183 + 66, centred by 13 letters.
  set_title_card_mode(1);
  TestPicture full(1056, 792, 0);
  draw_title_card(full.view(), {0, 0, 1056, 792});
  Box title = full.bounds_of(HUD_TITLE_YELLOW);
  EXPECT_EQ(title.y0, 367u);
  EXPECT_EQ(title.x0, (1056 - 13 * 16) / 2);
  Box press = full.bounds([](uint32_t p) { return p == HUD_DIM_GREY; });
  EXPECT_EQ(press.y1, 792 - 79 + 13u);  // "PRESS ANY KEY" is the lowest line, 7 glyph rows at scale 2

  // Corner credit on 1200 x 900: logo 200 x 63 at (960, 797), margin 40;
  // both lines end one margin left of the logo.
  set_title_card_mode(2);
  TestPicture corner(1200, 900, 0);
  draw_title_card(corner.view(), {0, 0, 1200, 900});
  Box white = corner.bounds_of(HUD_TEXT_WHITE), grey = corner.bounds_of(HUD_DIM_GREY);
  EXPECT_EQ(white.x0, 640u);
  EXPECT_EQ(white.y0, 818u);
  EXPECT_LT(white.x1, 920u);
  EXPECT_EQ(grey.x0, 616u);
  EXPECT_EQ(grey.y0, 829u);
  EXPECT_LT(grey.x1, 920u);
  Box logo = corner.bounds([](uint32_t p) { return p != 0 && p != HUD_TEXT_WHITE && p != HUD_DIM_GREY; });
  EXPECT_GE(logo.x0, 960u);
  EXPECT_LT(logo.x1, 1160u);
  EXPECT_GE(logo.y0, 797u);
  EXPECT_LT(logo.y1, 860u);
  set_title_card_mode(0);
}
