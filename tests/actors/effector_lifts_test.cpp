// Effectors that move floors and ceilings: door timers, blown-open
// surfaces, warp elevators, stepping lifts, shot-down ceilings, delayed and
// following heights, pistons, wave floors, two-height floors and ceilings
// and the bursting ceiling.
#include "effector_fixture.h"

using namespace tolmar;
using namespace effectortest;

namespace {

// Walls are numbered as the boxes add them: 0 to 3 for room 0 and 4 to 7 for room 1. Walls 1 and 7
// are the two sides of the shared edge, and wall 5 is room 1's far edge. Heights grow downward, so
// the ceiling at -16384 is above the floor at 0.
class Lifts : public effectortest::EffectorTest {
 protected:
  // Room 0 beside room 1 (2048..4096), each 2048 wide.
  void SetUp() override {
    EffectorTest::SetUp();
    box(0, 0, 2048, 2048, -16384, 0);
    box(2048, 0, 4096, 2048, -16384, 0);
    testworld::join_portals();
  }
  static int16_t crate(int16_t sector, int32_t x, int32_t z = 0) { return map_sprite({sector, x, 1024, z, 100}); }
};

// Kind 10 counts in t0 and acts when the count is past its high tag. With high tag 0 the first
// tick makes t0 1, and the second finds it above 0, operates the door and clears it.
TEST_F(Lifts, ADoorTimerOperatesItsDoorAgain) {
  sectors[1].lotag = 20;
  sectors[1].ceiling_height = -8192;  // open
  int16_t e = effector(1, 3000, 1024, 0, 10);
  ticks(1);
  EXPECT_EQ(t(e, 0), 1);
  EXPECT_EQ(count_calls("operate"), 0);
  ticks(1);
  EXPECT_TRUE(called("operate 1 " + std::to_string(e))) << "on the second tick";
  EXPECT_EQ(t(e, 0), 0);
  // Someone in the doorway holds it open.
  add_player(0, 3000, 1000, -9728, 1);
  ticks(5);
  EXPECT_EQ(t(e, 0), 0);
  EXPECT_EQ(count_calls("operate"), 1);
  // Only the sprite changes sector, while the player's record still says 1. That frees the door,
  // so the check goes by the sprite.
  move_sprite_to_sector(players[0].sprite, 0);
  // While the sector animation still moves the ceiling, it waits.
  sector_anim_targets[0] = ceiling_of(1);
  sector_anim_count = 1;
  ticks(3);
  EXPECT_EQ(count_calls("operate"), 1);
  sector_anim_count = 0;
  // One tick is enough because the count passed its limit during the animation and was kept; a
  // reset would have cost another tick.
  ticks(1);
  EXPECT_EQ(count_calls("operate"), 2);
}

TEST_F(Lifts, ADoorTimerRestsWhileTheDoorIsShut) {
  struct Case {
    int16_t lotag;
    int32_t ceiling;
    bool counts;
  };
  // Sector tag 20 rests when the ceiling meets the floor, both at 0 here. Tag 23 goes by its
  // 0x8000 bit: plain 23 rests though its ceiling is up, and 0x8017, the same tag with the bit,
  // counts. Tag 27 counts even at height 0.
  for (Case c : {Case{20, 0, false}, Case{23, -8192, false}, Case{int16_t(0x8017), -8192, true},
                 Case{27, 0, true}, Case{0, -8192, true}}) {
    SetUp();
    sectors[1].lotag = c.lotag;
    sectors[1].ceiling_height = c.ceiling;
    int16_t e = effector(1, 3000, 1024, 0, 10, 5);
    // 3 is below the high tag of 5, so a counting timer shows 4 without acting, and a resting one
    // drops to 0.
    t(e, 0) = 3;
    if (c.lotag == 0) add_player(0, 3000, 1000, -9728, 1);  // lotag 0 does not wait for players
    ticks(1);
    EXPECT_EQ(t(e, 0), c.counts ? 4 : 0) << c.lotag;
  }
}

TEST_F(Lifts, ADoorTimerFiresTheActivatorsInItsSector) {
  sectors[1].lotag = 20;
  sectors[1].ceiling_height = -8192;
  int16_t e = effector(1, 3000, 1024, 0, 10);
  // Picture 2 on status list 8, with low tag 7. When the timer finds it in the sector it fires
  // that tag, with -1 as the player, in place of operating the door.
  int16_t mark = map_sprite({1, 2500, 1000, 0, 2, 7, 0, 0, 0, 0, 0, 8});
  t(e, 0) = 1;
  ticks(1);
  EXPECT_TRUE(called("fire 7 -1"));
  EXPECT_EQ(count_calls("operate"), 0);
  EXPECT_TRUE(alive(mark));
}

// Kind 13 starts with the floor at its sprite's z and waits until t2 is 1. It then counts t2 up
// while the floor returns to its height in the map, by extra * 32 + 1 a tick, here 129.
TEST_F(Lifts, ABlownOpenFloorSlidesAndThrowsPieces) {
  sectors[1].extra = 4;  // 128 a tick, and one more
  int16_t e = effector(1, 3000, 1024, -6000, 13, 0, 0);
  ASSERT_EQ(sectors[1].floor_height, -6000);
  ticks(2);
  EXPECT_EQ(sectors[1].floor_height, -6000) << "waits to be set off";
  t(e, 2) = 1;
  ticks(1);
  EXPECT_EQ(sectors[1].ceiling_height, -16384) << "the ceiling jumps back";
  EXPECT_EQ(sectors[1].floor_height, -6000 + 129);
  ticks(1);
  EXPECT_EQ(random_state, 17u);
  ticks(1);
  EXPECT_EQ(t(e, 2), 4);
  EXPECT_EQ(random_state, after_draws(17, 49)) << "seven pieces, seven draws each";
  std::vector<int16_t> pieces = testworld::status_list(STATUS_EFFECTS);
  EXPECT_EQ(pieces.size(), 7u);
  for (int16_t j : pieces) {
    EXPECT_GE(sprites[j].picnum, 2390);
    EXPECT_LE(sprites[j].picnum, 2405);
    EXPECT_EQ(sprites[j].owner_sprite, e);
    EXPECT_EQ(sprites[j].xrepeat, 48);
    EXPECT_LE(sprites[j].vel_z, -512);
  }
  // 6000 / 129 is 46 full steps and a shorter last one, so the floor has long arrived and must not
  // have run past 0.
  ticks(60);
  EXPECT_EQ(sectors[1].floor_height, 0);
  // t2 was 4 after three ticks; 60 and 192 more make it 256. The effector stays until then, well
  // after the movement ended, and the next tick removes it.
  ticks(192);
  EXPECT_TRUE(alive(e));
  ticks(1);
  EXPECT_FALSE(alive(e));
}

TEST_F(Lifts, ABlownOpenCeilingAt512MovesOnlyTheNearerSurface) {
  sectors[1].extra = 4;
  sectors[1].ceiling_flags = SURFACE_PARALLAX;
  walls[5].shade = 12;
  // Angle 512 picks one surface. From z -15000 the ceiling is 1384 away and the floor 15000, so
  // the ceiling is taken. The shade of -3 is what the floor and walls get on opening.
  int16_t e = map_sprite({1, 3000, 1024, -15000, EFFECTOR_PICTURE, 13, 0, 512, -3});
  setup_sector_effector(e);
  // t3 remembers the sky: 1 once set-up has cleared the parallax flag, 2 when the flag is back.
  ASSERT_EQ(t(e, 3), 1);
  ASSERT_EQ(sectors[1].ceiling_flags, 0);
  players[0].sky_sector = 0;
  sectors[0].ceiling_tile = 77;
  t(e, 2) = 1;
  ticks(1);
  EXPECT_EQ(sectors[1].ceiling_height, -15000 - 129);
  EXPECT_EQ(sectors[1].floor_height, 0);
  EXPECT_EQ(sectors[1].ceiling_flags, SURFACE_PARALLAX) << "open to the sky again";
  EXPECT_EQ(t(e, 3), 2);
  EXPECT_EQ(walls[5].shade, -3);
  EXPECT_EQ(sectors[1].floor_shade, -3);
  EXPECT_EQ(sectors[1].ceiling_tile, 77);
  // Ten steps of 129 cover 1290 of the 1384. The eleventh would overshoot and is cut off at the
  // old height.
  ticks(10);
  EXPECT_EQ(sectors[1].ceiling_height, -16384);
  EXPECT_EQ(random_state, 17u) << "no pieces at 512";
}

// Two kind 17 effectors are paired by high tag 5. The running one moves its floor, ceiling and
// load by extra * 4, here 256 a tick, and at the end of the trip shifts the load into the
// partner's sector.
TEST_F(Lifts, AWarpElevatorCarriesItsLoadAndHandsItToThePartner) {
  testworld::clear_world();
  box(0, 0, 2048, 2048, -16384, 0);          // the upper car
  box(8192, 0, 10240, 2048, -4096, 12288);   // the lower car
  sectors[0].hitag = 2;
  sectors[1].hitag = 1;
  sectors[0].extra = 64;
  int16_t e = effector(0, 1024, 1024, 0, 17, 5);
  int16_t partner = effector(1, 9216, 1024, 12288, 17, 5);
  int16_t box_sprite = crate(0, 500);
  int16_t own = add_player(0, 1000, 1000, -9728, 0);
  t(e, 0) = 1;  // going down
  t(e, 1) = 1;
  // A goal for the ceiling. Four steps reach -15360, still above it; the fifth reaches -15104 and
  // ends the trip, without setting the ceiling back onto the goal.
  t(e, 4) = -15200;
  ticks(1);
  EXPECT_EQ(sectors[0].floor_height, 256);
  EXPECT_EQ(sectors[0].ceiling_height, -16384 + 256);
  EXPECT_EQ(sprites[box_sprite].z, 256);
  EXPECT_EQ(actor_states[box_sprite].prev_z, 0);
  EXPECT_EQ(actor_states[box_sprite].floor_under, 256);
  EXPECT_EQ(players[0].z, -9728 + 256);
  EXPECT_EQ(players[0].prev_z, -9728);
  EXPECT_EQ(players[0].floor_z, 256);
  ticks(4);
  EXPECT_EQ(sectors[0].ceiling_height, -16384 + 1280);
  EXPECT_EQ(sprites[box_sprite].sector_index, 1) << "the trip ended below the set goal";
  // Sideways the load keeps its place relative to the effectors, which are 9216 - 1024 = 8192
  // apart. In height it goes from floor to floor, 1280 to 12288.
  EXPECT_EQ(sprites[box_sprite].x, 500 + 8192);
  EXPECT_EQ(sprites[box_sprite].z, 1280 + 12288 - 1280);
  EXPECT_EQ(actor_states[box_sprite].floor_under, 12288);
  EXPECT_EQ(players[0].x, 1000 + 8192);
  EXPECT_EQ(players[0].last_x, players[0].x);
  EXPECT_EQ(players[0].current_sector, 1);
  EXPECT_EQ(players[0].floor_z, 12288);
  EXPECT_EQ(sprites[own].sector_index, 1);
  EXPECT_EQ(sprites[own].x, 1000) << "a player's sprite follows his record later";
  EXPECT_EQ(t(e, 1), 0);
  EXPECT_TRUE(alive(partner));
  // Back near its own height the elevator is stopped.
  sectors[0].floor_height = -296;
  ticks(1);
  EXPECT_TRUE(called("warp " + std::to_string(e) + " 0"));
}

// Kind 18 has four forms. Angle 512 takes the ceiling instead of the floor; remap 0 runs from the
// map's height to the sprite's z, -2000, and remap 1 starts there and runs back.
TEST_F(Lifts, SteppingLiftsMoveOneOperationAtATime) {
  struct Case {
    uint8_t remap;
    int16_t ang;
    bool floor;
    int32_t start, per_tick, end;
  };
  for (Case c : {Case{0, 0, true, 0, -100, -2000}, Case{0, 512, false, -16384, 100, -2000},
                 Case{1, 0, true, -2000, 100, 0}, Case{1, 512, false, -2000, -100, -16384}}) {
    SetUp();
    sectors[1].extra = 100;
    int32_t& height = c.floor ? sectors[1].floor_height : sectors[1].ceiling_height;
    std::string label = std::to_string(c.remap) + " " + std::to_string(c.ang);
    int16_t e = map_sprite({1, 3000, 1024, -2000, EFFECTOR_PICTURE, 18, 2, c.ang, 0, c.remap});
    setup_sector_effector(e);
    ASSERT_EQ(height, c.start) << label;
    int16_t box_sprite = crate(1, 3000, sectors[1].floor_height);
    t(e, 0) = 1;
    ticks(10);
    EXPECT_EQ(t(e, 0), 0) << label;
    EXPECT_EQ(height, c.start + 8 * c.per_tick) << "eight ticks an operation, " << label;
    EXPECT_EQ(sprites[box_sprite].z, sectors[1].floor_height) << label;
    // Starts the next operation as soon as one ends, until the effector removes itself at its
    // goal. The longest way is 14384, or 144 moving ticks at 100, so the 400 is there only to stop
    // an endless loop.
    for (int i = 0; i < 400 && alive(e); ++i) {
      if (t(e, 0) == 0) t(e, 0) = 1;
      ticks(1);
    }
    EXPECT_FALSE(alive(e)) << label;
    EXPECT_EQ(height, c.end) << label;
  }
}

// High tag 6 ties four effectors together: kind 19 drops the middle room's ceiling, kind 1 is the
// pivot in room 0, kind 0 turns room 2 and kind 12 is a light. The pivot must wait for the ceiling
// to be set off, and the turning ends once it is down.
TEST_F(Lifts, AShotDownCeilingSetsOffItsTagAndEndsTheTurning) {
  testworld::clear_world();
  box(0, 0, 2048, 2048, -16384, 0);
  box(2048, 0, 4096, 2048, -16384, 0);
  box(4096, 0, 6144, 2048, -16384, 0);
  testworld::join_portals();
  sectors[1].extra = 4096;
  sectors[0].floor_remap = 9;
  sectors[0].floor_shade = 11;
  walls[5].mask_tile = 230;
  // 0x51 has the bits 0x01, 0x10 and 0x40, and the mask 0xAE drops all three, leaving 0. The wall
  // is shared with room 2, so its other side must lose the tile too.
  walls[5].cstat = 0x51;
  int16_t pivot = map_sprite({0, 1024, 1024, 0, EFFECTOR_PICTURE, 1, 6, 0, 5, 3});
  setup_sector_effector(pivot);
  int16_t turning = effector(2, 5000, 1024, 0, 0, 6);
  int16_t light = effector(1, 3000, 1024, 0, 12, 6);
  int16_t e = effector(1, 3000, 1024, 0, 19, 6);
  ticks(2);
  EXPECT_EQ(t(pivot, 0), 0) << "held until the ceiling comes down";
  EXPECT_EQ(sectors[1].ceiling_height, -16384);
  // The trigger: a sprite of picture 1890 inside the ceiling's sector. Without it the two ticks
  // above changed nothing.
  map_sprite({1, 3000, 1000, -8000, 1890, 0, 0, 0, 0, 0, 0, STATUS_EFFECTS});
  game_settings.show_messages = 1;
  ticks(1);
  EXPECT_EQ(players[0].quote_number, 8);
  EXPECT_EQ(t(pivot, 0), 1);
  EXPECT_EQ(sprites[pivot].owner_sprite, e);
  EXPECT_EQ(sprites[light].owner_sprite, e);
  EXPECT_EQ(t(light, 0), 2) << "set off, and with no shade to fade through it is dark at once";
  // Room 2 first takes the pivot's shade 5 and remap 3. At the end it gets 11 and 9, the values
  // given to room 0's floor.
  EXPECT_EQ(sectors[2].ceiling_shade, 5);
  EXPECT_EQ(sectors[2].floor_remap, 3);
  EXPECT_EQ(walls[5].mask_tile, 0);
  EXPECT_EQ(walls[5].cstat, 0x51 & 0xAE);
  EXPECT_EQ(walls[walls[5].other_wall].mask_tile, 0);
  EXPECT_EQ(sectors[1].ceiling_height, -16384 + 4096);
  // Three more steps of 4096 bring the ceiling to 0. The fourth tick finds it down, removes the
  // effector and moves the pivot to 2.
  ticks(4);
  EXPECT_FALSE(alive(e));
  EXPECT_EQ(sectors[1].ceiling_height, 0);
  EXPECT_EQ(t(pivot, 0), 2);
  EXPECT_EQ(sectors[2].ceiling_remap, 9);
  EXPECT_EQ(sectors[2].floor_shade, 11);
  ticks(1);
  EXPECT_FALSE(alive(turning));
}

TEST_F(Lifts, DelayedHeightsFollowingCeilingsAndPistons) {
  // Extra serves twice: the speed, 3 * 16 = 48, is taken from it before it is counted down as the
  // delay. The speed is negative because -4000 lies above the floor.
  sectors[1].extra = 3;
  int16_t delayed = effector(1, 3000, 1024, -4000, 21);
  t(delayed, 0) = 1;
  ticks(1);
  EXPECT_EQ(sprites[delayed].vel_z, -48);
  EXPECT_EQ(sectors[1].extra, 2);
  ticks(2);
  EXPECT_EQ(sectors[1].floor_height, 0);
  ticks(1);
  EXPECT_EQ(sectors[1].floor_height, -48);
  while (alive(delayed) && sectors[1].floor_height > -3000) ticks(1);
  // About 1000 is left at this point, far more than one step of 48, yet a single tick covers it:
  // the last stretch is one jump onto the goal.
  ticks(1);
  EXPECT_FALSE(alive(delayed));
  EXPECT_EQ(sectors[1].floor_height, -4000);

  sectors[0].extra = 2;
  int16_t follower = effector(0, 1000, 1024, 0, 22);
  t(follower, 0) = 1;
  t(follower, 1) = 1;
  sector_anim_targets[0] = ceiling_of(1);
  sector_anim_count = 1;
  // Extra 2 gives 18 a tick. The follower moves only while room 1's ceiling is animated; the first
  // tick without that clears t1 and adds no step.
  ticks(2);
  EXPECT_EQ(sectors[0].ceiling_height, -16384 + 36);
  sector_anim_count = 0;
  ticks(1);
  EXPECT_EQ(t(follower, 1), 0);
  EXPECT_EQ(sectors[0].ceiling_height, -16384 + 36);
}

TEST_F(Lifts, APistonCeilingPumpsBetweenItsTopAndTheFloor) {
  sectors[1].extra = 256;  // 4096 a tick
  int16_t e = effector(1, 3000, 1024, -10000, 25);
  ASSERT_EQ(sectors[1].ceiling_height, -10000);
  std::vector<int32_t> heights;
  for (int i = 0; i < 8; ++i) {
    ticks(1);
    heights.push_back(sectors[1].ceiling_height);
  }
  // The second step would reach -18192 and is held at the map's -16384, where the piston turns.
  // Going down, it turns at the floor, 0.
  EXPECT_EQ(heights, (std::vector<int32_t>{-14096, -16384, -12288, -8192, -4096, 0, -4096, -8192}));
  t(e, 4) = 0;
  ticks(1);
  EXPECT_EQ(sectors[1].ceiling_height, -8192);
}

TEST_F(Lifts, WaveFloorsRiseFallAndSlopeTowardTheirNeighbour) {
  testworld::clear_world();
  box(0, 0, 2048, 2048, -16384, 0);
  box(0, 2048, 2048, 4096, -16384, 0);
  box(0, 4096, 2048, 6144, -16384, -2048);
  testworld::add_sector({{{2048, 0}, {4096, 0}, {5000, 1000}, {4096, 2048}, {2048, 2048}}}, -16384, 0);
  testworld::join_portals();
  sectors[1].extra = 1024;
  sectors[3].extra = 1024;
  int16_t wave = effector(1, 1024, 3072, 0, 29);
  int16_t five = effector(3, 3000, 1024, 0, 29);
  ticks(1);
  // The high tag is the place in the sine table and goes on by 64 a tick. The height is sine *
  // extra / 4096, a quarter of the sine for an extra of 1024.
  EXPECT_EQ(sprites[wave].hitag, 64);
  int32_t f = (sine_by_angle[64] * 1024) >> 12;
  EXPECT_EQ(sectors[1].floor_height, f);
  int32_t len = static_cast<int32_t>(table_sqrt(2048u * 2048u));
  // The floor tilts toward room 2, whose floor is at -2048: the height difference times 256 and
  // the wall's length, divided by that length times the room's depth.
  EXPECT_EQ(sectors[1].floor_slope, static_cast<int16_t>(int64_t{len} * ((-2048 - f) * 256) / (2048 * 2048)));
  EXPECT_EQ(sectors[1].floor_flags & SURFACE_SLOPED, SURFACE_SLOPED);
  EXPECT_EQ(sectors[3].floor_height, f) << "five walls: it still waves";
  EXPECT_EQ(sectors[3].floor_slope, 0) << "but is never sloped";
  EXPECT_EQ(sprites[five].hitag, 64);
  // With the neighbour at f and the phase set back, the tick yields f again. No difference is
  // left, so the slope and its flag must both go.
  sectors[2].floor_height = f;
  sprites[wave].hitag = 0;  // the same height again
  ticks(1);
  EXPECT_EQ(sectors[1].floor_slope, 0);
  EXPECT_EQ(sectors[1].floor_flags & SURFACE_SLOPED, 0);
}

// Kind 31 runs between its sprite's z, -4096, and the map's floor, 0. t0 says that it runs, t2
// which end it has reached, and t3 holds the wait, reloaded from high tag 3.
TEST_F(Lifts, ATwoHeightFloorStopsShortGoingOutAndExactlyComingBack) {
  sectors[1].extra = 300;
  int16_t e = effector(1, 3000, 1024, -4096, 31, 3);
  ASSERT_EQ(sectors[1].floor_height, -4096);
  int16_t box_sprite = crate(1, 3000, -4096);
  t(e, 0) = 1;
  // 13 * 300 = 3900 leads to -196. Less than one step is left, so the next tick ends the trip
  // without moving.
  ticks(13);
  EXPECT_EQ(sectors[1].floor_height, -196);
  EXPECT_EQ(sprites[box_sprite].z, -196) << "what stands on it rides";
  ticks(1);
  EXPECT_EQ(t(e, 0), 0);
  EXPECT_EQ(t(e, 2), 1);
  EXPECT_EQ(t(e, 3), 3);
  EXPECT_EQ(sectors[1].floor_height, -196) << "short of its goal";
  EXPECT_EQ(count_calls("cue"), 1);
  sectors[1].floor_height = -150;
  t(e, 0) = 1;
  ticks(3);
  EXPECT_EQ(sectors[1].floor_height, -150) << "waits first";
  // 13 steps from -150 reach -4050, and the fourteenth tick sets the floor to exactly -4096.
  ticks(14);
  EXPECT_EQ(sectors[1].floor_height, -4096);
  EXPECT_EQ(t(e, 0), 0);
  EXPECT_EQ(t(e, 2), 0);
  EXPECT_EQ(count_calls("cue"), 2);
}

TEST_F(Lifts, ATwoHeightCeilingTakesTwiceItsStepAsTolerance) {
  sectors[1].extra = 1000;
  int16_t e = effector(1, 3000, 1024, -10000, 32, 0, 1536);
  ASSERT_EQ(sectors[1].ceiling_height, -16384);
  t(e, 0) = 1;
  // After five steps 1384 is left: more than one step of 1000 but less than two, so the sixth tick
  // goes straight to the goal. The way back leaves the same gap.
  ticks(5);
  EXPECT_EQ(sectors[1].ceiling_height, -11384);
  ticks(1);
  EXPECT_EQ(sectors[1].ceiling_height, -10000) << "set onto its goal";
  EXPECT_EQ(t(e, 0), 0);
  EXPECT_EQ(t(e, 2), 1);
  t(e, 0) = 1;
  ticks(5);
  EXPECT_EQ(sectors[1].ceiling_height, -15000);
  ticks(1);
  EXPECT_EQ(sectors[1].ceiling_height, -16384);
  EXPECT_EQ(t(e, 2), 0);
}

TEST_F(Lifts, TheBurstingCeilingDropsWithSparksAndReturns) {
  sectors[1].extra = 1024;
  int16_t e = effector(1, 3000, 1024, -8192, 35);
  ASSERT_EQ(sectors[1].ceiling_height, -8192);
  ticks(1);
  EXPECT_EQ(sectors[1].ceiling_height, -7168);
  EXPECT_EQ(random_state, 17u) << "no sparks while the ceiling is not below it";
  ticks(1);
  EXPECT_EQ(spawned_from(e, 2329), 8);
  // How many explosions come is left to chance, so they are counted in the world before they enter
  // the sum of draws.
  int explosions = spawned_from(e, 1890);
  EXPECT_EQ(random_state, after_draws(17, 8 * 4 + explosions))
      << "three draws a spark and one of its own set-up, one of each explosion's";
  // Nine steps of 1024 from -8192 end at 1024, below the floor's 0, so the floor is taken along
  // and t0 turns to the way up.
  ticks(7);
  EXPECT_EQ(sectors[1].ceiling_height, 1024);
  EXPECT_EQ(sectors[1].floor_height, 1024) << "pushed down by the ceiling";
  EXPECT_EQ(t(e, 0), 1);
  ticks(1);
  EXPECT_EQ(sectors[1].ceiling_height, 0) << "back up no higher than t4";
  EXPECT_EQ(t(e, 0), 0);
}

}  // namespace
