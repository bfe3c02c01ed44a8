// Trains and the turret: sectors that travel from locator to locator,
// carry what rides them, run over players in their way, and (the turret)
// fire while they fly.
#include "effector_fixture.h"

using namespace tolmar;
using namespace effectortest;

namespace {

// Runs the effector mover tick by tick on trains cut out of a long track room, and checks where
// sprite, walls, riders and victims end up. The effector's owner is the locator it heads for,
// register 3 the number of that locator (the turret counts hits there), and register 4 the
// countdown of a stop or the order to start. The speed of engines and cars comes from their
// sector's extra, read anew on each tick, so a test may change it between ticks. Locators have to
// be on the map before the first tick.
class Trains : public effectortest::EffectorTest {
 protected:
  // A long track room (sector 0) with two square holes: the train (sector
  // 1, 1024..2048) and a car (sector 2, 3072..4096), both 1024 high.
  void SetUp() override {
    EffectorTest::SetUp();
    // The holes list their corners the other way round from the outer loop, so each hole wall runs
    // against the wall of the box that fills it, and join_portals can pair them. The track is
    // added first because the tests count on it being sector 0.
    testworld::add_sector({{{0, 0}, {32768, 0}, {32768, 4096}, {0, 4096}},
                           {{1024, 1024}, {1024, 2048}, {2048, 2048}, {2048, 1024}},
                           {{3072, 1024}, {3072, 2048}, {4096, 2048}, {4096, 1024}}},
                          -16384, 0);
    box(1024, 1024, 2048, 2048, -16384, 0);
    box(3072, 1024, 4096, 2048, -16384, 0);
    testworld::join_portals();
    train_wall = sectors[1].first_wall;
  }
  static int16_t locator(int16_t number, int32_t x, int32_t y, int16_t hitag = 0, int32_t z = 0) {
    return map_sprite({0, x, y, z, LOCATOR_PICTURE, number, hitag, 0, 0, 0, 0x8000, LOCATOR_STATUS});
  }
  int32_t train_wall = 0;
};

TEST_F(Trains, AnEngineRunsFromLocatorToLocatorAndBackToTheFirst) {
  sectors[1].extra = 64;
  int16_t l0 = locator(0, 6000, 1536);
  int16_t l1 = locator(1, 12000, 1536);
  int16_t e = effector(1, 1536, 1536, 0, 6);
  // The first tick both picks locator 0 and moves, so speed, sprite and walls have already gone 64
  // to the east.
  ticks(1);
  EXPECT_EQ(sprites[e].owner_sprite, l0);
  EXPECT_EQ(sprites[e].vel_x, 64);
  EXPECT_EQ(sprites[e].x, 1536 + 64);
  EXPECT_EQ(walls[train_wall].x, 1024 + 64);
  EXPECT_TRUE(called("sound 75 " + std::to_string(e))) << "the running sound at full speed";
  // The tick limits of 200 and then 400 in total make a train that never switches fail the checks
  // below rather than hang the test.
  int n = 1;
  while (sprites[e].owner_sprite == l0 && n < 200) ticks(1), ++n;
  EXPECT_EQ(sprites[e].owner_sprite, l1);
  EXPECT_EQ(t(e, 3), 1);
  EXPECT_LT(approx_distance_2d(sprites[l0].x - sprites[e].x, 0) + 1, 1024);
  while (sprites[e].owner_sprite == l1 && n < 400) ticks(1), ++n;
  EXPECT_EQ(sprites[e].owner_sprite, l0) << "after the last locator, the first";
  EXPECT_EQ(t(e, 3), 0);
  EXPECT_EQ(sprites[e].ang, 128) << "turning back an eighth of the half turn at once";
  // Register 2 is the turn applied to the wall offsets. It has to grow with the angle, or the
  // sector would keep its old heading while the sprite turns.
  EXPECT_EQ(t(e, 2), 128);
}

TEST_F(Trains, AnEngineStopsAtAStation) {
  sectors[1].extra = 64;
  locator(0, 2500, 1536, 1);  // odd high tag: a station
  locator(1, 30000, 1536);
  int16_t e = effector(1, 1536, 1536, 0, 6);
  ticks(1);
  // The locator at 2500 is 964 away from the start, already within the 1024 that counts as
  // arrival, so the countdown of 64 begins on the first tick.
  ASSERT_EQ(t(e, 4), 64) << "arrived at once";
  std::vector<int32_t> speeds;
  // These 42 ticks are 8 of slowing, 24 of standing, 8 of starting and 2 at full speed. The speed
  // falls from 48 straight to 0, and jumps from 16 straight to 64.
  for (int i = 0; i < 42; ++i) {
    ticks(1);
    speeds.push_back(sprites[e].vel_x);
  }
  std::vector<int32_t> expected;
  for (int v = 62; v >= 48; v -= 2) expected.push_back(v);  // countdown 64..57: slowing
  for (int i = 0; i < 24; ++i) expected.push_back(0);       // 56..33: standing
  for (int v = 2; v <= 16; v += 2) expected.push_back(v);   // 32..25: starting
  expected.push_back(64);                                    // 24: under way again
  expected.push_back(64);
  EXPECT_EQ(speeds, expected);
}

TEST_F(Trains, CarsPaceTheEngine) {
  struct Case {
    int64_t rest;
    int16_t car_extra;
    int32_t engine_speed;
  };
  // The car is 1920 from the engine by the estimate.
  for (Case c : {Case{1900, 0, 65}, Case{1900, 1, 63}, Case{2000, 0, 63}, Case{2000, 1, 65}, Case{1920, 0, 64},
                 Case{0, 1, 64}}) {
    SetUp();
    sectors[1].extra = 64;
    sectors[2].extra = 64;
    locator(0, 30000, 1536);
    int16_t e = effector(1, 1536, 1536, 0, 6);
    int16_t car = effector(2, 3584, 1536, 0, 14);
    sprites[car].extra = c.car_extra;
    // Register 5 is the distance to be kept. At 1900 the measured 1920 is too far and at 2000 too
    // near; the engine corrects by 1 either way, and the car's extra turns the sense round. A
    // value of 0 means no distance has been taken yet: this tick stores 1920 and changes no speed.
    t(car, 5) = c.rest;
    // The car, first in the walk, stands; then the engine paces it.
    ticks(1);
    EXPECT_EQ(sprites[e].vel_x, c.engine_speed) << c.rest << " " << c.car_extra;
    if (c.rest == 0) EXPECT_EQ(t(car, 5), 1920);
    EXPECT_EQ(sprites[car].vel_x, 64);
  }
}

TEST_F(Trains, CarsCopyTheEnginesCountdown) {
  sectors[1].extra = 64;
  sectors[2].extra = 64;
  locator(0, 30000, 1536);
  int16_t e = effector(1, 1536, 1536, 0, 6);
  int16_t car = effector(2, 3584, 1536, 0, 14);
  t(e, 4) = 50;
  ticks(1);
  // One tick takes the engine's 50 to 49 in the car as well. That lies in the standing part of the
  // countdown, 56 to 33, so the car's speed is 0.
  EXPECT_EQ(t(car, 4), 49);
  EXPECT_EQ(sprites[car].vel_x, 0);
}

TEST_F(Trains, ATrainWithoutLocatorsEndsTheLevel) {
  sectors[1].extra = 64;
  int16_t e = effector(1, 1536, 1536, 0, 6, 4);
  ticks(1);
  ASSERT_EQ(exits().size(), 1u);
  EXPECT_EQ(exits()[0], "Could not find any locators for SE# 6 and 14 with a hitag of 4.\n");
  EXPECT_EQ(sprites[e].x, 1536);
}

TEST_F(Trains, ATrainCarriesItsRidersAndTheirStartSpots) {
  sectors[1].extra = 64;
  locator(0, 30000, 1536);
  int16_t e = effector(1, 1536, 1536, 0, 6);
  // Player, crate and start spots all belong to sector 1, which is what makes them riders. Each
  // moves by the train's own step of 64.
  add_player(0, 1600, 1700, -9728, 1);
  int16_t crate = map_sprite({1, 1700, 1500, 0, 100});
  start_spots[0] = {1500, 1500, 0, 0, 1};
  start_spots[1] = {1500, 1500, 0, 0, 1};
  start_spot_count = 2;
  ticks(1);
  EXPECT_EQ(sprites[e].x, 1600);
  EXPECT_EQ(players[0].x, 1664);
  EXPECT_EQ(players[0].last_x, 1664);
  EXPECT_EQ(players[0].prev_x, 1600) << "alone, the start of the tick stays";
  EXPECT_EQ(sprites[crate].x, 1764);
  // The position at the start of the tick stays behind, so the ride can be drawn as a glide from
  // 1700 to 1764.
  EXPECT_EQ(actor_states[crate].prev_x, 1700);
  EXPECT_EQ(start_spots[0].x, 1564);
  EXPECT_EQ(start_spots[1].x, 1500) << "no player of that spot";
}

TEST_F(Trains, FastTrainsRunOverPlayersAndCrushEnemies) {
  struct Case {
    int16_t speed;
    bool crushed;
  };
  for (Case c : {Case{64, false}, Case{191, false}, Case{192, true}}) {
    SetUp();
    sectors[1].extra = c.speed;
    locator(0, 30000, 1536);
    int16_t e = effector(1, 1536, 1536, 0, 6);
    // He stands 12 beyond the train's front wall at 2048, so even the slowest case, which moves it
    // to 2112, passes over him. The same step reaches the enemy at 2100.
    int16_t own = add_player(0, 2060, 1536, -9728, 0);
    int16_t enemy = map_sprite({0, 2100, 1200, 0, 1680, 0, 0, 0, 0, 0, 0, 1});
    sprites[enemy].extra = 10;
    ticks(1);
    EXPECT_EQ(sprites[own].extra == 0, c.crushed) << c.speed;
    EXPECT_FALSE(alive(enemy)) << "enemies are crushed at any speed";
    EXPECT_EQ(pieces_of(2286), c.crushed ? 72 + 8 : 72) << "thrown apart (and the player)";
    EXPECT_TRUE(called("sound 69 " + std::to_string(e)));
    if (!c.crushed) continue;
    // The body is put at the train's point and into its sector, and the earlier position is set as
    // well, so that the view jumps there instead of sliding.
    EXPECT_EQ(players[0].x, sprites[e].x);
    EXPECT_EQ(players[0].prev_x, sprites[e].x);
    EXPECT_EQ(players[0].current_sector, 1);
    EXPECT_EQ(players[0].tint_amount, 48);
    EXPECT_EQ(sprites[own].cstat & SPRITE_INVISIBLE, SPRITE_INVISIBLE);
  }
}

TEST_F(Trains, NoClipAndInvulnerabilitySpareWhatTheyShould) {
  sectors[1].extra = 256;
  locator(0, 30000, 1536);
  effector(1, 1536, 1536, 0, 6);
  int16_t own = add_player(0, 2100, 1536, -9728, 0);
  game_settings.no_clip = 1;
  ticks(1);
  EXPECT_EQ(sprites[own].extra, 100);
  game_settings.no_clip = 0;
  game_settings.invulnerable = 1;
  // The first tick brought the front wall to 2304, past his old place, so he is set ahead of it
  // again; the next step ends at 2560. Invulnerability does not save his life here, it only keeps
  // him from being thrown apart.
  players[0].x = 2400;
  ticks(1);
  EXPECT_EQ(sprites[own].extra, 0);
  EXPECT_EQ(pieces_of(2286), 0);
}

TEST_F(Trains, AnOpenTrainFiresAtFullSpeed) {
  sectors[1].extra = 64;
  sectors[1].floor_flags = SURFACE_PARALLAX;
  locator(0, 30000, 1536);
  int16_t e = effector(1, 1536, 1536, 0, 6);
  add_player(0, 9000, 1536, -9728, 0);
  // 63232 is the smallest draw that fires, so the two draws test both sides of the limit.
  next_draw_is(63231);
  ticks(1);
  EXPECT_EQ(count_calls("shoot"), 0);
  EXPECT_EQ(count_calls("sound"), 0) << "no running sound under the sky";
  next_draw_is(63232);
  ticks(1);
  EXPECT_TRUE(called("shoot " + std::to_string(e) + " 2605 1024")) << "aimed from the player toward itself";
  game_settings.no_enemies = 1;
  // The test for enemies comes before the draw. A number drawn in vain would shift the random
  // sequence for whatever draws next.
  uint32_t before = random_state;
  ticks(1);
  EXPECT_EQ(random_state, before) << "no draw when it cannot fire";
}

TEST_F(Trains, ASlowTrainStopsItsRunningSound) {
  sectors[1].extra = 64;
  locator(0, 30000, 1536);
  int16_t e = effector(1, 1536, 1536, 0, 6);
  soundfake::already_playing(75, e);
  ticks(1);
  EXPECT_EQ(count_calls("sound"), 0) << "already playing";
  EXPECT_EQ(count_calls("stop"), 1) << "64 is below 65";
  sectors[1].extra = 65;
  ticks(1);
  EXPECT_EQ(count_calls("stop"), 1);
  EXPECT_EQ(sprites[e].vel_x, 65);
}

TEST_F(Trains, TheShuttleRunsBetweenItsTwoStops) {
  locator(0, 1536, 1536);
  int16_t far_stop = locator(1, 9000, 1536);
  int16_t e = effector(1, 1536, 1536, 0, 30, 10);
  ticks(2);
  EXPECT_EQ(t(e, 3), 1);
  EXPECT_EQ(sprites[e].owner_sprite, far_stop);
  EXPECT_EQ(sprites[e].x, 1536) << "waits to be sent";
  // The order to leave. Until it is given the shuttle already has its target but stays where it
  // is.
  t(e, 4) = 1;
  ticks(1);
  EXPECT_TRUE(called("fire 10 -1"));
  EXPECT_EQ(sprites[e].vel_x, 16);
  EXPECT_EQ(sprites[e].x, 1552);
  // The speed grows by 16 a tick, so these 15 ticks and the one before bring it to 256.
  ticks(15);
  EXPECT_EQ(sprites[e].vel_x, 256);
  int n = 0;
  while (t(e, 4) != 0 && n++ < 200) ticks(1);
  EXPECT_EQ(sprites[e].vel_x, 0);
  EXPECT_TRUE(called("fire 11 -1"));
  EXPECT_TRUE(called("fields " + std::to_string(e) + " 10"));
  EXPECT_EQ(sprites[e].ang, 1024);
  // The owner is cleared on arrival, and it takes one more tick to choose the next stop, which is
  // why register 3 is checked after another tick.
  EXPECT_EQ(sprites[e].owner_sprite, -1);
  EXPECT_LT(approx_distance_2d(9000 - sprites[e].x, 0), 129 + 256);
  ticks(1);
  EXPECT_EQ(t(e, 3), 0);
}

TEST_F(Trains, TheShuttleRunsOverPlayersAtAnySpeed) {
  locator(0, 1536, 1536);
  locator(1, 9000, 1536);
  int16_t e = effector(1, 1536, 1536, 0, 30, 10);
  int16_t own = add_player(0, 2055, 1536, -9728, 0);
  int16_t enemy = map_sprite({0, 2060, 1200, 0, 1680, 0, 0, 0, 0, 0, 0, 1});
  // The shuttle needs this tick to take its target before it can be sent. Its first step is then
  // just 16, which still carries the front wall to 2064, past the player at 2055 and the enemy at
  // 2060.
  ticks(1);
  t(e, 4) = 1;
  ticks(1);
  EXPECT_EQ(sprites[own].extra, 0);
  EXPECT_FALSE(alive(enemy));
  EXPECT_TRUE(called("sound 69 " + std::to_string(enemy))) << "the shuttle's crunch sounds at the victim";
  EXPECT_EQ(pieces_of(2286), 24 + 8) << "the enemy's pieces and the player's";
}

TEST_F(Trains, TheTurretFliesToTheLocatorNearestThePlayerAndFires) {
  int16_t far_one = locator(0, 1536, 30000 / 8);
  // At height -2000 it makes the turret climb, by 16 a tick. It lies 464 to the side of the
  // player, against well over 6000 for the other locator.
  int16_t near_one = locator(1, 8000, 1536, 0, -2000);
  int16_t e = effector(1, 1536, 1536, 0, 5);
  add_player(0, 8000, 2000, -9728, 0);
  ticks(1);
  EXPECT_EQ(count_calls("shoot " + std::to_string(e) + " 1625"), 1);
  EXPECT_EQ(t(e, 4), 2);
  EXPECT_EQ(sprites[e].owner_sprite, near_one);
  EXPECT_NE(sprites[e].owner_sprite, far_one);
  EXPECT_EQ(sprites[e].vel_x, 256);
  EXPECT_EQ(sprites[e].x, 1536 + 256);
  EXPECT_EQ(sprites[e].vel_z, -16);
  EXPECT_EQ(sprites[e].z, -16);
  EXPECT_EQ(sectors[1].ceiling_height, -16384 - 16);
  EXPECT_EQ(sectors[0].ceiling_height, -16384 - 16) << "the track's ceiling goes along";
  // The shade hangs on a random draw, so the test works out the same draw for itself. A change in
  // how many numbers are drawn before it would make this look at the wrong one.
  bool aiming = (after_draws(17, 1) >> 16) < 57088;
  EXPECT_EQ(sectors[1].ceiling_shade, aiming ? 0 : 127);
}

TEST_F(Trains, TheTurretSinksAfterItsFifthHit) {
  int16_t target = locator(0, 30000, 1536);
  int16_t e = effector(1, 1536, 1536, 0, 5);
  add_player(0, 20000, 1536, -9728, 0);
  game_settings.show_messages = 1;
  // A rocket's hit is pending on every tick; its owner is the turret's
  // target, which the hit makes the turret's owner, so the target stays.
  auto hit_ticks = [e, target](int n) {
    for (int i = 0; i < n; ++i) {
      // The damage is 0, so the count in register 3 goes by hits and not by their strength.
      actor_states[e].hit_damage = 0;
      actor_states[e].hit_weapon_picture = 2605;
      actor_states[e].hit_owner = target;
      ticks(1);
    }
  };
  hit_ticks(4);
  EXPECT_EQ(t(e, 3), 4);
  EXPECT_EQ(players[0].quote_number, 0);
  hit_ticks(1);
  EXPECT_EQ(sprites[e].vel_z, 1024);
  EXPECT_EQ(players[0].quote_number, 7);
  players[0].quote_number = 0;
  hit_ticks(1);
  EXPECT_EQ(t(e, 3), 6);
  EXPECT_EQ(players[0].quote_number, 0) << "only the fifth hit is told";
  // It has been sinking for two ticks at 1024 each.
  EXPECT_EQ(sprites[e].z, 2048);
}

}  // namespace
