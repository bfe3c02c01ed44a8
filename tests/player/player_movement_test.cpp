// A player's tick in a small built world: walking with friction to a dead
// stop, and falls that hurt, kill or do nothing.
#include "player/player_movement.h"

#include "player_fixture.h"

namespace tolmar {
namespace {

using PlayerMovement = PlayerFixture;

TEST_F(PlayerMovement, ForwardHeldThenReleasedComesToADeadStop) {
  current_inputs[0].move_x = 2560;
  run(60);
  PlayerState& p = players[0];
  // Friction balances the push: the speed settles just under push × s × 64
  // × q / (65536 - q).
  EXPECT_GT(p.vel_x, 2560 * 4 * 64);
  EXPECT_EQ(p.vel_y, 0);
  int32_t moved_to = p.x;
  EXPECT_GT(moved_to, 32768 + 1000);
  current_inputs[0].move_x = 0;
  int32_t ticks = 0;
  int32_t last = p.vel_x;
  while (p.vel_x != 0 && ticks < 100) {
    run(1);
    ++ticks;
    EXPECT_LT(p.vel_x, last);
    last = p.vel_x;
  }
  EXPECT_EQ(p.vel_x, 0);
  EXPECT_GT(ticks, 10);
  EXPECT_LT(ticks, 40);
  // Each tick keeps 52224/65536 of the speed, until it drops below 2048.
  int32_t at_rest = p.x;
  run(5);
  EXPECT_EQ(p.x, at_rest);
  EXPECT_EQ(p.vel_x, 0);
}

TEST_F(PlayerMovement, EachTickOfFrictionKeepsItsShareOfTheSpeed) {
  PlayerState& p = players[0];
  p.vel_x = 100000;
  p.vel_y = -50000;
  run(1);
  EXPECT_EQ(p.vel_x, (100000LL * 52224) >> 16);
  EXPECT_EQ(p.vel_y, (-50000LL * 52224) >> 16);
  // Crouching on the floor brakes harder.
  current_inputs[0].buttons = BUTTON_CROUCH;
  int32_t before = p.vel_x;
  run(1);
  EXPECT_EQ(p.vel_x, (static_cast<int64_t>(before) * (52224 - 8192)) >> 16);
}

TEST_F(PlayerMovement, ALongFallKillsOnLandingAndAShortOneDoesNot) {
  struct Case {
    int32_t drop;
    bool dies;
    bool hurt;
  };
  for (Case c : {Case{4096, false, false}, Case{60000, false, true}, Case{600000, true, true}}) {
    build(-700000);
    PlayerState& p = players[0];
    p.z = p.prev_z = STANDING_EYE - c.drop;
    p.feet_on_floor = 0;
    sprites[p.sprite].z = p.z + PLAYER_EYE_HEIGHT;
    int32_t ticks = 0;
    while ((p.z < STANDING_EYE - 256 || ticks == 0) && ticks < 400 && sprites[p.sprite].extra > 0) {
      run(1);
      ++ticks;
    }
    int16_t health = sprites[p.sprite].extra;
    EXPECT_LT(ticks, 400) << c.drop;
    EXPECT_EQ(health <= 0, c.dies) << c.drop << " health " << health;
    EXPECT_EQ(health < 100, c.hurt) << c.drop << " health " << health;
    // A deadly fall kills outright, whatever the health: the body is gone.
    EXPECT_EQ((sprites[p.sprite].cstat & 0x8000) != 0, c.dies) << c.drop;
    if (c.hurt && !c.dies) {
      EXPECT_GE(health, 100 - 62) << c.drop;
      EXPECT_EQ(p.tint_amount, 32) << c.drop;
    }
  }
}

}  // namespace
}  // namespace tolmar
