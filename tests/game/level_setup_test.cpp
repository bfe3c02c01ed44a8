// The level set-up: a new game's chain and first weapons, the wait for every
// machine's ready message, and a whole level entered from the sample script
// for play and for a demo.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "engine/game_clock.h"
#include "view/automap.h"
#include "engine/palette.h"
#include "engine/tiles.h"
#include "engine_fixture.h"
#include "game/game_session.h"
#include "game/game_tick.h"
#include "game/input_sampling.h"
#include "game/level_setup.h"
#include "game/player_resets.h"
#include "game/saves.h"
#include "level_fixture.h"
#include "platform/input.h"
#include "player/frags.h"

using namespace tolmar;

namespace {

class LevelSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    game_settings = GameSettings{};
    std::memset(players, 0, sizeof players);
    std::memset(ready_count, 0, sizeof ready_count);
    input_ready_mark = 0;
    std::memset(connection_list, 0, sizeof connection_list);
    connection_list[0] = 1;
    start_player_chain(1);
    local_player = viewed_player = 0;
    pending_start_sound = -1;
  }
  void TearDown() override { set_platform_service_hook(nullptr); }
};

std::vector<int16_t> chain() {
  std::vector<int16_t> out;
  for (int16_t p = first_player; valid_player(p) && out.size() < 17; p = next_player_in_chain(p)) out.push_back(p);
  return out;
}

TEST_F(LevelSetup, ANewGameChainsTheLocalPlayersAndArmsTheFirst) {
  const struct {
    int32_t player_count;
    int32_t mode_choice;
    std::vector<int16_t> chain;
    bool armed;
  } cases[] = {
      {1, 0, {0}, true},
      {3, 0, {0, 1, 2}, true},
      {3, GAME_MODE_COOPERATIVE, {0, 1, 2}, false},
  };
  for (const auto& c : cases) {
    SetUp();
    game_settings.player_count = c.player_count;
    game_settings.game_mode_choice = c.mode_choice;
    players[0].flow_flags = FLOW_IN_GAME;
    last_save_slot = 4;
    game_settings.return_level = 3;
    start_new_game(1, 2, 3);
    EXPECT_EQ(chain(), c.chain) << c.player_count;
    EXPECT_EQ(game_settings.episode, 1);
    EXPECT_EQ(game_settings.level, 2);
    EXPECT_EQ(game_settings.skill, 3);
    EXPECT_EQ(game_settings.return_level, -1);
    EXPECT_EQ(last_save_slot, -1);
    EXPECT_EQ(game_start_timer, 884);
    EXPECT_EQ(input_enabled, 0);
    const PlayerState& p = players[0];
    EXPECT_EQ(p.map_zoom, 768);
    EXPECT_EQ(p.flow_flags, 0);
    EXPECT_EQ(p.weapon, c.armed ? 1 : 0);
    EXPECT_EQ(p.ammo[1], c.armed ? 48 : 0);
    EXPECT_EQ(p.has_weapon[10], c.armed ? 1 : 0);
    EXPECT_EQ(players[1].weapon, 0) << "the others take player 0's record at the level entry";
  }
}

// A machine alone sends no ready message and counts none: its counter stays
// in step with nobody.
TEST_F(LevelSetup, AloneTheWaitReturnsAtOnceAndCountsNothing) {
  game_settings.player_count = 3;
  start_player_chain(3);
  connection_list[0] = 1;  // three players at one machine
  wait_until_all_ready();
  for (uint8_t count : ready_count) EXPECT_EQ(count, 0);
}

// The sample script compiled in a started engine with its art and a frame.
class SampleLevelEntry : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(start_sample_engine(1, 320, 200));
    ASSERT_NO_FATAL_FAILURE(compile_sample_script_for_one_player());
    pending_start_sound = -1;
  }
  void TearDown() override {
    set_platform_service_hook(nullptr);
    EngineTest::TearDown();
  }
};

TEST_F(SampleLevelEntry, ANewGamesLevelStartsEveryClockAndTableAtZero) {
  start_new_game(0, 1, 2);
  game_clock = 77;
  cloud_clock = 1234;
  frag_limit_winner = 3;
  frag_table[1][2] = 5;
  player_present[4] = 0;
  std::fill(std::begin(tiles_drawn_bits), std::end(tiles_drawn_bits), 0xff);
  begin_level(FLOW_IN_GAME);
  EXPECT_EQ(level_slot, 1);
  EXPECT_EQ(game_settings.return_level, 2);
  EXPECT_EQ(players[0].flow_flags, FLOW_IN_GAME);
  EXPECT_EQ(game_clock, 0);
  EXPECT_EQ(cloud_clock, 0) << "the clouds start with the level's clock";
  EXPECT_EQ(input_enabled, 1);
  EXPECT_EQ(frag_limit_winner, -1);
  EXPECT_EQ(frag_table[1][2], 0);
  EXPECT_EQ(player_present[4], 1);
  // Emptied by the precaching; since then only the border around the view
  // window has been drawn, from a few tiles.
  int32_t drawn = 0;
  for (uint8_t bits : tiles_drawn_bits) drawn += std::popcount(bits);
  EXPECT_LT(drawn, 16);
  ASSERT_GE(players[0].sprite, 0);
  EXPECT_EQ(players[0].screen_palette, base_palette) << "the pump works stand in dry air";
}

// A demo's level: the demo reader's state stays, and the flow byte is the
// caller's unless the level is entered again.
TEST_F(SampleLevelEntry, ADemosLevelKeepsTheDemoStateAndTheCallersFlow) {
  start_new_game(0, 0, 2);
  game_settings.demo_state = DEMO_PLAYING;
  players[0].flow_flags = 0;
  begin_level(ENTRY_DEMO_PLAYBACK);
  EXPECT_EQ(game_settings.demo_state, DEMO_PLAYING);
  EXPECT_EQ(players[0].flow_flags, 0);
  begin_level(ENTRY_DEMO_PLAYBACK | FLOW_RESTART);
  EXPECT_EQ(game_settings.demo_state, DEMO_PLAYING);
  EXPECT_EQ(players[0].flow_flags, FLOW_TO_TITLE);
  // Played, not watched: the same restart goes on in the game.
  game_settings.record_demo_requested = 0;
  begin_level(FLOW_RESTART);
  EXPECT_EQ(game_settings.demo_state, 0);
  EXPECT_EQ(players[0].flow_flags, FLOW_IN_GAME);
}

}  // namespace
