// The computer player's choices: its tables, the fight at a preferred
// distance, the stuck count, the pick-ups and the path search, in small
// worlds built straight into the engine's arrays.
#include "player/computer_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "engine/engine_math.h"
#include "engine/world.h"
#include "player/player_internal.h"
#include "test_world.h"

namespace tolmar {
namespace {

constexpr int32_t ROOM = 65536;
constexpr int32_t MIDDLE = ROOM / 2;

class ComputerPlayer : public testing::Test {
 protected:
  void SetUp() override {
    testworld::fill_engine_tables();
    testworld::clear_world();
    std::memset(players, 0, sizeof players);
    game_settings = GameSettings{};
    start_player_chain(2);
    local_player = 0;
    for (int32_t p = 0; p < MAX_PLAYERS; ++p) {
      bot_goal_player[p] = bot_stuck_count[p] = bot_goal_x[p] = bot_goal_y[p] = 0;
      // -1 marks no goal, since 0 is a valid sprite, sector and wall.
      bot_goal_sprite[p] = bot_goal_sector[p] = bot_goal_wall[p] = -1;
    }
    // The computer player draws from a generator of its own; both are seeded so that each test
    // repeats exactly.
    bot_random_state = 1;
    bot_tick = 1;
    random_state = 7;
  }

  static int16_t room() { return testworld::add_sector({{{0, 0}, {ROOM, 0}, {ROOM, ROOM}, {0, ROOM}}}, -32768, 0); }

  // A player standing at (x, y) in the sector, facing the angle, with the pistol.
  static void place(int16_t player, int16_t sector, int32_t x, int32_t y, int16_t angle = 0) {
    PlayerState& p = players[player];
    p.sprite = create_sprite(sector, x, y, 0, PLAYER_PICTURE, 0, 42, 36, angle, 0, 0, 0, STATUS_PLAYERS);
    // The sprite's extra is the player's health, which the pick-up tests lower to make health
    // worth fetching.
    sprites[p.sprite].extra = 100;
    p.x = x, p.y = y, p.z = -PLAYER_EYE_HEIGHT;
    p.current_sector = sector;
    p.yaw = angle;
    p.pitch = 100;
    p.last_health = 100;
    p.weapon = WEAPON_PISTOL;
  }

