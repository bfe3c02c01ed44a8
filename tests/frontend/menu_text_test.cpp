// The launcher's font drawing on made-up tiles: where each glyph lands, how
// texts are measured, centred, wrapped and shortened, and the cursor pair.
#include <gtest/gtest.h>

#include "frontend/menu_text.h"
#include "launcher_fixture.h"

using namespace tolmar;
using launcherfixture::at;
using launcherfixture::columns_of;
using launcherfixture::tile;

namespace {

constexpr int32_t BIG_A = 2940;
constexpr int32_t BIG_B = 2941;

// Small glyphs are numbered by character code from one base, so a tile can be made for a letter
// directly. The big font goes through big_font_tile instead.
int32_t small(char c) { return SMALL_FONT_BASE + c; }

class MenuText : public ::testing::Test {
 protected:
  MenuText() : state_(launcherfixture::made_up_state()), state(*state_), frame(blank_launcher_frame()) {}
  std::unique_ptr<LauncherState> state_;
  LauncherState& state;
  LauncherFrame frame;
};

bool all_zero(const LauncherFrame& frame) {
  return std::all_of(frame.begin(), frame.end(), [](uint8_t v) { return v == 0; });
}

}  // namespace

TEST_F(MenuText, TileIsCentredByItsHalvesAndPictureOffsets) {
  // 4 x 2, moved 1 right and 1 up by its offsets: x = 100 - (1 + 2), y = 50 - (-1 + 1).
  tile(state, 10, 4, 2, 7, 0x00FF0100);
  // In 0x00FF0100 the second lowest byte is the x offset, 1, and the next one the y offset, 0xFF
  // read as -1. The tile therefore starts at 97, 50. The TopLeft drawing below ignores both
  // offsets and starts exactly at 10, 20.
  draw_launcher_tile(state, frame, 100, 50, 10, 0, 0, TileAnchor::Centre);
  EXPECT_EQ(columns_of(frame, 50, 7), "97-100");
  EXPECT_EQ(columns_of(frame, 51, 7), "97-100");
  EXPECT_EQ(columns_of(frame, 49, 7), "");
  EXPECT_EQ(columns_of(frame, 52, 7), "");
  draw_launcher_tile(state, frame, 10, 20, 10, 0, 0, TileAnchor::TopLeft);
  EXPECT_EQ(columns_of(frame, 20, 7), "10-13");
  EXPECT_EQ(columns_of(frame, 21, 7), "10-13");
}

TEST_F(MenuText, TileHalfOffTheFrameShowsOnlyItsOtherHalf) {
  tile(state, 10, 8, 4, 7);
  // Centred on the corner, the 8 x 4 tile starts at -4, -2, so only its last four columns and last
  // two rows fall on the frame.
  draw_launcher_tile(state, frame, 0, 0, 10, 0, 0, TileAnchor::Centre);
  EXPECT_EQ(columns_of(frame, 0, 7), "0-3");
  EXPECT_EQ(columns_of(frame, 1, 7), "0-3");
  EXPECT_EQ(columns_of(frame, 2, 7), "");
  draw_launcher_tile(state, frame, 318, 198, 10, 0, 0, TileAnchor::TopLeft);
  EXPECT_EQ(columns_of(frame, 199, 7), "318-319");
}

TEST_F(MenuText, ShadeIsClampedAndTheRemapAppliesWhenPresent) {
  struct Case {
    int32_t shade, remap;
    uint8_t drawn;
  };
  // The made-up shades add their number to the colour and end at 2, so 9 draws like 2 and -4 like
  // 0. Remap 2 adds 100 after shading: 7 + 1 + 100 = 108. Remaps 3, 300 and -1 are not present and
  // leave the colour alone.
  for (Case c : {Case{0, 0, 7}, Case{2, 0, 9}, Case{9, 0, 9}, Case{-4, 0, 7}, Case{1, 2, 108}, Case{0, 3, 7},
                 Case{0, 300, 7}, Case{0, -1, 7}}) {
    LauncherFrame f = blank_launcher_frame();
    tile(state, 10, 1, 1, 7);
    draw_launcher_tile(state, f, 5, 5, 10, c.shade, c.remap, TileAnchor::TopLeft);
    EXPECT_EQ(at(f, 5, 5), c.drawn) << "shade " << c.shade << " remap " << c.remap;
  }
}

