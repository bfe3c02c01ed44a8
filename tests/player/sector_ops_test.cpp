// The operations of sectors by their low tag, in small worlds of a sector
// and its neighbours.
#include "sector_fixture.h"

namespace {

using namespace tolmar;
using sectortest::calls;
using sectortest::SectorTest;
using sectortest::str;

// The goal of the value's entry, INT32_MIN without one.
int32_t goal_of(AnimTarget t) {
  // INT32_MIN stands for "no entry" because 0 and small negative heights are real goals in these
  // tests.
  int32_t i = find_sector_anim(t);
  return i < 0 ? INT32_MIN : sector_anim_goals[i];
}

// The sounds of the sectors' ambient sprites: 30 as a sector starts, 31
// as it stops.
int sector_sounds() { return sectortest::count_calls("sound 30 ") + sectortest::count_calls("sound 31 "); }

// A sector C (0..1024) between a west neighbour W and an east neighbour E,
// each with its own floor and ceiling, and an ambient sprite in C.
class SectorOps : public SectorTest {
 protected:
  // C's lowered number 64 in extra is the speed the tests expect back from the animation list. The
  // ambient sprite carries 30 and 31 as its tags, which is what sector_sounds() counts.
  void build(int16_t kind, int32_t c_ceiling, int32_t c_floor, int32_t w_ceiling, int32_t w_floor, int32_t e_ceiling,
             int32_t e_floor) {
    c = box(0, 0, 1024, 1024, c_ceiling, c_floor);
    w = box(-1024, 0, 0, 1024, w_ceiling, w_floor);
    e = box(1024, 0, 2048, 1024, e_ceiling, e_floor);
    // The shared edges can be linked only once all three boxes exist; without the links C would
    // have no neighbours to take heights from.
    join();
    sectors[c].lotag = kind;
    sectors[c].extra = 64;
    ambient = sprite(c, 512, 512, 0, 5, 30, 31, 11);
    // The player stands in W, outside the sector he operates. With his eye at -PLAYER_EYE_HEIGHT,
    // add_player puts his sprite at z 0.
    actor = add_player(0, -512, 512, -PLAYER_EYE_HEIGHT, w);
  }
  int sounds() const { return sector_sounds(); }
  int16_t c = -1, w = -1, e = -1, ambient = -1, actor = -1;
};

TEST_F(SectorOps, TheUsableKindsAreReadFromTheLowByte) {
  for (int32_t kind = 0; kind < 256; ++kind) {
    // The high bits or-ed in below must not change the answer: 20 | 0xC000 still counts as 20,
    // usable, but 20 is not usable from inside.
    bool usable = kind == 9 || (kind >= 15 && kind <= 23) || kind == 25 || kind == 26 || kind == 29;
    bool inside = (kind >= 15 && kind <= 19) || kind == 22 || kind == 26;
    EXPECT_EQ(sector_tag_is_usable(kind | 0xC000), usable) << kind;
    EXPECT_EQ(sector_tag_is_usable_inside(kind | 0x4100), inside) << kind;
  }
}

TEST_F(SectorOps, AFloorLiftGoesDownFirstThenUpAndStaysWithoutNeighbours) {
  // Heights grow downward, so from floor 0 both 2048 and 4096 lie below and the nearer one, 2048,
  // is the goal.
  build(16, -16384, 0, -16384, 2048, -16384, 4096);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(goal_of(floor_of(c)), 2048) << "the nearest floor below";
  EXPECT_EQ(sector_anim_speeds[0], 64);
  EXPECT_EQ(sounds(), 1);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(sector_anim_count, 1) << "a second use while it moves is ignored";
  EXPECT_EQ(sounds(), 1);

  // A second SetUp gives a fresh world inside the same test. It also empties the call log and the
  // animation list, so the counts that follow start from zero again.
  SetUp();
  build(17, -16384, 0, -16384, -2048, -16384, -4096);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(goal_of(floor_of(c)), -2048) << "all neighbours higher: the nearest of them";

  SetUp();
  // Both neighbours' floors equal C's own, so there is no height to go to and neither a move nor a
  // sound starts.
  build(16, -16384, 0, -16384, 0, -16384, 0);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(sector_anim_count, 0);
  EXPECT_EQ(sounds(), 0);
}

TEST_F(SectorOps, AnElevatorTakesItsCeilingAlongUnlessTheListIsFull) {
  // The floor travels from 0 to -4096, and the ceiling gets the same distance: -12000 - 4096 =
  // -16096. The height of the car stays 12000.
  build(18, -12000, 0, -16384, 2048, -16384, -4096);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(goal_of(floor_of(c)), -4096) << "up first";
  EXPECT_EQ(goal_of(ceiling_of(c)), -16096);
  EXPECT_EQ(sounds(), 1);

  SetUp();
  build(19, -12000, 0, -16384, 2048, -16384, 4096);
  // With 62 entries taken one slot is left. The floor is started first and gets it, so the ceiling
  // is the one refused.
  busy_anims(62);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(goal_of(floor_of(c)), 2048) << "no floor above: down";
  EXPECT_EQ(goal_of(ceiling_of(c)), INT32_MIN) << "the list filled up";
  EXPECT_EQ(sounds(), 1);

  SetUp();
  build(18, -12000, 0, -16384, 2048, -16384, -4096);
  busy_anims(63);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(sector_anim_count, 63);
  EXPECT_EQ(sounds(), 1) << "refused: the sound only";
}

TEST_F(SectorOps, ACeilingDoorOpensToItsNeighbourAndClosesOnItsStop) {
  // Ceiling and floor are both at 0, so the door is shut. Of the neighbours' ceilings, -12288 is
  // nearer to 0 than -16384.
  build(20, 0, 0, -16384, 0, -12288, 0);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(goal_of(ceiling_of(c)), -12288) << "the nearest ceiling above";
  // Bit 15 marks the door as open and makes the signed lotag negative; the mask brings it back to
  // a value that compares equal to 20 | 0x8000.
  EXPECT_EQ(sectors[c].lotag & 0xFFFF, 20 | 0x8000);
  ticks(60);
  EXPECT_EQ(sectors[c].ceiling_height, -12288);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(goal_of(ceiling_of(c)), 0) << "no stop effector: the floor";
  EXPECT_EQ(sectors[c].lotag, 20);
  int16_t stop = effector(c, 9, 0, -2048);
  // No tick has run since the last use, so the ceiling still has its entry with goal 0. Setting
  // bit 15 again by hand makes the next use another closing, which now finds the stop and replaces
  // that goal with -2048.
  sectors[c].lotag = static_cast<int16_t>(20 | 0x8000);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(goal_of(ceiling_of(c)), sprites[stop].z);
  EXPECT_EQ(sounds(), 4) << "three uses and the stop of the first";
}

TEST_F(SectorOps, AFloorDoorTurnsAroundWhenUsedAgain) {
  build(21, -8192, -8192, -16384, 0, -16384, 2048);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(goal_of(floor_of(c)), 0) << "shut: down to the nearest floor below the ceiling";
  EXPECT_EQ(sectors[c].lotag & 0xFFFF, 21 | 0x8000);
  // Two ticks leave the floor between its ends, so the next use finds a moving door. It changes
  // the goal of the existing entry and leaves speed, bit 15 and the sound count alone.
  ticks(2);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(goal_of(floor_of(c)), -8192) << "back up to the ceiling";
  EXPECT_EQ(sector_anim_speeds[0], 64) << "the speed keeps its sign";
  EXPECT_EQ(sectors[c].lotag & 0xFFFF, 21 | 0x8000);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(goal_of(floor_of(c)), 0);
  EXPECT_EQ(sounds(), 1);
  ticks(1);
  // The speed is still positive while the goal now lies above the floor. The floor already counts
  // as past its goal, so one tick puts it exactly there.
  sector_anim_goals[0] = -8192;
  ticks(1);
  EXPECT_EQ(sectors[c].floor_height, -8192) << "a goal behind the travel is reached at the next tick";
}

TEST_F(SectorOps, ASplittingDoorTogglesEvenWhenTheListIsFull) {
  // The shut door sits at -4096. It opens to the nearest neighbour heights, floor 0 and ceiling
  // -12288, and closes to their middle, (0 - 12288) / 2 = -6144, not to where it began.
  build(22, -4096, -4096, -16384, 0, -12288, 2048);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(goal_of(floor_of(c)), 0);
  EXPECT_EQ(goal_of(ceiling_of(c)), -12288);
  ticks(100);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(goal_of(floor_of(c)), -6144) << "closing meets in the middle";
  EXPECT_EQ(goal_of(ceiling_of(c)), -6144);
  EXPECT_EQ(sectors[c].lotag, 22);
  ticks(100);
  // Filler entries take all 63 places, so neither half can start, but bit 15 is flipped all the
  // same.
  busy_anims(63);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(sectors[c].lotag & 0xFFFF, 22 | 0x8000) << "refused, yet the next use tries the other way";
  // Three uses give three sounds, although four moves also came to their end during the ticks.
  EXPECT_EQ(sounds(), 3);
}

// The door's walls meet at the sector's centre (0, 0) when shut: the first
// corner opens along y, the last along x.
TEST_F(SectorOps, ASlidingWallDoorMovesThreePointsPerCorner) {
  // The eight points add up to zero on both axes, which puts the centre at (0, 0), where points 1
  // and 4 lie. The door is the first sector of this world, so its points are walls 0 to 7.
  int16_t door = testworld::add_sector({{{300, 700}, {0, 0}, {-300, 700}, {-300, 1000}, {0, 0}, {500, -1000},
                                         {700, -1000}, {-900, -400}}},
                                       -8192, 0);
  sectors[door].lotag = 9;
  sectors[door].extra = 256;
  sprite(door, 0, 0, 0, 5, 30, 31, 11);
  int16_t who = add_player(0, 0, 0, -PLAYER_EYE_HEIGHT, door);
  trigger_sector_by_tag(door, who);
  struct Start {
    AnimTarget target;
    int32_t goal;
    int32_t speed;
  };
  // Each corner starts itself, then the point before it, then the point after it. The distance is
  // the step between the next two points: 1000 - 700 = 300 in y for corner 1, and 700 - 500 = 200
  // in x for corner 4. The speed is extra / 16, so 256 gives 16.
  const Start expected[] = {{wall_y_of(1), 300, 16},  {wall_y_of(0), 1000, 16}, {wall_y_of(2), 1000, 16},
                            {wall_x_of(4), 200, 16},  {wall_x_of(3), -100, 16}, {wall_x_of(5), 700, 16}};
  ASSERT_EQ(sector_anim_count, 6);
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(sector_anim_targets[i], expected[i].target) << i;
    EXPECT_EQ(sector_anim_goals[i], expected[i].goal) << i;
    EXPECT_EQ(sector_anim_speeds[i], expected[i].speed) << i;
    EXPECT_EQ(sector_anim_sectors[i], door);
  }
  EXPECT_EQ(sector_sounds(), 2) << "a sound per corner";
  ticks(40);
  EXPECT_EQ(walls[1].y, 300);
  EXPECT_EQ(walls[4].x, 200);
  EXPECT_EQ(walls[5].x, 700);
}

