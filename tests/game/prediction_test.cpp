// The local player's prediction in a game of two on the sector test map,
// worked through the real game tick as the frame loop works it: the local
// input runs a tick ahead of the other machine's, the copy is predicted up
// to it, and every real tick checks the copy. And the frame's comparison of
// the machines' sync bytes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_text.h"
#include "map_walk_fixture.h"
#include "player/player_prediction.h"
#include "player/sector_anims.h"
#include "view/screen_calls.h"

namespace {

using namespace tolmar;

constexpr uint32_t AIM_UP = 1u << 3;
constexpr uint32_t RUN = 1u << 5;
constexpr uint32_t LOOK_UP = 1u << 13;
constexpr uint32_t LOOK_DOWN = 1u << 14;

class PredictionWalk : public walk::MapWalk {
 protected:
  void SetUp() override {
    start(2);
    enter("TSDOORS.MAP");
    stand(4096, 2048, 0);
    reset_player_prediction();
    prediction_replays = 0;
  }
  // One frame: the local row of the next tick is in at once, the copy runs
  // up to it, then the other machine's row arrives and the real tick runs.
  void frame(const InputRecord& local) {
    const int32_t t = tics_run;
    input_ring[input_ring_row(t + 1)][0] = local;
    input_ring_end[0] = t + 2;
    while (predicted_tics < input_ring_end[0]) predict_local_player();
    input_ring_end[1] = t + 1;
    run_game_tic();
  }
  void frames(const InputRecord& local, int32_t n) {
    for (int32_t i = 0; i < n; ++i) frame(local);
  }
  static InputRecord buttons(uint32_t b) {
    InputRecord r{};
    r.buttons = b;
    return r;
  }
};

TEST_F(PredictionWalk, WalkingStraightReplaysNothing) {
  InputRecord forward{};
  forward.move_x = 2048;
  const int32_t start_x = players[0].x;
  frames(forward, 40);
  frames(InputRecord{}, 20);
  EXPECT_GT(players[0].x - start_x, 2000);
  EXPECT_EQ(prediction_replays, 0);
  // The copy stands a tick ahead, where the real player will be.
  EXPECT_EQ(predicted_tics, tics_run + 1);
  EXPECT_EQ(predicted_state.x, players[0].x);
  EXPECT_EQ(predicted_state.sector, players[0].current_sector);
}

TEST_F(PredictionWalk, TurningAndJumpingReplayNothing) {
  InputRecord turning{};
  turning.move_x = 1500;
  turning.move_y = 700;
  turning.turn = 9;
  turning.buttons = 1u << 0;  // jump
  frames(turning, 50);
  EXPECT_EQ(prediction_replays, 0);
  EXPECT_NE(players[0].yaw, 0);
  EXPECT_EQ(predicted_yaw_history[(tics_run - 1) & 255], players[0].yaw);
  EXPECT_EQ(predicted_state.yaw, (players[0].yaw + 18) & 2047);
}

// The copy looks up and down by the aiming step, so each tick of looking
// is replayed from the real pitch; aiming and the return to level agree.
TEST_F(PredictionWalk, LookingUpAndDownReplaysEachTickOfIt) {
  struct Case {
    uint32_t held;
    int32_t ticks;
    int32_t replays;
  };
  const Case cases[] = {{LOOK_UP, 8, 8}, {LOOK_DOWN | RUN, 5, 5}, {AIM_UP, 8, 0}, {AIM_UP | RUN, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    prediction_replays = 0;
    frames(buttons(c.held), c.ticks);
    frames(InputRecord{}, 20);
    EXPECT_EQ(prediction_replays, c.replays);
    EXPECT_EQ(predicted_state.pitch, players[0].pitch);
  }
}

TEST_F(PredictionWalk, AMismatchStartsTheCopyAgainFromTheNextTick) {
  frames(InputRecord{}, 3);
  // Something the copy cannot know moves the player during the next tick.
  const int32_t t = tics_run;
  input_ring[input_ring_row(t + 1)][0] = InputRecord{};
  input_ring[input_ring_row(t + 2)][0] = InputRecord{};
  input_ring_end[0] = t + 3;
  while (predicted_tics < input_ring_end[0]) predict_local_player();
  players[0].x += 64;
  input_ring_end[1] = t + 1;
  run_game_tic();
  EXPECT_EQ(prediction_replays, 1);
  EXPECT_EQ(predicted_tics, t + 3);
  EXPECT_EQ(predicted_x_history[(t + 2) & 255], players[0].x);
  EXPECT_EQ(predicted_state.x, players[0].x);
  frame(InputRecord{});
  EXPECT_EQ(prediction_replays, 1);
}

// The lift carries the real player and the copy along with him: only the
// tick after the lift stops, predicted before its last step, is replayed
// (without the carry every tick of the ride would be).
TEST_F(PredictionWalk, RidingTheLiftReplaysOnlyItsStop) {
  set_sector_hooks({nullptr, &carry_predicted_player});
  stand(13800, 1024, 0);
  reset_player_prediction();
  const int32_t floor = sectors[players[0].current_sector].floor_height;
  frames(buttons(walk::OPEN), 1);
  frames(InputRecord{}, 80);
  set_sector_hooks({});
  EXPECT_LT(sectors[players[0].current_sector].floor_height, floor - 4096);
  EXPECT_EQ(prediction_replays, 1);
  EXPECT_EQ(predicted_state.z, players[0].z);
}

TEST_F(PredictionWalk, PredictionLeavesTheWorldAsItWas) {
  InputRecord forward{};
  forward.move_x = 2048;
  forward.buttons = LOOK_UP;
  const PlayerState before = players[0];
  const SpriteRecord sprite = sprites[before.sprite];
  const uint32_t random = random_state;
  input_ring_end[0] = 30;
  for (int32_t t = 0; t < 30; ++t) input_ring[input_ring_row(t)][0] = forward;
  while (predicted_tics < input_ring_end[0]) predict_local_player();
  EXPECT_GT(predicted_state.x - before.x, 2000);
  EXPECT_EQ(std::memcmp(&players[0], &before, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&sprites[before.sprite], &sprite, sizeof sprite), 0);
  EXPECT_EQ(random_state, random);
  EXPECT_EQ(predicted_x_history[29], predicted_state.x);
}

// The comparison of the sync bytes, with the warning a recorder sees.
class SyncCheck : public TickFixture {
 protected:
  void SetUp() override {
    start(2);
    set_screen_calls({&record_tile, &record_text, &record_line});
    texts.clear();
  }
  void TearDown() override {
    set_screen_calls({});
    TickFixture::TearDown();
  }
  static void record_tile(int32_t, int32_t, int32_t, int16_t, int16_t, int8_t, uint8_t, uint8_t, int32_t, int32_t,
                          int32_t, int32_t) {}
  static void record_line(int32_t, int32_t, int32_t, int32_t, int32_t) {}
  static void record_text(int32_t x, int32_t y, int32_t colour, int16_t, const char* text, EngineFont) {
    texts.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(colour) + " " + text);
  }
  static void send(int16_t player, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) sync_ring[player][sync_ring_head[player]++ & 255] = b;
  }
  static inline std::vector<std::string> texts;
};