TEST_F(MenuText, TransparencyIsDecidedBeforeTheRemap) {
  // Remap 2 turns 155 into 255 and 255 into 99: the first draws, the second not.
  tile(state, 10, 1, 1, 155);
  tile(state, 11, 1, 1, 255);
  // If transparency were decided after the remap, the results would be swapped: nothing at column
  // 5 and 99 at column 6.
  draw_launcher_tile(state, frame, 5, 5, 10, 0, 2, TileAnchor::TopLeft);
  draw_launcher_tile(state, frame, 6, 5, 11, 0, 2, TileAnchor::TopLeft);
  EXPECT_EQ(at(frame, 5, 5), 255);
  EXPECT_EQ(at(frame, 6, 5), 0);
}

TEST_F(MenuText, MissingAndEmptyTilesDrawNothing) {
  tile(state, 10, 0, 5, 7);
  draw_launcher_tile(state, frame, 5, 5, 10, 0, 0, TileAnchor::TopLeft);
  draw_launcher_tile(state, frame, 5, 5, 6144, 0, 0, TileAnchor::TopLeft);
  // A tile number of -1 is what big_font_tile gives for a character without a glyph, so drawing it
  // has to be harmless.
  draw_launcher_tile(state, frame, 5, 5, -1, 0, 0, TileAnchor::TopLeft);
  EXPECT_TRUE(all_zero(frame));
}

TEST_F(MenuText, BigFontMeasuresOnePixelShortPerGlyph) {
  tile(state, BIG_A, 10, 13, 1);
  tile(state, BIG_B, 12, 13, 2);
  EXPECT_EQ(menu_text_width(state.launcher_tiles, "AB"), 9 + 11);
  EXPECT_EQ(menu_text_width(state.launcher_tiles, "a b/"), 9 + 5 + 11 + 5);
  // A glyph whose tile is empty counts -1.
  EXPECT_EQ(menu_text_width(state.launcher_tiles, "AC"), 9 - 1);
  EXPECT_EQ(big_font_tile(':'), 3007);
  EXPECT_EQ(big_font_tile('/'), -1);
  EXPECT_EQ(big_font_tile(' '), -1);
}

TEST_F(MenuText, BigFontCentresOnItsMeasureAndAdvancesByFullWidths) {
  tile(state, BIG_A, 10, 13, 1);
  tile(state, BIG_B, 12, 13, 2);
  // x = (310 - 20) / 2 = 145; glyphs hang from y - 12.
  draw_centered_text(state, frame, CENTRE_X, 40, 0, "Ab");
  // The measure is 9 + 11 = 20, but 22 columns are painted, because drawing moves on by the full
  // widths 10 and 12. Lower case b uses the glyph of B.
  EXPECT_EQ(columns_of(frame, 28, 1), "145-154");
  EXPECT_EQ(columns_of(frame, 28, 2), "155-166");
  EXPECT_EQ(columns_of(frame, 27, 1), "");
  // A space and a slash advance 5 and draw nothing.
  LauncherFrame spaced = blank_launcher_frame();
  draw_centered_text(state, spaced, 20, 40, 0, "A /B");
  EXPECT_EQ(columns_of(spaced, 28, 1), "20-29");
  EXPECT_EQ(columns_of(spaced, 28, 2), "40-51");
}

