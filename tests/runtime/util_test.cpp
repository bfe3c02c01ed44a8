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
  EXPECT_EQ(find_command_line_switch("nosound"), 2);
  EXPECT_EQ(find_command_line_switch("map"), 1);
  EXPECT_EQ(find_command_line_switch("nosoun"), 0);
  EXPECT_EQ(find_command_line_switch("program"), 0);
  c_argc = 0;
  c_argv = nullptr;
}

TEST(RuntimeUtil, DistanceEstimates) {
  EXPECT_EQ(approx_distance_2d(100, 0), 97);
  EXPECT_EQ(approx_distance_2d(-100, 100), 136);
  EXPECT_EQ(approx_distance_3d(100, 100, -100), 169);
}

TEST(RuntimeUtil, ByteOrder) {
  EXPECT_EQ(from_big_endian_16(0x12345678), 0x12347856);
  EXPECT_EQ(from_big_endian_32(0x12345678), 0x78563412);
  EXPECT_EQ(from_little_endian_16(0x12345678), 0x12345678);
}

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
  EXPECT_EQ(format_integer_radix(-255, 10), "-255");
  EXPECT_EQ(format_integer_radix(-255, 16), "ffffff01");
  EXPECT_EQ(format_integer_radix(-1, 16), "ffffffff");
  EXPECT_EQ(format_integer_radix(0, 2), "0");
  EXPECT_EQ(format_integer_radix(35, 36), "z");
  char buf[33];
  EXPECT_STREQ(integer_to_text(INT32_MIN, buf, 2), "10000000000000000000000000000000");
}

TEST(RuntimeUtil, TextComparisonAndCase) {
  EXPECT_LT(compare_text_ignoring_case("abc", "ABD"), 0);
  EXPECT_EQ(compare_text_ignoring_case("abc", "ABC"), 0);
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
  void* p = SafeMalloc(0);
  EXPECT_NE(p, nullptr);
  free_runtime_block(p);
}

namespace {
int hook_runs = 0;
void hook_that_fails() {
  ++hook_runs;
  fprintf(stderr, "hook ran %d\n", hook_runs);
  fatal_exit("inner");
}
}  // namespace

TEST(RuntimeUtilDeath, FatalExitRunsTheHookOnce) {
  EXPECT_EXIT(
      {
        set_exit_hook(hook_that_fails);
        fatal_exit("outer");
      },
      testing::ExitedWithCode(1), "hook ran 1\ninner\n$");
}