// Open: each corner point off the centre goes back to it, its neighbours
// keeping their distance.
TEST_F(SectorOps, AnOpenSlidingWallDoorCloses) {
  // Points 1 and 4 share the centre's x but lie 500 away in y. Their neighbours lie 200 further
  // out, so as the corners go to 0 the neighbours go to 200 and -200.
  int16_t door =
      testworld::add_sector({{{-300, 700}, {0, 500}, {300, 700}, {300, -700}, {0, -500}, {-300, -700}}}, -8192, 0);
  sectors[door].lotag = 9;
  sectors[door].extra = 256;
  int16_t who = add_player(0, 0, 0, -PLAYER_EYE_HEIGHT, door);
  trigger_sector_by_tag(door, who);
  EXPECT_EQ(sector_anim_count, 6);
  EXPECT_EQ(goal_of(wall_y_of(1)), 0);
  EXPECT_EQ(goal_of(wall_y_of(0)), 200);
  EXPECT_EQ(goal_of(wall_y_of(2)), 200);
  EXPECT_EQ(goal_of(wall_y_of(4)), 0);
  EXPECT_EQ(goal_of(wall_y_of(3)), -200);
  EXPECT_EQ(goal_of(wall_y_of(5)), -200);
  // Point 1 travels from 500 down to 0, so its speed is negative.
  EXPECT_EQ(sector_anim_speeds[0], -16);
}