TEST_F(MenuText, BigFontTextWiderThanTheScreenStartsLeftOfIt) {
  tile(state, BIG_A, 40, 13, 1);
  // 8 glyphs measure 312: x = floor((310 - 312) / 2) = -1.
  draw_centered_text(state, frame, CENTRE_X, 40, 0, "AAAAAAAA");
  // The text paints 8 x 40 = 320 columns from -1 to 318, and the first is cut off at the frame's
  // edge.
  EXPECT_EQ(columns_of(frame, 28, 1), "0-318");
  tile(state, BIG_A, 38, 13, 1);
  LauncherFrame odd = blank_launcher_frame();
  // 8 x 37 + 5 = 301: x = floor(9 / 2) = 4.
  draw_centered_text(state, odd, CENTRE_X, 40, 0, "AAAA AAAA");
  EXPECT_EQ(columns_of(odd, 28, 1), "4-155,161-312");
}

TEST_F(MenuText, EmptyBigTextDrawsNothing) {
  draw_centered_text(state, frame, CENTRE_X, 40, 0, "");
  EXPECT_TRUE(all_zero(frame));
}

TEST_F(MenuText, SmallFontDigitsAdvanceEightWhateverTheirWidth) {
  tile(state, small('1'), 6, 7, 1);
  tile(state, small('x'), 4, 7, 2);
  EXPECT_EQ(small_text_width(state.launcher_tiles, "11x"), 8 + 8 + 4);
  // A space, a character without a glyph and one outside ASCII count 5 each.
  EXPECT_EQ(small_text_width(state.launcher_tiles, "1 \x7f\xc3\xa9"), 8 + 5 + 5 + 5);
  // The result is the x just after the text: 20 + 25 = 45. The digits are 6 wide but advance 8,
  // which leaves two empty columns between them.
  EXPECT_EQ(draw_menu_text_at(state, frame, 20, 30, 0, 0, "11 x"), 20 + 8 + 8 + 5 + 4);
  EXPECT_EQ(columns_of(frame, 30, 1), "20-25,28-33");
  EXPECT_EQ(columns_of(frame, 30, 2), "41-44");
}

TEST_F(MenuText, CentredSmallTextWithoutSpacesIsNotWrapped) {
  tile(state, small('W'), 10, 7, 1);
  // 30 glyphs of 10: 300 pixels, centred from 160 - 150 = 10 on one line.
  std::string text(30, 'W');
  // At 300 pixels this is wider than a wrapped line may be, yet it stays whole because there is no
  // space to break at. The result is again the end of the text.
  EXPECT_EQ(draw_menu_text_at(state, frame, CENTRE_X, 30, 0, 0, text), 310);
  EXPECT_EQ(columns_of(frame, 30, 1), "10-309");
  EXPECT_EQ(columns_of(frame, 39, 1), "");
}

TEST_F(MenuText, CentredSmallTextWithSpacesIsWrappedNineRowsApart) {
  tile(state, small('W'), 10, 7, 1);
  // Three words of 100: two fit a line (205), the third goes below it.
  std::string word(10, 'W');
  EXPECT_EQ(draw_menu_text_at(state, frame, CENTRE_X, 30, 0, 0, word + " " + word + " " + word), CENTRE_X);
  // The first line measures 100 + 5 + 100 = 205 and starts at 160 - 102 = 58. A third word would
  // make 310, too wide, so it is centred alone from 110.
  EXPECT_EQ(columns_of(frame, 30, 1), "58-157,163-262");
  EXPECT_EQ(columns_of(frame, 39, 1), "110-209");
  // Runs of white space at the ends and between the words make no words.
  LauncherFrame wrapped = blank_launcher_frame();
  // The result is the height for the next line: two lines of 9 rows from 30 give 48.
  EXPECT_EQ(draw_wrapped_text(state, wrapped, 30, 0, 0, " " + word + "\t" + word + "  " + word + " "), 48);
  EXPECT_EQ(wrapped, frame);
}

TEST_F(MenuText, WrappingATextWithoutWordsDrawsNothing) {
  EXPECT_EQ(draw_wrapped_text(state, frame, 30, 0, 0, " \t "), 30);
  EXPECT_TRUE(all_zero(frame));
}

