// The sector animation list, the sectors' sounds, the animated walls, the
// viewscreen refresh and the warp elevators.
#include "sector_fixture.h"

namespace {

using namespace tolmar;
using sectortest::answers;
using sectortest::calls;
using sectortest::SectorTest;

using SectorAnims = SectorTest;

// start_sector_anim returns the entry's index and takes the sign of the speed from where the goal
// lies: the floor at 0 going to -4096 gets -16, the ceiling at -8192 going to 0 gets +16. Starting
// the floor again finds its entry 0 and replaces goal and speed, so a value never has two entries
// pulling at it.
TEST_F(SectorAnims, AStartTurnsTheSpeedTowardItsGoalAndRetargetsTheSameValue) {
  int16_t s = box(0, 0, 1024, 1024, -8192, 0);
  EXPECT_EQ(start_sector_anim(s, floor_of(s), -4096, 16), 0);
  EXPECT_EQ(sector_anim_speeds[0], -16) << "up is toward smaller z";
  EXPECT_EQ(start_sector_anim(s, ceiling_of(s), 0, 16), 1);
  EXPECT_EQ(sector_anim_speeds[1], 16);
  EXPECT_EQ(start_sector_anim(s, floor_of(s), 4096, 8), 0) << "one entry per value";
  EXPECT_EQ(sector_anim_count, 2);
  EXPECT_EQ(sector_anim_goals[0], 4096);
  EXPECT_EQ(sector_anim_speeds[0], 8);
  EXPECT_EQ(interp_count, 2) << "each moving value is smoothed once";
  EXPECT_EQ(find_sector_anim(ceiling_of(s)), 1);
  EXPECT_EQ(find_sector_anim(wall_x_of(0)), -1);
}

// The 62 filler entries take indexes 0 to 61, so the floor gets 62 and the count reaches 63. From
// then on a start is refused before any existing entry is reused, which is why the floor's goal is
// still 4096 after the refused retarget. Callers must expect -1 even for a value that is already
// moving.
TEST_F(SectorAnims, SixtyThreeRunningRefuseEveryStartAndRetarget) {
  int16_t s = box(0, 0, 1024, 1024, -8192, 0);
  busy_anims(62);
  ASSERT_EQ(start_sector_anim(s, floor_of(s), 4096, 16), 62);
  EXPECT_EQ(start_sector_anim(s, ceiling_of(s), 0, 16), -1);
  EXPECT_EQ(start_sector_anim(s, floor_of(s), -4096, 16), -1) << "not even the value's own entry";
  EXPECT_EQ(sector_anim_count, 63);
  EXPECT_EQ(sector_anim_goals[62], 4096);
}

// Speed 100 moves the ceiling 400 a tick: -8192 becomes -7792, and sixteen more ticks bring it to
// -1392. A further full step would give -992, past the goal, so it is cut to -1000.
TEST_F(SectorAnims, AValueStepsFourTimesItsSpeedAndArrivesClamped) {
  int16_t s = box(0, 0, 1024, 1024, -8192, 0);
  start_sector_anim(s, ceiling_of(s), -1000, 100);
  ticks(1);
  EXPECT_EQ(sectors[s].ceiling_height, -7792);
  ticks(16);
  EXPECT_EQ(sectors[s].ceiling_height, -1392);
  ticks(1);
  EXPECT_EQ(sectors[s].ceiling_height, -1000) << "the last step stops at the goal";
  EXPECT_EQ(sector_anim_count, 1) << "the entry ends on the tick after it arrives";
  EXPECT_EQ(interp_count, 1);
  ticks(1);
  EXPECT_EQ(sector_anim_count, 0);
  EXPECT_EQ(interp_count, 0);
}

TEST_F(SectorAnims, AGoalBehindTheDirectionOfTravelIsReachedAtOnce) {
  int16_t s = box(0, 0, 1024, 1024, -8192, 0);
  start_sector_anim(s, floor_of(s), -4096, 16);
  // Moving up, a step is held from going beyond the goal by taking the larger z. The floor's step
  // from 0 would give -64, and since 2000 is larger the floor lands there in one tick. Code that
  // changes a goal directly must therefore also set the speed's sign.
  sector_anim_goals[0] = 2000;  // the speed keeps pointing up
  ticks(1);
  EXPECT_EQ(sectors[s].floor_height, 2000);
}

TEST_F(SectorAnims, AMovingFloorCarriesThePlayerAndWhatStandsOnIt) {
  int16_t s = box(0, 0, 4096, 4096, -32768, 0);
  add_player(0, 512, 512, -PLAYER_EYE_HEIGHT, s);
  players[0].vel_z = 300;
  int16_t crate = sprite(s, 1000, 1000, 0, 5033);
  int16_t e = effector(s, 31);
  int32_t carried_step = 0, carried_z = 0;
  // The hook captures nothing, so it reaches this test's locals through a static array that is
  // filled again on every run.
  static int32_t* hook_out[2];
  hook_out[0] = &carried_step;
  hook_out[1] = &carried_z;
  set_sector_hooks({nullptr, [](int32_t step, int32_t z) {
                      *hook_out[0] = step;
                      *hook_out[1] = z;
                    }});
  // Speed 64 gives steps of 256, so a goal of -300 needs one whole step and one of only 44. That
  // difference is what separates the riders' heights from the floor's after the second tick.
  start_sector_anim(s, floor_of(s), -300, 64);
  ticks(1);
  EXPECT_EQ(sectors[s].floor_height, -256);
  EXPECT_EQ(players[0].z, -PLAYER_EYE_HEIGHT - 256);
  EXPECT_EQ(players[0].vel_z, 0);
  EXPECT_EQ(carried_step, -256);
  EXPECT_EQ(carried_z, players[0].z);
  EXPECT_EQ(sprites[crate].z, -256);
  EXPECT_EQ(actor_states[crate].prev_z, 0);
  EXPECT_EQ(actor_states[crate].floor_under, -256);
  EXPECT_EQ(sprites[e].z, 0) << "effectors stay where they are";
  ticks(1);
  EXPECT_EQ(sectors[s].floor_height, -300);
  EXPECT_EQ(sprites[crate].z, -512) << "riders move the whole step when the floor's last step is cut short";
  EXPECT_EQ(players[0].z, -PLAYER_EYE_HEIGHT - 512);
}

// The first tick starts with the player 16384 above a floor at 0, and he stays where he is. The
// second starts with him 16127 above a floor at -256, and he gets the whole step of 256.
TEST_F(SectorAnims, APlayerFarAboveTheFloorIsNotCarried) {
  int16_t s = box(0, 0, 4096, 4096, -65536, 0);
  add_player(0, 512, 512, -16384, s);
  start_sector_anim(s, floor_of(s), -1024, 64);
  ticks(1);
  EXPECT_EQ(players[0].z, -16384);
  players[0].z = -16383;
  ticks(1);
  EXPECT_EQ(players[0].z, -16383 - 256) << "just within reach of a floor now at -256";
}

// Floor and ceiling each travel 1024 in steps of 256, so both arrive on the fourth tick and both
// entries are gone well within six. Running the pair in either order shows that the sound depends
// neither on the entry's index nor on the other entry ending in the same tick, and that the
// ceiling's arrival adds no second sound.
TEST_F(SectorAnims, AnElevatorSoundsOnceWhenItsFloorArrivesWhereverTheEntriesStand) {
  for (bool ceiling_first : {false, true}) {
    SetUp();
    int16_t s = box(0, 0, 1024, 1024, -8192, 0);
    sectors[s].lotag = 18;
    int16_t a = sprite(s, 0, 0, 0, 5, 20, 0, 11);
    if (ceiling_first) start_sector_anim(s, ceiling_of(s), -8192 - 1024, 64);
    start_sector_anim(s, floor_of(s), -1024, 64);
    if (!ceiling_first) start_sector_anim(s, ceiling_of(s), -8192 - 1024, 64);
    ticks(6);
    EXPECT_EQ(sector_anim_count, 0);
    EXPECT_EQ(count_calls("sound 20"), 1) << ceiling_first;
    EXPECT_EQ(t(a, 0), 1);
  }
}

TEST_F(SectorAnims, TargetHandlesTurnIntoSavedOffsetsAndBack) {
  struct Case {
    AnimTarget target;
    int64_t offset;
  };
  // Offsets count 40 bytes a sector, with the ceiling at 4 and the floor at 8: sector 3's ceiling
  // is 3 * 40 + 4 = 124. Walls begin at 49152 with 32 bytes each, x at 0 and y at 4: wall 10's y
  // is 49152 + 320 + 4.
  for (const Case& c : {Case{ceiling_of(3), 124}, Case{floor_of(0), 8}, Case{floor_of(1023), 40928},
                        Case{wall_x_of(0), 49152}, Case{wall_y_of(10), 49152 + 324}, Case{wall_y_of(8191), 311268}}) {
    EXPECT_EQ(anim_target_offset(c.target), c.offset);
    AnimTarget back;
    ASSERT_TRUE(anim_target_from_offset(c.offset, &back)) << c.offset;
    EXPECT_EQ(back, c.target);
  }
  AnimTarget kept = floor_of(7);
  // The refused offsets are a negative one, two inside a sector record but on no height, the
  // ceiling of sector 1024, a spot between a wall's x and y, wall 8192, and one too large for 32
  // bits. A refusal must leave the caller's handle as it was.
  for (int64_t bad : {int64_t{-8}, int64_t{0}, int64_t{6}, int64_t{40960 + 4}, int64_t{49152 + 2},
                      int64_t{49152 + 32 * 8192}, int64_t{1} << 40}) {
    EXPECT_FALSE(anim_target_from_offset(bad, &kept)) << bad;
  }
  EXPECT_EQ(kept, floor_of(7));
  EXPECT_EQ(anim_target_value(wall_x_of(-1)), nullptr);
  EXPECT_EQ(anim_target_value(ceiling_of(MAX_SECTORS)), nullptr);
}

// The ambient sprite's sound by its state and its flags.
TEST_F(SectorAnims, SectorSoundsStartAndStopTheAmbientSprite) {
  struct Case {
    const char* name;
    int16_t lotag, hitag;
    int64_t playing;
    uint8_t lotag_flags;
    int16_t sector_kind;
    std::vector<std::string> expected;
    int64_t playing_after;
  };
  // In the expected calls 99 stands for the actor's sprite number, which is known only once the
  // sprites are made. The lotag is the sound that starts, the hitag the one played or stopped
  // against it. The returned value is the lotag even where no call is made.
  const Case cases[] = {
      {"off: starts", 30, 0, 0, 0, 20, {"sound 30 99"}, 1},
      {"off: stops the other", 30, 31, 0, 0, 20, {"sound 30 99", "stop 31"}, 1},
      {"off: splitting door stays off", 30, 0, 0, 0, 22, {"sound 30 99"}, 0},
      {"off: heard everywhere", 30, 0, 0, 0x10, 20, {}, 0},
      {"on: plays the stop sound", 30, 31, 1, 0, 20, {"sound 31 99", "stop 30"}, 0},
      {"on: same sound", 30, 30, 1, 0, 20, {"sound 30 99"}, 0},
      {"on: looping stops", 30, 0, 1, 1, 20, {"stop 30"}, 0},
      {"on: high hitag", 30, 450, 1, 0, 20, {}, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    int16_t s = box(0, 0, 1024, 1024, -8192, 0);
    sectors[s].lotag = c.sector_kind;
    sprite(s, 0, 0, 0, 5, 1000, 0, 11);  // beyond the counted ambient sounds
    int16_t a = sprite(s, 0, 0, 0, 5, c.lotag, c.hitag, 11);
    int16_t actor = sprite(s, 0, 0, 0, 1405);
    t(a, 0) = c.playing;
    sound_flags[30] = c.lotag_flags;
    // A sound can be stopped only while the game counts it playing.
    for (const std::string& e : c.expected)
      if (e.starts_with("stop ")) soundfake::already_playing(std::stoi(e.substr(5)), a);
    // Setting up the sounds already playing comes before this, so that only the trigger's own
    // calls are compared.
    calls().clear();
    EXPECT_EQ(trigger_sector_sounds(s, actor), c.lotag) << c.name;
    std::vector<std::string> expected;
    for (std::string e : c.expected) {
      size_t at = e.find(" 99");
      if (at != std::string::npos) e.replace(at + 1, 2, std::to_string(actor));
      expected.push_back(e);
    }
    EXPECT_EQ(calls(), expected) << c.name;
    EXPECT_EQ(t(a, 0), c.playing_after) << c.name;
  }
}

// The mute is used up by one call, which returns -1 as if the sector had no sound; the next call
// plays as usual. A sector without an ambient sprite also answers -1.
TEST_F(SectorAnims, AMutedSectorSoundOnlyClearsTheMute) {
  int16_t s = box(0, 0, 1024, 1024, -8192, 0);
  int16_t a = sprite(s, 0, 0, 0, 5, 30, 0, 11);
  mute_next_sector_sound = 1;
  EXPECT_EQ(trigger_sector_sounds(s, -1), -1);
  EXPECT_EQ(mute_next_sector_sound, 0);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(trigger_sector_sounds(s, -1), 30);
  EXPECT_EQ(calls(), std::vector<std::string>{"sound 30 " + sectortest::str(a)}) << "no actor: at the ambient sprite";
  int16_t quiet = box(2000, 0, 3000, 1000, -8192, 0);
  EXPECT_EQ(trigger_sector_sounds(quiet, -1), -1);
}

// Sets the generator so that its next draw (state >> 16) is the value.
void next_draw_is(uint16_t value) {
  // The generator steps by state * a + 1, so the state before a wanted one is (wanted - 1) times
  // the inverse of a modulo 2^32. An odd number is its own inverse in the low 3 bits, and each
  // round doubles the correct bits: 6, 12, 24, then past 32. Five rounds are more than enough.
  uint32_t a = 27584621u, inverse = a;
  for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
  random_state = ((static_cast<uint32_t>(value) << 16) - 1u) * inverse;
}

// A draw of 16 leaves the working screen alone and 15 turns it to static. The list entry's tag
// keeps the picture to return to, so it must survive while the wall shows 268. Wall 1 runs through
// 268, 269 and 270 and back without using its tag.
TEST_F(SectorAnims, ScreensTurnToStaticOneTimeInSixteenAndComeBack) {
  box(0, 0, 1024, 1024, -8192, 0);
  walls[0].picnum = 264;
  walls[1].picnum = 268;
  walls[1].extra = 1289;  // static that stays
  animated_walls[0] = {0, 264};
  animated_walls[1] = {1, 263};
  animated_wall_count = 2;
  next_draw_is(0x10);
  flicker_animated_walls();
  EXPECT_EQ(walls[0].picnum, 264);
  EXPECT_EQ(walls[1].picnum, 269);
  next_draw_is(0x0F);
  flicker_animated_walls();
  EXPECT_EQ(walls[0].picnum, 268);
  EXPECT_EQ(animated_walls[0].tag, 264);
  EXPECT_EQ(walls[1].picnum, 270);
  uint32_t before = random_state;
  flicker_animated_walls();
  EXPECT_EQ(walls[0].picnum, 264) << "static returns to its picture";
  EXPECT_EQ(walls[1].picnum, 268) << "and static that stays goes round";
  EXPECT_EQ(random_state, before) << "only working screens draw";
}

// The phase in the tag grows by 128 a call, from 1152 to 1280 and then 1408. A hit, marked by
// extra being 1, is consumed in the next call and sets the phase back to 0 where it would
// otherwise have grown.
TEST_F(SectorAnims, ForceFieldsFlickerDriftAndLightUpWhenHit) {
  box(0, 0, 1024, 1024, -8192, 0);
  Wall& w = walls[2];
  w.cstat = 0x10;
  w.mask_tile = 663;
  animated_walls[0] = {2, 1024 + 128};
  animated_wall_count = 1;
  flicker_animated_walls();
  EXPECT_EQ(animated_walls[0].tag, 1280);
  EXPECT_EQ(w.mask_tile, 664) << "bit 7 of the phase before";
  EXPECT_EQ(w.pan_x, 255);
  EXPECT_EQ(w.pan_y, 255);
  flicker_animated_walls();
  EXPECT_EQ(w.mask_tile, 663);
  w.extra = 1;
  flicker_animated_walls();
  EXPECT_EQ(w.extra, 0);
  EXPECT_EQ(animated_walls[0].tag, 0);
  EXPECT_EQ(w.mask_tile, 664);
  // One step from 1920 reaches the end at 2048, where a draw decides: 31 starts over and 32 does
  // not. The new phase is 128, 256, 512 or 1024 by the low two bits of a second draw.
  animated_walls[0].tag = 1920;
  next_draw_is(0x1F);
  // This has to be worked out before the call, which moves random_state on by both draws.
  uint32_t second = (random_state * 27584621u + 1u) * 27584621u + 1u;
  flicker_animated_walls();
  EXPECT_EQ(animated_walls[0].tag, 128 << ((second >> 16) & 3)) << "a second draw starts a new phase";
  EXPECT_EQ(random_state, second);
  animated_walls[0].tag = 1920;
  next_draw_is(0x20);
  flicker_animated_walls();
  EXPECT_EQ(animated_walls[0].tag, 2048) << "the phase stays at its end";
  EXPECT_EQ(w.mask_tile, 664);
}

// The first hook receives the camera and the screen's picture, so 24 frames near the screen must
// give exactly two calls. It captures nothing and therefore records into a static list, which is
// cleared first.
TEST_F(SectorAnims, TheViewscreenShowsItsCameraEveryTwelfthFrameWhenTheViewerIsNear) {
  int16_t s = box(0, 0, 8192, 8192, -16384, 0);
  int16_t screen = sprite(s, 0, 0, 0, 499, 0, 0, 6);  // sprite 0: a screen like any other
  ASSERT_EQ(screen, 0);
  int16_t camera = sprite(s, 4000, 4000, -4096, 621, 0, 0, 1);
  sprites[screen].owner_sprite = camera;
  add_player(0, 1000, 0, -PLAYER_EYE_HEIGHT, s);
  current_camera_sprite = screen;
  static std::vector<std::pair<int16_t, int16_t>> drawn;
  drawn.clear();
  set_sector_hooks({[](int16_t c, int16_t picture) { drawn.emplace_back(c, picture); }, nullptr});
  for (int frame = 0; frame < 24; ++frame) animate_camera_view();
  EXPECT_EQ(drawn, (std::vector<std::pair<int16_t, int16_t>>{{camera, 499}, {camera, 499}}));
  EXPECT_EQ(t(screen, 0), 0) << "frames never reach the simulation";
  EXPECT_EQ(sprites[screen].owner_sprite, camera);
  // Only the player's sprite is moved, so the reach is measured from the sprite and not from the
  // player record. Here 2200 - 137 = 2063 is too far, while the earlier 1000 - 62 = 938 was near
  // enough.
  sprites[players[0].sprite].x = 2200;  // 2200 - (2200 >> 4) is out of reach
  for (int frame = 0; frame < 24; ++frame) animate_camera_view();
  EXPECT_EQ(drawn.size(), 2u);
}

// While the viewer looks through a camera the screen is not drawn, but that camera is remembered.
// Once he leaves it, the next drawing shows the second camera. The screen's owner_sprite still
// names the first, so the choice is kept apart from the sprite's own link.
TEST_F(SectorAnims, AViewerInACameraMakesTheScreenShowThatCamera) {
  int16_t s = box(0, 0, 8192, 8192, -16384, 0);
  int16_t screen = sprite(s, 0, 0, 0, 502, 0, 0, 6);
  int16_t first = sprite(s, 4000, 4000, -4096, 621, 0, 0, 1);
  int16_t second = sprite(s, 5000, 4000, -4096, 621, 0, 0, 1);
  sprites[screen].owner_sprite = first;
  add_player(0, 100, 0, -PLAYER_EYE_HEIGHT, s);
  current_camera_sprite = screen;
  static std::vector<int16_t> drawn;
  drawn.clear();
  set_sector_hooks({[](int16_t c, int16_t) { drawn.push_back(c); }, nullptr});
  players[0].camera_sprite = second;
  for (int frame = 0; frame < 12; ++frame) animate_camera_view();
  EXPECT_TRUE(drawn.empty());
  players[0].camera_sprite = -1;
  for (int frame = 0; frame < 12; ++frame) animate_camera_view();
  EXPECT_EQ(drawn, std::vector<int16_t>{second});
  EXPECT_EQ(sprites[screen].owner_sprite, first);
}

// Elevators 1 (below), 2 and 3 (above) by their sectors' high tags.
class WarpElevators : public SectorTest {
 protected:
  void SetUp() override {
    SectorTest::SetUp();
    // Each shaft lies 16384 higher than the one before, with floors at 0, -16384 and -32768. The
    // three effectors share the 7 that makes them partners, and t 2 holds the height at which each
    // floor rests.
    for (int i = 0; i < 3; ++i) {
      shafts[i] = box(4096 * i, 0, 4096 * i + 1024, 1024, -8192 - 16384 * i, -16384 * i);
      sectors[shafts[i]].hitag = static_cast<int16_t>(i + 1);
      lifts[i] = effector(shafts[i], 17, 7, -16384 * i);
      t(lifts[i], 2) = -16384 * i;
      sprites[lifts[i]].vel_y = 16;
    }
  }
  int16_t shafts[3];
  int16_t lifts[3];
};

// A direction of -1 is up, 1 down and 0 a stop. The result is true when no partner was found, and
// then nothing sounds and nothing is changed. A successful start writes the direction to every
// linked elevator, not just the one operated, and a stop reaches them all too.
TEST_F(WarpElevators, AStartNeedsAPartnerInItsDirection) {
  EXPECT_TRUE(operate_warp_elevator(lifts[2], -1)) << "nothing above the top";
  EXPECT_TRUE(calls().empty());
  EXPECT_FALSE(operate_warp_elevator(lifts[1], -1));
  EXPECT_EQ(calls(), std::vector<std::string>{"sound 71 " + sectortest::str(lifts[1])});
  for (int16_t e : lifts) {
    EXPECT_EQ(t(e, 0), -1);
    EXPECT_EQ(t(e, 1), -1);
  }
  EXPECT_FALSE(operate_warp_elevator(lifts[1], 0)) << "a stop always finds the elevator itself";
  EXPECT_TRUE(called("sound 73 " + sectortest::str(lifts[1])));
  EXPECT_EQ(t(lifts[0], 0), 0);
}

TEST_F(WarpElevators, AnElevatorOnTheMoveFindsEveryPartner) {
  // The floor now stands 17 from its resting height, more than the 16 in vel_y, and so counts as
  // moving. Partners are then accepted whatever their high tag, so even the top elevator can be
  // sent up.
  sectors[shafts[2]].floor_height += 17;
  EXPECT_FALSE(operate_warp_elevator(lifts[2], -1));
}

TEST_F(WarpElevators, ACallFromInsideTriesUpThenDown) {
  sectors[shafts[0]].lotag = 15;
  sectors[shafts[2]].lotag = 15;
  int16_t rider = add_player(0, 200, 200, -PLAYER_EYE_HEIGHT, shafts[0]);
  trigger_sector_by_tag(shafts[0], rider);
  EXPECT_EQ(t(lifts[0], 0), -1) << "from the bottom only up qualifies; it is called again";
  EXPECT_EQ(count_calls("sound 71"), 2);
  calls().clear();
  // Whether the call comes from inside is judged by the rider's sector, so he has to be moved into
  // the next shaft before he triggers it.
  move_sprite_to_sector(rider, shafts[2]);
  trigger_sector_by_tag(shafts[2], rider);
  EXPECT_EQ(t(lifts[2], 0), 1) << "from the top only down";
  calls().clear();
  sectors[shafts[1]].lotag = 15;
  move_sprite_to_sector(rider, shafts[1]);
  trigger_sector_by_tag(shafts[1], rider);
  EXPECT_EQ(t(lifts[1], 0), 1) << "in the middle both start; the later one, down, stands";
  EXPECT_EQ(count_calls("sound 71"), 2);
}

// Smaller z is higher. With floor and effector both at -16384 the elevator is sent down; one unit
// more puts the floor below the effector and it is sent up.
TEST_F(WarpElevators, ACallFromOutsideGoesTowardTheCaller) {
  sectors[shafts[1]].lotag = 15;
  int16_t hall = box(20000, 0, 21000, 1000, -65536, 0);
  int16_t caller = add_player(0, 20500, 500, -PLAYER_EYE_HEIGHT, hall);
  trigger_sector_by_tag(shafts[1], caller);
  EXPECT_EQ(t(lifts[1], 0), 1) << "the shaft's floor is not below its effector";
  sectors[shafts[1]].floor_height = sprites[lifts[1]].z + 1;
  trigger_sector_by_tag(shafts[1], caller);
  EXPECT_EQ(t(lifts[1], 0), -1);
  int16_t crate = sprite(shafts[1], 0, 0, 0, 5033);
  // A value no call would write shows that the crate's trigger left the elevator untouched.
  t(lifts[1], 0) = 5;
  trigger_sector_by_tag(shafts[1], crate);
  EXPECT_EQ(t(lifts[1], 0), 5) << "only players call elevators";
}

// The effector with shade 17 is the source, and its shaft's floor of -16384 and ceiling of -24576
// are copied to the others. The shaft whose effector has shade 16 is overwritten, as is the third,
// whose shade this test does not set.
TEST_F(WarpElevators, TheMarkedElevatorGivesItsHeightsToItsLink) {
  sprites[lifts[1]].shade = 17;
  sprites[lifts[0]].shade = 16;
  align_warp_elevators();
  for (int16_t s : shafts) {
    EXPECT_EQ(sectors[s].floor_height, -16384);
    EXPECT_EQ(sectors[s].ceiling_height, -8192 - 16384);
  }
}

}  // namespace
