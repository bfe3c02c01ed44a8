// What the game hands the platform: the local player's flow flags for the
// gamepads, and the frag and kill switches acting on the real tables.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "game/game_settings.h"
#include "game/platform_hooks.h"
#include "platform/pad.h"
#include "platform/test_hooks.h"
#include "player/player.h"

namespace tolmar {
namespace {

class GamePlatformHooks : public testing::Test {
 protected:
  // TearDown runs this as well, so no player, sprite or sector count set here reaches the next
  // test.
  void SetUp() override {
    for (PlayerState& p : players) p = PlayerState{};
    local_player = 0;
    sector_count = 0;
    reset_sprite_lists();
  }
  void TearDown() override {
    set_test_hook_actions({});
    set_local_flow_flags_source(nullptr);
    SetUp();
  }
};

TEST_F(GamePlatformHooks, FlowFlagsAreThoseOfTheLocalPlayer) {
  players[0].flow_flags = 4;
  players[1].flow_flags = 4 | 1;
  struct Case {
    int16_t local;
    uint8_t flags;
  };
  // An index out of range still has to find a player: -1 reads player 0's flags, 4, and 17 reads
  // player 1's, 4 | 1 = 5.
  for (Case c : {Case{-1, 4}, Case{0, 4}, Case{1, 5}, Case{17, 5}}) {
    local_player = c.local;
    EXPECT_EQ(local_flow_flags(), c.flags) << c.local;
  }
  install_platform_game_hooks();
  local_player = 0;
  // Flag 4 alone counts as in game; with flag 1 beside it, as player 1 has, it does not.
  EXPECT_TRUE(pad_in_game());
  local_player = 1;
  EXPECT_FALSE(pad_in_game());
}

TEST_F(GamePlatformHooks, FragSetsTheKillsOfThePlayerByItsLowBits) {
  set_player_kills_for_test(17, -3);
  EXPECT_EQ(players[1].player_kills, -3);
}

TEST_F(GamePlatformHooks, KillWaitsUntilPlayerZeroHasASprite) {
  // The sprite is good from the start, so the first refusal can only come from the sector count of
  // 0.
  int16_t sprite = allocate_sprite(0, 10);
  ASSERT_GE(sprite, 0);
  sprites[sprite].extra = 100;
  players[0].sprite = sprite;
  EXPECT_FALSE(kill_player_zero_for_test());  // no map loaded
  sector_count = 1;
  players[0].sprite = -1;
  EXPECT_FALSE(kill_player_zero_for_test());
  // Only one sprite was allocated, so its neighbour is free; slot 0 has none below it and takes 1
  // instead.
  players[0].sprite = static_cast<int16_t>(sprite == 0 ? 1 : sprite - 1);  // a free slot
  EXPECT_FALSE(kill_player_zero_for_test());
  players[0].sprite = sprite;
  EXPECT_TRUE(kill_player_zero_for_test());
  EXPECT_EQ(sprites[sprite].extra, 0);
}

}  // namespace
}  // namespace tolmar
