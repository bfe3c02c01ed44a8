/*
 * General helpers of the runtime are checked here: switches, distances, byte order, number and
 * text conversion, process ends, recent frame times and font glyphs. Calls that end the process
 * run inside EXPECT_EXIT, which executes them in a child process and matches its exit code and
 * stderr. Hooks, notices and exit routines set there are therefore gone again in the parent and
 * cannot affect later tests. The frame time and glyph tests instead work on small local data
 * passed in by the caller.
 */
#include "runtime/util.h"

#include <gtest/gtest.h>

#include "runtime/rt.h"
#include "temp_dir.h"

using namespace tolmar;

TEST(RuntimeUtil, CommandLineSwitches) {
  char prog[] = "program", map[] = "-map", nosound[] = "/NOSOUND";
  char* argv[] = {prog, map, nosound, nullptr};
  c_argc = 3;
  c_argv = argv;
  // The result is the index in argv. A switch matches with either - or / in front, without regard
  // to case, but only as a whole word, so "nosoun" finds nothing. Index 0 holds the program name,
  // which leaves 0 free to mean not found.
  EXPECT_EQ(find_command_line_switch("nosound"), 2);
  EXPECT_EQ(find_command_line_switch("map"), 1);
  EXPECT_EQ(find_command_line_switch("nosoun"), 0);
  EXPECT_EQ(find_command_line_switch("program"), 0);
  // The globals point at arrays local to this test, so they must be cleared before those go out of
  // scope.
  c_argc = 0;
  c_argv = nullptr;
}

// The results are estimates, a little below the exact lengths of 100, about 141 and about 173.
// Signs do not matter.
TEST(RuntimeUtil, DistanceEstimates) {
  EXPECT_EQ(approx_distance_2d(100, 0), 97);
  EXPECT_EQ(approx_distance_2d(-100, 100), 136);
  EXPECT_EQ(approx_distance_3d(100, 100, -100), 169);
}

TEST(RuntimeUtil, ByteOrder) {
  // The 16-bit swap exchanges only the two low bytes, 56 78 to 78 56, and passes the upper half
  // through. The expected values hold on a little-endian machine.
  EXPECT_EQ(from_big_endian_16(0x12345678), 0x12347856);
  EXPECT_EQ(from_big_endian_32(0x12345678), 0x78563412);
  EXPECT_EQ(from_little_endian_16(0x12345678), 0x12345678);
}

// Hexadecimal parsing takes repeated 0x prefixes and outer spaces, while number parsing takes one
// prefix and gives 0 for " 0x0x1F ". Too many digits give 0, but a value that fits in 64 bits
// keeps its low 32: 4294967297 is 2^32 + 1, hence 1, and read as hexadecimal digits it leaves
// 0x94967297.
TEST(RuntimeUtil, NumberTexts) {
  struct Case {
    const char* text;
    int32_t hex, number;
  } cases[] = {
      {" 0x0x1F ", 31, 0}, {"0X1F", 0, 31}, {"", 0, 0},      {"-12", -18, -12},
      {"12abc", 0x12abc, 0}, {"+7", 7, 7},  {"0x", 0, 0},    {"99999999999999999999", 0, 0},
      {"4294967297", static_cast<int32_t>(0x94967297u), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_hex_text(c.text), c.hex) << c.text;
    EXPECT_EQ(parse_number_text(c.text), c.number) << c.text;
  }
  // Only radix 10 shows a sign; in radix 16 the same -255 is written as its unsigned 32-bit
  // pattern.
  EXPECT_EQ(format_integer_radix(-255, 10), "-255");
  EXPECT_EQ(format_integer_radix(-255, 16), "ffffff01");
  EXPECT_EQ(format_integer_radix(-1, 16), "ffffffff");
  EXPECT_EQ(format_integer_radix(0, 2), "0");
  EXPECT_EQ(format_integer_radix(35, 36), "z");
  // Radix 2 is the longest case: 32 digits and the terminator.
  char buf[33];
  EXPECT_STREQ(integer_to_text(INT32_MIN, buf, 2), "10000000000000000000000000000000");
}

TEST(RuntimeUtil, TextComparisonAndCase) {
  EXPECT_LT(compare_text_ignoring_case("abc", "ABD"), 0);
  EXPECT_EQ(compare_text_ignoring_case("abc", "ABC"), 0);
  // The result is the difference at the first mismatch, here the terminator minus a lower-case c,
  // not merely -1.
  EXPECT_EQ(compare_text_ignoring_case("ab", "abc"), -'c');
  EXPECT_EQ(compare_prefix_ignoring_case("abcX", "ABCy", 3), 0);
  EXPECT_EQ(text_sign(-5), -1);
  char t[] = "MiXed\xc9";
  EXPECT_STREQ(text_to_lower(t), "mixed\xc9");
  EXPECT_STREQ(text_to_upper(t), "MIXED\xc9");
}

