// The simulation driver and the real program play the same ticks: on each
// sample episode level, with the same generated controls, both write the
// same state log line for line. The driver enters the level through the
// game's own level entry and installs the game's own simulation slots; one
// installer left out of it is told apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_run.h"
#include "temp_dir.h"

namespace {

using e2e::GameRun;
using e2e::lines_of;

constexpr const char* TICKS = "1000";
// Controls that neither die nor leave any of the levels in the run: a level
// entered again starts from what the game sampled ahead of its last tick.
constexpr const char* SEED = "1";

// The program, headless at a fast clock, alone on the map at skill 2.
std::vector<std::string> game_log(const testsupport::TempDir& dir, const std::string& map) {
  GameRun run(dir.file("game"));
  std::string log = dir.file("game.statelog");
  run.start({"-map", map, "/s2"}, {{"TOLMAR_STATELOG", log},
                                   {"TOLMAR_TICK_LIMIT", TICKS},
                                   {"TOLMAR_RANDOM_INPUT", SEED},
                                   {"TOLMAR_CLOCK_RATE", "16"}});
  std::optional<int> code = run.finish();
  EXPECT_EQ(code, 0) << testsupport::read_text(run.data + "/stderr.txt");
  // What loading the level's pictures and sounds took is the program's own
  // business, not the simulation's.
  std::vector<std::string> lines;
  for (const std::string& line : lines_of(testsupport::read_text(log)))
    if (line.rfind("# precache ", 0) != 0) lines.push_back(line);
  return lines;
}

// The optimised driver on the same map and switches; `left_out` names an
// installer of the simulation's slots that the run leaves out.
std::vector<std::string> driver_log(const testsupport::TempDir& dir, const std::string& map,
                                    const std::string& left_out = "", std::string* output = nullptr) {
  std::string log = dir.file("driver.statelog");
  std::filesystem::remove(log);
  std::string command = "TOLMAR_STATELOG=" + log + " TOLMAR_RANDOM_INPUT=" + SEED +
                        (left_out.empty() ? "" : " TOLMAR_SIMULATE_LEAVE_OUT=" + left_out) +
                        " " TOLMAR_SIMULATE_O2 " " TOLMAR_SAMPLE_DIR "/TOLMAR.GRP " + map + " GAME.CON " + TICKS +
                        " -- /s2 2>&1";
  std::string out;
  int code = testsupport::run_command(command, &out);
  if (output) *output = out;
  if (left_out.empty()) EXPECT_EQ(code, 0) << out;
  return lines_of(testsupport::read_text(log));
}

size_t ticks_in(const std::vector<std::string>& lines) {
  size_t ticks = 0;
  for (const std::string& line : lines) ticks += e2e::is_tick_line(line) ? 1 : 0;
  return ticks;
}

class DriverAgainstGame : public testing::TestWithParam<const char*> {};

TEST_P(DriverAgainstGame, SameStateLogLineForLine) {
  testsupport::TempDir dir;
  std::vector<std::string> game = game_log(dir, GetParam());
  std::vector<std::string> driver = driver_log(dir, GetParam());
  EXPECT_EQ(ticks_in(game), 1000u);
  ASSERT_FALSE(game.empty());
  EXPECT_EQ(game.front(), std::string("# level 0 7 ") + GetParam());
  ASSERT_EQ(driver.size(), game.size());
  for (size_t i = 0; i < game.size(); ++i) ASSERT_EQ(driver[i], game[i]) << "line " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(SampleEpisode, DriverAgainstGame,
                         testing::Values("E1L1.MAP", "E1L2.MAP", "E1L3.MAP", "LEVEL1.MAP"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// Each installer the driver leaves out makes its run differ from the game's:
// the driver refuses to start without a slot the simulation relies on, as
// the game does, and says which.
TEST(DriverAgainstGame, LeavingOutOneInstallerIsToldApart) {
  struct Planted {
    const char* installer;
    const char* slot;  // a slot it alone fills
  };
  const Planted plants[] = {
      {"player_routines", "ActorServices.hitscan_distance_ahead"},
      {"weapon_routines", "ActorServices.shoot_projectile"},
      {"hit_reactions", "ActorServices.hit_sprite"},
      {"player_services", "PlayerServices.take_save_request"},
      {"player_resets", "ActorServices.choose_spawn_spot"},
      {"sector_routines", "EffectorServices.operate_warp_elevator"},
      {"sector_hooks", "SectorHooks.local_player_carried"},
  };
  testsupport::TempDir dir;
  std::vector<std::string> game = game_log(dir, "E1L1.MAP");
  ASSERT_EQ(driver_log(dir, "E1L1.MAP"), game);
  for (const Planted& p : plants) {
    SCOPED_TRACE(p.installer);
    std::string output;
    EXPECT_NE(driver_log(dir, "E1L1.MAP", p.installer, &output), game);
    EXPECT_NE(output.find(std::string("Service slot ") + p.slot + " is not filled."), std::string::npos) << output;
  }
}

}  // namespace
