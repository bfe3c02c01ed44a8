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

// One game per case: the players, the packet rate and the path.
struct Game {
  const char* path;  // "loopback", or "impaired": 10% loss and 30 ms delay
  int players;
  int rate;
};

void PrintTo(const Game& g, std::ostream* out) { *out << g.path << " " << g.players << " players rate " << g.rate; }

class LockstepGames : public testing::TestWithParam<Game> {};

TEST_P(LockstepGames, EveryInstanceRunsTheSameTicks) {
  const Game& g = GetParam();
  play(std::string(g.path) + " --players " + std::to_string(g.players) + " --rates " + std::to_string(g.rate));
}

INSTANTIATE_TEST_SUITE_P(Paths, LockstepGames,
                         testing::Values(Game{"loopback", 2, 1}, Game{"loopback", 2, 2}, Game{"loopback", 2, 4},
                                         Game{"loopback", 3, 1}, Game{"loopback", 3, 2}, Game{"loopback", 3, 4},
                                         Game{"impaired", 2, 1}, Game{"impaired", 2, 2}, Game{"impaired", 2, 4},
                                         Game{"impaired", 3, 1}, Game{"impaired", 3, 2}, Game{"impaired", 3, 4}),
                         [](const testing::TestParamInfo<Game>& info) {
                           return std::string(info.param.path) + std::to_string(info.param.players) + "PlayersRate" +
                                  std::to_string(info.param.rate);
                         });

TEST(LockstepProgram, AStateChangedOnOneMachineIsReportedByBoth) { play("difference"); }

TEST(LockstepProgram, AChatLineReachesTheOtherMachine) { play("chat --ticks 900"); }