TEST_F(SectorOps, ASymmetricShutCornerDoesNothingAndARefusedStartEndsItsCorner) {
  // The first corner is (-512, 0), off the centre. Its neighbours' middle is at x -256, which is
  // 256 from the corner, so they are sent to 0 + 256. The last corner lies on the centre between
  // (512, 512) and (-512, -512); their middle is the centre itself, which gives no direction to
  // open in.
  int16_t door = testworld::add_sector({{{-512, -512}, {-512, 0}, {0, 0}, {512, 0}, {512, 512}, {0, 0}}}, -8192, 0);
  sectors[door].lotag = 9;
  sectors[door].extra = 256;
  sprite(door, 0, 0, 0, 5, 30, 31, 11);
  int16_t who = add_player(0, 0, 0, -PLAYER_EYE_HEIGHT, door);
  // Two places remain in the list, enough for the corner and the point before it but not for the
  // point after it.
  busy_anims(61);
  trigger_sector_by_tag(door, who);
  EXPECT_EQ(sector_anim_count, 63) << "the open first corner starts two of its three points";
  EXPECT_EQ(sector_anim_goals[61], 0);
  EXPECT_EQ(sector_anim_goals[62], 256);
  EXPECT_EQ(sector_sounds(), 1) << "the symmetric corner at the centre is silent";
}