  static InputRecord build(int16_t player) {
    InputRecord r{};
    // One decision also updates the bot_ arrays for this player, so repeated calls are successive
    // samples rather than the same answer again.
    bot_build_input(player, r);
    return r;
  }
};

TEST_F(ComputerPlayer, FightDistanceComesFromBothWeapons) {
  struct Case {
    int32_t own, target, distance;
  };
  // Weapon 1 shows that the target's weapon counts too: 2560 against 4, but 128 against 5. Numbers
  // outside the twelve weapons, 12 and -1, give -1, as do some pairs of real weapons, such as 0
  // against 1.
  for (Case c : {Case{0, 0, 128}, {0, 1, -1}, {1, 4, 2560}, {1, 5, 128}, {2, 8, 1024}, {4, 7, 2560}, {5, 4, 2048},
                 {6, 9, 128}, {7, 0, 1536}, {8, 3, -1}, {10, 5, 2560}, {11, 11, 128}, {12, 0, -1}, {-1, 0, -1}}) {
    EXPECT_EQ(bot_fight_distance(c.own, c.target), c.distance) << c.own << " against " << c.target;
  }
}

TEST_F(ComputerPlayer, PickupsAreWorthWhatThePlayerLacks) {
  room();
  place(1, 0, 1000, MIDDLE);
  ammo_limit[WEAPON_RPG] = 50;
  max_health = 100;
  PlayerState& p = players[1];
  struct Case {
    int16_t picture;
    std::function<void()> setup;
    int32_t value;
  };
  const Case cases[] = {
      {PISTOL_PICKUP_PICTURE, [] {}, 5},
      {RPG_PICKUP_PICTURE, [] {}, 200},
      {PIPEBOMB_PICTURE, [] {}, 60},
      {RPG_AMMO_PICTURE, [&p] { p.ammo[WEAPON_RPG] = 49; }, 50},
      {RPG_AMMO_PICTURE, [&p] { p.ammo[WEAPON_RPG] = 50; }, 0},
      {SMALL_HEALTH_PICTURE, [&p] { sprites[p.sprite].extra = 100; }, 0},
      {HEALTH_PICTURE, [&p] { sprites[p.sprite].extra = 99; }, 30},
      {SUPER_HEALTH_PICTURE, [&p] { sprites[p.sprite].extra = 99; }, 50},
      {SUPER_HEALTH_PICTURE, [&p] { sprites[p.sprite].extra = 100; }, 0},
      {MEDKIT_PICTURE, [&p] { p.medkit_charge = 99; }, 100},
      {JETPACK_PICTURE, [&p] { p.jetpack_charge = 1600; }, 0},
      {HOLOGRAM_PICTURE, [&p] { p.holo_charge = 2399; }, 30},
      {MULTIPLAYER_PICKUP_PICTURE, [] {}, 1},
      {PLAYER_PICTURE, [] {}, 0},
  };
  for (const Case& c : cases) {
    // The setups act on one player, and their changes stay for the cases that follow. Some cases
    // sit on either side of a limit: with room for 50 rockets, 49 held makes the ammunition worth
    // 50 and 50 held makes it worth 0.
    c.setup();
    EXPECT_EQ(bot_item_value(1, c.picture), c.value) << "picture " << c.picture;
  }
}

// Player 1 with the pistol, 2000 west of player 0 with the pistol.
class Fight : public ComputerPlayer {
 protected:
  void SetUp() override {
    ComputerPlayer::SetUp();
    room();
    place(0, 0, 3000, MIDDLE);
    place(1, 0, 1000, MIDDLE);
  }
};

TEST_F(Fight, KeepsThePreferredDistanceAndAimsAtTheTarget) {
  // Player 1 faces east with the target 2000 ahead, so move_x carries the approach and move_y the
  // sidestep. 976 * 2047 / 2000 is 998.9, and the fraction is dropped.
  InputRecord r = build(1);
  EXPECT_TRUE(r.buttons & BUTTON_FIRE);
  EXPECT_TRUE(r.buttons & BUTTON_MOUSE_AIMING);
  EXPECT_FALSE(r.buttons & BUTTON_QUICK_KICK);
  // Toward the point 1024 short of the target: (3000 - 1024 - 1000) * 2047 / 2000.
  EXPECT_EQ(r.move_x, 998);
  // Round him by the wobble; facing east already, level with him.
  EXPECT_EQ(r.move_y, static_cast<int16_t>((bot_wobble(1, 4) - 8192) >> 3));
  EXPECT_EQ(r.turn, 0);
  EXPECT_EQ(r.look, 0);
  // Still the 7 of SetUp: a decision must leave this state alone.
  EXPECT_EQ(random_state, 7u) << "the simulation's generator is not drawn";
}

TEST_F(Fight, TurnsByHalfTheDifferenceWithinAByte) {
  struct Case {
    int16_t own_angle;
    int8_t turn;
  };
  // The target lies at angle 0 in a circle of 2048. From 2000 the short way is +48, giving 24;
  // from 512 it is -512, whose half of -256 is cut to -127 to fit the signed byte.
  for (Case c : {Case{0, 0}, {100, -50}, {2000, 24}, {512, -127}, {1536, 127}}) {
    sprites[players[1].sprite].ang = c.own_angle;
    EXPECT_EQ(build(1).turn, c.turn) << "facing " << c.own_angle;
  }
}

TEST_F(Fight, AShrunkOrFrozenTargetIsWalkedUpToWithoutFire) {
  struct Case {
    uint8_t yrepeat, remap;
  };
  // The second case puts yrepeat back to 36, so remap alone is tested. There is no distance to
  // keep: 2000 * 2047 / 2000 is the full 2047.
  for (Case c : {Case{20, 0}, {36, 1}}) {
    sprites[players[0].sprite].yrepeat = c.yrepeat;
    sprites[players[0].sprite].remap = c.remap;
    InputRecord r = build(1);
    EXPECT_FALSE(r.buttons & BUTTON_FIRE);
    EXPECT_EQ(r.move_x, 2047);
    EXPECT_EQ(r.move_y, 0);
  }
}

TEST_F(Fight, APlayerAtPointBlankKicks) {
  // Only the sprite moves while players[0].x stays at 3000, so the range is taken from the
  // sprites: 255 from x 1000 kicks, 256 does not.
  sprites[players[0].sprite].x = 1255;
  EXPECT_TRUE(build(1).buttons & BUTTON_QUICK_KICK);
  sprites[players[0].sprite].x = 1256;
  EXPECT_FALSE(build(1).buttons & BUTTON_QUICK_KICK);
}

TEST_F(Fight, TheTripbombIsNeverPlacedButOtherWeaponsAreAskedFor) {
  players[1].weapon = WEAPON_TRIPBOMB;
  std::set<uint32_t> asked;
  for (int32_t i = 0; i < 60; ++i) {
    InputRecord r = build(1);
    EXPECT_FALSE(r.buttons & BUTTON_FIRE);
    // A field of clear bits counts as weapon 0 in the set, so more than four values means real
    // requests for several weapons.
    uint32_t weapon = (r.buttons >> BUTTON_WEAPON_SHIFT) & BUTTON_WEAPON_MASK;
    EXPECT_LT(weapon, 12u);
    asked.insert(weapon);
  }
  EXPECT_GT(asked.size(), 4u);
}

TEST_F(Fight, ARocketIsHeldBackWhenItWouldBurstNearby) {
  players[1].weapon = WEAPON_RPG;
  EXPECT_TRUE(build(1).buttons & BUTTON_FIRE) << "the far wall is out of reach";
  // Facing the east wall 1500 away, the target behind.
  sprites[players[1].sprite].x = ROOM - 1500;
  sprites[players[0].sprite].x = ROOM - 6000;
  sprites[players[1].sprite].ang = 0;
  EXPECT_FALSE(build(1).buttons & BUTTON_FIRE);
}

// Player 1 pressing into the room's east wall; player 0 dead, so nobody to
// fight, and no path within one sector.
class Stuck : public ComputerPlayer {
 protected:
  void SetUp() override {
    ComputerPlayer::SetUp();
    room();
    place(0, 0, 1000, MIDDLE);
    // A nonzero death_angle marks a dead player.
    players[0].death_angle = 1;
    place(1, 0, ROOM - 200, MIDDLE);
    // Positive vel_x is eastward, into the wall 200 away; AFreeMoveClearsTheCount turns it round.
    players[1].vel_x = 400 << 14;
  }
};

TEST_F(Stuck, ThirtyThreeSamplesInARowForgetTheGoals) {
  for (int32_t sample = 1; sample <= 32; ++sample) {
    InputRecord r = build(1);
    EXPECT_EQ(bot_stuck_count[1], sample);
    EXPECT_EQ((r.buttons & BUTTON_OPEN) != 0, sample == 2) << sample;
    EXPECT_EQ((r.buttons & BUTTON_QUICK_KICK) != 0, sample == 17) << sample;
    // Put back after each sample, so that the thirty-third has a goal to forget. That sample sets
    // the count to 0 instead of 33.
    bot_goal_sector[1] = 3;
  }
  bot_goal_x[1] = 5;
  build(1);
  EXPECT_EQ(bot_stuck_count[1], 0);
  EXPECT_EQ(bot_goal_sprite[1], -1);
  EXPECT_EQ(bot_goal_sector[1], -1);
  EXPECT_EQ(bot_goal_wall[1], -1);
}

TEST_F(Stuck, AFreeMoveClearsTheCount) {
  build(1);
  build(1);
  players[1].vel_x = -(400 << 14);
  build(1);
  EXPECT_EQ(bot_stuck_count[1], 0);
}

TEST_F(Stuck, APickupWorthNothingIsNeverChosen) {
  players[1].vel_x = 0;
  // Nothing but the health changes between the two halves: eight decisions at 100 pass the item
  // by, and one at 50 takes it as goal with the item's own position.
  int16_t tonic = create_sprite(0, 40000, MIDDLE, 0, SMALL_HEALTH_PICTURE, 0, 32, 32, 0, 0, 0, 0, 0);
  for (int32_t i = 0; i < 8; ++i) build(1);
  EXPECT_EQ(bot_goal_sprite[1], -1) << "at full health";
  sprites[players[1].sprite].extra = 50;
  build(1);
  EXPECT_EQ(bot_goal_sprite[1], tonic);
  EXPECT_EQ(bot_goal_x[1], 40000);
  EXPECT_EQ(bot_goal_y[1], MIDDLE);
}

// Three rooms in a row, west to east; the target in the last.
TEST_F(ComputerPlayer, ALowOpeningIsPassedOnlyWhenItIsADoor) {
  struct Case {
    int32_t ceiling, floor;
    int16_t lotag;
    bool path;
  };
  // Heights grow downward, so a ceiling of -4096 over floor 0 leaves 4096, which needs a lotag
  // such as 20 or 15 to pass. With the ceiling at -40000 the neighbours' -32768 is the lower one:
  // a floor at -18432 leaves 14336 and passes, at -18433 it leaves 14335 and does not.
  for (Case c : {Case{-32768, 0, 0, true}, {-4096, 0, 0, false}, {-4096, 0, 20, true}, {-4096, 0, 15, true},
                 {-4096, 0, 23, false}, {-40000, -18432, 0, true}, {-40000, -18433, 0, false}}) {
    testworld::clear_world();
    int16_t west = testworld::add_sector({{{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}}, -32768, 0);
    int16_t middle = testworld::add_sector({{{1024, 0}, {2048, 0}, {2048, 1024}, {1024, 1024}}}, c.ceiling, c.floor);
    int16_t east = testworld::add_sector({{{2048, 0}, {3072, 0}, {3072, 1024}, {2048, 1024}}}, -32768, 0);
    testworld::join_portals();
    sectors[middle].lotag = c.lotag;
    place(0, east, 2800, 512);
    players[0].death_angle = 1;
    place(1, west, 512, 512);
    build(1);
    if (!c.path) {
      EXPECT_EQ(bot_goal_sector[1], -1) << c.ceiling << " " << c.floor << " " << c.lotag;
      continue;
    }
    EXPECT_EQ(bot_goal_sector[1], middle);
    int32_t wall = bot_goal_wall[1];
    // Keeps a wall of -1 from being used as an index below.
    ASSERT_GE(wall, sectors[west].first_wall);
    EXPECT_EQ(walls[wall].other_sector, middle);
    // The opening's middle, 64 on through it.
    EXPECT_EQ(bot_goal_x[1], 1088);
    EXPECT_EQ(bot_goal_y[1], 512);
  }
}

TEST_F(ComputerPlayer, ThePathLeadsThroughTheWallFacingTheNextRoom) {
  // The west room opens on two rooms; the target lies beyond the northern one.
  int16_t west = testworld::add_sector({{{0, 0}, {1024, 0}, {1024, 512}, {1024, 1024}, {0, 1024}}}, -32768, 0);
  int16_t south = testworld::add_sector({{{1024, 0}, {4096, 0}, {4096, 512}, {1024, 512}}}, -32768, 0);
  int16_t north = testworld::add_sector({{{1024, 512}, {2048, 512}, {2048, 1024}, {1024, 1024}}}, -32768, 0);
  int16_t beyond = testworld::add_sector({{{2048, 512}, {3072, 512}, {3072, 1024}, {2048, 1024}}}, -32768, 0);
  testworld::join_portals();
  (void)south;
  place(0, beyond, 2800, 800);
  players[0].death_angle = 1;
  // Player 1 stands at y 100, level with the southern opening (y 0 to 512), so choosing the
  // nearest opening would give the wrong room.
  place(1, west, 200, 100);
  build(1);
  EXPECT_EQ(bot_goal_sector[1], north);
  EXPECT_EQ(walls[bot_goal_wall[1]].other_sector, north);
  EXPECT_EQ(walls[bot_goal_wall[1]].y, 512);
}

}  // namespace
}  // namespace tolmar
