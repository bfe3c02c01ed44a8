// The title's captions, the level statistics and the multiplayer totals as
// the frames draw them, and the formatting of their times and tallies.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "actors/gamedef_tables.h"
#include "actors/sound_voices.h"
#include "engine/palette.h"
#include "player/frags.h"
#include "view/fonts.h"
#include "view/screen_steps.h"
#include "view/screens.h"
#include "view_fixture.h"

namespace {

using namespace tolmar;
using viewtest::Call;

// One list shared by the hearing hook and the tests. It lasts for the whole run, so tests clear it
// before they count.
std::vector<int32_t>& heard() {
  static std::vector<int32_t> sounds;
  return sounds;
}

int32_t hear(int32_t sound) {
  heard().push_back(sound);
  return 0;
}

// Hooks the sound calls so that tests read the sounds played as a list of numbers. The hook goes
// in after the base fixture is set up and comes out before it is torn down.
class ScreensTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    heard().clear();
    set_sound_hearing({nullptr, &hear, nullptr, nullptr, nullptr});
  }
  void TearDown() override {
    set_sound_hearing({});
    ViewTest::TearDown();
  }
  // The characters a font drew on the line at y, left to right, from x0 up
  // to x1.
  static std::string line_at(int32_t y, int16_t base, int32_t x0 = 0, int32_t x1 = 320) {
    // Turns drawn tiles back into text: the character is the tile number less the font's base.
    // Spaces leave no tile, so words run together, as in "PLAYER3WINS!". The range is half open,
    // which lets neighbouring columns be read apart.
    std::vector<Call> on_line;
    for (const Call& c : viewtest::tiles())
      if (c.y == y * 65536 && c.x >= x0 * 65536 && c.x < x1 * 65536 && c.tile_number > base &&
          c.tile_number < base + 128)
        on_line.push_back(c);
    // Text may be drawn in any order, so it is put in order by place. Tiles at the same x keep
    // their drawing order.
    std::stable_sort(on_line.begin(), on_line.end(), [](const Call& a, const Call& b) { return a.x < b.x; });
    std::string text;
    for (const Call& c : on_line) text += static_cast<char>(c.tile_number - base);
    return text;
  }
};

TEST(StatisticsText, TimesAndTalliesStayInTheirFields) {
  // There are 26 tics to a second and 1560 to a minute, fractions are dropped and hours fall away.
  // INT32_MAX is 1376592 minutes and 127 tics: 1376592 % 60 = 12 and 127 / 26 = 4, so "12:04".
  // Negative times show as zero.
  struct TimeCase {
    int32_t tics;
    const char* shown;
  } times[] = {
      {0, "00:00"},       {1560 * 61 + 26 * 5, "01:05"}, {26 * 59 + 25, "00:59"}, {1560 * 60, "00:00"},
      {-1, "00:00"},      {INT32_MIN, "00:00"},          {INT32_MAX, "12:04"},     {1560 * 59 + 26 * 59, "59:59"},
  };
  for (const TimeCase& c : times) EXPECT_EQ(statistics_time_text(c.tics), c.shown) << c.tics;
  // A value too wide for its field becomes the nearest one that fits, and the sign takes a column:
  // -255 in three columns gives "-99", while 255 fits as it is.
  struct TallyCase {
    int32_t value, width;
    const char* shown;
  } tallies[] = {
      {5, 3, "5  "},  {255, 3, "255"},    {1000, 3, "999"},      {-3, 3, "-3 "},   {-255, 3, "-99"},
      {12, 4, "12 "}, {-32768, 4, "-999"}, {INT32_MAX, 4, "9999"}, {0, 4, "0   "},
  };
  for (const TallyCase& c : tallies) {
    std::string expected = c.shown;
    // Fills up expectations written shorter than their field, such as "12 " in a width of 4.
    expected.resize(static_cast<size_t>(c.width), ' ');
    EXPECT_EQ(tally_text(c.value, c.width), expected) << c.value << " in " << c.width;
  }
}

