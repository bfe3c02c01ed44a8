// The sample episode played alone in the real program: each level under
// generated controls finds a sound for everything it plays, and a dead
// player who presses Open starts the level again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game_run.h"
#include "key_feed.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

namespace {

using e2e::GameRun;
using e2e::lines_of;
using e2e::tick_lines;

constexpr int OPEN_KEY = 0x12;  // E, the default key of Open

size_t count_lines(const std::string& log, const std::string& line) {
  std::vector<std::string> lines = lines_of(log);
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

struct Walk {
  const char* level;
  const char* entered;
  const char* seed;  // controls that neither die nor leave the level in the run
};

// 3,000 ticks of each level under generated controls (shots, doors, lifts,
// pick-ups, water, the creatures): no sound the game plays is missing from
// the sample data, which would put "Sound (#N) not found." on the screen and
// into the log.
TEST(AloneProgram, EachSampleLevelPlaysThreeThousandTicksWithASoundForEverything) {
  const Walk walks[] = {{"/l1", "# level 0 0 E1L1.MAP", "1"},
                        {"/l2", "# level 0 1 E1L2.MAP", "1"},
                        {"/l3", "# level 0 2 E1L3.MAP", "5"}};
  testsupport::TempDir dir;
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.level);
    GameRun run(dir.file(std::string("data") + w.level));
    const std::string state = dir.file(std::string("state") + (w.level + 1) + ".log");
    run.start({w.level}, {{"TOLMAR_STATELOG", state},
                          {"TOLMAR_TICK_LIMIT", "3000"},
                          {"TOLMAR_RANDOM_INPUT", w.seed},
                          {"TOLMAR_CLOCK_RATE", "16"}});
    ASSERT_EQ(run.program->wait_exit(300s), std::optional<int>(0)) << run.log();
    const std::string log = testsupport::read_text(state);
    EXPECT_EQ(count_lines(log, w.entered), 1u) << "the walk left the level or died: give it other controls";
    EXPECT_EQ(tick_lines(log), 3000u);
    EXPECT_EQ(run.log().find("not found"), std::string::npos) << run.log();
  }
}

// Alone on the first level the test switch kills the player: he stays dead
// until he presses Open, and then the level starts again from its start,
// with full health, as the state log shows.
TEST(AloneProgram, ADeadPlayerPressesOpenAndTheLevelStartsAgainWithFullHealth) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  e2e::KeyFeed keys(dir.file("keys"));
  const std::string state = dir.file("state.log");
  e2e::Env env = keys.env();
  env.push_back({"TOLMAR_STATELOG", state});
  env.push_back({"TOLMAR_TEST_KILL", "0"});
  run.start({e2e::FIRST_LEVEL}, env);
  auto log = [&] { return testsupport::read_text(state); };
  ASSERT_TRUE(e2e::wait_until([&] { return count_lines(log(), "# health 0 0") == 1; }, 120s)) << run.log();
  const size_t dead_at = tick_lines(log());
  ASSERT_TRUE(e2e::wait_until([&] { return tick_lines(log()) >= dead_at + 30; }, 120s)) << run.log();
  EXPECT_EQ(count_lines(log(), "# level 0 0 E1L1.MAP"), 1u) << "dead until he asks";
  keys.hold(OPEN_KEY, 10);
  auto started_again = [&] {
    const std::string text = log();
    size_t second = text.find("# level 0 0 E1L1.MAP", text.find("# level 0 0 E1L1.MAP") + 1);
    return second != std::string::npos && text.find("\n# health 0 100\n", second) != std::string::npos;
  };
  ASSERT_TRUE(e2e::wait_until(started_again, 120s)) << log().substr(0, 2000) << run.log();
  run.program->signal(SIGTERM);
  EXPECT_EQ(run.finish(), std::optional<int>(0)) << run.log();
}

}  // namespace
