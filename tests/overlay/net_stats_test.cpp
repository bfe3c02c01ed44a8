// The statistics panel: its lines from frame, clock and peer figures, the
// frame-time window, the panel's place and darkening, and showing it.
#include <gtest/gtest.h>

#include "overlay/hud.h"
#include "overlay/net_stats.h"
#include "picture_fixture.h"

using namespace tolmar;
using namespace std::chrono_literals;

namespace {

// Checks the statistics panel from figures to pixels. net_stats_lines turns frame, clock and peer
// figures into coloured text, keep_recent_frame and frame_figures derive the frame figures from a
// queue of instants, and the panel tests look for known colours in a drawn picture. Most of this
// works on values passed in, but the last test uses the shared state behind toggle_net_stats,
// record_frame_time and draw_net_stats, so it resets that state before it starts.
PeerStats peers(bool host, uint8_t count, std::vector<PeerStatsRow> rows) { return {std::move(rows), count, host}; }

TEST(NetStatsLines, FramesClockAndPeersWithTheirColours) {
  FrameFigures frames{60, 40};
  auto lines = net_stats_lines(frames, std::nullopt, 0, std::nullopt);
  // Without clock or peer figures those lines are left out, not shown empty; the frame line stays
  // first and the hint last.
  EXPECT_EQ(lines, (std::vector<StatsLine>{{"FPS   60   WORST  40 MS", STATS_YELLOW}, {"CTRL+I HIDES THIS", STATS_GREY}}));
  EXPECT_EQ(net_stats_lines({144, 25}, std::nullopt, 0, std::nullopt)[0].colour, STATS_GREEN);
  // The text rounds 50.4 to 50, and the rate is padded so the columns stay in line.
  EXPECT_EQ(net_stats_lines({5, 50.4}, std::nullopt, 0, std::nullopt)[0], (StatsLine{"FPS    5   WORST  50 MS", STATS_RED}));

  struct ClockCase {
    double seconds;
    uint64_t ticks;
    uint64_t late_us;
    StatsLine line;
  };
  // The rate is ticks over seconds, so 30 ticks in 0.25 s read as 120. A rate 3 away from 120 is
  // still green (117) and 4 away is red (116). Lateness rounds to whole milliseconds, 1500 us
  // showing as 2, and can turn the line yellow or red by itself.
  for (const ClockCase& c : {ClockCase{1.0, 120, 1500, {"CLOCK 120/S  LATE   2 MS", STATS_GREEN}},
                             ClockCase{2.0, 240, 5000, {"CLOCK 120/S  LATE   5 MS", STATS_YELLOW}},
                             ClockCase{1.0, 123, 9000, {"CLOCK 123/S  LATE   9 MS", STATS_RED}},
                             ClockCase{1.0, 117, 0, {"CLOCK 117/S  LATE   0 MS", STATS_GREEN}},
                             ClockCase{1.0, 116, 0, {"CLOCK 116/S  LATE   0 MS", STATS_RED}},
                             ClockCase{0.25, 30, 0, {"CLOCK 120/S  LATE   0 MS", STATS_GREEN}}})
    EXPECT_EQ(net_stats_lines(frames, ClockFigures{c.seconds, c.ticks}, c.late_us, std::nullopt)[1], c.line)
        << c.ticks;
  // 116.9 a second is off by more than 3, whatever the lateness.
  EXPECT_EQ(net_stats_lines(frames, ClockFigures{10.0, 1169}, 0, std::nullopt)[1].colour, STATS_RED);
}

TEST(NetStatsLines, PeerRowsAndSilenceLines) {
  // A row is name, silence in ms, round trip in ms and resends. Names are cut to 8 characters.
  // 1500 ms of silence adds a "SILENT 1.5 S" line while 999 adds none; at 2500 the peer's own row
  // turns red too, despite its 40 ms.
  auto lines = net_stats_lines({60, 10}, std::nullopt, 0,
                               peers(false, 3,
                                     {{"ANNABELLE-LONG", 1500, 40, 2},
                                      {"BO", 2500, 40, 0},
                                      {"CY", 0, 151, 1234},
                                      {"DI", 999, 61, 0}}));
  EXPECT_EQ(lines, (std::vector<StatsLine>{
                       {"FPS   60   WORST  10 MS", STATS_GREEN},
                       {"NET GUEST  3 PLAYERS", STATS_WHITE},
                       {"ANNABELL   40 MS  RESENT   2", STATS_GREEN},
                       {"  SILENT 1.5 S", STATS_RED},
                       {"BO         40 MS  RESENT   0", STATS_RED},
                       {"  SILENT 2.5 S", STATS_RED},
                       {"CY        151 MS  RESENT 1234", STATS_RED},
                       {"DI         61 MS  RESENT   0", STATS_YELLOW},
                       {"CTRL+I HIDES THIS", STATS_GREY},
                   }));
  EXPECT_EQ(net_stats_lines({}, std::nullopt, 0, peers(true, 1, {}))[1].text, "NET HOST  1 PLAYER");
  std::vector<PeerStatsRow> many;
  // Nine peers, each silent for 1200 ms: seven are shown with two lines each, and the frame, NET
  // and hint lines make 17.
  for (int i = 0; i < 9; ++i) many.push_back({"P" + std::to_string(i), 1200, 10, 0});
  // Seven rows at most, each with its silence line.
  EXPECT_EQ(net_stats_lines({}, std::nullopt, 0, peers(true, 8, many)).size(), 1u + 1 + 14 + 1);
}

TEST(NetStatsFrames, OneSecondCountsTheRateAndTwoAreKept) {
  auto start = StatsClock::now();
  std::deque<StatsInstant> times;
  // Instants run from 0 to 3000 ms in steps of 20. Those from 1000 on are kept, which is 2000 / 20
  // + 1 = 101.
  for (int i = 0; i <= 150; ++i) keep_recent_frame(times, start + i * 20ms);  // 3 s at 50 a second
  EXPECT_EQ(times.size(), 101u);  // the last 2 s, both ends included
  keep_recent_frame(times, start + 3000ms + 45ms);
  FrameFigures figures = frame_figures(times, start + 3045ms);
  // The second before 3045 ms starts at 2045, so the first instant counted is 2060: 48 up to 3000,
  // plus the one at 3045.
  EXPECT_EQ(figures.fps, 49u);  // 2060 ms .. 3000 ms and 3045 ms
  // The longest gap is the late frame's, from 3000 to 3045 ms.
  EXPECT_DOUBLE_EQ(figures.worst_ms, 45);
  EXPECT_EQ(frame_figures({}, start).worst_ms, 0);
}

TEST(NetStatsPanel, SitsTopRightScaledWithTheDarkenedBoxAndTheBandForPlayers) {
  // Darkening leaves a quarter of each channel, 0x80 becoming 0x20, so the box can be found by the
  // colour 0x202020.
  const uint32_t fill = 0x808080;
  std::vector<StatsLine> lines{{"ABCD", STATS_GREEN}, {"AB", STATS_GREY}};
  struct Case {
    size_t width, height;
    std::optional<uint8_t> players;
    size_t scale, band;
  };
  // The band pushes the panel down when a player count is given: 19 pixels per 400 of height,
  // doubled for five players. At 1080 that is 41040 / 400, cut to 102.
  for (const Case& c : {Case{1920, 1080, std::nullopt, 1, 0}, Case{2560, 1440, std::nullopt, 2, 0},
                        Case{1920, 1080, uint8_t{5}, 1, 1080 * 2 * 19 / 400}, Case{640, 400, uint8_t{0}, 1, 19}}) {
    TestPicture pic(c.width, c.height, fill);
    draw_net_stats_panel(pic.view(), {0, 0, c.width, c.height}, lines, c.players);
    size_t s = c.scale;
    // The longest line sets the width. At scale 1 that is 4 x 8 + 12 = 44, so the box starts at
    // 1876 of 1920 and, being 40 wide, leaves 4 pixels free on the right.
    size_t left = c.width - (4 * 8 * s + 12 * s);
    Box dark = pic.bounds_of(0x202020);
    EXPECT_EQ(dark.x0, left) << c.width;
    EXPECT_EQ(dark.y0, c.band + 4 * s) << c.width;
    EXPECT_EQ(dark.x1, left + 8 * s + 32 * s - 1) << c.width;
    EXPECT_EQ(dark.y1, c.band + 4 * s + 2 * 10 * s + 6 * s - 1) << c.width;
    Box green = pic.bounds_of(STATS_GREEN);
    EXPECT_GE(green.x0, left + 4 * s);
    EXPECT_GE(green.y0, c.band + 7 * s);
    EXPECT_LT(green.y1, c.band + 7 * s + 8 * s);
    Box grey = pic.bounds_of(STATS_GREY);
    // Lines are 10 x scale apart, so the second starts at 17 where the first starts at 7.
    EXPECT_GE(grey.y0, c.band + 17 * s);
    EXPECT_EQ(pic.at(left - 1, c.band + 4 * s), fill);
  }
  // A panel wider than the picture starts at its left edge.
  TestPicture narrow(20, 20, fill);
  // The panel needs 44 columns and the picture has 20; an unsigned 20 - 44 would wrap round, so
  // the start has to be held at 0.
  draw_net_stats_panel(narrow.view(), {0, 0, 20, 20}, lines, std::nullopt);
  EXPECT_EQ(narrow.bounds_of(0x202020).x0, 0u);
}

TEST(NetStatsPanel, ShownOnlyWhenToggledAndRebuiltAtMostFourTimesASecond) {
  reset_net_stats_for_tests();
  TestPicture hidden(640, 480, 0x808080);
  draw_net_stats(hidden.view(), {0, 0, 640, 480});
  EXPECT_TRUE(hidden.bounds_of(0x202020).empty());

  testing::internal::CaptureStderr();
  toggle_net_stats();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("hud: on"), std::string::npos);
  for (int i = 0; i < 3; ++i) record_frame_time();
  TestPicture first(640, 480, 0x808080);
  draw_net_stats(first.view(), {0, 0, 640, 480});
  // Grey is the colour of the hint line, so finding it shows the panel was drawn.
  EXPECT_FALSE(first.bounds_of(STATS_GREY).empty());
  // More frames in between change nothing while the lines are cached.
  for (int i = 0; i < 40; ++i) record_frame_time();
  // This draw has to come within a quarter of a second of the first, or the lines are rebuilt and
  // the pictures may differ.
  TestPicture second(640, 480, 0x808080);
  draw_net_stats(second.view(), {0, 0, 640, 480});
  EXPECT_EQ(first.pixels, second.pixels);

  testing::internal::CaptureStderr();
  // Besides checking the log, this leaves the panel hidden for tests that run later in the same
  // process.
  toggle_net_stats();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("hud: off"), std::string::npos);
  EXPECT_FALSE(net_stats_visible());
}

}  // namespace