TEST(StatisticsText, DarknessScalesEveryComponentDown) {
  uint8_t palette[PALETTE_SIZE_BYTES], shown[PALETTE_SIZE_BYTES];
  for (int32_t i = 0; i < PALETTE_SIZE_BYTES; ++i) palette[i] = static_cast<uint8_t>(i % 64);
  darken_palette(palette, 0, shown);
  EXPECT_EQ(std::memcmp(palette, shown, sizeof shown), 0);
  darken_palette(palette, 7, shown);
  EXPECT_EQ(shown[63], 56);  // 63 - ceil(7 * 63 / 64)
  // The part taken away is rounded up, so even 7 * 1 / 64 costs a whole step and the component 1
  // becomes 0.
  EXPECT_EQ(shown[1], 0);
  // Full darkness leaves nothing: the brightest component loses ceil(63 * 63 / 64) = 63.
  darken_palette(palette, 63, shown);
  EXPECT_EQ(*std::max_element(shown, shown + PALETTE_SIZE_BYTES), 0);
}

TEST_F(ScreensTest, TitleCaptionsGrowAndShrinkToTheirPlaces) {
  // Stage 4 means that the sounds have been played, so these frames must stay silent.
  int32_t stage = 4;
  draw_title_captions(150, stage);
  ASSERT_EQ(viewtest::tiles_of(2497).size(), 1u);
  EXPECT_EQ(viewtest::tiles_of(2497)[0].zoom, 150 * 1024 - 122880);
  EXPECT_EQ(viewtest::tiles_of(2497)[0].y, 104 * 65536);
  EXPECT_TRUE(viewtest::tiles_of(2498).empty());
  viewtest::calls().clear();
  draw_title_captions(300, stage);
  // The zoom grows by 1024 a count and stops at 61440, reached at count 180. Unchecked, count 300
  // would give 184320.
  EXPECT_EQ(viewtest::tiles_of(2497)[0].zoom, 61440);
  EXPECT_EQ(viewtest::tiles_of(2498)[0].zoom, 61440);
  // This caption shrinks into place instead: 1679360 - 1228800 = 450560 at count 300.
  EXPECT_EQ(viewtest::tiles_of(2502)[0].zoom, 1679360 - 300 * 4096);
  EXPECT_EQ(viewtest::tiles_of(2502)[0].y, 151 * 65536);
  EXPECT_TRUE(heard().empty());
}

TEST_F(ScreensTest, TitleSoundsPlayOnceEachInOrderEvenWhenFramesAreSlow) {
  // At 97 counts apart a frame can land well past a sound's moment, so the sounds must hang on the
  // stage reached and not on an exact count.
  for (int32_t step : {1, 97}) {
    heard().clear();
    int32_t stage = 0;
    for (int32_t t = 0; t < 980; t += step) draw_title_captions(t, stage);
    EXPECT_EQ(heard(), (std::vector<int32_t>{14, 14, 244, 14})) << "frames " << step << " counts apart";
    EXPECT_EQ(stage, 4);
  }
}

// A finished level with known times and tallies. The game already points at the next level, so the
// screen has to take its title and times from return_level - 1.
class StatisticsTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    game_settings.episode = 0;
    game_settings.level = 3;         // moved on already
    game_settings.return_level = 3;  // the level finished is 2
    std::strcpy(level_titles[2], "Beacon Shaft");
    level_par_times[2] = 1560 * 3 + 26 * 30;
    level_maker_times[2] = 1560 * 1 + 26 * 40;
    // The next level's par time is zero, so using the wrong index would show "00:00" and not
    // "03:30".
    level_par_times[3] = 0;
    PlayerState& p = players[0];
    p.level_tics = 1560 * 61 + 26 * 5;
    p.enemies_total = 7, p.enemies_killed = 3;
    p.secrets_total = 1, p.secrets_found = 2;
  }
};

TEST_F(StatisticsTest, TalliesAppearWithTheirSoundsAndTimes) {
  int32_t stage = 0;
  // The stage is carried from frame to frame, which is how a sound is heard once although its
  // tally is drawn again in each later frame.
  for (int32_t t = 0; t <= 700; ++t) ASSERT_TRUE(draw_statistics_frame(t, stage));
  EXPECT_EQ(heard(), (std::vector<int32_t>{14, 244, 14, 14}));
  EXPECT_EQ(stage, 6);
  viewtest::calls().clear();
  ASSERT_TRUE(draw_statistics_frame(701, stage));
  // Reading starts at x = 150 to leave out the labels. The 61 minutes played wrap to "01".
  EXPECT_EQ(line_at(69, PROPORTIONAL_FONT_BASE, 150), "01:05");
  EXPECT_EQ(line_at(78, PROPORTIONAL_FONT_BASE, 150), "03:30") << "the par time of the level finished";
  EXPECT_EQ(line_at(87, PROPORTIONAL_FONT_BASE, 150), "01:40");
  EXPECT_EQ(line_at(102, PROPORTIONAL_FONT_BASE, 150), "3");
  // Enemies left are worked out as 7 - 3. The secrets below go the same way, 1 - 2 = -1, and are
  // not held at zero.
  EXPECT_EQ(line_at(112, PROPORTIONAL_FONT_BASE, 150), "4");
  EXPECT_EQ(line_at(139, PROPORTIONAL_FONT_BASE, 150), "-1") << "more found than hidden";
  ASSERT_EQ(viewtest::tiles_of(3240).size(), 1u);
  EXPECT_EQ(viewtest::tiles_of(3240)[0].flags, FIGURE_FLAGS);
}

