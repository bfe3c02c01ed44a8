// The title sequence and the menus after it, through the real program: the
// second title picture is shown, and NEW GAME from the menus starts the
// first level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_run.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::GameRun;

// Enter now and then from `from` ms on: the first ends the title should it
// still run, the next choose NEW GAME, the episode and the skill.
std::string enter_keys(int from, int to) {
  std::string keys;
  for (int at = from; at <= to; at += 700)
    keys += (keys.empty() ? "" : ",") + std::to_string(at) + ":1c," + std::to_string(at + 100) + ":1c-";
  return keys;
}

TEST(ScreensProgram, TheTitleShowsItsSecondPictureThenTheMenusStartTheFirstLevel) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  testsupport::write_text(run.data + "/TOLMAR.CFG", "[Screen Setup]\nScreenMode = 1\nScreenWidth = 320\nScreenHeight = 200\n");
  std::string shots = dir.file("shots"), state = dir.file("state.log");
  fs::create_directories(shots);
  // The clock four times as fast: the title's 15 seconds take under four.
  run.start({},
            {{"TOLMAR_CLOCK_RATE", "4"}, {"TOLMAR_SHOTS", shots}, {"TOLMAR_SHOT_MS", "100"},
             {"TOLMAR_STATELOG", state}, {"TOLMAR_TICK_LIMIT", "30"}},
            enter_keys(9000, 40000));
  ASSERT_EQ(run.finish(), std::optional<int>(0)) << run.log();
  EXPECT_TRUE(testsupport::read_text(state).starts_with("# level 0 0 E1L1.MAP\n")) << "NEW GAME started the episode";
  // Above the captions (the first from row 84 down), the second picture
  // under the title palette.
  int status = testsupport::run_command("python3 " TOLMAR_SOURCE_DIR "/tests/e2e/title_picture.py " TOLMAR_SAMPLE_DIR
                                        "/TOLMAR.GRP '" + shots + "' 2493 2 80 >/dev/null");
  EXPECT_EQ(status, 0) << "no screenshot shows the second title picture";
}

}  // namespace
