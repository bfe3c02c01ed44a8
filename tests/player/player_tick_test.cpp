// The player's tick around the level's end, and the weapon keys of his
// special keys.
#include "player_fixture.h"
#include "player/frags.h"

namespace tolmar {
namespace {

using PlayerTick = PlayerFixture;

// A timer of 3 outlasts the first tick and runs out in the second, so the level may end only then.
// Level 10 is the last: with nothing pending it wraps to 0, while a pending return of 6 takes
// precedence over the wrap. Either way secret_exit_taken ends at 0.
TEST_F(PlayerTick, TheExitSoundEndsTheLevelAndWrapsPastTheLast) {
  struct Case {
    int16_t level, pending_return, next;
  };
  for (Case c : {Case{3, 0, 4}, Case{10, 0, 0}, Case{10, 6, 6}}) {
    build(-32768);
    start_player_chain(1);
    game_settings.level = c.level;
    game_settings.secret_exit_taken = c.pending_return;
    PlayerState& p = players[0];
    p.exit_sound = -1;
    p.exit_sound_timer = 3;
    player_tick(0);
    EXPECT_EQ(p.flow_flags, 0) << c.level;
    player_tick(0);
    EXPECT_EQ(p.flow_flags, FLOW_LEVEL_DONE) << c.level;
    EXPECT_EQ(game_settings.level, c.next) << c.level;
    EXPECT_EQ(game_settings.secret_exit_taken, 0) << c.level;
  }
}

TEST_F(PlayerTick, TheExitButtonsHandEndsTheLevelAfterItsLastFrame) {
  start_player_chain(1);
  game_settings.level = 10;
  PlayerState& p = players[0];
  p.exit_count = 1;
  int32_t ticks = 0;
  // The cap of 100 ticks keeps a sequence that never finishes from hanging the test; it then fails
  // on the count below.
  while (p.flow_flags == 0 && ticks < 100) {
    player_tick(0);
    ++ticks;
  }
  EXPECT_EQ(ticks, 42);
  EXPECT_EQ(game_settings.level, 0);
  EXPECT_EQ(game_settings.level_choice, 0);
  EXPECT_EQ(p.exit_count, 0);
}

// The request sits in the buttons from bit 8 up and counts from one, so 5 wants weapon 4 and 12
// wants weapon 11. wanted_weapon starts at 7 to show that 13 and 15 write -1 and do not just leave
// the old wish standing.
TEST_F(PlayerTick, AWeaponRequestBeyondNextWeaponNamesNone) {
  struct Case {
    uint32_t request;
    int16_t wanted;
  };
  for (Case c : {Case{5, 4}, Case{12, 11}, Case{13, -1}, Case{15, -1}}) {
    PlayerState& p = players[0];
    p.weapon_frame = 3;
    p.wanted_weapon = 7;
    p.special_key_latch = 0;
    current_inputs[0].buttons = c.request << 8;
    player_special_keys(0);
    EXPECT_EQ(p.wanted_weapon, c.wanted) << c.request;
  }
}

// The frag table has a row and a column per player: an attacker number from
// outside 0..15 (a stale or foreign owner) counts nothing anywhere.
TEST_F(PlayerTick, AFragCountsOnlyForAnAttackerOfTheTable) {
  struct Case {
    int16_t attacker;
    bool counted;
  };
  // Attacker 15 counts although only two players are in the game: the limit is the table's size,
  // not player_count.
  for (Case c : {Case{2, true}, Case{15, true}, Case{16, false}, Case{-1, false}, Case{300, false},
                 Case{-32768, false}}) {
    SCOPED_TRACE(c.attacker);
    build(-32768);
    std::memset(frag_table, 0, sizeof frag_table);
    game_settings.player_count = 2;
    start_player_chain(2);
    PlayerState& p = players[0];
    p.last_attacker = c.attacker;
    sprites[p.sprite].extra = 0;
    player_tick(0);
    ASSERT_TRUE(player_is_dead(p));
    // Summing the whole table and every player's kills also catches a count that lands in the
    // wrong place.
    int32_t frags = 0, kills = 0;
    for (const auto& row : frag_table)
      for (int16_t f : row) frags += f;
    for (const PlayerState& q : players) kills += q.player_kills;
    EXPECT_EQ(frags, c.counted ? 1 : 0);
    EXPECT_EQ(kills, c.counted ? 1 : 0);
    if (c.counted) {
      EXPECT_EQ(frag_table[c.attacker][0], 1);
    }
    EXPECT_EQ(p.last_attacker, 0) << "the next death is his own until someone hits him";
  }
}

}  // namespace
}  // namespace tolmar
