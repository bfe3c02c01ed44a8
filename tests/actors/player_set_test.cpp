// The player chain of the game settings and the player record's helpers.
#include <gtest/gtest.h>

#include <vector>

#include "actors/game_settings.h"
#include "actors/player_record.h"

using namespace tolmar;

namespace {

std::vector<int16_t> chain() {
  std::vector<int16_t> out;
  for (int16_t p = first_player; p >= 0 && out.size() <= MAX_PLAYERS; p = next_player_in_chain(p)) out.push_back(p);
  return out;
}

TEST(PlayerSet, SinglePlayerStart) {
  start_player_chain(1);
  EXPECT_EQ(connection_list[0], 1);
  EXPECT_EQ(first_player, 0);
  EXPECT_EQ(connection_list[1], -1);
  EXPECT_EQ(chain(), (std::vector<int16_t>{0}));
}

TEST(PlayerSet, LeavingKeepsTheOrderAndTheCount) {
  start_player_chain(3);
  EXPECT_EQ(chain(), (std::vector<int16_t>{0, 1, 2}));
  EXPECT_TRUE(unlink_player(1));
  EXPECT_EQ(chain(), (std::vector<int16_t>{0, 2}));
  EXPECT_EQ(connection_list[0], 2);
  EXPECT_FALSE(unlink_player(1)) << "not in the chain any more";
  EXPECT_FALSE(unlink_player(16));
  EXPECT_FALSE(unlink_player(-1));
  EXPECT_EQ(connection_list[0], 2);
  EXPECT_TRUE(unlink_player(0));
  EXPECT_EQ(first_player, 2);
  EXPECT_EQ(chain(), (std::vector<int16_t>{2}));
  EXPECT_EQ(connection_list[0], 1);
}

TEST(PlayerSet, CountsOutsideTheTableAreClamped) {
  start_player_chain(0);
  EXPECT_EQ(chain().size(), 1u);
  start_player_chain(40);
  EXPECT_EQ(chain().size(), 16u);
  EXPECT_EQ(connection_list[0], 16);
}

TEST(PlayerSet, ADamagedChainEndsTheSearch) {
  start_player_chain(4);
  connection_list[1 + 3] = 0;  // a loop back to the head
  EXPECT_FALSE(unlink_player(9));
  EXPECT_FALSE(unlink_player(15));
}

TEST(PlayerRecord, DeathIsTheDyingAngle) {
  PlayerState p{};
  EXPECT_FALSE(player_is_dead(p));
  p.death_angle = 1024 + 7;
  EXPECT_TRUE(player_is_dead(p));
}

}  // namespace
