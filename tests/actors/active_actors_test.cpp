// The active actors' mover: what goes before any behaviour, the enemies'
// cheat, and the small built-in behaviours with their draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "actors/effector_services.h"
#include "actors/input_record.h"
#include "actors/movers.h"
#include "actors/sprite_walk.h"
#include "actors/tick_state.h"
#include "routines_fixture.h"

using namespace tolmar;
using interptest::calls;

namespace {

// Every test starts with the enemy cheat off, a respawn delay of 768 and effector services that
// only write their calls down as text. TearDown puts empty services back before the base fixture's
// own clearing, so these recorders do not reach a later test.
class ActiveActors : public routinetest::RoutinesTest {
 protected:
  void SetUp() override {
    RoutinesTest::SetUp();
    enemy_cheat_mode = 0;
    respawn_delay = 768;
    EffectorServices e{};
    e.fire_activators_by_tag = [](int16_t tag, int16_t player) {
      interptest::record("fire " + std::to_string(tag) + " " + std::to_string(player));
    };
    e.toggle_force_fields = [](int16_t sprite, int16_t tag) {
      interptest::record("fields " + std::to_string(sprite) + " " + std::to_string(tag));
    };
    set_effector_services(e);
  }
  void TearDown() override {
    set_effector_services(EffectorServices{});
    RoutinesTest::TearDown();
  }
  // An active actor of the picture with a whole sprite, in sector 0.
  int16_t add_active(int16_t picture, int32_t x = 2048, int32_t y = 2048, int32_t z = 0) {
    return add_actor(x, y, z, picture);
  }
  // Counts by owner number, so it still works after the owner itself has been deleted, as the
  // capsule test needs.
  int32_t pieces_of(int16_t owner) {
    int32_t n = 0;
    for_each_on_status(STATUS_EFFECTS, [&](int16_t j) { n += sprites[j].owner_sprite == owner; });
    return n;
  }
  // Ticks of the mover, and the draws they took.
  int32_t run_ticks(int32_t n = 1) {
    // The state is kept before the ticks so the draws can be counted from how far it moved; tests
    // that pin the count notice a random draw added or dropped.
    uint32_t before = random_state;
    for (int32_t k = 0; k < n; ++k) move_active_actors();
    return routinetest::draws_between(before, random_state);
  }
};

TEST_F(ActiveActors, ActorsWithoutWidthGoFirst) {
  // The script prints 7 when it runs, so empty output shows the actor went before its behaviour
  // had a turn.
  compile_actor("debug 7");
  int16_t narrow = add_actor();
  sprites[narrow].xrepeat = 0;
  testing::internal::CaptureStdout();
  run_ticks();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(sprites[narrow].statnum, FREE_LIST);
}

TEST_F(ActiveActors, StartOfTickPositionIsKeptBeforeTheScriptMoves) {
  compile_actor("nullop");
  // Three different coordinates, so that a mixed-up axis would show.
  int16_t a = add_actor(1500, 1600, -300);
  run_ticks();
  EXPECT_EQ(actor_states[a].prev_x, 1500);
  EXPECT_EQ(actor_states[a].prev_y, 1600);
  EXPECT_EQ(actor_states[a].prev_z, -300);
}

TEST_F(ActiveActors, EnemyCheatHidesFreezesAndSolidifiesOnlyInAGameOfOne) {
  compile_actor("debug 7");
  actor_kind_by_picture[interptest::TEST_ACTOR] = 1;  // an enemy
  add_player();
  int16_t a = add_actor();
  struct Case {
    uint8_t mode;
    int32_t players;
    uint16_t cstat;
    const char* printed;
  };
  // Mode 1 with one player sets cstat to 0x8000 and keeps the script from printing; mode 2 sets
  // 0x101 and lets it run. With two players, or in mode 3, cstat stays 0x1234 and the script runs.
  for (Case c : {Case{1, 1, 0x8000, ""}, Case{2, 1, 0x101, "7\n"}, Case{1, 2, 0x1234, "7\n"},
                 Case{3, 1, 0x1234, "7\n"}}) {
    enemy_cheat_mode = c.mode;
    game_settings.player_count = c.players;
    // Set again for each case, or a value left by the one before could pass for this one's.
    sprites[a].cstat = 0x1234;
    testing::internal::CaptureStdout();
    run_ticks();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << int(c.mode) << " " << c.players;
    EXPECT_EQ(sprites[a].cstat, c.cstat) << int(c.mode) << " " << c.players;
  }
}

TEST_F(ActiveActors, RespawnMarkerAgesThroughItsPicturesAndGoes) {
  int16_t m = add_active(RESPAWN_MARKER_PICTURE);
  std::vector<std::pair<int32_t, int16_t>> seen;
  for (int32_t tick = 1; tick <= 768; ++tick) {
    run_ticks();
    if (seen.empty() || seen.back().second != sprites[m].picnum) seen.emplace_back(tick, sprites[m].picnum);
  }
  // With the delay of 768, the second picture comes at half of it, 384, and the third one tick
  // past three quarters, 576 + 1.
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int16_t>>{{1, 3190}, {384, 3200}, {577, 3210}}));
  EXPECT_NE(sprites[m].statnum, FREE_LIST);
  run_ticks();
  EXPECT_EQ(sprites[m].statnum, FREE_LIST) << "gone on tick 769";
}

