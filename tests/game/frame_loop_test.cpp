// What the frame loop asks before it runs ticks and draws: every player's
// next record present, the jitter allowance, menus that stop a game of one,
// and the frame's place between two ticks.
#include "engine/game_clock.h"
#include "game/demos.h"
#include "game/game_keys.h"
#include "game/game_loop.h"
#include "game/game_session.h"
#include "game/input_sampling.h"
#include "platform/input.h"
#include "tick_fixture.h"

namespace {

using namespace tolmar;

using FrameLoop = TickFixture;

TEST_F(FrameLoop, TicksStopAtTheFirstMissingRecord) {
  start(1);
  // Three players on one machine: two have records up to tick 10, one up to 9.
  game_settings.player_count = 3;
  start_new_game(0, 0, 2);
  players[0].flow_flags = FLOW_IN_GAME;
  input_ring_end[0] = input_ring_end[1] = 10;
  input_ring_end[2] = 9;
  EXPECT_FALSE(run_ready_ticks());
  EXPECT_EQ(tics_run, 9);
  EXPECT_EQ(jitter_allowance, 0) << "alone on one machine nothing waits for the network";
}

TEST_F(FrameLoop, TheJitterAllowanceHoldsTicksBackInANetworkGame) {
  start(2);
  players[0].flow_flags = FLOW_IN_GAME;
  jitter_allowance = 2;
  supply(5);
  run_ready_ticks();
  EXPECT_EQ(tics_run, 3);
  EXPECT_EQ(predicted_tics, 5) << "the prediction caught up first";
}

// The tick that ends the level (here the score limit's) is the last one a
// frame runs, however many records the ring holds beyond it: every machine
// of a game stops at the same tick.
TEST_F(FrameLoop, TheTickThatEndsTheLevelIsTheLastOneRun) {
  for (int32_t connected : {1, 2}) {
    SCOPED_TRACE(std::to_string(connected) + " machines");
    start(connected);
    game_settings.player_count = 2;
    if (connected == 1) start_new_game(0, 0, 2);
    players[0].flow_flags = players[1].flow_flags = FLOW_IN_GAME;
    set_score_limit(1);
    players[1].player_kills = 1;
    supply(10);
    run_ready_ticks();
    EXPECT_EQ(tics_run, 1);
    EXPECT_EQ(players[0].flow_flags, FLOW_LEVEL_DONE);
  }
}

TEST_F(FrameLoop, AMenuHoldsAGameOfOneStillAtTheLastTick) {
  players[0].flow_flags = FLOW_IN_GAME | FLOW_MENU;
  last_tic_clock = 100;
  game_clock = 102;
  EXPECT_EQ(interpolation_fraction(), 65536);
  players[0].flow_flags = FLOW_IN_GAME;
  EXPECT_EQ(interpolation_fraction(), 2 * 16384);
  game_clock = 130;
  EXPECT_EQ(interpolation_fraction(), 65536);
  game_clock = 90;
  EXPECT_EQ(interpolation_fraction(), 0);
}

TEST_F(FrameLoop, AMenuDoesNotHoldANetworkGame) {
  start(2);
  players[0].flow_flags = FLOW_IN_GAME | FLOW_MENU;
  last_tic_clock = 8;
  game_clock = 9;
  EXPECT_EQ(interpolation_fraction(), 16384);
}

// One rule for the loop and the game keys: the loop holds its ticks and its
// fraction exactly where the menu key holds the clock, so that closing the
// menu never finds ticks owed.
TEST_F(FrameLoop, TheLoopStandsStillExactlyWhereTheMenuKeyHoldsTheClock) {
  constexpr uint8_t SCAN_F10 = 68;
  struct Case {
    const char* game;
    int32_t connected, players, demo_state;
    bool still;
  };
  const Case cases[] = {
      {"one player", 1, 1, 0, true},
      {"two players on one machine", 1, 2, 0, false},
      {"two machines", 2, 2, 0, false},
      {"a demo of one player", 1, 1, DEMO_PLAYING, false},
  };
  for (const Case& c : cases) {
    start(c.connected);
    game_settings.player_count = c.players;
    game_settings.demo_state = c.demo_state;
    players[0].flow_flags = FLOW_IN_GAME;
    input_enabled = 1;
    last_tic_clock = 8;
    game_clock = 9;
    clear_key_state();
    key_down[SCAN_F10] = 1;
    handle_function_keys();
    ASSERT_TRUE(players[0].flow_flags & FLOW_MENU) << c.game;
    EXPECT_EQ(input_enabled == 0, c.still) << c.game;
    EXPECT_EQ(game_clock == 8, c.still) << c.game;
    EXPECT_EQ(interpolation_fraction() == 65536, c.still) << c.game;
  }
  clear_key_state();
  game_settings.demo_state = 0;
}

}  // namespace
