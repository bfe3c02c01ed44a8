// The game tick in its order: the inputs of the tick's row, the countdowns,
// the random draw (none while paused), the score limit, the players who
// leave, the sync bytes and the save requests.
#include <cstring>
#include <string>
#include <vector>

#include "actors/gamedef_tables.h"
#include "runtime/cache.h"
#include "temp_dir.h"
#include "tick_fixture.h"

namespace {

using namespace tolmar;

using GameTick = TickFixture;

TEST_F(GameTick, TakesTheRowOfItsNumberAndCounts) {
  start(2);
  supply(1);
  input_ring[0][0].turn = 5;
  input_ring[0][1].move_x = -300;
  EXPECT_EQ(run_game_tic(), 0);
  EXPECT_EQ(current_inputs[0].turn, 5);
  EXPECT_EQ(current_inputs[1].move_x, -300);
  EXPECT_EQ(tics_run, 1);
  EXPECT_EQ(lockstep_clock, 4);
  EXPECT_EQ(tick_parity, 1);
  EXPECT_EQ(game_settings.active_camera, -1);
}

TEST_F(GameTick, DrawsOneRandomNumberUnlessPaused) {
  run_game_tic();
  EXPECT_EQ(random_state, 17u * 27584621u + 1u);
  EXPECT_EQ(tic_random, static_cast<uint16_t>(random_state >> 16));
  uint32_t before = random_state;
  game_settings.paused = 1;
  run_game_tic();
  EXPECT_EQ(random_state, before);
  EXPECT_EQ(tics_run, 2) << "a paused tick still takes its inputs";
}

TEST_F(GameTick, CountsDownAndMovesTheMessageBar) {
  quake_timer = 2;
  taunt_timer = 1;
  message_timers[1] = 1;
  message_timers[2] = 5;
  game_start_timer = 1;
  message_bar_goal = 10;
  game_settings.view_size = 8;
  run_game_tic();
  EXPECT_EQ(quake_timer, 1);
  EXPECT_EQ(taunt_timer, 0);
  EXPECT_EQ(message_timers[1], 0);
  EXPECT_EQ(message_timers[2], 4);
  EXPECT_EQ(game_start_timer, 0);
  EXPECT_EQ(redraw_border, 1);
  EXPECT_EQ(redraw_status_bar, 1);
  EXPECT_EQ(message_bar_y, 1) << "within 16 of the goal it creeps";
  message_bar_goal = 40;
  run_game_tic();
  EXPECT_EQ(message_bar_y, 40) << "further away it jumps";
  game_settings.view_size = 9;
  message_bar_goal = 30;
  run_game_tic();
  EXPECT_EQ(message_bar_y, 30) << "with a large view it jumps";
}

TEST_F(GameTick, ScoreLimitEndsTheLevelAndWrapsAfterTheSixth) {
  start(2);
  set_score_limit(10);
  game_settings.level = game_settings.level_choice = 5;
  players[1].player_kills = 12;
  players[1].self_kills = 3;
  run_game_tic();
  EXPECT_EQ(frag_limit_winner, -1);
  EXPECT_EQ(players[0].flow_flags, 0);
  players[1].player_kills = 13;
  run_game_tic();
  EXPECT_EQ(frag_limit_winner, 1);
  EXPECT_EQ(players[0].flow_flags, FLOW_LEVEL_DONE);
  EXPECT_EQ(players[1].flow_flags, FLOW_LEVEL_DONE);
  EXPECT_EQ(game_settings.level, 0);
  EXPECT_EQ(game_settings.level_choice, 0);
}

TEST_F(GameTick, NoScoreLimitInACooperativeGame) {
  start(2);
  set_score_limit(1);
  game_settings.game_mode = 1;
  players[1].player_kills = 5;
  run_game_tic();
  EXPECT_EQ(frag_limit_winner, -1);
}

TEST_F(GameTick, APlayerWhoLeavesIsUnlinkedAndAnnounced) {
  start(3);
  viewed_player = 2;
  std::strcpy(game_settings.player_names[2], "CLARA");
  press(2, 0, BUTTON_QUIT);
  supply(1);
  run_game_tic();
  EXPECT_EQ(connection_list[0], 2);
  EXPECT_EQ(next_player_in_chain(1), -1);
  EXPECT_EQ(game_settings.player_count, 2);
  EXPECT_EQ(viewed_player, 0) << "the last of the chain left: the view goes to its head";
  EXPECT_STREQ(message_lines[0], "CLARA is history!");
  EXPECT_EQ(message_timers[0], MESSAGE_LINE_TICKS);
  EXPECT_EQ(players[2].tint_amount, 48);
}

TEST_F(GameTick, TheViewMovesOnToTheNextPlayer) {
  start(3);
  viewed_player = 1;
  press(1, 0, BUTTON_QUIT);
  supply(1);
  run_game_tic();
  EXPECT_EQ(viewed_player, 2);
  EXPECT_EQ(next_player_in_chain(0), 2);
}

TEST_F(GameTick, EveryEighthTickLeavesASyncByte) {
  start(2);
  players[0].x = 100;
  players[1].y = 20;
  players[1].yaw = -1;  // taken unsigned: 65535
  supply(8);
  for (int32_t i = 0; i < 6; ++i) run_game_tic();
  EXPECT_EQ(sync_ring_head[0], 0);
  // The byte is taken before this tick's random draw.
  uint32_t state = random_state;
  run_game_tic();
  ASSERT_EQ(sync_ring_head[0], 1);
  uint32_t expected = state + 100 + 20 + 65535;
  EXPECT_EQ(sync_ring[0][0], static_cast<uint8_t>(expected));
  run_game_tic();
  EXPECT_EQ(sync_ring_head[0], 1);
}

TEST_F(GameTick, NoSyncBytesAlone) {
  supply(8);
  for (int32_t i = 0; i < 8; ++i) run_game_tic();
  EXPECT_EQ(sync_ring_head[0], 0);
}

// A request is seen by the tick after the one that took it from the ring.
TEST_F(GameTick, ASaveRequestIsAnnouncedToTheLocalPlayer) {
  start(2);
  testsupport::TempDir dir;
  testsupport::ScopedCwd here(dir.path());
  // The save's block coder borrows its memory from the cache.
  static std::vector<uint8_t> cache(1 << 20);
  if (cachesize == 0) cache_init(cache.data(), static_cast<int32_t>(cache.size()));
  others_ready(2);  // before and after the save
  std::strcpy(game_settings.player_names[1], "BORIS");
  press(1, 0, BUTTON_SAVE_REQUEST | BUTTON_SAVE_FLAG | (3u << BUTTON_SLOT_SHIFT));
  supply(2);
  run_game_tic();
  EXPECT_EQ(save_request.player, 0);
  EXPECT_EQ(run_game_tic(), 0);
  EXPECT_EQ(save_request.slot, 3);
  EXPECT_EQ(save_request.save, 1);
  EXPECT_EQ(save_request.player, 1);
  EXPECT_EQ(save_request.state, 0);
  EXPECT_EQ(std::string(quote_texts[122]), "BORIS SAVED A MULTIPLAYER GAME");
  EXPECT_EQ(players[0].quote_number, 122);
  // Player 1 asked for slot 3: this machine keeps its copy under his name.
  EXPECT_TRUE(testsupport::file_exists("gameD_01.sav"));
}

TEST_F(GameTick, AFailedLoadLetsTheTickGoOn) {
  start(2);
  others_ready(1, READY_NOTE_LOAD_FAILED);  // the file is missing there too
  press(0, 0, BUTTON_SAVE_REQUEST | (2u << BUTTON_SLOT_SHIFT));
  supply(2);
  run_game_tic();
  EXPECT_EQ(run_game_tic(), 0);
  EXPECT_EQ(save_request.save, 0);
  EXPECT_EQ(save_request.slot, 2);
  EXPECT_EQ(tics_run, 2);
}

TEST_F(GameTick, ASlotBeyondTheTenIsNoRequest) {
  start(2);
  press(1, 0, BUTTON_SAVE_REQUEST | BUTTON_SAVE_FLAG | (12u << BUTTON_SLOT_SHIFT));
  supply(2);
  run_game_tic();
  run_game_tic();
  EXPECT_EQ(save_request.player, 0);
  EXPECT_EQ(save_request.slot, 0);
}

// The input's four slot bits can name 0..15: the ten slots are taken (a
// load that failed everywhere here), the six beyond are no request and the
// tick goes on.
TEST_F(GameTick, OnlyTheTenSlotsOfTheInputBitsAreRequests) {
  for (uint32_t slot : {0u, 9u, 10u, 11u, 15u}) {
    SCOPED_TRACE(slot);
    start(2);
    save_request = {};
    if (slot <= 9) others_ready(1, READY_NOTE_LOAD_FAILED);
    press(1, 0, BUTTON_SAVE_REQUEST | (slot << BUTTON_SLOT_SHIFT));
    supply(2);
    run_game_tic();
    EXPECT_EQ(run_game_tic(), 0);
    EXPECT_EQ(tics_run, 2);
    EXPECT_EQ(save_request.state, 0);
    EXPECT_EQ(save_request.slot, slot <= 9 ? slot : 0u);
    EXPECT_EQ(save_request.player, slot <= 9 ? 1 : 0);
  }
}

}  // namespace
