// The nearest other player, the first player in a sector, the point
// distance estimate.
#include "actors/movement.h"
#include "effector_fixture.h"

namespace {

using namespace tolmar;
using effectortest::EffectorTest;

using NearestPlayer = EffectorTest;

TEST_F(NearestPlayer, TheNearestOtherLivingPlayerByHisStartOfTickPlace) {
  int16_t room = box(0, 0, 65536, 65536, -65536, 0);
  start_player_chain(4);
  // The players stand at x 1000, 2000, 3000 and 4000, so player 0 has the others 1000, 2000 and
  // 3000 away until the next lines change that.
  for (int16_t n = 0; n < 4; ++n) add_player(n, 1000 * (n + 1), 1000, -PLAYER_EYE_HEIGHT, room);
  players[1].prev_x = 9000;  // where he stood when the tick began
  // Player 2 is dead and player 1 counts as 8000 away, which leaves player 3 at 3000.
  sprites[players[2].sprite].extra = 0;
  int32_t d = 0;
  EXPECT_EQ(nearest_other_player(0, &d), 3);
  EXPECT_EQ(d, 3000);
  // The height difference of 320 adds 320 / 16 = 20.
  players[3].prev_z = players[0].z + 320;
  EXPECT_EQ(nearest_other_player(0, &d), 3);
  EXPECT_EQ(d, 3020) << "height counts a sixteenth";
  players[1].prev_x = 1000 + 3020;
  EXPECT_EQ(nearest_other_player(0, &d), 1) << "the first of equals";
  for (int16_t n : {1, 3}) sprites[players[n].sprite].extra = 0;
  EXPECT_EQ(nearest_other_player(0, &d), 0);
  // Index 0 alone does not say that nobody was found; the distance does.
  EXPECT_EQ(d, 0x7FFFFFFF);
}

TEST_F(NearestPlayer, TheFirstPlayerOfTheChainInASector) {
  int16_t west = box(0, 0, 1024, 1024, -8192, 0);
  int16_t east = box(1024, 0, 2048, 1024, -8192, 0);
  start_player_chain(3);
  add_player(0, 500, 500, -PLAYER_EYE_HEIGHT, west);
  add_player(1, 1500, 500, -PLAYER_EYE_HEIGHT, east);
  add_player(2, 1600, 500, -PLAYER_EYE_HEIGHT, east);
  // Players 1 and 2 are both in the east room, and the one earlier in the chain is returned.
  EXPECT_EQ(first_player_in_sector(east), 1);
  EXPECT_EQ(first_player_in_sector(west), 0);
  int16_t empty = box(3000, 0, 4000, 1000, -8192, 0);
  EXPECT_EQ(first_player_in_sector(empty), -1);
}

TEST_F(NearestPlayer, ThePointEstimateIsOneMoreThanTheTwoDimensionalOne) {
  EXPECT_EQ(point_distance_estimate(0, 0, 0, 0), 1);
  EXPECT_EQ(point_distance_estimate(1000, 0, 0, 0), 1000 - 31 - 7 + 1);
  // The longer side gives 1000 - 31 - 7 = 962. The shorter adds three eighths, 375, and three
  // 128ths, 23, and with the final one the sum is 1361.
  EXPECT_EQ(point_distance_estimate(0, 0, 1000, 1000), 1000 - 31 - 7 + 375 + 23 + 1);
}

}  // namespace
