// The simulation driver on the sample data: the phase script speaks in
// order and falls silent after its 'killit', the blast stage's charges hit
// and break its crates, the hits stage's creatures die each its own way,
// and every run and every build gives the same hash after every tick.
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
  std::vector<std::string> actors;  // "actors PICTURE COUNT" left at the end
};

SimulationOutput simulate(const char* program, int ticks, const char* stage = "TPHASES.MAP PHASES.CON") {
  std::string out;
  std::string command = std::string(program) + " " TOLMAR_SAMPLE_DIR "/TOLMAR.GRP " + stage + " " +
                        std::to_string(ticks);
  EXPECT_EQ(testsupport::run_command(command, &out), 0) << out;
  SimulationOutput run;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("tick ", 0) == 0) {
      run.hashes.push_back(line);
    } else if (line.rfind("actors ", 0) == 0) {
      run.actors.push_back(line);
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

// The sample creatures around a charge that goes off every twenty ticks:
// each is woken by the first blast, takes the later ones through its script
// and dies its own way, the gravel mite leaving its husk.
TEST(Simulate, EachSampleCreatureTakesItsHitsAndDies) {
  const char* stage = "THITS.MAP HITS.CON";
  SimulationOutput early = simulate(TOLMAR_SIMULATE_O0, 41, stage);
  EXPECT_EQ(early.debug, (std::vector<std::string>{"100", "100"}));
  EXPECT_EQ(early.actors, (std::vector<std::string>{"actors 1680 1", "actors 1920 1", "actors 2000 1",
                                                   "actors 2120 1", "actors 4965 1"}));
  SimulationOutput later = simulate(TOLMAR_SIMULATE_O0, 61, stage);
  EXPECT_EQ(later.actors, (std::vector<std::string>{"actors 1682 1", "actors 1920 1", "actors 2120 1",
                                                   "actors 4965 1"}));
  SimulationOutput last = simulate(TOLMAR_SIMULATE_O0, 101, stage);
  SimulationOutput optimised = simulate(TOLMAR_SIMULATE_O2, 101, stage);
  EXPECT_EQ(last.actors, (std::vector<std::string>{"actors 1682 1", "actors 4965 1"}));
  EXPECT_EQ(last.hashes, optimised.hashes);
  EXPECT_EQ(last.actors, optimised.actors);
}

TEST(Simulate, RefusesWhatItCannotLoad) {
  std::string out;
  EXPECT_NE(testsupport::run_command(std::string(TOLMAR_SIMULATE_O2) + " " TOLMAR_SAMPLE_DIR
                                     "/TOLMAR.GRP NOSUCH.MAP PHASES.CON 5 2>&1", &out), 0);
  EXPECT_NE(out.find("cannot load the map NOSUCH.MAP"), std::string::npos) << out;
  EXPECT_EQ(testsupport::run_command(std::string(TOLMAR_SIMULATE_O2) + " 2>&1", &out), 2) << out;
}

}  // namespace
