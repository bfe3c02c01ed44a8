// The state hash sees every part of the simulated state and nothing that
// means nothing to another run; the log writes one line per tick.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "actors/actors.h"
#include "engine/palette.h"
#include "game/state_log.h"
#include "temp_dir.h"
#include "tick_fixture.h"
#include "view/automap.h"

namespace {

using namespace tolmar;

using StateHash = TickFixture;

TEST_F(StateHash, EveryPartOfTheStateCounts) {
  int16_t sprite = allocate_sprite(0, 1);
  ASSERT_GE(sprite, 0);
  const std::function<void()> changes[] = {
      [] { random_state += 1; },
      [] { tic_random += 1; },
      [] { tics_run += 1; },
      [] { quake_timer += 1; },
      [=] { sprites[sprite].x += 1; },
      [=] { actor_states[sprite].script_temps[5] += 1; },
      [=] { move_sprite_to_status(sprite, 2); },
      [] { players[0].x += 1; },
      [] { current_inputs[1].buttons ^= 4; },
  };
  for (const auto& change : changes) {
    uint64_t before = simulation_state_hash();
    change();
    EXPECT_NE(simulation_state_hash(), before);
  }
}

TEST_F(StateHash, TheScreenPaletteAndFreeSlotsDoNotCount) {
  uint64_t before = simulation_state_hash();
  players[0].screen_palette = base_palette;
  actor_states[MAX_SPRITES - 1].script_temps[0] = 99;
  EXPECT_EQ(simulation_state_hash(), before);
  players[0].screen_palette = nullptr;
}

// What one machine writes into its own player's record alone, and the
// simulation never reads: the other machines of the game have other values.
TEST_F(StateHash, WhatEachMachineKeepsForItsOwnPlayerDoesNotCount) {
  start(2);
  const std::function<void(PlayerState&)> own[] = {
      [](PlayerState& p) { p.flow_flags = FLOW_LEVEL_DONE; },
      [](PlayerState& p) { p.quote_timer = 100, p.quote_number = 7; },
      [](PlayerState& p) { p.scream_voice = 3; },
      [](PlayerState& p) { p.map_zoom += 64; },
      [](PlayerState& p) { p.behind_view = 1; },
      [](PlayerState& p) { p.enemies_killed += 1; },
  };
  for (const auto& change : own) {
    uint64_t before = simulation_state_hash();
    change(players[1]);
    EXPECT_EQ(simulation_state_hash(), before);
  }
  uint64_t before = simulation_state_hash();
  players[1].enemies_total += 1;
  EXPECT_NE(simulation_state_hash(), before) << "every machine counts the level's enemies alike";
}

TEST_F(StateHash, WhatThePresentationWritesEachFrameDoesNotCount) {
  int16_t sprite = allocate_sprite(0, 1);
  ASSERT_GE(sprite, 0);
  sector_count = 1;
  cloud_count = 1;
  cloud_sectors[0] = 0;
  uint64_t before = simulation_state_hash();
  actor_states[sprite].shown_picture = 1234;
  players[0].visibility += 100;
  sectors[0].ceiling_pan_x += 3;
  EXPECT_EQ(simulation_state_hash(), before);
  cloud_count = 0;  // the same pan of a ceiling that is no cloud counts
  EXPECT_NE(simulation_state_hash(), before);
  sector_count = 0;
}

TEST_F(StateHash, TheLogHasOneLinePerTickAndItsEvents) {
  testsupport::TempDir dir;
  std::string path = dir.file("state.log");
  setenv("TOLMAR_STATELOG", path.c_str(), 1);
  open_state_log();
  unsetenv("TOLMAR_STATELOG");
  log_state_event("level 0 0 TEST.MAP");
  supply(2);
  run_game_tic();
  log_tick_state();
  uint64_t hash = simulation_state_hash();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  char expected[64];
  std::snprintf(expected, sizeof expected, "1 %016llx\n", static_cast<unsigned long long>(hash));
  EXPECT_EQ(text.str(), std::string("# level 0 0 TEST.MAP\n") + expected);
}

// The test exit of TOLMAR_TEST_EXIT: after the tick listed for the level
// being played, the first player stands on a level-end place, and his use
// action of the next tick ends the level for everyone as a map's exit does.
TEST_F(StateHash, TheTestExitEndsTheLevelOnItsTick) {
  start(2);
  setenv("TOLMAR_TEST_EXIT", "3,2", 1);
  read_test_exit_switch();
  unsetenv("TOLMAR_TEST_EXIT");
  sector_count = 2;
  players[0].current_sector = players[1].current_sector = 1;
  players[0].flow_flags = players[1].flow_flags = FLOW_IN_GAME;
  game_settings.level = 1;
  supply(4);
  for (int32_t tick = 1; tick <= 3; ++tick) {
    run_game_tic();
    apply_test_exit();
    EXPECT_EQ(sectors[1].lotag, tick == 2 ? -1 : 0) << "tick " << tick;
    EXPECT_EQ(players[0].flow_flags, tick == 3 ? FLOW_LEVEL_DONE : FLOW_IN_GAME) << "tick " << tick;
    if (tick == 3) {
      EXPECT_EQ(players[1].flow_flags, FLOW_LEVEL_DONE);
      EXPECT_EQ(game_settings.level, 2);
    }
  }
  std::memset(sectors, 0, sizeof sectors[0] * 2);
  sector_count = 0;
  read_test_exit_switch();
}

TEST_F(StateHash, AMalformedTestExitListSetsNoExit) {
  sector_count = 1;
  players[0].current_sector = 0;
  tics_run = 3;
  for (const char* text : {"", "3,x", "x", "-3", "3,,3", "3,", ",3", "3 ", "99999999999"}) {
    setenv("TOLMAR_TEST_EXIT", text, 1);
    read_test_exit_switch();
    apply_test_exit();
    EXPECT_EQ(sectors[0].lotag, 0) << '"' << text << '"';
  }
  unsetenv("TOLMAR_TEST_EXIT");
  read_test_exit_switch();
  sector_count = 0;
}

}  // namespace
