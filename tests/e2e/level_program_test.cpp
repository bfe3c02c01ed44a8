// Levels of the real program: each sample level entered from the command
// line and from the launcher, its load and precache noted in the state log,
// and the maps one over a level's limits refused with their messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "game_run.h"
#include "key_feed.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::GameRun;
using e2e::tick_lines;

constexpr int TICKS = 30;

struct LevelCase {
  std::vector<std::string> args;
  std::string entered;  // the state log's first line
};

const LevelCase LEVELS[] = {
    {{"/l1"}, "# level 0 0 E1L1.MAP"},
    {{"/l2"}, "# level 0 1 E1L2.MAP"},
    {{"/l3"}, "# level 0 2 E1L3.MAP"},
    {{"-map", "E1L1.MAP"}, "# level 0 7 E1L1.MAP"},
    {{"-map", "E1L2.MAP"}, "# level 0 7 E1L2.MAP"},
    {{"-map", "E1L3.MAP"}, "# level 0 7 E1L3.MAP"},
};

// "# precache S sounds T tiles R receives": what was loaded, and the
// messages received on the way, after every eighth sound and tile.
struct Precache {
  int sounds = -1, tiles = -1, receives = -1;
};

Precache precache_of(const std::string& state_log) {
  std::smatch m;
  static const std::regex line("\n# precache ([0-9]+) sounds ([0-9]+) tiles ([0-9]+) receives\n");
  if (!std::regex_search(state_log, m, line)) return {};
  return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

TEST(LevelProgram, EachSampleLevelLoadsFromTheCommandLine) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  for (const LevelCase& c : LEVELS) {
    std::string state = dir.file("state.log");
    fs::remove(state);
    run.start(c.args, {{"TOLMAR_STATELOG", state}, {"TOLMAR_TICK_LIMIT", std::to_string(TICKS)}});
    ASSERT_EQ(run.finish(), std::optional<int>(0)) << c.entered << run.log();
    std::string log = testsupport::read_text(state);
    EXPECT_TRUE(log.starts_with(c.entered + "\n")) << log.substr(0, 200);
    EXPECT_EQ(tick_lines(log), static_cast<size_t>(TICKS)) << c.entered;
    Precache p = precache_of(log);
    EXPECT_GT(p.tiles, 100) << c.entered;
    EXPECT_GT(p.receives, 0) << c.entered;
  }
}

// The launcher's SINGLE PLAYER (its first row: Enter ends the title card,
// the next Enter chooses it) starts the game with the arguments it was given.
TEST(LevelProgram, EachSampleLevelLoadsFromTheLauncher) {
  testsupport::TempDir dir;
  const LevelCase* cases[] = {&LEVELS[0], &LEVELS[1], &LEVELS[2]};
  for (const LevelCase* c : cases) {
    std::string data = dir.file("data"), state = dir.file("state.log");
    fs::remove_all(data);
    fs::create_directories(data);
    fs::copy_file(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP", data + "/TOLMAR.GRP");
    fs::remove(state);
    e2e::KeyFeed keys(dir.file("keys"));
    e2e::Env env = e2e::joined(e2e::headless_env(), {{"TOLMAR_AUTOKEYS", ""},
                                                     {"TOLMAR_STATELOG", state},
                                                     {"TOLMAR_TICK_LIMIT", std::to_string(TICKS)}});
    std::vector<std::string> argv{"unshare", "-n", "sh", "-c", "ip link set lo up && exec \"$0\" \"$@\"",
                                  TOLMAR_PROGRAM, "--data", data, "--launcher"};
    argv.insert(argv.end(), c->args.begin(), c->args.end());
    e2e::Process program(argv, e2e::joined(env, keys.env()),
                         e2e::Launch{dir.file("stderr.txt"), -1, "", {"DISPLAY", "WAYLAND_DISPLAY"}});
    // Enter until the level plays: however far the title card has got, it
    // ends it or chooses SINGLE PLAYER.
    auto logged = [&](const std::string& text) {
      return testsupport::read_text(data + "/tolmar.log").find(text) != std::string::npos;
    };
    bool entered = e2e::press_until(keys, 0x1c, logged,
                                    [&] { return tick_lines(testsupport::read_text(state)) >= TICKS; });
    std::string log = testsupport::read_text(state);
    ASSERT_TRUE(entered) << c->entered << testsupport::read_text(data + "/tolmar.log");
    EXPECT_TRUE(log.starts_with(c->entered + "\n")) << log.substr(0, 200);
    program.signal(SIGTERM);
    program.wait_exit(120s);
  }
}

TEST(LevelProgram, AMapOneOverALimitEndsWithItsMessageAndCodeOne) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"-map", "TLCYCLE.MAP"}, "\nToo many cycling sectors."},
      {{"-map", "TLSWITCH.MAP"}, "\nToo many switches (64 max)."},
      {{"-map", "TLMIRROR.MAP"}, "\nToo many mirrors (64 max.)"},
      {{"-map", "TLANIMS.MAP"}, "\nToo many 'anim' walls (max 512.)"},
      // Player starts count only in a game of several players.
      {{"-map", "TLSTARTS.MAP", "/q2"}, "\nToo many player sprites (max 16.)"},
  };
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  for (const Case& c : cases) {
    run.start(c.args);
    EXPECT_EQ(run.finish(), std::optional<int>(1)) << c.message << run.log();
    EXPECT_TRUE(run.log().ends_with(c.message)) << c.message << run.log().substr(run.log().size() - 200);
  }
  // The same map alone is no level of several players: it loads and plays.
  std::string state = dir.file("state.log");
  run.start({"-map", "TLSTARTS.MAP"}, {{"TOLMAR_STATELOG", state}, {"TOLMAR_TICK_LIMIT", "5"}});
  EXPECT_EQ(run.finish(), std::optional<int>(0)) << run.log();
  EXPECT_EQ(tick_lines(testsupport::read_text(state)), 5u);
}

// The largest sample level (by map size, E1L1 with its armoury) loads its
// sounds and tiles with the other players' messages received after every
// eighth, and then plays.
TEST(LevelProgram, PrecachingTheLargestSampleLevelShowsItsProgressAndCompletes) {
  testsupport::TempDir dir;
  GameRun run(dir.file("data"));
  std::string state = dir.file("state.log");
  run.start({e2e::FIRST_LEVEL}, {{"TOLMAR_STATELOG", state}, {"TOLMAR_TICK_LIMIT", "10"}});
  ASSERT_EQ(run.finish(), std::optional<int>(0)) << run.log();
  std::string log = testsupport::read_text(state);
  Precache p = precache_of(log);
  ASSERT_GE(p.tiles, 0) << log.substr(0, 300);
  EXPECT_GT(p.sounds, 0);
  EXPECT_GT(p.tiles, 300);
  // At least one receive per eight tiles loaded and per eight sounds looked at.
  EXPECT_GE(p.receives, p.tiles / 8 + p.sounds / 8);
  EXPECT_LT(log.find("# precache"), log.find("\n1 ")) << "the load ends before the first tick";
  EXPECT_EQ(tick_lines(log), 10u);
}

}  // namespace
