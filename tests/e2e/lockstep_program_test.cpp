// Network games of the real program between processes: lockstep_play.py
// hosts and joins instances inside network namespaces of their own, each
// feeding seeded random input records, and compares their state logs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game_run.h"

namespace {

void play(const std::string& scenario) { e2e::run_program_driver("lockstep_play.py", scenario); }

}  // namespace

// One game per case on the first level with its creatures: the path, the
// players, the packet rate and the network mode.
struct Game {
  const char* path;  // "loopback", or "impaired": a fifth lost, 30 ms delay, a tenth overtaking
  int players;
  int rate;
  const char* mode;  // "peer": each sends to all; "relay" ("/i0"): through the first player
};

// The ticks compared: a game over loopback loses and reorders nothing, and
// what its rate and mode do shows in its first ticks already; the impaired
// path plays longer, to meet more of its losses.
int ticks_of(const Game& g) { return std::string(g.path) == "impaired" ? 1000 : 600; }

void PrintTo(const Game& g, std::ostream* out) {
  *out << g.path << " " << g.players << " players rate " << g.rate << " " << g.mode;
}

class LockstepGames : public testing::TestWithParam<Game> {};

TEST_P(LockstepGames, EveryInstanceRunsTheSameTicks) {
  const Game& g = GetParam();
  play(std::string(g.path) + " --monsters --ticks " + std::to_string(ticks_of(g)) + " --players " +
       std::to_string(g.players) + " --rates " + std::to_string(g.rate) + " --topology " + g.mode);
}

// Every two of path, players, rate and mode meet in some case: eight games
// where all combinations would take twenty-four.
INSTANTIATE_TEST_SUITE_P(Paths, LockstepGames,
                         testing::Values(Game{"impaired", 2, 1, "peer"}, Game{"loopback", 3, 2, "peer"},
                                         Game{"impaired", 3, 4, "peer"}, Game{"loopback", 2, 4, "peer"},
                                         Game{"loopback", 3, 1, "relay"}, Game{"impaired", 2, 2, "relay"},
                                         Game{"impaired", 3, 4, "relay"}, Game{"loopback", 2, 1, "relay"}),
                         [](const testing::TestParamInfo<Game>& info) {
                           const Game& g = info.param;
                           return std::string(g.path) + std::to_string(g.players) + "PlayersRate" +
                                  std::to_string(g.rate) + (std::string(g.mode) == "relay" ? "Relay" : "Peer");
                         });

// Three machines in a cooperative game, through two level changes, for
// three seeds of their generated controls. The inputs still in flight as a
// level ends meet the next level's first rows however long the level was
// played, so a level plays 200 ticks.
class CooperativeLevels : public testing::TestWithParam<int> {};

TEST_P(CooperativeLevels, EveryLevelIsTheSameOnEveryMachineToItsLastTick) {
  play("coop --clock-rate 4 --ticks 200 --seeds " + std::to_string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Seeds, CooperativeLevels, testing::Values(11, 12, 13));

TEST(LockstepProgram, ALinkCutForSecondsShowsTheWaitingNoticeAndTheGameGoesOn) {
  play("outage --ticks 600");
}

TEST(LockstepProgram, AStateChangedOnOneMachineIsReportedByBoth) { play("difference --ticks 400"); }

TEST(LockstepProgram, AChatLineReachesTheOtherMachine) { play("chat --ticks 900"); }