TEST_F(MenuText, AWordWiderThanALineStandsAloneEndingInDots) {
  tile(state, small('W'), 10, 7, 1);
  tile(state, small('.'), 2, 7, 3);
  tile(state, small('x'), 4, 7, 2);
  std::string long_word(40, 'W');
  // The long word ends the line before it and lets nothing follow on its own, so there are three
  // lines and the result is 30 + 3 x 9 = 57.
  EXPECT_EQ(draw_wrapped_text(state, frame, 30, 0, 0, "x " + long_word + " x"), 57);
  EXPECT_EQ(columns_of(frame, 30, 2), "158-161");
  // 28 glyphs and the dots: 286 pixels from 160 - 143.
  EXPECT_EQ(columns_of(frame, 39, 1), "17-296");
  EXPECT_EQ(columns_of(frame, 39, 3), "297-302");
  EXPECT_EQ(columns_of(frame, 48, 2), "158-161");
}

TEST_F(MenuText, ShortenedTextKeepsAPrefixWithoutTrailingSpaceBeforeTheDots) {
  tile(state, small('A'), 10, 7, 1);
  tile(state, small('.'), 2, 7, 3);
  const ArtTable& tiles = state.launcher_tiles;
  EXPECT_EQ(shorten_text(tiles, "AAAA AAAA", 85), "AAAA AAAA");
  // "AAAA A..." is 61 wide, "AAAA ..." 51: the space before the dots goes.
  EXPECT_EQ(shorten_text(tiles, "AAAA AAAA", 60), "AAAA...");
  EXPECT_LE(small_text_width(tiles, shorten_text(tiles, "AAAA AAAA", 60)), 60);
  EXPECT_EQ(shorten_text(tiles, "AAAA AAAA", 16), "A...");
  // The dots alone measure 6, more than the 3 allowed, and are returned all the same, so the
  // result can be wider than the limit when that is very small.
  EXPECT_EQ(shorten_text(tiles, "AAAA AAAA", 3), "...");
  EXPECT_EQ(shorten_text(tiles, "\xc3\xa9\xc3\xa9\xc3\xa9", 12), "\xc3\xa9...") << "whole characters go";
}

TEST_F(MenuText, CursorPairAnimatesBothWaysFromTheSameFrame) {
  // Frame k gets colour 13 + k, so the colour found on the screen tells which frame each cursor
  // shows.
  for (int32_t k = 0; k < CURSOR_FRAMES; ++k) tile(state, CURSOR_FIRST_TILE + k, 3, 3, static_cast<uint8_t>(13 + k));
  // The empty text: x0 = 155; left cursor centred at 133, right at 175.
  draw_selection_cursor(state.launcher_tiles, frame, state, "", 60);
  EXPECT_EQ(columns_of(frame, 60, 13), "132-134,174-176");
  // 70 ms later: tick 8, frame 1: the left shows 2814, the right 2819.
  state.start_instant = LauncherClock::now() - std::chrono::milliseconds(70);
  LauncherFrame later = blank_launcher_frame();
  draw_selection_cursor(state.launcher_tiles, later, state, "", 60);
  EXPECT_EQ(columns_of(later, 60, 14), "132-134");
  // The right cursor runs through the frames backwards: when the left one shows frame 1, it shows
  // frame 6, which is colour 13 + 6 = 19.
  EXPECT_EQ(columns_of(later, 60, 19), "174-176");
  EXPECT_EQ(animated_cursor_tile(state), CURSOR_FIRST_TILE + 1);
}

TEST_F(MenuText, CursorPairStandsBesideTheTextAsDrawn) {
  for (int32_t k = 0; k < CURSOR_FRAMES; ++k) tile(state, CURSOR_FIRST_TILE + k, 3, 3, 13);
  tile(state, BIG_A, 10, 13, 1);
  // "A A": measure 9 + 5 + 9 = 23, x0 = 143; drawn 10 + 5 + 10 = 25.
  draw_selection_cursor(state.launcher_tiles, frame, state, "A A", 60);
  // The left cursor is centred 22 before the text, at 143 - 22 = 121. The right one is 20 past the
  // drawn end, 143 + 25 + 20 = 188; going by the measure of 23 it would be at 186.
  EXPECT_EQ(columns_of(frame, 60, 13), "120-122,187-189");
}
