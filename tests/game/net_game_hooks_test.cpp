// What the network layer's game slots reach once the game installed them:
// the player set of a starting network game and the departure's quick exit,
// in the game's own globals.
#include "game/net_game_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "actors/game_settings.h"
#include "game/game_session.h"
#include "net/net_hooks.h"
#include "net/packet.h"

namespace tolmar {
namespace {

class NetGameSlots : public testing::Test {
 protected:
  void SetUp() override {
    // Leftovers that a missing write would leave in place.
    std::fill(std::begin(connection_list), std::end(connection_list), int16_t{9});
    first_player = 9;
    local_player = 9;
    quick_exit = 0;
  }
  void TearDown() override {
    install_net_game_hooks({});
    start_player_chain(1);
    local_player = 0;
    quick_exit = 0;
  }
  static std::vector<int16_t> chain() { return {std::begin(connection_list), std::end(connection_list)}; }
};

TEST_F(NetGameSlots, ThePlayerSetOfAStartingGameReachesTheGame) {
  install_net_game_slots();
  struct Case {
    uint8_t count, own;
    std::vector<int16_t> list;
  };
  const std::vector<int16_t> none(16, -1);
  std::vector<int16_t> three = {3, 1, 2};
  three.resize(17, -1);
  std::vector<int16_t> eight = {8, 1, 2, 3, 4, 5, 6, 7};
  eight.resize(17, -1);
  for (const Case& c : {Case{3, 2, three}, Case{8, 7, eight}}) {
    SetUp();
    net_game_hooks().set_players(build_player_set(c.count, c.own));
    EXPECT_EQ(chain(), c.list) << int(c.count);
    EXPECT_EQ(first_player, 0);
    EXPECT_EQ(local_player, c.own);
    EXPECT_EQ(next_player_in_chain(first_player), c.count > 1 ? 1 : -1);
  }
  // With no network game the start makes a set of one: this machine alone.
  SetUp();
  net_game_started();
  std::vector<int16_t> alone = {1};
  alone.insert(alone.end(), none.begin(), none.end());
  EXPECT_EQ(chain(), alone);
  EXPECT_EQ(first_player, 0);
  EXPECT_EQ(local_player, 0);
}

TEST_F(NetGameSlots, TheDepartureSetsQuickExit) {
  install_net_game_slots();
  ASSERT_NE(net_game_hooks().set_quick_exit, nullptr);
  net_game_hooks().set_quick_exit();
  EXPECT_EQ(quick_exit, 1);
}

// Outside the frame loop no tick is wanted: the network layer reads no wait.
TEST_F(NetGameSlots, TheFrameLoopsWaitForATickReachesTheWaitingNotice) {
  install_net_game_slots();
  ASSERT_NE(net_game_hooks().tick_wait_ms, nullptr);
  EXPECT_EQ(net_game_hooks().tick_wait_ms(), 0u);
}

}  // namespace
}  // namespace tolmar
