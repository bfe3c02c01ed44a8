// Lights, conveyors and the rest of the effectors: flickering, door and
// fading lights, conveyors and the escalator, the demo camera, lightning,
// debris rain, the shooter, breaking glass and explosion rain.
#include "effector_fixture.h"

using namespace tolmar;
using namespace effectortest;

namespace {

// A lower shade is brighter. Room 1 owns walls 4 to 7, and wall 7 shares its edge with wall 1 of
// room 0. light() exists because effector() has no way to give a shade or remap before set-up.
class Lights : public effectortest::EffectorTest {
 protected:
  // Room 0 beside room 1 (2048..4096); a closed room 2 far away.
  void SetUp() override {
    EffectorTest::SetUp();
    box(0, 0, 2048, 2048, -16384, 0);
    box(2048, 0, 4096, 2048, -16384, 0);
    box(20000, 0, 22048, 2048, -16384, 0);
    testworld::join_portals();
  }
  static int16_t light(int16_t kind, int16_t hitag, int8_t shade, uint8_t remap = 0, int16_t sector = 1) {
    int16_t e = map_sprite({sector, 3000, 1024, 0, EFFECTOR_PICTURE, kind, hitag, 0, shade, remap});
    setup_sector_effector(e);
    return e;
  }
};

// Kind 3 flashes when the low bits of the tick's number are below 4 and t2 is 0. The shade is then
// its own plus the number, -10 + 3 = -7, with the sector's own remaps. Otherwise the sector has
// the shade kept in t3, 24, and the light's remap 6.
TEST_F(Lights, AFlickeringLightFlashesOnTheTicksNumber) {
  sectors[1].floor_shade = 24;
  sectors[1].ceiling_remap = 2;
  sectors[1].floor_remap = 3;
  walls[4].hitag = 1;
  walls[7].cstat = 0x2;
  int16_t e = light(3, 0, -10, 6);
  ASSERT_EQ(t(e, 3), 24);
  ticks(1);
  EXPECT_EQ(sectors[1].floor_shade, -10) << "off: as set up";
  t(e, 4) = 1;
  struct Case {
    uint16_t tic;
    int64_t guard;
    int32_t shade;
    uint8_t ceiling_remap, floor_remap;
  };
  // 0x13 is 19 in its low five bits and gives no flash, while 0xFFE3 has 3 there and acts like
  // 0x0003.
  for (Case c : {Case{0x0003, 0, -7, 2, 3}, Case{0x0004, 0, 24, 6, 6}, Case{0x0003, 1, 24, 6, 6},
                 Case{0x0013, 0, 24, 6, 6}, Case{0xFFE3, 0, -7, 2, 3}}) {
    tic_random = c.tic;
    t(e, 2) = c.guard;
    walls[4].shade = 99;
    ticks(1);
    EXPECT_EQ(sectors[1].floor_shade, c.shade) << c.tic;
    EXPECT_EQ(sectors[1].ceiling_shade, c.shade) << c.tic;
    EXPECT_EQ(t(e, 0), c.shade);
    EXPECT_EQ(sectors[1].ceiling_remap, c.ceiling_remap) << c.tic;
    EXPECT_EQ(sectors[1].floor_remap, c.floor_remap) << c.tic;
    EXPECT_EQ(walls[4].shade, 99) << "high tag 1 keeps its shade";
    EXPECT_EQ(walls[5].shade, c.shade);
    EXPECT_EQ(walls[walls[7].other_wall].shade, c.shade) << "passed through a two-sided face";
  }
  // A high tag divides the number first.
  sprites[e].hitag = 3;
  tic_random = 0x0010;  // 16 / 4 = 4
  ticks(1);
  EXPECT_EQ(sectors[1].floor_shade, 24);
  // The division by high tag + 1 decides only whether it flashes: 12 / 4 = 3 passes, but the shade
  // still adds the undivided 12.
  tic_random = 0x000C;  // 12 / 4 = 3
  ticks(1);
  EXPECT_EQ(sectors[1].floor_shade, -10 + 12);
}

// Kind 4 flashes by the same limit of 4, here to 2 + 3 = 5 on floor, walls and wall-aligned
// sprites alike. Without a flash each wall returns to its own shade, so wall 5 goes to 15 while
// the floor goes to 20.
TEST_F(Lights, ALightFlickersUntilItIsSwitchedOff) {
  sectors[1].floor_shade = 20;
  walls[5].shade = 15;
  sectors[1].ceiling_remap = 4;
  int16_t e = light(4, 0, 2, 1);
  int16_t poster = map_sprite({1, 2500, 1000, 0, 100, 0, 0, 0, 0, 0, SPRITE_ALIGN_WALL});
  tic_random = 0x0003;
  ticks(1);
  EXPECT_EQ(sectors[1].floor_shade, 5);
  EXPECT_EQ(sectors[1].ceiling_remap, 4);
  EXPECT_EQ(walls[5].remap, 0);
  EXPECT_EQ(walls[5].shade, 5);
  EXPECT_EQ(sprites[poster].shade, 5);
  tic_random = 0x0004;
  ticks(1);
  EXPECT_EQ(sectors[1].floor_shade, 20);
  EXPECT_EQ(walls[5].shade, 15);
  EXPECT_EQ(walls[5].remap, 1);
  EXPECT_EQ(sectors[1].floor_remap, 1);
  EXPECT_EQ(sprites[poster].shade, 20);
  t(e, 4) = 1;
  tic_random = 0x0001;
  ticks(1);
  EXPECT_EQ(sectors[1].floor_shade, 3) << "one last update";
  EXPECT_FALSE(alive(e));
}

// Kind 8 moves the shade by one a tick while its room's ceiling is animated, and takes along other
// lights of its high tag. The result is held between the light's own shade and t0, the 6 found at
// set-up.
TEST_F(Lights, DoorLightsFollowTheirDoorWithinTheirBounds) {
  sectors[1].floor_shade = 6;
  sectors[1].ceiling_shade = 6;
  sectors[0].floor_shade = 6;
  sectors[0].ceiling_shade = 6;
  for (int w = 0; w < 8; ++w) walls[w].shade = 6;
  walls[6].hitag = 1;
  int16_t brighten = light(8, 4, 5, 0, 1);
  int16_t partner = light(8, 4, 3, 0, 0);
  int16_t other_tag = light(8, 9, 0, 0, 0);
  ASSERT_EQ(t(brighten, 0), 6);
  sectors[1].floor_shade = 0;  // lit while the door is open
  sectors[0].floor_shade = 0;
  ticks(1);
  EXPECT_EQ(sectors[1].floor_shade, 0) << "only while the door's ceiling moves";
  sector_anim_targets[0] = ceiling_of(1);
  sector_anim_count = 1;
  ticks(1);
  // 0 + 1 = 1 is under the lower bound, so the bound is written: 5 here, and 3 for the partner in
  // room 0.
  EXPECT_EQ(sectors[1].floor_shade, 5) << "one darker, but no brighter than its own shade";
  EXPECT_EQ(sectors[0].floor_shade, 3) << "the other light of the tag steps too, within its own bounds";
  EXPECT_EQ(walls[6].shade, 6);
  EXPECT_EQ(walls[5].shade, 6) << "no darker than the darkest wall";
  // With the 0x8000 bit set the step is minus one, so 6 becomes 5.
  sectors[1].lotag = static_cast<int16_t>(0x8000);  // the door closes: dark
  sectors[1].floor_shade = 6;
  ticks(1);
  EXPECT_EQ(sectors[1].floor_shade, 5);
  EXPECT_EQ(t(other_tag, 0), 6);
  t(brighten, 4) = 1;
  // Switching off is not immediate: the light lasts seven more ticks and goes on the eighth.
  ticks(7);
  EXPECT_TRUE(alive(brighten));
  ticks(1);
  EXPECT_FALSE(alive(brighten));
  EXPECT_TRUE(alive(partner));
}

// Kind 12 keeps its state in t0: 1 fades, 2 has arrived, 3 restores and falls back to 0. Setting
// t3 removes it.
TEST_F(Lights, AFadingLightDimsAndIsRestored) {
  sectors[1].floor_shade = 10;
  sectors[1].ceiling_shade = 12;
  sectors[1].ceiling_flags = SURFACE_PARALLAX;
  int16_t poster = map_sprite({1, 2500, 1000, 0, 100, 0, 0, 0, 0, 0, SPRITE_ALIGN_WALL});
  int16_t e = light(12, 0, 5, 7);
  t(e, 0) = 1;
  ticks(1);
  EXPECT_EQ(sectors[1].floor_shade, 8);
  EXPECT_EQ(sectors[1].ceiling_shade, 10);
  EXPECT_EQ(sectors[1].floor_remap, 7);
  EXPECT_EQ(walls[5].shade, -2);
  EXPECT_EQ(sprites[poster].shade, 10) << "under the sky, the ceiling's shade";
  // The floor goes 10, 8, 6, 4. The step from 6 starts above the light's 5 and so ends below it;
  // only the next tick notices and moves t0 on.
  ticks(2);
  EXPECT_EQ(sectors[1].floor_shade, 4);
  EXPECT_EQ(t(e, 0), 1);
  ticks(1);
  EXPECT_EQ(t(e, 0), 2);
  EXPECT_EQ(sectors[1].floor_shade, 4);
  t(e, 0) = 3;
  ticks(1);
  EXPECT_EQ(sectors[1].floor_shade, 10);
  EXPECT_EQ(sectors[1].ceiling_shade, 12);
  EXPECT_EQ(sectors[1].floor_remap, 0);
  // The walls come back with the floor's 10, not with the 0 they had before the fade.
  EXPECT_EQ(walls[5].shade, 10);
  EXPECT_EQ(t(e, 0), 0);
  t(e, 3) = 1;
  ticks(1);
  EXPECT_FALSE(alive(e));
}

// Angle 0 carries toward larger x. Sprites lying on the floor ride, but one 5000 above it or one
// moving up does not, nor does picture 4525 on the standing list. Picture 550 is shrunk to nothing
// instead.
TEST_F(Lights, AConveyorCarriesWhatLiesOnItAndPushesThePlayer) {
  sectors[1].extra = 2048;  // twice that: 64 a tick
  int16_t e = effector(1, 3000, 1024, 0, 24);
  int16_t crate = map_sprite({1, 2500, 1000, 0, 100});
  int16_t hovering = map_sprite({1, 2600, 1000, -5000, 100});
  int16_t rising = map_sprite({1, 2700, 1000, 0, 100});
  sprites[rising].vel_z = -1;
  int16_t mark = map_sprite({1, 2800, 1000, 0, 550, 0, 0, 0, 0, 0, 0, STATUS_EFFECTS});
  int16_t spark = map_sprite({1, 2900, 1000, 0, 2329, 0, 0, 0, 0, 0, 0, STATUS_EFFECTS});
  int16_t lamp = map_sprite({1, 3100, 1000, 0, 4525, 0, 0, 0, 0, 0, 0, STATUS_STANDING});
  add_player(0, 3500, 1000, -9728, 1);
  ticks(1);
  EXPECT_EQ(sprites[crate].x, 2564);
  EXPECT_EQ(actor_states[crate].prev_x, 2500);
  EXPECT_EQ(sprites[hovering].x, 2600);
  EXPECT_EQ(sprites[rising].x, 2700);
  EXPECT_EQ(sprites[mark].xrepeat, 0) << "marks do not ride";
  EXPECT_EQ(sprites[spark].x, 2964);
  EXPECT_EQ(sprites[lamp].x, 3100);
  // The player gets a push velocity: 16384 * 4096 >> 18 is 256, times 8 is 2048. It is not kept
  // from tick to tick and is 0 once the belt is off.
  EXPECT_EQ(push_vel_x, ((16384 * 4096) >> 18) * 8);
  EXPECT_EQ(push_vel_y, 0);
  EXPECT_EQ(sectors[1].floor_pan_x, 32);
  t(e, 4) = 1;  // switched off
  ticks(1);
  EXPECT_EQ(sprites[crate].x, 2564);
  EXPECT_EQ(push_vel_x, 0);
}

// Kind 26 uses its shade as a step counter, so the 9 from the map is gone after the first tick.
// Each step moves 32 sideways and 256 down, and takes sprites, the player and the walls along.
TEST_F(Lights, TheEscalatorStepsForwardAndJumpsBack) {
  int16_t e = map_sprite({1, 3000, 1024, 0, EFFECTOR_PICTURE, 26, 0, 0, 9});
  setup_sector_effector(e);
  int16_t crate = map_sprite({1, 2500, 1000, 0, 100});
  add_player(0, 3500, 1000, -9728, 1);
  int32_t first = sectors[1].first_wall;
  ticks(1);
  EXPECT_EQ(sprites[e].shade, 1);
  EXPECT_EQ(sectors[1].floor_height, 256);
  EXPECT_EQ(sprites[crate].x, 2532);
  EXPECT_EQ(sprites[crate].z, 256);
  EXPECT_EQ(push_vel_x, 32 * 32);
  EXPECT_EQ(players[0].z, -9728 + 256);
  EXPECT_EQ(walls[first].x, 2048 + 32);
  // Six of these bring the floor down to 7 * 256 = 1792, and the eighth tick in all puts it back
  // to 0. The effector and the walls then stand one step of 32 from their start, not on it.
  ticks(7);
  EXPECT_EQ(sprites[e].shade, 0);
  EXPECT_EQ(sectors[1].floor_height, 0) << "seven steps down and back";
  EXPECT_EQ(sprites[e].x, 3000 + 32);
  EXPECT_EQ(walls[first].x, 2048 + 32);
}

TEST_F(Lights, TheDemoCameraWatchesThePlayerItCanSee) {
  game_settings.demo_state = DEMO_PLAYING;
  int16_t e = map_sprite({1, 3000, 1024, -4096, EFFECTOR_PICTURE, 27, 20000});
  setup_sector_effector(e);
  add_player(0, 1000, 1024, -9728, 0);
  ticks(1);
  EXPECT_EQ(game_settings.active_camera, e);
  EXPECT_EQ(t(e, 0), 999);
  // The player lies at angle 1024, and one tick turns the camera an eighth of the way, to 128.
  EXPECT_EQ(sprites[e].ang, 1024 >> 3);
  // The look up or down comes from the height difference: 5632 / 257 is 21 in whole numbers, which
  // gives 121.
  EXPECT_EQ(sprites[e].vel_y, 100 + (-4096 + 9728) / 257);
  EXPECT_EQ(actor_states[e].saved_palette, 0) << "the angle before the tick";
  // Out of sight: it looks where he went and hands the view back.
  players[0].x = players[0].prev_x = 21000;
  players[0].current_sector = 2;
  game_settings.active_camera = -1;
  ticks(1);
  // Losing sight starts a pause that counts up from -20. Twenty ticks bring it to 0, and by then
  // the camera has the view again.
  EXPECT_EQ(t(e, 0), -20);
  EXPECT_EQ(sprites[e].ang, angle_of_vector(21000 - 3000, 0));
  ticks(20);
  EXPECT_EQ(t(e, 0), 0);
  EXPECT_EQ(game_settings.active_camera, e);
  game_settings.demo_state = 0;
  ticks(1);
  EXPECT_EQ(t(e, 0), 0);
}

TEST_F(Lights, LightningFlashesAndStrikesNearPlayers) {
  // The effector controls the bolts that share its high tag, 7. The one with tag 8 shows that
  // others are left alone.
  int16_t e = effector(1, 3000, 1024, 0, 28, 7);
  int16_t bolt = map_sprite({1, 3100, 1024, 0, 4890, 0, 7});
  int16_t other = map_sprite({1, 3200, 1024, 0, 4890, 0, 8});
  int16_t own = add_player(0, 3300, 1024, -9728, 1);
  game_settings.default_visibility = 512;
  ticks(65);
  EXPECT_EQ(t(e, 0), 0);
  EXPECT_EQ(t(e, 5), 0);
  // No flash has begun in 65 ticks. The next one draws the length, and a draw of 64 gives 128.
  next_draw_is(64);  // a flash of 128 ticks
  ticks(1);
  ASSERT_EQ(t(e, 1), 128);
  ticks(16);
  EXPECT_TRUE(called("sound 351 " + std::to_string(e)));
  // A tick whose flash draw makes it dark and whose bolt strikes.
  uint16_t flash = 16128;
  while ((after_draws(static_cast<uint32_t>(flash) << 16, 1) >> 16) < 57088) ++flash;
  // This leaves the state at flash << 16 after the first draw, so the second is known. The loop
  // above searches upward from 16128 for a first draw whose follower is at least 57088, and one
  // tick then meets both conditions.
  next_draw_is(flash);
  ticks(1);  // 17: odd
  EXPECT_EQ(players[0].visibility, 0);
  EXPECT_EQ(sprites[bolt].cstat & SPRITE_INVISIBLE, 0);
  EXPECT_EQ(spawned_from(bolt, 2329), 1);
  EXPECT_TRUE(called("sound 211 " + std::to_string(own)));
  // The damage is drawn from 8 to 15, so the test can only give bounds.
  EXPECT_LE(sprites[own].extra, 100 - 8);
  EXPECT_GE(sprites[own].extra, 100 - 15);
  EXPECT_EQ(players[0].tint_amount, 32);
  EXPECT_EQ(sprites[other].cstat & SPRITE_INVISIBLE, 0) << "another tag's bolt is not touched";
  // 17 + 15 = 32 is a quarter of 128. Another 96 bring t2 to the full length, and the tick after
  // that ends the flash and restores the visibility.
  ticks(15);
  EXPECT_EQ(t(e, 2), 32);
  EXPECT_EQ(sprites[bolt].cstat & SPRITE_INVISIBLE, SPRITE_INVISIBLE) << "all hidden at a quarter";
  ticks(96);
  EXPECT_EQ(t(e, 0), 1);
  ticks(1);
  EXPECT_EQ(t(e, 0), 0);
  EXPECT_EQ(players[0].visibility, 512);
}

TEST_F(Lights, DebrisRainsOnlyWhileTheScreenShakes) {
  effector(1, 3000, 1024, -4096, 33);
  ticks(3);
  EXPECT_EQ(random_state, 17u);
  quake_timer = 10;
  // During a quake a draw of 8 drops a piece and a draw of 9 does not, so the list stays at one.
  // Without a quake nothing is even drawn.
  next_draw_is(8);
  ticks(1);
  EXPECT_EQ(testworld::status_list(STATUS_EFFECTS).size(), 1u);
  next_draw_is(9);
  ticks(1);
  EXPECT_EQ(testworld::status_list(STATUS_EFFECTS).size(), 1u);
}

TEST_F(Lights, TheShooterFiresEvery130Ticks) {
  // The sector's extra is the picture that is shot.
  sectors[1].extra = 1625;
  int16_t e = effector(1, 3000, 1024, 0, 36);
  ticks(5);
  EXPECT_EQ(count_calls("shoot"), 0);
  t(e, 0) = 1;
  ticks(1);
  EXPECT_TRUE(called("shoot " + std::to_string(e) + " 1625 0"));
  // The first shot came on the starting tick, so 129 quiet ticks follow and the next shot is 130
  // after it.
  ticks(129);
  EXPECT_EQ(count_calls("shoot"), 1);
  ticks(1);
  EXPECT_EQ(count_calls("shoot"), 2);
}

TEST_F(Lights, BreakingGlassRunsItsFramesThenClears) {
  walls[1].cstat = 0x51;
  walls[1].mask_tile = 503;
  int16_t other = walls[1].other_wall;
  walls[other].cstat = 0x40;
  int16_t e = map_sprite({0, 1000, 1024, 0, EFFECTOR_PICTURE, 128});
  setup_sector_effector(e);
  // t2 names the wall and t1 sets how long the frames run: with 2, two ticks pass and the third
  // removes the effector, after stepping the tile once more, from 505 to 506.
  t(e, 1) = 2;
  t(e, 2) = 1;
  ticks(1);
  EXPECT_EQ(walls[1].cstat, (0x51 & 0xCF) | 0x10);
  EXPECT_EQ(walls[1].mask_tile, 504);
  EXPECT_EQ(walls[other].mask_tile, 1);
  ticks(1);
  EXPECT_TRUE(alive(e));
  ticks(1);
  EXPECT_FALSE(alive(e));
  EXPECT_EQ(walls[1].mask_tile, 506);
  // 0x51 & 0xCF is 0x41, and 0x10 makes it 0x51 again; the final mask leaves 0. The far side goes
  // from 0x40 to 0x50 and also ends at 0.
  EXPECT_EQ(walls[1].cstat, ((0x51 & 0xCF) | 0x10) & 0x8E);
  EXPECT_EQ(walls[other].cstat, ((0x40 & 0xCF) | 0x10) & 0x8E);
}

TEST_F(Lights, ExplosionsRainForTheirLifetime) {
  int16_t e = effector(1, 3000, 1024, -4096, 131);
  // 57088 is the lowest draw that makes an explosion; 57087, used further down, makes none.
  next_draw_is(57088);
  uint32_t start = random_state;
  ticks(1);
  std::vector<int16_t> made = testworld::status_list(STATUS_EFFECTS);
  ASSERT_EQ(made.size(), 1u);
  const SpriteRecord& s = sprites[made[0]];
  // draw(n) is the nth draw counted from the state before the tick, which ties each field to its
  // place in the order: the third gives a size of 2 to 5, the sixth a speed of 0 to 127.
  // Reordering the draws in the game would break this.
  auto draw = [&](int n) { return static_cast<int32_t>(after_draws(start, n) >> 16); };
  // The second draw is the explosion's own set-up.
  EXPECT_EQ(s.picnum, 1890);
  EXPECT_EQ(s.xrepeat, (draw(3) & 3) + 2);
  EXPECT_EQ(s.vel_x, draw(6) & 127);
  EXPECT_EQ(random_state, after_draws(start, 6));
  next_draw_is(57087);
  ticks(1);
  EXPECT_EQ(testworld::status_list(STATUS_EFFECTS).size(), 1u);
  // 1 + 1 + 38 = 40 ticks are survived and the next removes it. These draws are not steered, so
  // explosions are no longer counted.
  ticks(38);
  EXPECT_TRUE(alive(e));
  ticks(1);
  EXPECT_FALSE(alive(e)) << "forty ticks for the small kind";
}

}  // namespace