TEST_F(ActiveActors, CameraSweepsByItsHighTagAndBreaksOnlyWhenPropsMay) {
  int16_t still = add_active(CAMERA_PICTURE);
  sprites[still].ang = 100;
  run_ticks(50);
  EXPECT_EQ(sprites[still].ang, 100) << "high tag 0 never turns";

  int16_t c = add_active(CAMERA_PICTURE, 3000, 3000);
  sprites[c].hitag = 16;
  sprites[c].ang = 1000;
  std::vector<int16_t> angles;
  for (int32_t k = 0; k < 9; ++k) {
    run_ticks();
    angles.push_back(sprites[c].ang);
  }
  // Sweep counter 8, 16, ..: right while below 16, left to 48, right to 64, then back to 8.
  EXPECT_EQ(angles, (std::vector<int16_t>{1008, 1000, 992, 984, 976, 984, 992, 1008, 1000}));

  breakable_props = 0;
  actor_states[c].hit_damage = 5;
  run_ticks();
  EXPECT_EQ(actor_states[c].hit_damage, 5) << "the hit stays pending";
  EXPECT_EQ(sprites[c].cstat & 0x8000, 0);
  // No new hit is given: the 5 still pending from before breaks the camera on the first tick that
  // allows it.
  breakable_props = 1;
  EXPECT_EQ(run_ticks(), 5 * 7) << "five burst pieces of seven draws";
  EXPECT_EQ(sprites[c].cstat, 0x8000);
  EXPECT_EQ(pieces_of(c), 5);
  int16_t ang = sprites[c].ang;
  run_ticks(3);
  EXPECT_EQ(sprites[c].ang, ang) << "a broken camera is still";
}

TEST_F(ActiveActors, ColumnsStretchFromFloorToCeiling) {
  struct Case {
    int32_t ceiling;
    uint8_t xrepeat, yrepeat;
  };
  // With the floor at 0, the expected yrepeat is the height over 512, up to 255, and xrepeat is 25
  // less half of that, but at least 8. Height 4096 gives 8 and 21; height 18432 gives 36, where 25
  // - 18 = 7 becomes 8.
  for (Case c : {Case{-16384, 9, 32}, Case{-4096, 21, 8}, Case{-18432, 8, 36}, Case{-200000, 8, 255}, Case{0, 25, 0}}) {
    sectors[0].ceiling_height = c.ceiling;
    int16_t col = add_active(CLEAN_COLUMN_PICTURE, 4000, 4000, -5000);
    run_ticks();
    EXPECT_EQ(sprites[col].xrepeat, c.xrepeat) << c.ceiling;
    EXPECT_EQ(sprites[col].yrepeat, c.yrepeat) << c.ceiling;
    EXPECT_EQ(sprites[col].z, 0);
    delete_sprite(col);
  }
}

