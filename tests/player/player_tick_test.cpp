// The player's tick around the level's end, and the weapon keys of his
// special keys.
#include "player_fixture.h"

namespace tolmar {
namespace {

using PlayerTick = PlayerFixture;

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
  while (p.flow_flags == 0 && ticks < 100) {
    player_tick(0);
    ++ticks;
  }
  EXPECT_EQ(ticks, 42);
  EXPECT_EQ(game_settings.level, 0);
  EXPECT_EQ(game_settings.level_choice, 0);
  EXPECT_EQ(p.exit_count, 0);
}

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

}  // namespace
}  // namespace tolmar