TEST_F(SectorOps, ASplittingWallDoorSoundsOnlyForItsWalls) {
  int16_t door = testworld::add_sector({{{300, 700}, {0, 0}, {-300, 700}, {-300, 1000}, {0, 0}, {500, -1000},
                                         {700, -1000}, {-900, -400}}},
                                       -4096, -4096);
  sectors[door].lotag = 26;
  sectors[door].extra = 256;
  sprite(door, 0, 0, 0, 5, 30, 31, 11);
  int16_t who = add_player(0, 0, 0, -PLAYER_EYE_HEIGHT, door);
  sectors[door].lotag = static_cast<int16_t>(26 | 0x8000);  // open: the halves meet in the middle
  // Floor and ceiling already meet at -4096, yet the move is still entered in the list. No tick
  // runs afterwards, so that entry is what makes the second use do nothing.
  trigger_sector_by_tag(door, who);
  EXPECT_EQ(sectors[door].lotag, 26) << "bit 15 toggled by the splitting door, the kind restored";
  EXPECT_EQ(find_sector_anim(floor_of(door)) >= 0, true);
  EXPECT_EQ(sector_sounds(), 2) << "the walls' two sounds, the splitting door's muted";
  // The mute must be used up by the splitting half; left set, it would swallow the next sector's
  // sound.
  EXPECT_EQ(mute_next_sector_sound, 0);
  calls().clear();
  trigger_sector_by_tag(door, who);
  EXPECT_EQ(sector_sounds(), 0) << "nothing while the ceiling moves";
}

TEST_F(SectorOps, RotatingDoorsOfAGroupTurnTogetherWhenInTheSameState) {
  build(23, -16384, 0, -16384, 0, -16384, 0);
  int16_t mine = effector(c, 11, 4);
  t(mine, 3) = 2;
  int16_t partner = effector(e, 11, 4);
  t(partner, 3) = -2;
  int16_t opened = effector(w, 11, 4);
  // W holds bit 15 alone while C's is clear, so its effector shares the group but not the state
  // and is passed over.
  sectors[w].lotag = static_cast<int16_t>(0x8000);
  int16_t other_group = effector(e, 11, 5);
  calls().clear();
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(t(mine, 4), 1);
  // Starting a door flips the sign of its turn, so partners that began with opposite signs, 2 and
  // -2, still turn opposite ways.
  EXPECT_EQ(t(mine, 3), -2);
  EXPECT_EQ(t(partner, 4), 1);
  EXPECT_EQ(t(partner, 3), 2);
  EXPECT_EQ(t(opened, 4), 0) << "a door in the other state stays";
  EXPECT_EQ(t(other_group, 4), 0);
  EXPECT_TRUE(sectors[c].lotag & 0x8000);
  EXPECT_TRUE(sectors[e].lotag & 0x8000);
  EXPECT_EQ(sector_sounds(), 1);
  calls().clear();
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(sector_sounds(), 0) << "turning doors are not started again";
}

TEST_F(SectorOps, SlidingDoorsOfAGroupToggleAndTurn) {
  build(25, -16384, 0, -16384, 0, -16384, 0);
  int16_t mine = effector(c, 15, 6);
  int16_t partner = effector(e, 15, 6);
  sprites[partner].ang = 512;
  // The partner begins at 2 and not at 0; both values must end at 1. Each effector also turns half
  // a circle, 1024, from its own angle.
  t(partner, 4) = 2;
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(t(mine, 4), 1);
  EXPECT_EQ(t(partner, 4), 1);
  EXPECT_EQ(sprites[mine].ang, 1024);
  EXPECT_EQ(sprites[partner].ang, 1536);
  EXPECT_EQ(sector_sounds(), 1) << "C's door sounds once, E has no ambient sprite";
}

