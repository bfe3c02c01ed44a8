// The input sampler of a network game (without a session, nothing leaves):
// where it stops so that no row not yet run is overwritten, here or at the
// others.
#include "game/input_sampling.h"

#include <gtest/gtest.h>

#include "engine/game_clock.h"
#include "game/input_coding.h"
#include "game/messages.h"
#include "tick_fixture.h"

namespace tolmar {
namespace {

class InputSampling : public TickFixture {
 protected:
  void SetUp() override {
    start(2);
    tics_per_packet = 1;
    input_enabled = 1;
    last_tic_clock = 0;
    game_clock = 0;
  }
  void TearDown() override {
    input_enabled = 0;
    game_clock = 0;
    TickFixture::TearDown();
  }

  // `samples` clock steps, one sample due at each.
  static void sample(int32_t samples) {
    for (int32_t i = 0; i < samples; ++i) {
      game_clock += 4;
      sample_and_send_input();
    }
  }
};

TEST_F(InputSampling, SamplingStopsWhileAPlayerIsFarBehind) {
  // The other player 200 rows behind still lets it sample; 201 does not.
  input_ring_end[0] = 203;
  tics_run = 200;
  input_ring_end[1] = 3;
  sample(1);
  EXPECT_EQ(input_ring_end[0], 204);
  sample(3);
  EXPECT_EQ(input_ring_end[0], 204);
}

TEST_F(InputSampling, AMachineHeldUpStopsSamplingBeforeItsRingFillsWithRowsNotRun) {
  input_ring_end[1] = 1000;
  sample(300);
  int32_t ahead = input_ring_end[0] - tics_run;
  EXPECT_GT(ahead, 8);
  // The other machines are at most 200 rows ahead of this one's ring end:
  // their rows must still fit in front of the ticks run here.
  EXPECT_LE(ahead + 200 + 4, INPUT_RING_SIZE);
  tics_run = 10;
  sample(20);
  EXPECT_EQ(input_ring_end[0] - tics_run, ahead);
}

TEST(InputCoding, OnlyTheFieldsThatChangedTravel) {
  InputRecord before{};
  InputRecord now{};
  now.buttons = 1u << 26;
  EXPECT_EQ(delta_flags(now, before), 64);
  EXPECT_EQ(delta_length(64), 1u);
  now = {};
  now.move_x = -2;
  now.look = 3;
  uint8_t flags = delta_flags(now, before);
  EXPECT_EQ(flags, DELTA_MOVE_X | DELTA_LOOK);
  uint8_t bytes[11];
  uint8_t* end = write_delta_fields(flags, now, bytes);
  ASSERT_EQ(end - bytes, 3);
  EXPECT_EQ(bytes[0], 0xFE);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 3);
  InputRecord back{};
  back.turn = 9;
  EXPECT_EQ(read_delta_fields(flags, bytes, 3, back), 3u);
  EXPECT_EQ(back.move_x, -2);
  EXPECT_EQ(back.look, 3);
  EXPECT_EQ(back.turn, 9);
  // Fields that do not fit keep their values.
  InputRecord short_read{};
  EXPECT_EQ(read_delta_fields(flags, bytes, 1, short_read), 0u);
  EXPECT_EQ(short_read.move_x, 0);
}

}  // namespace
}  // namespace tolmar
