// The simulation driver on the sample data: the phase script speaks in
// order and falls silent after its 'killit', the blast stage's charges hit
// and break its crates, and every run and every build gives the same hash
// after every tick.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

struct SimulationOutput {
  std::vector<std::string> debug;
  std::vector<std::string> hashes;
  std::string ammo;
};

SimulationOutput simulate(const char* program, int ticks, const char* stage = "TPHASES.MAP PHASES.CON",
                          const std::string& inputs = "") {
  std::string out;
  std::string command = std::string(program) + " " TOLMAR_SAMPLE_DIR "/TOLMAR.GRP " + stage + " " +
                        std::to_string(ticks) + (inputs.empty() ? "" : " " + inputs);
  EXPECT_EQ(testsupport::run_command(command, &out), 0) << out;
  SimulationOutput run;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("tick ", 0) == 0) {
      run.hashes.push_back(line);
    } else if (line.rfind("ammo ", 0) == 0) {
      run.ammo = line;
    } else if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-')) {
      run.debug.push_back(line);
    }
  }
  return run;
}

TEST(Simulate, PhaseScriptSpeaksInOrderThenFallsSilent) {
  SimulationOutput run = simulate(TOLMAR_SIMULATE_O0, 150);
  EXPECT_EQ(run.debug, (std::vector<std::string>{"1", "2", "3", "4"}));
  ASSERT_EQ(run.hashes.size(), 150u);
  EXPECT_EQ(run.hashes[0].rfind("tick 1 ", 0), 0u);
  auto hash = [&run](size_t i) { return run.hashes[i].substr(run.hashes[i].rfind(' ') + 1); };
  EXPECT_EQ(hash(10).size(), 16u);
  EXPECT_NE(hash(10), hash(11));
}

TEST(Simulate, SameHashesEveryRunAndEveryBuild) {
  SimulationOutput first = simulate(TOLMAR_SIMULATE_O0, 120);
  SimulationOutput again = simulate(TOLMAR_SIMULATE_O0, 120);
  SimulationOutput optimised = simulate(TOLMAR_SIMULATE_O2, 120);
  EXPECT_EQ(first.hashes, again.hashes);
  EXPECT_EQ(first.hashes, optimised.hashes);
  EXPECT_EQ(first.debug, optimised.debug);
}

// Two charges go off at ticks 20 and 50; the crates near them take their
// pending hits, the nearest break into pieces.
TEST(Simulate, BlastStageHitsAndBreaksTheSameEverywhere) {
  const char* stage = "TBLAST.MAP BLAST.CON";
  SimulationOutput first = simulate(TOLMAR_SIMULATE_O0, 90, stage);
  SimulationOutput optimised = simulate(TOLMAR_SIMULATE_O2, 90, stage);
  EXPECT_EQ(first.debug, (std::vector<std::string>{"100", "1", "1", "1", "1", "2", "200", "1", "2", "1"}));
  ASSERT_EQ(first.hashes.size(), 90u);
  EXPECT_EQ(first.hashes, optimised.hashes);
  EXPECT_EQ(first.debug, optimised.debug);
}

// The player, armed with everything, takes up each weapon in turn and fires
// it on the first sample level: every weapon uses its ammunition, and two
// runs and two builds give the same hashes throughout.
TEST(Simulate, EveryWeaponFiredTheSameEverywhere) {
  testsupport::TempDir dir;
  std::string plan = "arm\n";
  // Weapon keys 2..10 (pistol..freezer), key 7 twice for the grower, then
  // the kick: chosen for one tick, fired 30 ticks later for 20 ticks.
  const int keys[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 7, 1};
  int tick = 1;
  for (int key : keys) {
    plan += std::to_string(tick) + " " + std::to_string(tick) + " " + std::to_string(key << 8) + "\n";
    plan += std::to_string(tick + 30) + " " + std::to_string(tick + 50) + " 4\n";
    tick += 70;
  }
  testsupport::write_file(dir.file("plan.txt"), std::vector<uint8_t>(plan.begin(), plan.end()));
  const char* level = "E1L1.MAP GAME.CON";
  SimulationOutput first = simulate(TOLMAR_SIMULATE_O0, tick, level, dir.file("plan.txt"));
  SimulationOutput again = simulate(TOLMAR_SIMULATE_O0, tick, level, dir.file("plan.txt"));
  SimulationOutput optimised = simulate(TOLMAR_SIMULATE_O2, tick, level, dir.file("plan.txt"));
  ASSERT_EQ(first.hashes.size(), static_cast<size_t>(tick));
  EXPECT_EQ(first.hashes, again.hashes);
  EXPECT_EQ(first.hashes, optimised.hashes);
  EXPECT_EQ(first.ammo, optimised.ammo);
  EXPECT_EQ(first.ammo, "ammo 0 0 0 0 0 0 0 0 0 0 0 0") << "every weapon fired";
}

TEST(Simulate, RefusesWhatItCannotLoad) {
  std::string out;
  EXPECT_NE(testsupport::run_command(std::string(TOLMAR_SIMULATE_O2) + " " TOLMAR_SAMPLE_DIR
                                     "/TOLMAR.GRP NOSUCH.MAP PHASES.CON 5 2>&1", &out), 0);
  EXPECT_NE(out.find("cannot load the map NOSUCH.MAP"), std::string::npos) << out;
  EXPECT_EQ(testsupport::run_command(std::string(TOLMAR_SIMULATE_O2) + " 2>&1", &out), 2) << out;
}

}  // namespace
