// The player chain of the game settings and the player record's helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "actors/game_settings.h"
#include "actors/player_record.h"

using namespace tolmar;

namespace {

// The chain is read by following next_player_in_chain from first_player until it gives a negative
// index. The tests start a chain, unlink players and compare this list with the count kept beside
// it. The walk stops after MAX_PLAYERS + 1 entries, so a looped chain ends too and shows up as one
// too long. The player record tests are separate and go through its saved bytes.
std::vector<int16_t> chain() {
  std::vector<int16_t> out;
  for (int16_t p = first_player; p >= 0 && out.size() <= MAX_PLAYERS; p = next_player_in_chain(p)) out.push_back(p);
  return out;
}

TEST(PlayerSet, SinglePlayerStart) {
  start_player_chain(1);
  // Slot 0 holds the number of players, and slot 1 + p holds the player after p, with -1 at the
  // end.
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
  // The three refused calls must not have lowered the count.
  EXPECT_EQ(connection_list[0], 2);
  // Removing the head has to move first_player on to the next in the chain.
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
  // The chain now runs 0, 1, 2, 3, 0 and so on. Neither 9 nor 15 is in it, so the search needs a
  // bound of its own to return.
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

// Saved games store the record field by field, little-endian at the
// binding offsets; everything but the screen palette comes back.
TEST(PlayerRecord, SavedFormRoundTrip) {
  PlayerState p{};
  p.x = 0x01020304;
  p.yaw = 0x0506;
  p.ammo[11] = -2;
  p.scream_voice = 0x0A0B0C0D;
  p.flow_flags = FLOW_RESTART;
  p.color_palette = 9;
  p.recenter_count = 7;
  p.weapon_pickups[15] = 4321;
  static const uint8_t palette[1] = {0};
  p.screen_palette = palette;
  uint8_t saved[PLAYER_RECORD_BYTES];
  write_player_record(p, saved);
  // The lowest byte comes first, so 0x01020304 is stored as 4, 3, 2, 1.
  EXPECT_EQ(std::vector<uint8_t>(saved + 532, saved + 536), (std::vector<uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(std::vector<uint8_t>(saved + 644, saved + 646), (std::vector<uint8_t>{6, 5}));
  // -2 is 0xFFFE in two bytes, stored as FE FF.
  EXPECT_EQ(std::vector<uint8_t>(saved + 680, saved + 682), (std::vector<uint8_t>{0xFE, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(saved + 828, saved + 832), (std::vector<uint8_t>{0xD, 0xC, 0xB, 0xA}));
  EXPECT_EQ(saved[832], FLOW_RESTART);
  EXPECT_EQ(saved[907], 9);
  EXPECT_EQ(saved[916], 7);
  // The palette is a pointer, whose address means nothing to a later run, so its eight bytes are
  // saved as zeros.
  EXPECT_EQ(std::vector<uint8_t>(saved + 896, saved + 904), std::vector<uint8_t>(8, 0));
  PlayerState back{};
  // Set to something first, so that the null below proves that reading clears it.
  back.screen_palette = palette;
  read_player_record(saved, back);
  EXPECT_EQ(back.screen_palette, nullptr);
  // The pointer is the one field that does not come back; with it restored by hand, the whole
  // records can be compared byte for byte.
  back.screen_palette = palette;
  EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0);
}

}  // namespace