TEST(RuntimeUtilDeath, SafeHelpersExitWithTheirMessages) {
  EXPECT_EXIT(SafeOpenRead("no-such-file.xyz"), testing::ExitedWithCode(1),
              "SafeOpenRead: cannot open no-such-file.xyz");
  // The file holds 60 bytes. The first read takes 20, so the request for 100 finds only 40 left,
  // and such a short read is fatal.
  EXPECT_EXIT(
      {
        testsupport::TempDir dir;
        testsupport::write_text(dir.file("f"), std::string(60, 'x'));
        int32_t fd = SafeOpenRead(dir.file("f").c_str());
        char buf[100];
        SafeRead(fd, buf, 20);
        SafeRead(fd, buf, 100);
      },
      testing::ExitedWithCode(1), "SafeRead: file read error");
  // A request for zero bytes must still return a block that can be freed.
  void* p = SafeMalloc(0);
  EXPECT_NE(p, nullptr);
  free_runtime_block(p);
}

namespace {
int hook_runs = 0;
// The hook itself ends in fatal_exit, which would call it again without end if the hook were not
// run just once.
void hook_that_fails() {
  ++hook_runs;
  fprintf(stderr, "hook ran %d\n", hook_runs);
  fatal_exit("inner");
}
}  // namespace

// The inner call finishes the exit, and the closing $ in the pattern shows that "outer" is not
// printed after it.
TEST(RuntimeUtilDeath, FatalExitRunsTheHookOnce) {
  EXPECT_EXIT(
      {
        set_exit_hook(hook_that_fails);
        fatal_exit("outer");
      },
      testing::ExitedWithCode(1), "hook ran 1\ninner\n$");
}

namespace {
void exit_routine_reporting_setup(const char* message) {
  fprintf(stderr, "exit [%s] setup %d\n", message, SETUP_RELAUNCH);
  // Code 7 tells an exit through this routine apart from the plain exit with 0.
  std::exit(7);
}
}  // namespace

TEST(RuntimeUtilDeath, GameExitRequestsGoThroughTheGamesExitRoutine) {
  // Without a game there is nothing to end in order: a plain exit with 0.
  EXPECT_EXIT(request_game_exit(), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        set_game_exit_routine(exit_routine_reporting_setup);
        request_game_exit();
      },
      testing::ExitedWithCode(7), "exit \\[ \\] setup 0");
  // The flag is set before the routine runs, so the relaunch sees it.
  EXPECT_EXIT(
      {
        set_game_exit_routine(exit_routine_reporting_setup);
        request_setup_relaunch();
      },
      testing::ExitedWithCode(7), "exit \\[ \\] setup 1");
}

namespace {
// Printing process_end() from inside the notice shows that the kind of end is already recorded
// when the notice runs.
void notice_to_stderr(ProcessEnd end, const std::string& text) {
  fprintf(stderr, "notice %d [%s] end %d\n", static_cast<int>(end), text.c_str(), static_cast<int>(process_end()));
}
}  // namespace

// Every error end of the runtime reaches the notice once, after its message.
TEST(RuntimeUtilDeath, ErrorEndsReachTheNotice) {
  EXPECT_EQ(process_end(), ProcessEnd::Orderly);
  EXPECT_EXIT(
      {
        set_process_end_notice(notice_to_stderr);
        fatal_exit("gone");
      },
      testing::ExitedWithCode(1), "^gone\nnotice 1 \\[gone\\] end 1\n$");
  EXPECT_EXIT(
      {
        set_process_end_notice(notice_to_stderr);
        SafeOpenRead("no-such-file.xyz");
      },
      testing::ExitedWithCode(1), "notice 1 \\[SafeOpenRead: cannot open no-such-file.xyz\\]");
  // Only the first announcement reaches the notice. The second still changes the recorded end,
  // from 2 to 1, without a second notice line.
  EXPECT_EXIT(
      {
        set_process_end_notice(notice_to_stderr);
        announce_process_end(ProcessEnd::Information, "help");
        announce_process_end(ProcessEnd::Error, "second");
        fprintf(stderr, "end %d\n", static_cast<int>(process_end()));
        std::exit(3);
      },
      testing::ExitedWithCode(3), "^notice 2 \\[help\\] end 2\nend 1\n$");
}

