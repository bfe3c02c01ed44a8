// The game keys and the diagnostic probes in the real program on the first
// sample level: two screenshots that outside readers take, the brightness
// key seen in the second picture's palette and in the configuration written
// at exit, and the probes' summaries in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "game_run.h"
#include "key_feed.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

namespace {

using e2e::GameRun;

std::string output_of(const std::string& command) {
  std::string out;
  EXPECT_EQ(testsupport::run_command(command, &out), 0) << command;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The byte before the palette and the sum of the palette's bytes.
std::string palette_sum(const std::string& pcx) {
  return output_of("python3 -c \"import sys; d=open(sys.argv[1],'rb').read(); print(d[-769], sum(d[-768:]))\" " +
                   pcx);
}

TEST(KeysProgram, ScreenshotsBrightnessAndProbesOnTheFirstLevel) {
  testsupport::TempDir dir;
  GameRun run(dir.path() + "/data");
  const std::string state = dir.file("state.log");
  e2e::KeyFeed keys(dir.file("keys"));
  run.start({e2e::FIRST_LEVEL}, e2e::joined({{"TOLMAR_STATELOG", state}}, keys.env()));
  ASSERT_TRUE(e2e::wait_for_ticks(state, 30)) << run.log();
  // F12 (58) twice with the brightness key F11 (57) between; the game lets
  // go of each key itself. Then the probes, and once the shoot test has
  // reported, Escape, Q and Y end the game, which writes its set-up.
  for (int key : {0x58, 0x57, 0x58}) {
    keys.hold(key, e2e::FRAMES_A_TICK_SEES);
    keys.wait_frames(2);
  }
  keys.line("hittest");
  keys.line("shoottest");
  ASSERT_TRUE(e2e::wait_until([&] { return run.log().find("shoottest: 2s later") != std::string::npos; }, 60s))
      << run.log();
  for (int key : {0x01, 0x10, 0x15}) {
    keys.hold(key, e2e::FRAMES_A_TICK_SEES);
    keys.wait_frames(2);
  }
  ASSERT_EQ(run.finish(), 0) << run.log();
  const std::string first = run.data + "/brax0000.pcx";
  const std::string second = run.data + "/brax0001.pcx";
  ASSERT_TRUE(std::filesystem::exists(first)) << run.log();
  ASSERT_TRUE(std::filesystem::exists(second)) << run.log();
  // The frame's size, as the window's mode sets it.
  std::string format = output_of("identify -format '%w %h %m' " + first);
  EXPECT_TRUE(std::regex_match(format, std::regex("[1-9][0-9]* [1-9][0-9]* PCX"))) << format;
  EXPECT_EQ(output_of("identify -format '%w %h %m' " + second), format);
  // The palette after its 12 marker: brighter in the second picture.
  std::string before = palette_sum(first), after = palette_sum(second);
  ASSERT_EQ(before.substr(0, 3), "12 ");
  EXPECT_GT(std::stol(after.substr(3)), std::stol(before.substr(3)));
  EXPECT_NE(testsupport::read_text(run.data + "/TOLMAR.CFG").find("ScreenGamma = 4"), std::string::npos);

  const std::string log = run.log();
  EXPECT_TRUE(std::regex_search(log, std::regex("\nhittest: [0-9]+/[1-9][0-9]* hitscan-able face sprites hit\n")))
      << log;
  EXPECT_NE(log.find("near: spr "), std::string::npos);
  EXPECT_TRUE(std::regex_search(log, std::regex("\nshoottest: target [0-9]+ EXPLOSIVE at ")));
  EXPECT_TRUE(std::regex_search(log, std::regex("\nshoottest: 2s later: sprite [0-9]+ picnum 124[78] ")));
}

}  // namespace
