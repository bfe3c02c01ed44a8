// The simulation driver on the sample data: the phase script speaks in
// order and falls silent after its 'killit', the blast stage's charges hit
// and break its crates, the hits stage's creatures die each its own way,
// and every run and every build gives the same hash after every tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

struct SimulationOutput {
  std::vector<std::string> debug;
  std::vector<std::string> hashes;
  std::string ammo;
  std::string player;  // "player X Y SECTOR" at the end
  std::vector<std::string> actors;    // "actors PICTURE COUNT" left at the end
  std::vector<std::string> standing;  // "standing PICTURE COUNT" left at the end
};

SimulationOutput simulate(const char* program, int ticks, const char* stage = "TPHASES.MAP PHASES.CON",
                          const std::string& inputs = "", const std::string& switches = "") {
  std::string out;
  std::string command = std::string(program) + " " TOLMAR_SAMPLE_DIR "/TOLMAR.GRP " + stage + " " +
                        std::to_string(ticks) + (inputs.empty() ? "" : " " + inputs) +
                        (switches.empty() ? "" : " -- " + switches);
  EXPECT_EQ(testsupport::run_command(command, &out), 0) << out;
  SimulationOutput run;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("tick ", 0) == 0) {
      run.hashes.push_back(line);
    } else if (line.rfind("ammo ", 0) == 0) {
      run.ammo = line;
    } else if (line.rfind("player ", 0) == 0) {
      run.player = line;
    } else if (line.rfind("actors ", 0) == 0) {
      run.actors.push_back(line);
    } else if (line.rfind("standing ", 0) == 0) {
      run.standing.push_back(line);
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

std::vector<int> ammo_of(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  std::vector<int> ammo;
  for (int a = 0; words >> a;) ammo.push_back(a);
  return ammo;
}

// The player, armed with everything, takes up each weapon in turn on the
// first sample level and fires it: the weapon key on one tick, the fire
// button from 50 ticks later for 16 ticks. The remote goes off after the
// pipebomb; the grower is the shrinker's key again; before the tripbomb the
// player walks up to the hall's plain north wall. Every weapon that takes
// ammunition uses some (the pipebomb's comes back: the sample script makes
// the thrown bomb a pick-up), and two runs and two builds agree throughout.
TEST(Simulate, EveryWeaponFiredTheSameEverywhere) {
  testsupport::TempDir dir;
  const int keys[] = {2, 3, 4, 5, 6, 0, 7, 7, 8, 10, 9, 1};
  std::string plan = "arm\n";
  int tick = 45;  // the level starts with the pistol's clip change
  for (int key : keys) {
    if (key != 0) plan += std::to_string(tick) + " " + std::to_string(tick) + " " + std::to_string(key << 8) + "\n";
    if (key == 9) {
      plan += std::to_string(tick + 1) + " " + std::to_string(tick + 5) + " 0 -2000 0\n";
      plan += std::to_string(tick + 6) + " " + std::to_string(tick + 45) + " 0 0 2000\n";
    }
    plan += std::to_string(tick + 50) + " " + std::to_string(tick + 65) + " 4\n";
    tick += 80;
  }
  testsupport::write_file(dir.file("plan.txt"), std::vector<uint8_t>(plan.begin(), plan.end()));
  const char* level = "E1L1.MAP GAME.CON";
  SimulationOutput full = simulate(TOLMAR_SIMULATE_O2, 0, level, dir.file("plan.txt"));
  SimulationOutput first = simulate(TOLMAR_SIMULATE_O0, tick, level, dir.file("plan.txt"));
  SimulationOutput again = simulate(TOLMAR_SIMULATE_O0, tick, level, dir.file("plan.txt"));
  SimulationOutput optimised = simulate(TOLMAR_SIMULATE_O2, tick, level, dir.file("plan.txt"));
  ASSERT_EQ(first.hashes.size(), static_cast<size_t>(tick));
  EXPECT_EQ(first.hashes, again.hashes);
  EXPECT_EQ(first.hashes, optimised.hashes);
  EXPECT_EQ(first.ammo, optimised.ammo);
  std::vector<int> before = ammo_of(full.ammo);
  std::vector<int> after = ammo_of(first.ammo);
  ASSERT_EQ(before.size(), 12u) << full.ammo;
  ASSERT_EQ(after.size(), 12u) << first.ammo;
  for (int weapon : {1, 2, 3, 4, 6, 7, 8, 9, 11}) EXPECT_LT(after[weapon], before[weapon]) << "weapon " << weapon;
}

// The first level's three barrels share a tag: the player turns to them,
// aims down at the nearest and fires the pistol once; that one shot sets off
// all three within a few ticks, where without it they stand.
TEST(Simulate, OneShotSetsOffTheFirstLevelsChainOfBarrels) {
  testsupport::TempDir dir;
  const std::string aim = "face 1536\narm\n45 45 512\n46 53 16\n";  // the pistol, aimed down 8 ticks
  const std::string shot = aim + "60 60 4\n";
  testsupport::write_file(dir.file("aim.txt"), std::vector<uint8_t>(aim.begin(), aim.end()));
  testsupport::write_file(dir.file("shot.txt"), std::vector<uint8_t>(shot.begin(), shot.end()));
  const char* level = "E1L1.MAP GAME.CON";
  SimulationOutput quiet = simulate(TOLMAR_SIMULATE_O0, 90, level, dir.file("aim.txt"));
  SimulationOutput fired = simulate(TOLMAR_SIMULATE_O0, 90, level, dir.file("shot.txt"));
  EXPECT_EQ(quiet.standing, std::vector<std::string>{"standing 1247 3"});
  EXPECT_EQ(fired.standing, std::vector<std::string>{}) << "every barrel went off";
  std::vector<int> before = ammo_of(quiet.ammo), after = ammo_of(fired.ammo);
  ASSERT_EQ(before.size(), 12u) << quiet.ammo;
  ASSERT_EQ(after.size(), 12u) << fired.ammo;
  EXPECT_EQ(after[1], before[1] - 1) << "one round";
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

// The flyer's and the crawlers' stages under the sample script: the flyer
// keeps flying its route and both crawlers live on (one on the player's
// face), and two builds write the same state log line for line.
TEST(Simulate, FlyerAndCrawlerStagesLogTheSameStatesEverywhere) {
  testsupport::TempDir dir;
  auto logged = [&dir](const char* program, const char* stage, int ticks, const char* log) {
    std::string out;
    std::string command = std::string("TOLMAR_STATELOG=") + dir.file(log) + " " + program + " " TOLMAR_SAMPLE_DIR
                          "/TOLMAR.GRP " + stage + " " + std::to_string(ticks);
    EXPECT_EQ(testsupport::run_command(command, &out), 0) << out;
    std::vector<uint8_t> bytes = testsupport::read_file(dir.file(log));
    return std::make_pair(out, std::string(bytes.begin(), bytes.end()));
  };
  auto [flyer, flyer_log] = logged(TOLMAR_SIMULATE_O0, "TFLYER.MAP GAME.CON", 600, "flyer0.log");
  auto [flyer2, flyer_log2] = logged(TOLMAR_SIMULATE_O2, "TFLYER.MAP GAME.CON", 600, "flyer2.log");
  EXPECT_NE(flyer.find("actors 1960 1"), std::string::npos) << flyer;
  std::istringstream flyer_lines(flyer_log);
  int ticks = 0;
  for (std::string line; std::getline(flyer_lines, line);) ticks += line.starts_with("#") ? 0 : 1;
  EXPECT_EQ(ticks, 600) << "a line a tick, beside the event lines";
  EXPECT_EQ(flyer_log, flyer_log2);
  auto [crawl, crawl_log] = logged(TOLMAR_SIMULATE_O0, "TCRAWL.MAP GAME.CON", 300, "crawl0.log");
  auto [crawl2, crawl_log2] = logged(TOLMAR_SIMULATE_O2, "TCRAWL.MAP GAME.CON", 300, "crawl2.log");
  int crawlers = 0;
  std::istringstream lines(crawl);
  for (std::string line; std::getline(lines, line);) {
    int picture = 0, count = 0;
    if (std::sscanf(line.c_str(), "actors %d %d", &picture, &count) == 2 && picture >= 2370 && picture <= 2377) {
      crawlers += count;
    }
  }
  EXPECT_EQ(crawlers, 2) << crawl;
  EXPECT_EQ(crawl_log, crawl_log2);
}

// The game's own switches after "--": four players on one machine, three
// of them computer players building their records from their own
// generator; both builds log the same states, and the game differs from the
// one of the first player alone and from four players who do nothing.
TEST(Simulate, FourPlayersWithComputerPlayersLogTheSameStatesInEveryBuild) {
  testsupport::TempDir dir;
  auto logged = [&dir](const char* program, const std::string& switches, const std::string& log) {
    std::string out;
    std::string command = "TOLMAR_RANDOM_INPUT=1 TOLMAR_STATELOG=" + dir.file(log) + " " + program +
                          " " TOLMAR_SAMPLE_DIR "/TOLMAR.GRP E1L1.MAP GAME.CON 300" + switches + " 2>&1";
    EXPECT_EQ(testsupport::run_command(command, &out), 0) << out;
    return testsupport::read_text(dir.file(log));
  };
  std::string bots = logged(TOLMAR_SIMULATE_O0, " -- /q4 /a", "bots0.log");
  std::istringstream lines(bots);
  int ticks = 0;
  for (std::string line; std::getline(lines, line);) ticks += !line.empty() && line[0] != '#' ? 1 : 0;
  EXPECT_EQ(ticks, 300) << "a line a tick, and the frags between";
  EXPECT_EQ(bots, logged(TOLMAR_SIMULATE_O2, " -- /q4 /a", "bots2.log"));
  EXPECT_NE(bots, logged(TOLMAR_SIMULATE_O2, " -- /q4", "idle.log"));
  EXPECT_NE(bots, logged(TOLMAR_SIMULATE_O2, "", "alone.log"));
  std::string out;
  EXPECT_EQ(testsupport::run_command(std::string(TOLMAR_SIMULATE_O2) + " " TOLMAR_SAMPLE_DIR
                                     "/TOLMAR.GRP E1L1.MAP GAME.CON 5 -- /q0 2>&1", &out), 2)
      << "a switch the game refuses ends the run";
}

// A choice the game's switches make reaches the level as it is entered:
// "/m" takes the first level's creatures away and leaves every other actor
// and standing object.
TEST(Simulate, TheGamesSwitchesChooseWhatTheLevelHolds) {
  auto census = [](const std::string& switches) {
    std::vector<std::string> actors = simulate(TOLMAR_SIMULATE_O2, 1, "E1L1.MAP GAME.CON", "", switches).actors;
    std::sort(actors.begin(), actors.end());
    return actors;
  };
  std::vector<std::string> plain = census("");
  std::vector<std::string> without = census("/m");
  std::vector<std::string> gone;
  std::set_difference(plain.begin(), plain.end(), without.begin(), without.end(), std::back_inserter(gone));
  EXPECT_FALSE(gone.empty()) << "the level's creatures stayed";
  EXPECT_TRUE(std::includes(plain.begin(), plain.end(), without.begin(), without.end()))
      << "\"/m\" changed more than the creatures";
  EXPECT_EQ(simulate(TOLMAR_SIMULATE_O2, 1, "E1L1.MAP GAME.CON", "", "/m").standing,
            simulate(TOLMAR_SIMULATE_O2, 1, "E1L1.MAP GAME.CON").standing);
}

TEST(Simulate, RefusesWhatItCannotLoad) {
  std::string out;
  EXPECT_NE(testsupport::run_command(std::string(TOLMAR_SIMULATE_O2) + " " TOLMAR_SAMPLE_DIR
                                     "/TOLMAR.GRP NOSUCH.MAP PHASES.CON 5 2>&1", &out), 0);
  // As the game says it when its level entry finds no map.
  EXPECT_NE(out.find("Map NOSUCH.MAP not found!"), std::string::npos) << out;
  EXPECT_EQ(testsupport::run_command(std::string(TOLMAR_SIMULATE_O2) + " 2>&1", &out), 2) << out;
  testsupport::TempDir dir;
  for (const char* bad :
       {"5 1 4\n", "1 5\n", "1 5 4 7\n", "1 5 4 0 70000\n", "fire\n", "face 2048\n", "face\n", "face 1 2\n"}) {
    std::string plan = std::string("arm\n") + bad;
    testsupport::write_file(dir.file("bad.txt"), std::vector<uint8_t>(plan.begin(), plan.end()));
    EXPECT_EQ(testsupport::run_command(std::string(TOLMAR_SIMULATE_O2) + " " TOLMAR_SAMPLE_DIR
                                       "/TOLMAR.GRP E1L1.MAP GAME.CON 5 " + dir.file("bad.txt") + " 2>&1", &out), 2)
        << bad;
    EXPECT_NE(out.find("bad.txt:2: expected"), std::string::npos) << out;
  }
}

// The player walks into the crane's bay on the bombs' map and stands there:
// the crane grips him, carries him home and lets him down in the hall, and
// both builds write the same state log for every tick of it.
TEST(Simulate, TheCraneCarriesAWalkerHomeAlikeInEveryBuild) {
  testsupport::TempDir dir;
  testsupport::write_text(dir.file("plan.txt"), "1 40 0 2000 1200\n");
  std::string logs[2];
  const char* programs[2] = {TOLMAR_SIMULATE_O0, TOLMAR_SIMULATE_O2};
  for (int n = 0; n < 2; ++n) {
    std::string log = dir.file("state" + std::to_string(n) + ".log");
    std::string program = "TOLMAR_STATELOG=" + log + " " + programs[n];
    SimulationOutput run = simulate(program.c_str(), 400, "TSEBOMB.MAP GAME.CON", dir.file("plan.txt"));
    int x = 0, y = 0, sector = -1;
    ASSERT_EQ(std::sscanf(run.player.c_str(), "player %d %d %d", &x, &y, &sector), 3) << run.player;
    EXPECT_EQ(sector, 0) << "in the hall";
    EXPECT_LT(std::abs(x - 2048) + std::abs(y - 4096), 512) << "at the crane's home";
    logs[n] = testsupport::read_text(log);
  }
  EXPECT_GE(std::count(logs[0].begin(), logs[0].end(), '\n'), 400) << "a line a tick";
  EXPECT_EQ(logs[0], logs[1]);
}

// The state log's "# health PLAYER H" lines of player 0, as (tick, health):
// the tick is the one whose line follows.
std::vector<std::pair<int, int>> health_lines(const std::string& log) {
  std::vector<std::pair<int, int>> out;
  std::istringstream lines(log);
  std::optional<int> pending;
  for (std::string line; std::getline(lines, line);) {
    int player = 0, health = 0, tick = 0;
    if (std::sscanf(line.c_str(), "# health %d %d", &player, &health) == 2 && player == 0) pending = health;
    if (pending && std::sscanf(line.c_str(), "%d ", &tick) == 1) {
      out.emplace_back(tick, *pending);
      pending.reset();
    }
  }
  return out;
}

// A game of one on the stage under the plan, with the state log: the
// driver's output, and the health lines of the log.
struct PlannedRun {
  SimulationOutput output;
  std::vector<std::pair<int, int>> health;
  std::string log;
};

PlannedRun run_planned(const char* stage, int ticks, const std::string& plan) {
  testsupport::TempDir dir;
  testsupport::write_text(dir.file("plan.txt"), plan);
  std::string log = dir.file("state.log");
  std::string program = "TOLMAR_STATELOG=" + log + " " + TOLMAR_SIMULATE_O2;
  PlannedRun run{simulate(program.c_str(), ticks, stage, dir.file("plan.txt")), {}, testsupport::read_text(log)};
  run.health = health_lines(run.log);
  return run;
}

// A game of one on the third level: the player walks east into the crusher
// and stops under it; the piston ceiling comes down on him and he dies, as
// the state log shows, where he began the level with full health.
TEST(Simulate, TheThirdLevelsCrusherKillsAPlayerWhoStopsUnderIt) {
  PlannedRun run = run_planned("E1L3.MAP GAME.CON", 200, "1 70 0 2000 0\n");
  int x = 0, y = 0, sector = -1;
  ASSERT_EQ(std::sscanf(run.output.player.c_str(), "player %d %d %d", &x, &y, &sector), 3) << run.output.player;
  ASSERT_EQ(sector, 2) << "the walk ends under the crusher";
  ASSERT_EQ(run.health.size(), 2u) << run.log.substr(0, 400);
  EXPECT_EQ(run.health[0], std::make_pair(1, 100));
  EXPECT_EQ(run.health[1].second, 0) << "crushed";
  EXPECT_GT(run.health[1].first, 70) << "after he stopped";
}

// Alone on the first level, the player aims down at his feet and fires one
// rocket: its blast takes health from him, and nothing did before it.
TEST(Simulate, APlayerAlonesOwnRocketAtHisFeetHurtsHim) {
  // The launcher (its key 5) from tick 45, aimed down for a second and a
  // half, one shot at tick 110.
  PlannedRun run = run_planned("E1L1.MAP GAME.CON", 200, "arm\n45 45 1280\n46 100 16\n110 110 4\n");
  std::vector<int> ammo = ammo_of(run.output.ammo);
  ASSERT_EQ(ammo.size(), 12u) << run.output.ammo;
  EXPECT_EQ(ammo[4], 39) << "one rocket of the forty the plan gives";
  ASSERT_GE(run.health.size(), 2u) << run.log.substr(0, 400);
  EXPECT_EQ(run.health[0], std::make_pair(1, 100));
  EXPECT_GT(run.health[1].first, 110) << "not before the shot";
  EXPECT_LT(run.health.back().second, 100);
  EXPECT_GT(run.health.back().second, 0);
}

}  // namespace
