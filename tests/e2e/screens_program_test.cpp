// The title sequence and the menus after it, through the real program: the
// second title picture is shown, and NEW GAME from the menus starts the
// first level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_run.h"
#include "key_feed.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using e2e::GameRun;

TEST(ScreensProgram, TheTitleShowsItsSecondPictureThenTheMenusStartTheFirstLevel) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  testsupport::write_text(run.data + "/TOLMAR.CFG", "[Screen Setup]\nScreenMode = 1\nScreenWidth = 320\nScreenHeight = 200\n");
  std::string shots = dir.file("shots"), state = dir.file("state.log");
  fs::create_directories(shots);
  e2e::KeyFeed keys(dir.file("keys"));
  // The clock four times as fast: the title's 15 seconds take under four.
  run.start({}, e2e::joined({{"TOLMAR_CLOCK_RATE", "4"}, {"TOLMAR_SHOTS", shots}, {"TOLMAR_SHOT_MS", "100"},
                             {"TOLMAR_STATELOG", state}, {"TOLMAR_TICK_LIMIT", "30"}},
                            keys.env()));
  // Above the captions (the first from row 84 down), the second picture
  // under the title palette; looked for again whenever new shots came.
  size_t looked_at = 0;
  auto second_picture_shown = [&] {
    const size_t taken = e2e::files_in(shots).size();
    if (taken == looked_at) return false;
    looked_at = taken;
    return testsupport::run_command("python3 " TOLMAR_SOURCE_DIR "/tests/e2e/title_picture.py " TOLMAR_SAMPLE_DIR
                                    "/TOLMAR.GRP '" + shots + "' 2493 2 80 >/dev/null") == 0;
  };
  ASSERT_TRUE(e2e::wait_until(second_picture_shown, 120s)) << "no screenshot shows the second title picture";
  // Enter until the level plays: the first ends the title should it still
  // run, the next choose NEW GAME, the episode and the skill.
  auto logged = [&](const std::string& text) { return run.log().find(text) != std::string::npos; };
  EXPECT_TRUE(e2e::press_until(keys, 0x1c, logged, [&] { return e2e::tick_lines(testsupport::read_text(state)) > 0; }))
      << run.log();
  ASSERT_EQ(run.finish(), std::optional<int>(0)) << run.log();
  EXPECT_TRUE(testsupport::read_text(state).starts_with("# level 0 0 E1L1.MAP\n")) << "NEW GAME started the episode";
}

}  // namespace
