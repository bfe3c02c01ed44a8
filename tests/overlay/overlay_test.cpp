#include "overlay/overlay.h"

#include <gtest/gtest.h>

using namespace tolmar;

namespace {

constexpr uint32_t INK = 0x00FF00;

// Glyphs 10 wide and 8 high whose top-left pixel is transparent; digits 6
// wide (they still advance 8); '~' has width 0.
OverlayFont test_font() {
  OverlayFont font;
  for (uint32_t ch = 33; ch <= 126; ++ch) {
    OverlayGlyph g;
    g.width = ch >= '0' && ch <= '9' ? 6 : ch == '~' ? 0 : 10;
    g.height = 8;
    g.pixels.assign(g.width * g.height, 7);
    if (!g.pixels.empty()) g.pixels[0] = 255;
    font.glyphs.push_back(g);
  }
  font.colours[7] = INK;
  return font;
}

struct Grid {
  std::vector<OverlayCell> cells;
  const OverlayCell& at(int x, int y) const { return cells[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)]; }
  // Bounds (inclusive) of the cells of one mode; {-1,...} when none.
  std::array<int, 4> bounds(uint32_t mode) const {
    std::array<int, 4> b{320, 200, -1, -1};
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (at(x, y).mode == mode) b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
    return b;
  }
};

Grid render() {
  auto cells = render_overlay();
  EXPECT_TRUE(cells);
  return {cells ? *cells : std::vector<OverlayCell>(64000)};
}

}  // namespace

// One test: the font is installed once per process.
TEST(OverlayBox, RendersCentredLinesOverADarkBox) {
  set_overlay_lines({"AAAAAAAAAA"});
  EXPECT_FALSE(render_overlay()) << "nothing without a font";
  install_overlay_font(test_font());
  OverlayFont other = test_font();
  other.colours[7] = 0x123456;
  install_overlay_font(other);  // dropped

  // One line 100 wide: text block 110..210, box columns 104..215, rows 173..190.
  EXPECT_EQ(overlay_text_width("AAAAAAAAAA"), 100u);
  Grid one = render();
  auto box = one.bounds(OVERLAY_DARKEN), ink = one.bounds(OVERLAY_PAINT);
  EXPECT_EQ(box[0], 104);
  EXPECT_EQ(box[1], 173);
  EXPECT_EQ(box[3], 190);
  EXPECT_EQ(std::max(box[2], ink[2]), 215);
  EXPECT_EQ(ink[0], 110);
  EXPECT_EQ(ink[1], 178);
  EXPECT_EQ(one.at(110, 178).mode, OVERLAY_DARKEN);  // transparent glyph pixel: the box shows
  EXPECT_EQ(one.at(111, 178).colour, INK);            // the first installed font holds
  EXPECT_EQ(one.at(100, 180).mode, OVERLAY_LEAVE);

  // Three lines: the first line's top at 158, the box's top at 153.
  EXPECT_TRUE(set_overlay_lines({"AB", "CD", "EF"}));
  Grid three = render();
  EXPECT_EQ(three.bounds(OVERLAY_DARKEN)[1], 153);
  EXPECT_EQ(three.bounds(OVERLAY_PAINT)[1], 158);

  // 32 glyphs of 10: W capped at 312, L = 4: no box; the line starts at 0.
  EXPECT_TRUE(set_overlay_lines({std::string(32, 'W')}));
  Grid wide = render();
  EXPECT_EQ(wide.bounds(OVERLAY_DARKEN)[2], -1);
  EXPECT_EQ(wide.bounds(OVERLAY_PAINT)[0], 0);
  EXPECT_EQ(wide.bounds(OVERLAY_PAINT)[2], 319);

  // Twenty lines: the box would start above row 0 and is left out; lines
  // above the grid are cut.
  EXPECT_TRUE(set_overlay_lines(std::vector<std::string>(20, "A")));
  Grid tall = render();
  EXPECT_EQ(tall.bounds(OVERLAY_DARKEN)[2], -1);
  EXPECT_EQ(tall.bounds(OVERLAY_PAINT)[1], 0);
  EXPECT_EQ(tall.bounds(OVERLAY_PAINT)[3], 185);
}

TEST(OverlayBox, AdvancesAndChangeAnswers) {
  EXPECT_EQ(overlay_text_width(" "), 5u);
  EXPECT_EQ(overlay_text_width("\xC3\xA9"), 5u);  // outside 33..126
  EXPECT_EQ(overlay_text_width("0"), 8u);        // a digit advances 8 whatever its width
  EXPECT_EQ(overlay_text_width("~"), 5u);        // a glyph of width 0

  EXPECT_TRUE(set_overlay_lines({"WAITING FOR 2", "ESC LEAVES"}));
  EXPECT_FALSE(set_overlay_lines({"WAITING FOR 2", "ESC LEAVES"}));
  EXPECT_TRUE(set_overlay_lines({"WAITING FOR 3", "ESC LEAVES"}));
  EXPECT_TRUE(set_overlay_lines({}));
  EXPECT_FALSE(render_overlay()) << "an empty list removes the box";
  EXPECT_FALSE(set_overlay_lines({}));
}