TEST_F(ActiveActors, BallsAreStruckHarderWithRemapTwelveAndSlowDownByOne) {
  add_player(1024, 2048);
  players[0].yaw = 0;
  players[0].use_key_latch = 1;
  interptest::hold_buttons(BUTTON_OPEN);
  int16_t ball = add_active(ROLLING_BALL_PICTURE, 2048, 2048);
  run_ticks();
  EXPECT_EQ(sprites[ball].vel_x, 140 - 0) << "struck this tick, not yet rolled";
  EXPECT_EQ(players[0].use_key_latch, 2);
  int32_t x = sprites[ball].x;
  run_ticks();
  EXPECT_EQ(sprites[ball].vel_x, 139);
  EXPECT_GT(sprites[ball].x, x);
  // 139 is 0x8B, so 139 & 0xC is 8 and the expected value is 0x109: these two bits follow the
  // speed as the ball rolls.
  EXPECT_EQ(sprites[ball].cstat, (139 & 0xC) | 0x101);

  delete_sprite(ball);
  // The first strike left the latch at 2, so it is put back to 1 before the second ball is tried.
  players[0].use_key_latch = 1;
  int16_t fast = add_active(SECOND_ROLLING_BALL_PICTURE, 2048, 2048);
  sprites[fast].remap = 12;
  run_ticks();
  EXPECT_EQ(sprites[fast].vel_x, 164);
}

TEST_F(ActiveActors, TargetsFireTheirTagOnlyWhenTheWholeGroupIsRight) {
  int16_t a = add_active(SHOOTABLE_TARGET_PICTURE, 2000, 2000);
  int16_t b = add_active(SHOOTABLE_TARGET_PICTURE, 3000, 2000);
  int16_t other = add_active(SHOOTABLE_TARGET_PICTURE, 4000, 2000);
  sprites[a].lotag = sprites[b].lotag = 7;
  sprites[a].hitag = sprites[b].hitag = 1;
  sprites[other].lotag = 8;  // another group, high tag 0: flipping it is wrong
  actor_states[a].hit_damage = 3;
  run_ticks();
  EXPECT_EQ(sprites[a].cstat, 0xA0);
  // Only a has flipped; b has the same lotag 7 and a high tag of 1 too, so the group is not yet
  // right.
  EXPECT_EQ(std::find(calls().begin(), calls().end(), "fire 7 -1"), calls().end());
  actor_states[b].hit_damage = 3;
  run_ticks();
  EXPECT_NE(std::find(calls().begin(), calls().end(), "fire 7 -1"), calls().end());
  EXPECT_NE(std::find(calls().begin(), calls().end(), "fields " + std::to_string(b) + " 7"), calls().end());

  calls().clear();
  actor_states[other].hit_damage = 3;
  run_ticks();
  EXPECT_EQ(std::find(calls().begin(), calls().end(), "fire 8 -1"), calls().end()) << "never solved by a hit";
  // A flipped target turns back after 60 ticks.
  run_ticks(61);
  EXPECT_EQ(sprites[other].cstat, 0x191);
  EXPECT_EQ(sprites[other].extra, 1);
}

TEST_F(ActiveActors, RisingCapsuleBurstsAfterItsTime) {
  int16_t cap = add_active(RISING_CAPSULE_PICTURE, 3000, 3000, -2000);
  // Starts the counter high enough that a single tick reaches the burst, which throws 32 pieces at
  // seven draws each, 224 in all.
  actor_states[cap].script_temps[0] = 208;
  quake_timer = 0;
  EXPECT_EQ(run_ticks(), 32 * 7);
  EXPECT_EQ(sprites[cap].statnum, FREE_LIST);
  EXPECT_EQ(quake_timer, 16);
  EXPECT_EQ(pieces_of(cap), 32);
}

TEST_F(ActiveActors, MachineHitThrowsScrapAndExplodesWhenSpent) {
  int16_t m = add_active(MACHINE_PICTURE, 6000, 6000);
  sprites[m].extra = 5;
  int16_t part = add_map_sprite(MACHINE_PART_PICTURE, 6100, 6000);
  actor_states[m].hit_damage = 9;  // more than it has
  // No player near: the zap draws nothing, the hit throws 32 pieces.
  int32_t draws = run_ticks();
  EXPECT_EQ(draws, 32 * 7);
  EXPECT_LT(sprites[m].extra, 0);
  EXPECT_EQ(actor_states[m].script_temps[1], 1);
  // The first tick left the counter at 1, so 19 more bring it to 20; within the two ticks after
  // that the machine becomes its wreck and its part gets cstat 0x8000.
  for (int32_t k = 0; k < 19; ++k) run_ticks();
  EXPECT_EQ(actor_states[m].script_temps[1], 20);
  run_ticks(2);
  EXPECT_EQ(sprites[m].picnum, MACHINE_WRECK_PICTURE);
  EXPECT_EQ(sprites[part].cstat, 0x8000);
}

}  // namespace
