// The effector mover's frame and the sectors that turn or slide: the wall
// mover, turning sectors and turntables, the earthquake, swinging and
// sliding doors, the spinning ceiling and the extending bridge.
#include "effector_fixture.h"

using namespace tolmar;
using namespace effectortest;

namespace {

// Runs the mover on a square sector set in a hole of a larger room and checks its walls, heights
// and riders after exact numbers of ticks. A sector's walls are placed anew from the offsets
// stored at set-up, turned by register 2 and added to the effector's point, so most tests can work
// out corners by hand. Step sizes derive from the sector's extra, by a divisor that differs
// between the kinds. Turning sectors also need their pivot on the map before their own set-up, and
// its register 0 decides whether they run.
class TurningSectors : public effectortest::EffectorTest {
 protected:
  // A room (sector 0) around a square sector 1 from (1024, 1024) to (2048, 2048).
  void SetUp() override {
    EffectorTest::SetUp();
    testworld::add_sector({{{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}},
                           {{1024, 1024}, {1024, 2048}, {2048, 2048}, {2048, 1024}}},
                          -16384, 0);
    box(1024, 1024, 2048, 2048, -16384, 0);
    testworld::join_portals();
    inner = sectors[1].first_wall;
  }
  int16_t pivot(int16_t hitag, int16_t ang = 0) {
    int16_t p = map_sprite({1, 1536, 1536, 0, EFFECTOR_PICTURE, 1, hitag, ang});
    setup_sector_effector(p);
    return p;
  }
  int32_t inner = 0;
};

TEST_F(TurningSectors, TheWallMoverTurnsTheOffsetsAndMovesAlongTheAngle) {
  int16_t e = effector(1, 1536, 1536, 0, 15);
  // A quarter turn. The first corner's offset (-512,-512) becomes (512,-512), which puts it at
  // (2048,1024) about the centre (1536,1536).
  t(e, 2) = 512;
  move_effector_walls(e);
  EXPECT_EQ(walls[inner].x, 2048);
  EXPECT_EQ(walls[inner].y, 1024);
  EXPECT_EQ(walls[inner + 1].x, 2048);
  EXPECT_EQ(walls[inner + 1].y, 2048);
  // The room's matching corner goes along.
  EXPECT_EQ(walls[walls[inner].other_wall].x, 2048);
  t(e, 2) = 0;
  sprites[e].vel_x = 100;
  sprites[e].ang = 512;
  move_effector_walls(e);
  EXPECT_EQ(sprites[e].y, 1636);
  // The corner is back at its old x because the stored offsets are never turned themselves: each
  // call starts from them, and rounding cannot build up from tick to tick.
  EXPECT_EQ(walls[inner].x, 1024);
  EXPECT_EQ(walls[inner].y, 1124);
  EXPECT_EQ(walls[inner + 2].y, 2148);
}

TEST_F(TurningSectors, AnEffectorThatLeavesDoesNotStopTheWalk) {
  int16_t shooter = effector(1, 1536, 1536, 0, 36);
  t(shooter, 0) = 1;
  int16_t odd = effector(1, 1536, 1536, 0, 200);
  int16_t rain = effector(1, 1536, 1536, 0, 131);
  // It leaves on this tick. The walk takes later sprites first, so the rain goes before the
  // shooter has had its turn, and the shooter must still fire.
  t(rain, 0) = 40;
  // Push speeds last for one frame: the mover sets them back to 0, so an old push cannot go on
  // acting.
  push_vel_x = 50;
  push_vel_y = -50;
  ticks(1);
  EXPECT_FALSE(alive(rain));
  EXPECT_TRUE(alive(odd));
  EXPECT_TRUE(called("shoot " + std::to_string(shooter) + " 0 0"));
  EXPECT_EQ(push_vel_x, 0);
  EXPECT_EQ(push_vel_y, 0);
}

TEST_F(TurningSectors, ASectorTurnsAboutItsPivotWhileThePivotRuns) {
  sectors[1].extra = 64;  // 8 a tick
  int16_t p = pivot(3);
  int16_t e = effector(1, 1792, 1536, 0, 0, 3);
  // Register 0 of the pivot is the switch: 0 holds its sectors still, 1 lets them turn, and 2
  // makes them leave.
  t(p, 0) = 0;
  ticks(3);
  EXPECT_EQ(sprites[e].ang, 0) << "a stopped pivot stops everything";
  EXPECT_EQ(walls[inner].x, 1024);
  t(p, 0) = 1;
  ticks(1);
  // The radius is an estimate and comes out at 247 for a true distance of 256. The sector
  // therefore turns 9 closer in than the map shows it.
  EXPECT_EQ(t(e, 3), 247) << "the orbit radius";
  EXPECT_EQ(sprites[e].ang, 8);
  EXPECT_EQ(t(e, 2), 8);
  EXPECT_EQ(sprites[e].x, 1536 + 246);
  EXPECT_EQ(sprites[e].y, 1536 + 6);
  // The offset (-768,-512) is turned by 8 units with the 14-bit cosine 16379 and sine 402, then
  // added to the effector's new point (1782,1542).
  EXPECT_EQ(walls[inner].x, 1782 + ((-768 * 16379 + 512 * 402) >> 14));
  EXPECT_EQ(walls[inner].y, 1542 + ((-512 * 16379 - 768 * 402) >> 14));
  // With the tick before, this makes 256 ticks of 8, or 2048. The angle is left at 2048 and not
  // wrapped to 0.
  ticks(255);
  // A whole turn: the walls stand at their offsets from the orbit point.
  EXPECT_EQ(sprites[e].ang, 2048);
  EXPECT_EQ(sprites[e].x, 1536 + 247);
  EXPECT_EQ(sprites[e].y, 1536);
  EXPECT_EQ(walls[inner].x, 1783 - 768);
  EXPECT_EQ(walls[inner].y, 1536 - 512);
  t(p, 0) = 2;
  ticks(1);
  EXPECT_FALSE(alive(e));
}

TEST_F(TurningSectors, APivotAtAngle512CarriesNoOrbit) {
  sectors[1].extra = 64;
  int16_t p = pivot(3, 512);
  int16_t e = effector(1, 1792, 1536, 0, 0, 3);
  EXPECT_EQ(sprites[e].x, 1536);
  ticks(1);
  // The effector already took the pivot's own point, so the distance is 0 and the radius 1, which
  // rounds away to no movement at all.
  EXPECT_EQ(t(e, 3), 1);
  EXPECT_EQ(sprites[e].ang, 8);
  EXPECT_EQ(sprites[e].x, 1536 + ((1 * 16379) >> 14));
  sprites[p].lotag = -1;  // what held the pivot is gone
  ticks(1);
  EXPECT_FALSE(alive(e));
}

TEST_F(TurningSectors, WhatStandsOnATurningFloorTurnsWithIt) {
  sectors[1].extra = 64;
  sectors[1].floor_flags = SURFACE_ALIGN_FIRST_WALL;
  pivot(3);
  effector(1, 1792, 1536, 0, 0, 3);
  int16_t own = add_player(0, 1836, 1536, -9728, 1);
  int16_t crate = map_sprite({1, 1836, 1536, 0, 100});
  int16_t shot = map_sprite({1, 1836, 1536, 0, 100, 0, 0, 0, 0, 0, 0, 4});
  // Turning by 8 gives 2052, which wraps at 2048 to 4. He stands 300 from the pivot, and that arm
  // turns to (299,7).
  players[0].yaw = 2044;
  ticks(1);
  EXPECT_EQ(players[0].x, 1536 + 299);
  EXPECT_EQ(players[0].y, 1536 + 7);
  EXPECT_EQ(players[0].last_x, 1835);
  EXPECT_EQ(players[0].last_y, 1543);
  EXPECT_EQ(players[0].yaw, 4);
  EXPECT_EQ(sprites[own].x, 1836) << "a live player's sprite follows his record later";
  EXPECT_EQ(sprites[crate].x, 1835);
  EXPECT_EQ(sprites[crate].y, 1543);
  EXPECT_EQ(sprites[crate].ang, 8);
  EXPECT_EQ(sprites[shot].x, 1836);
  players[0].feet_on_floor = 2;  // not squarely on the floor
  ticks(1);
  EXPECT_EQ(players[0].x, 1835);
}

TEST_F(TurningSectors, ATurntableRisesAsItTurnsAndStopsAtItsCount) {
  sectors[1].lotag = 30;
  sectors[1].extra = 256;  // 8 a tick
  sectors[1].floor_flags = SURFACE_ALIGN_FIRST_WALL;
  pivot(3);
  int16_t e = map_sprite({1, 1792, 1536, -1800, EFFECTOR_PICTURE, 0, 3, 0, 0, 1});
  setup_sector_effector(e);
  sprites[e].extra = 1;
  add_player(0, 1836, 1536, -9728, 1);
  ticks(1);
  // The count goes up by 4 a tick and ends at 256, so a full run is 64 ticks of 8: a quarter turn
  // of 512.
  EXPECT_EQ(actor_states[e].saved_palette, 4);
  EXPECT_EQ(sprites[e].ang, 8);
  EXPECT_EQ(sectors[1].floor_height, -512);
  EXPECT_EQ(players[0].z, -9728 - 512);
  // A step of 512 would lead to -2112, so the floor is stopped at the effector's height of -1800.
  sectors[1].floor_height = -1600;
  ticks(1);
  EXPECT_EQ(sectors[1].floor_height, -1800);
  EXPECT_EQ(players[0].z, -9728 - 1024) << "the load moves a full step";
  actor_states[e].saved_palette = 252;
  ticks(1);
  EXPECT_EQ(count_calls("cue 1"), 1);
  int16_t ang = sprites[e].ang;
  t(e, 2) = 512;
  ticks(1);
  EXPECT_EQ(sprites[e].ang, ang) << "no turn at the end of the count";
  EXPECT_EQ(walls[inner].x, 1792 + 512) << "but the walls are placed again";
  sprites[e].extra = 3;  // back down to its set-up height
  ticks(1);
  EXPECT_EQ(actor_states[e].saved_palette, 252);
  EXPECT_EQ(sprites[e].ang, ang - 8);
  EXPECT_EQ(sectors[1].floor_height, -1800 + 512);
  sprites[e].extra = 0;
  ticks(1);
  EXPECT_EQ(sectors[1].floor_height, -1800 + 512);
}

TEST_F(TurningSectors, APivotWaitsForItsCeilingToBeShot) {
  int16_t held = pivot(4);
  int16_t free = pivot(5);
  // It shares tag 4 with the first pivot, which therefore stays off, while the pivot with tag 5
  // starts on the same tick.
  effector(1, 1536, 1536, 0, 19, 4);
  ticks(1);
  EXPECT_EQ(sprites[held].owner_sprite, held);
  EXPECT_EQ(t(held, 0), 0);
  EXPECT_EQ(t(free, 0), 1);
}

TEST_F(TurningSectors, TheEarthquakeSlidesTheSectorThenLeaves) {
  // A slope 16 steps cannot reach ends on its own value (one they overshoot by 8 would wobble about it).
  sectors[1].floor_slope = 196;
  int16_t e = effector(1, 1536, 1536, 0, 2, 2);
  add_player(0, 1600, 1600, -9728, 1);
  int16_t crate = map_sprite({1, 1700, 1700, 0, 100});
  ticks(3);
  EXPECT_EQ(sprites[crate].x, 1700) << "idle until set off";
  // Setting it off costs one tick in which nothing moves yet; the sliding begins on the next, by 3
  // units at a time.
  t(e, 4) = 1;
  ticks(1);
  EXPECT_EQ(t(e, 4), 2);
  EXPECT_EQ(sprites[crate].x, 1700);
  ticks(1);
  EXPECT_EQ(t(e, 0), 2);
  EXPECT_EQ(sectors[1].floor_slope, 16);
  EXPECT_EQ(sprites[crate].x, 1703);
  EXPECT_EQ(players[0].x, 1603);
  EXPECT_EQ(walls[inner].x, 1027);
  ticks(5);
  EXPECT_EQ(quake_timer, 0);
  ticks(1);
  EXPECT_EQ(t(e, 0), 8);
  EXPECT_EQ(quake_timer, 48);
  EXPECT_TRUE(called("sound 81 " + std::to_string(players[0].sprite)));
  ticks(88);
  EXPECT_TRUE(alive(e));
  EXPECT_EQ(sectors[1].floor_slope, 196);
  ticks(1);
  EXPECT_FALSE(alive(e));
  // The slide lasts 1 + 5 + 1 + 88 ticks, 95 in all. The tick in which the quake leaves no longer
  // moves anything.
  EXPECT_EQ(sprites[crate].x, 1700 + 3 * 95);
}

TEST_F(TurningSectors, ASwingingDoorSwingsAQuarterTurnAndWaitsForPlayers) {
  sectors[1].extra = 64;  // 16 a tick
  // Just inside the hinge edge: the door turns about it and it stays in its sector.
  int16_t e = effector(1, 1032, 1536, 0, 11);
  t(e, 4) = 1;
  // At 16 a tick the quarter turn of 512 takes 32 ticks, so the door is one step short here.
  ticks(31);
  EXPECT_EQ(t(e, 2), -16 * 31);
  ticks(1);
  EXPECT_EQ(t(e, 4), 0);
  EXPECT_EQ(t(e, 2), -512);
  // The corner's offset (1016,-512) from the effector turns to (-512,-1016), which gives
  // (520,520).
  EXPECT_EQ(walls[inner + 1].x, 520);
  EXPECT_EQ(walls[inner + 1].y, 520);
  EXPECT_EQ(sprites[e].sector_index, 1);
  ticks(2);
  EXPECT_EQ(t(e, 2), -512) << "at rest";
  // Swung back; a player at the door steps it back and holds it for 8 ticks.
  t(e, 3) = 2;
  t(e, 4) = 1;
  add_player(0, 1600, 1000, -9728, 0);
  ticks(1);
  EXPECT_EQ(t(e, 2), -512 - 16);
  EXPECT_EQ(t(e, 5), 8);
  ticks(8);
  EXPECT_EQ(t(e, 2), -512 - 16);
  // With the player no longer counted and the wait over, the door makes its normal step the other
  // way, from -528 to -512.
  sprites[players[0].sprite].owner_sprite = -1;  // no longer a live player
  ticks(1);
  EXPECT_EQ(t(e, 2), -512);
  // A live enemy at the door just holds it.
  int16_t enemy = map_sprite({0, 1600, 1000, 0, 1680, 0, 0, 0, 0, 0, 0, 1});
  sprites[enemy].extra = 20;
  ticks(3);
  EXPECT_EQ(t(e, 2), -512);
  EXPECT_EQ(t(e, 5), 0);
}

TEST_F(TurningSectors, ASlidingDoorCountsItsSteps) {
  sectors[1].extra = 64;  // 8 steps
  int16_t e = effector(1, 1536, 1536, 0, 15);
  t(e, 4) = 1;
  ticks(8);
  EXPECT_EQ(t(e, 3), 8);
  EXPECT_EQ(sprites[e].x, 1536 + 128);
  EXPECT_EQ(walls[inner].x, 1024 + 128);
  EXPECT_EQ(count_calls("cue"), 0);
  // The eight steps of 16 are done, so the ninth tick moves nothing: it finds the count full,
  // plays the cue and clears the order.
  ticks(1);
  EXPECT_EQ(t(e, 4), 0);
  EXPECT_EQ(sprites[e].x, 1536 + 128);
  EXPECT_EQ(count_calls("cue"), 1);
  sprites[e].ang = 1024;
  t(e, 4) = 2;
  ticks(9);
  EXPECT_EQ(t(e, 3), 0);
  EXPECT_EQ(t(e, 4), 0);
  EXPECT_EQ(walls[inner].x, 1024);
  // The number of steps is an eighth of extra, and 7 gives none, so the door ends its run at once.
  sectors[1].extra = 7;
  int16_t stuck = effector(1, 1536, 1536, 0, 15);
  t(stuck, 4) = 1;
  ticks(1);
  EXPECT_EQ(t(stuck, 4), 0) << "too short to move";
  EXPECT_EQ(sprites[stuck].x, 1536);
}

TEST_F(TurningSectors, TheSpinningCeilingPumpsWhileItsObjectStands) {
  int16_t e = effector(1, 1536, 1536, 0, 16);
  ticks(1);
  EXPECT_EQ(t(e, 2), 32);
  EXPECT_EQ(sectors[1].ceiling_height, -16384 - 512);
  int16_t object = map_sprite({1, 1500, 1500, 0, 578});
  ticks(1);
  EXPECT_EQ(sprites[e].shade, 1);
  EXPECT_EQ(sectors[1].ceiling_height, -16384 + 512);
  ticks(16);
  // Going down takes 1024 a tick and going up 512. The ceiling passes the floor at 0 and only the
  // next tick turns it round.
  EXPECT_EQ(sectors[1].ceiling_height, 512);
  ticks(1);
  EXPECT_EQ(sprites[e].shade, 0);
  EXPECT_EQ(sectors[1].ceiling_height, 0);
  delete_sprite(object);
  // One unit above the height remembered at set-up is enough for it to leave once its object is
  // gone.
  sectors[1].ceiling_height = -16384 - 1;
  ticks(1);
  EXPECT_FALSE(alive(e));
}

TEST_F(TurningSectors, TheBridgeDragsItsTwoWallsAndWhatStandsOnIt) {
  // The bridge needs two rooms side by side with a shared edge, not a room in a hole, so the world
  // from SetUp is thrown away.
  testworld::clear_world();
  box(0, 0, 2048, 2048, -16384, 0);
  box(2048, 0, 4096, 2048, -16384, 0);
  testworld::join_portals();
  sectors[1].extra = 512;
  int16_t e = effector(1, 2100, 1024, 0, 20, 0, 1024);
  ASSERT_EQ(t(e, 1), 4);
  ASSERT_EQ(t(e, 2), 7);
  int16_t crate = map_sprite({1, 2500, 1000, 0, 100});
  int16_t rising = map_sprite({1, 2600, 1000, 0, 100});
  // What is rising off the floor is not carried along, unlike the crate beside it.
  sprites[rising].vel_z = -10;
  add_player(0, 3000, 1000, -9728, 1);
  t(e, 0) = 1;
  ticks(1);
  EXPECT_EQ(walls[4].x, 2040);
  EXPECT_EQ(walls[7].x, 2040);
  EXPECT_EQ(sprites[crate].x, 2492);
  EXPECT_EQ(sprites[rising].x, 2600);
  EXPECT_EQ(players[0].x, 2992);
  EXPECT_EQ(players[0].prev_x, 2992);
  EXPECT_EQ(sprites[players[0].sprite].z, 0);
  EXPECT_EQ(sectors[1].floor_pan_x, 1);
  // Together with the first tick this is 63 steps of 8, or 504. One more step would reach the
  // length of 512, so the next tick stops the bridge without moving it.
  ticks(62);
  EXPECT_EQ(t(e, 3), 504);
  ticks(1);
  EXPECT_EQ(t(e, 0), 0) << "stops where its length is reached";
  EXPECT_EQ(sprites[e].x, 2100 - 504);
  EXPECT_EQ(walls[4].x, 2048 - 504);
  EXPECT_EQ(count_calls("cue"), 1);
}

}  // namespace