TEST_F(SyncCheck, ADifferenceIsShownUntilALaterBatchMatches) {
  send(0, {1, 2, 3});
  send(1, {1, 9, 3});
  compare_sync_bytes();
  EXPECT_EQ(out_of_sync, 1);
  EXPECT_EQ(sync_ring_tail, 3);
  const std::vector<std::string> warning = {"4,130,31 Out Of Sync - Please restart game",
                                            "4,138,31 RUN TLMRHELP.EXE for information."};
  EXPECT_EQ(texts, warning);
  // Nothing new from one machine: the warning stays.
  texts.clear();
  send(0, {4});
  compare_sync_bytes();
  EXPECT_EQ(out_of_sync, 1);
  EXPECT_EQ(texts, warning);
  texts.clear();
  send(1, {4});
  compare_sync_bytes();
  EXPECT_EQ(out_of_sync, 0);
  EXPECT_EQ(sync_ring_tail, 4);
  EXPECT_TRUE(texts.empty());
}

// The local machine's sync bytes from real ticks, against those of a machine
// whose generator was disturbed at one tick.
TEST_F(SyncCheck, ADisturbedMachineIsReportedOutOfSync) {
  auto bytes_of_ticks = [&](int32_t disturbed_at) {
    start(2);
    random_state = 17;
    supply(40);
    while (tics_run < 40) {
      if (tics_run == disturbed_at) random_state ^= 0x5Au;
      run_game_tic();
    }
    return std::vector<uint8_t>(sync_ring[0], sync_ring[0] + sync_ring_head[0]);
  };
  const std::vector<uint8_t> steady = bytes_of_ticks(-1);
  const std::vector<uint8_t> disturbed = bytes_of_ticks(20);
  ASSERT_EQ(steady.size(), 5u);
  EXPECT_EQ(steady, bytes_of_ticks(-1));
  start(2);
  for (uint8_t b : disturbed) send(0, {b});
  for (uint8_t b : steady) send(1, {b});
  compare_sync_bytes();
  EXPECT_EQ(out_of_sync, 1);
  // The bytes up to the disturbed tick agree.
  EXPECT_TRUE(std::equal(steady.begin(), steady.begin() + 2, disturbed.begin()));
  EXPECT_FALSE(std::equal(steady.begin(), steady.end(), disturbed.begin()));
}

TEST_F(SyncCheck, AGameOfOneNeitherPredictsNorComparesNorWarns) {
  start(1);
  prediction_replays = 0;
  supply(10);
  for (int32_t t = 0; t < 10; ++t) run_game_tic();
  EXPECT_EQ(predicted_tics, 0);
  EXPECT_EQ(prediction_replays, 0);
  EXPECT_EQ(sync_ring_head[0], 0);
}

TEST_F(SyncCheck, AGameOfOneNeitherComparesNorWarns) {
  start(1);
  out_of_sync = 1;
  send(0, {1, 2});
  compare_sync_bytes();
  EXPECT_EQ(out_of_sync, 0);
  EXPECT_EQ(sync_ring_tail, 0);
  EXPECT_TRUE(texts.empty());
}

}  // namespace