TEST_F(SectorOps, ABridgeStartsItsEffectorAndDelayedMovesStartTheirLink) {
  build(27, -16384, 0, -16384, 0, -16384, 0);
  // The extra bit 0x100 checks that the effector is known by its low byte, 20. Repeated uses take
  // its first temp from 0 to 1 and then to 2.
  int16_t bridge = effector(c, 20 | 0x100);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(t(bridge, 0), 1);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(t(bridge, 0), 2);
  EXPECT_EQ(sounds(), 2);

  SetUp();
  build(28, -16384, 0, -16384, 0, -16384, 0);
  // The effector in C supplies the link, 3. Those with the same high tag start wherever they
  // stand, but one whose first temp is not 0 is already running and keeps its value.
  int16_t first = effector(c, 21, 3);
  int16_t elsewhere = effector(e, 21, 3);
  int16_t running = effector(w, 21, 3);
  t(running, 0) = 5;
  int16_t unlinked = effector(w, 21, 4);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(t(first, 0), 1);
  EXPECT_EQ(t(elsewhere, 0), 1);
  EXPECT_EQ(t(running, 0), 5);
  EXPECT_EQ(t(unlinked, 0), 0);
  EXPECT_EQ(sounds(), 1);

  SetUp();
  build(28, -16384, 0, -16384, 0, -16384, 0);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(sounds(), 0) << "no partner: nothing";
}

TEST_F(SectorOps, APistonDrivesItsFollowersAtItsOwnSpeed) {
  build(29, -8192, 0, -16384, 0, -16384, 2048);
  // The sector's high tag 8 is matched against the follower's. Using the piston flips the sign of
  // the follower sector's extra and hands the effector C's sector number.
  sectors[c].hitag = 8;
  sectors[e].extra = 40;
  int16_t follower = effector(e, 22, 8);
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(sectors[e].extra, -40);
  EXPECT_EQ(t(follower, 0), c);
  EXPECT_EQ(t(follower, 1), 1);
  EXPECT_EQ(goal_of(ceiling_of(c)), -16384);
  EXPECT_EQ(sectors[c].lotag & 0xFFFF, 29 | 0x8000);
  EXPECT_EQ(sounds(), 1);
  ticks(100);
  trigger_sector_by_tag(c, actor);
  // With the ceiling now at -16384, the neighbours' floors 0 and 2048 both lie below it, and 0 is
  // nearer.
  EXPECT_EQ(goal_of(ceiling_of(c)), 0) << "down to the nearest floor below";
}

TEST_F(SectorOps, TurntablesAndShuttlesNeedTheEffectorTheirHighTagNames) {
  build(30, -16384, 0, -16384, 0, -16384, 0);
  int16_t table = effector(c, 0);
  // Here the high tag is a sprite number, not a group. Each use switches that sprite's extra
  // between 1 and 3, and a saved_palette of 0 counts as being at rest.
  sectors[c].hitag = table;
  sprites[table].extra = 1;
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(sprites[table].extra, 3);
  EXPECT_EQ(sounds(), 1) << "at rest";
  actor_states[table].saved_palette = 100;
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(sprites[table].extra, 1);
  EXPECT_EQ(sounds(), 1) << "turning: no sound";
  // The last two are real sprites of the wrong sort. The player's sprite even has low tag 0 like
  // the turntable, but it is on status list 10, not on the effectors' list 3.
  for (int16_t wrong : {static_cast<int16_t>(-1), static_cast<int16_t>(4095), ambient, actor}) {
    sectors[c].hitag = wrong;
    trigger_sector_by_tag(c, actor);
  }
  EXPECT_EQ(sprites[table].extra, 1);
  EXPECT_EQ(sounds(), 1);

  SetUp();
  build(31, -16384, 0, -16384, 0, -16384, 0);
  int16_t shuttle = effector(e, 30);
  sectors[c].hitag = shuttle;
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(t(shuttle, 4), 1);
  // A shuttle whose fifth temp is not 0 keeps it, though the use is still heard.
  t(shuttle, 4) = 2;
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(t(shuttle, 4), 2);
  EXPECT_EQ(sounds(), 2);
  sprites[shuttle].lotag = 31;
  trigger_sector_by_tag(c, actor);
  EXPECT_EQ(sounds(), 2) << "a sprite of another kind";
}

TEST_F(SectorOps, KindsWithoutAnOperationDoNothing) {
  // The neighbours have other floors and ceilings, so a lift or door would have somewhere to go;
  // standing still is down to the kind. The low byte of 0x3FFF is 255.
  for (int16_t kind : {0, 1, 2, 10, 11, 12, 13, 14, 24, 32, 100, 0x3FFF}) {
    SetUp();
    build(kind, -8192, 0, -16384, 2048, -16384, -2048);
    trigger_sector_by_tag(c, actor);
    EXPECT_EQ(sector_anim_count, 0) << kind;
    EXPECT_EQ(sounds(), 0) << kind;
  }
  // These are the first numbers outside the valid range on either side. Nothing is compared
  // afterwards: the calls just have to return.
  trigger_sector_by_tag(-1, actor);
  trigger_sector_by_tag(sector_count, actor);
}

}  // namespace
