// The sector effector maps of the sample data in the simulation driver:
// every build gives the same state after every tick, and the sectors move.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

struct SimRun {
  std::vector<std::string> ticks;
  std::string world;
  int sprites = -1;
};

SimRun simulate(const char* program, const std::string& map, int ticks) {
  std::string out;
  std::string command = std::string(program) + " " TOLMAR_SAMPLE_DIR "/TOLMAR.GRP " + map + " GAME.CON " +
                        std::to_string(ticks) + " 2>&1";
  EXPECT_EQ(testsupport::run_command(command, &out), 0) << out;
  SimRun run;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("tick ", 0) == 0) run.ticks.push_back(line);
    if (line.rfind("world ", 0) == 0) run.world = line;
    if (line.rfind("sprites ", 0) == 0) run.sprites = std::stoi(line.substr(8));
  }
  return run;
}

TEST(EffectorSimulation, EveryEffectorMapRunsAlikeInEveryBuild) {
  for (const char* map : {"TSETURN.MAP", "TSETRAIN.MAP", "TSETURET.MAP", "TSELIFT.MAP", "TSELIGHT.MAP", "TSEPORT.MAP",
                          "E1L1.MAP", "E1L2.MAP", "E1L3.MAP"}) {
    SCOPED_TRACE(map);
    SimRun plain = simulate(TOLMAR_SIMULATE_O0, map, 240);
    SimRun optimised = simulate(TOLMAR_SIMULATE_O2, map, 240);
    ASSERT_EQ(plain.ticks.size(), 240u);
    EXPECT_EQ(plain.ticks, optimised.ticks);
    EXPECT_EQ(plain.world, optimised.world);
    // The effectors that run by themselves have moved or lit their sectors.
    // The second level's all wait for the player (its shot-down ceiling for
    // the blast of the barrel under it).
    if (std::string(map) == "E1L2.MAP") continue;
    SimRun loaded = simulate(TOLMAR_SIMULATE_O2, map, 0);
    ASSERT_FALSE(loaded.world.empty());
    EXPECT_NE(loaded.world, plain.world);
  }
}

// Effectors that throw sparks, clouds and pieces, and the movers that end
// them: a long run leaves the sprite table far from full, on the test maps
// and on the sample levels, whose wings hold every kind.
TEST(EffectorSimulation, TenThousandTicksLeaveTheSpriteTableFarFromFull) {
  for (const char* map : {"TSETURN.MAP", "TSETRAIN.MAP", "TSETURET.MAP", "TSELIFT.MAP", "TSELIGHT.MAP", "TSEPORT.MAP",
                          "E1L1.MAP", "E1L2.MAP", "E1L3.MAP"}) {
    SCOPED_TRACE(map);
    SimRun run = simulate(TOLMAR_SIMULATE_O2, map, 10000);
    ASSERT_EQ(run.ticks.size(), 10000u);
    EXPECT_GT(run.sprites, 0);
    EXPECT_LT(run.sprites, 1024);
  }
}

}  // namespace
