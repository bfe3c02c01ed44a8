// A saved game kept from an earlier build (saved_games/, see its README)
// loads in today's program, and the same file loaded at start ("/0") and
// from the load page in the middle of another level gives the same state
// log from the load on: nothing the simulation keeps may come from what ran
// before the load.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "game_run.h"
#include "key_feed.h"
#include "platform/input.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string KEPT_SAVE = std::string(TOLMAR_SOURCE_DIR) + "/tests/e2e/saved_games/game0.sav";
constexpr size_t TICKS_AFTER_LOAD = 300;

// The tick lines after the load's event line, at most `limit` of them.
std::vector<std::string> ticks_after_load(const std::string& state_log, size_t limit) {
  std::vector<std::string> lines = e2e::lines_of(state_log);
  auto loaded = std::find(lines.begin(), lines.end(), "# loaded game0.sav");
  std::vector<std::string> ticks;
  if (loaded == lines.end()) return ticks;
  for (auto it = loaded + 1; it != lines.end() && ticks.size() < limit; ++it)
    if (e2e::is_tick_line(*it)) ticks.push_back(*it);
  return ticks;
}

struct LoadRun {
  explicit LoadRun(const testsupport::TempDir& dir, const std::string& name)
      : run(dir.file(name)), states(dir.file(name + "-states.txt")) {
    fs::copy_file(KEPT_SAVE, run.data + "/game0.sav");
  }
  std::string state_log() const { return testsupport::read_text(states); }
  e2e::Env env() const { return {{"TOLMAR_STATELOG", states}, {"TOLMAR_CLOCK_RATE", "4"}}; }

  e2e::GameRun run;
  std::string states;
};

}  // namespace

TEST(SavedGameProgram, AnOldSaveLoadsAtStartAndInALevelToTheSameStates) {
  testsupport::TempDir dir;
  // At start: "/0" loads slot 0 before the first tick.
  LoadRun at_start(dir, "start");
  e2e::Env start_env = at_start.env();
  start_env.push_back({"TOLMAR_TICK_LIMIT", std::to_string(TICKS_AFTER_LOAD)});
  at_start.run.start({"/0"}, start_env);
  EXPECT_EQ(at_start.run.finish(), std::optional<int>(0)) << at_start.run.log();
  const std::vector<std::string> from_start = ticks_after_load(at_start.state_log(), TICKS_AFTER_LOAD);
  ASSERT_EQ(from_start.size(), TICKS_AFTER_LOAD) << at_start.state_log();

  // In a level: the first level runs a while, then F3, Enter on slot 0 and
  // Y load the same file; the keys are held a few frames each, as a page
  // may skip a frame while it opens.
  LoadRun in_level(dir, "level");
  e2e::KeyFeed keys(dir.file("keys"));
  e2e::Env level_env = in_level.env();
  const e2e::Env feed = keys.env();
  level_env.insert(level_env.end(), feed.begin(), feed.end());
  in_level.run.start({e2e::FIRST_LEVEL}, level_env);
  ASSERT_TRUE(e2e::wait_until([&] { return in_level.state_log().find("\n60 ") != std::string::npos; }, 120s))
      << in_level.run.log();
  for (uint8_t scan : {tolmar::SCAN_F3, tolmar::SCAN_ENTER, tolmar::SCAN_Y}) {
    keys.press(scan);
    keys.wait_frames(3);
    keys.release(scan);
    keys.wait_frames(10);
  }
  ASSERT_TRUE(e2e::wait_until(
      [&] { return ticks_after_load(in_level.state_log(), TICKS_AFTER_LOAD).size() == TICKS_AFTER_LOAD; }, 180s))
      << in_level.run.log();
  in_level.run.program->signal(SIGTERM);
  EXPECT_EQ(in_level.run.program->wait_exit(60s), std::optional<int>(0)) << in_level.run.log();

  const std::vector<std::string> from_level = ticks_after_load(in_level.state_log(), TICKS_AFTER_LOAD);
  ASSERT_EQ(from_level.size(), from_start.size());
  for (size_t i = 0; i < from_start.size(); ++i)
    ASSERT_EQ(from_level[i], from_start[i]) << "the first tick that differs after the load";
}