namespace {

FrameTimeStamp stamp(uint64_t seconds, uint32_t nanoseconds) { return {seconds, nanoseconds}; }

// The cursor is taken by value, so the walk uses up a copy. The loop ends because an exhausted
// cursor keeps returning nothing.
std::vector<uint64_t> walk_nanoseconds(FrameTimeCursor cursor, FrameTimeStamp present) {
  std::vector<uint64_t> found;
  while (auto t = find_frame_time_within_second(cursor, present))
    found.push_back(t->seconds * 1'000'000'000 + t->nanoseconds);
  return found;
}

}  // namespace

TEST(RuntimeUtil, FrameTimesOfTheLastSecond) {
  FrameTimeStamp present = stamp(100, 0);
  // 2.5 s, 1.2 s, 0.4 s and 0.1 s old, laid out wrapped: the head at index 2.
  std::vector<FrameTimeStamp> storage = {stamp(99, 600'000'000), stamp(99, 900'000'000), stamp(97, 500'000'000),
                                         stamp(98, 800'000'000)};
  FrameTimeCursor cursor = frame_time_cursor(storage, 2, 4);
  // Reading starts at index 2 and wraps, which gives the stamps oldest first. This call skips the
  // two that are too old and returns the one 0.4 s old.
  auto first = find_frame_time_within_second(cursor, present);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->nanoseconds, 600'000'000u);
  auto second = find_frame_time_within_second(cursor, present);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->nanoseconds, 900'000'000u);
  EXPECT_FALSE(find_frame_time_within_second(cursor, present));
  EXPECT_FALSE(find_frame_time_within_second(cursor, present));

  // Exactly 1 s old passes, 1 ns more does not; a later entry counts as no age.
  std::vector<FrameTimeStamp> edges = {stamp(98, 999'999'999), stamp(99, 0), stamp(100, 5)};
  EXPECT_EQ(walk_nanoseconds(frame_time_cursor(edges, 0, 3), present),
            (std::vector<uint64_t>{99'000'000'000, 100'000'000'005}));
  EXPECT_TRUE(walk_nanoseconds(frame_time_cursor(edges, 1, 0), present).empty());
  // A count of five over empty storage must find nothing instead of indexing into it.
  EXPECT_TRUE(walk_nanoseconds(frame_time_cursor({}, 0, 5), present).empty());
}

namespace {

struct TestTile {
  uint64_t width = 0;
  uint64_t height = 0;
  std::vector<uint8_t> pixels;
};

// The starting values are deliberately not empty, so a glyph appended without being filled in
// would fail the checks for zero.
struct TestGlyph {
  uint64_t width = 99;
  uint64_t height = 99;
  std::vector<uint8_t> pixels = {1};
};

}  // namespace

// The expected tiles fit an index of character + 2789: 65 reads tile 2854 and 33 reads 2822.
// Character 127 would need tile 2916, one past the end of the table, and gives an empty glyph.
TEST(RuntimeUtil, FontGlyphsFromTiles) {
  std::vector<TestTile> tiles(2916);
  tiles[2854] = {3, 2, {1, 2, 3, 4, 5, 6}};
  tiles[2822] = {8, 0, {}};
  std::vector<TestGlyph> glyphs;
  for (uint32_t ch : {32u, 65u, 33u, 127u}) append_font_glyph(ch, std::span<const TestTile>(tiles), glyphs);
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[0].width + glyphs[0].height + glyphs[0].pixels.size(), 0u);
  EXPECT_EQ(glyphs[1].width, 3u);
  EXPECT_EQ(glyphs[1].height, 2u);
  EXPECT_EQ(glyphs[1].pixels, tiles[2854].pixels);
  EXPECT_EQ(glyphs[2].width, 8u);
  EXPECT_EQ(glyphs[2].height, 0u);
  EXPECT_TRUE(glyphs[2].pixels.empty());
  EXPECT_EQ(glyphs[3].width + glyphs[3].height + glyphs[3].pixels.size(), 0u);

  // A table that ends before the font's tiles gives empty glyphs.
  tiles.resize(2822);
  // The shortened table ends at index 2821, just before the tile for 33, so the width is 0 and no
  // longer 8.
  append_font_glyph(33u, std::span<const TestTile>(tiles), glyphs);
  EXPECT_EQ(glyphs.back().width, 0u);
}