TEST_F(StatisticsTest, NothingShowsEarlyAndSkillFourLeavesNoCount) {
  int32_t stage = 0;
  ASSERT_TRUE(draw_statistics_frame(100, stage));
  EXPECT_EQ(line_at(69, PROPORTIONAL_FONT_BASE, 150), "");
  game_settings.skill = 4;
  viewtest::calls().clear();
  ASSERT_TRUE(draw_statistics_frame(780, stage));
  EXPECT_EQ(line_at(112, PROPORTIONAL_FONT_BASE, 150), "N/A");
}

TEST_F(StatisticsTest, TheFigureSpeaksOnlyOnceEverythingIsShownThenTheScreenCloses) {
  int32_t stage = 5;
  ASSERT_TRUE(draw_statistics_frame(1000000080, stage));  // q = 0
  EXPECT_EQ(heard(), std::vector<int32_t>{14}) << "the last tally, and no word while it was not shown";
  EXPECT_EQ(stage, 6);
  heard().clear();
  // The same time again: the first call only finished the tallies and moved to stage 6, and it
  // takes stage 6 for the figure to speak.
  ASSERT_TRUE(draw_statistics_frame(1000000080, stage));
  ASSERT_EQ(heard().size(), 2u);
  EXPECT_EQ(heard()[0], 169);
  // The remark is picked at random, so any one of these will do.
  const std::vector<int32_t> remarks = {195, 196, 197, 199};
  EXPECT_NE(std::find(remarks.begin(), remarks.end(), heard()[1]), remarks.end());
  EXPECT_EQ(stage, 7);
  // False tells the caller to leave the screen. It comes both late in the closing phase and when
  // the ordinary count has run past its end.
  EXPECT_FALSE(draw_statistics_frame(1000000320, stage));
  EXPECT_FALSE(draw_statistics_frame(10361, stage));
}

TEST_F(ScreensTest, TotalsListKillsDeathsAndTheWinner) {
  players_at_start = 3;
  std::memset(frag_table, 0, sizeof frag_table);
  std::strcpy(game_settings.player_names[0], "ANNA");
  game_settings.player_names[1][0] = 0;
  game_settings.player_names[2][0] = 0;
  players[1].self_kills = 2;
  // The row is the killer and the column the victim. The diagonal entry set below counts among
  // player 1's deaths but not among his kills.
  frag_table[0][1] = 3;
  frag_table[1][1] = 1;
  frag_table[2][1] = 4;
  frag_table[1][0] = 5;
  frag_limit_winner = 2;
  draw_totals_table();
  EXPECT_EQ(line_at(60, PROPORTIONAL_FONT_BASE), "PLAYER3WINS!");
  // Deaths stand in columns 23 units wide starting at 92, so this range is the column of player 1.
  EXPECT_EQ(line_at(152, SMALL_FONT_BASE, 92 + 23, 92 + 46), "10") << "2 by himself, 3 + 1 + 4 by the others";
  EXPECT_EQ(line_at(97, SMALL_FONT_BASE, 285), "3") << "player 1: 5 kills less 2 of himself";
  EXPECT_EQ(line_at(97, SMALL_FONT_BASE, 30, 38), "2");
  // Rows are 7 units apart from 90, so 104 is player 2, shown by the number 3.
  EXPECT_EQ(line_at(104, SMALL_FONT_BASE, 30, 92), "3") << "no name: the number only";
  EXPECT_EQ(line_at(90, SMALL_FONT_BASE, 30, 92), "1ANNA");
  frag_limit_winner = -1;
  viewtest::calls().clear();
  draw_totals_table();
  EXPECT_EQ(line_at(60, PROPORTIONAL_FONT_BASE), "MULTIPLAYERTOTALS");
}

}  // namespace
