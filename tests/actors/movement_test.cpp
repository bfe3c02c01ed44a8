// Actor movement and steering: the turn arithmetic, the script move with its
// flags, collision results, falls, dormancy and the list walks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/sprite_walk.h"
#include "interpreter_fixture.h"

using namespace tolmar;

namespace {

// Each movement test compiles a tiny script with compile_mover, stands sprites in the fixture's
// rooms and steps them, either through run_move or by calling the movers directly. Script moves
// take everything from the interpreter's globals, so run_move fills those before each step.
// Expected values are worked out by hand from speeds, distances and angles on a circle of 2048.
// Where the code draws random numbers, a test keeps random_state beforehand and compares it with
// after_draws, which makes the exact number of draws part of the check.
class Movement : public interptest::InterpreterTest {
 protected:
  // The script's header for a mover: strength, no action, a move, flags.
  void compile_mover(const std::string& move, uint32_t flags, bool enemy = false) {
    std::string defs = "move M_TEST " + move;
    // Both headers use picture 4950; the useractor form with type 1 is what makes the mover an
    // enemy.
    std::string out = compile_text(defs + "\n" + (enemy ? "useractor 1 4950 10 0 M_TEST " : "actor 4950 10 0 M_TEST ") +
                                   std::to_string(flags) + "\nnullop\nenda\n");
    ASSERT_EQ(script_errors, 0) << out;
  }
  // The distance is handed in rather than measured, so it need not agree with where the player
  // stands. FacingTurn passes 1000 although the player is 1024 away.
  void run_move(int16_t actor, int32_t distance) {
    interp_actor = actor;
    interp_player = 0;
    interp_player_dist = distance;
    apply_script_move();
  }
  // Replays the generator n steps from a saved state, wrapping at 32 bits. Equality with
  // random_state then proves that exactly n numbers were drawn.
  static uint32_t after_draws(uint32_t state, int n) {
    while (n-- > 0) state = state * 27584621u + 1u;
    return state;
  }
};

TEST_F(Movement, AngleDifference) {
  struct Case {
    int32_t a, b, expected;
  };
  // The result is b - a brought into -1024..1023. From 2000 to 10 is -1990, and adding 2048 gives
  // 58; a half turn comes out as -1024 from either side. Inputs off the circle are reduced first:
  // 4101 and -2043 both stand for 5.
  for (Case c : {Case{0, 1024, -1024}, Case{1024, 0, -1024}, Case{2000, 10, 58}, Case{10, 2000, -58},
                 Case{0, 0, 0}, Case{100, 1123, 1023}, Case{1123, 100, -1023}, Case{1500, 10, 558},
                 Case{600, 1700, -948}, Case{4096 + 5, -2043, 0}, Case{1025, 1, -1024}}) {
    EXPECT_EQ(angle_difference(c.a, c.b), c.expected) << c.a << " -> " << c.b;
  }
}

// Facing turns a quarter of the way, but leaves a small turn one way alone.
TEST_F(Movement, FacingTurn) {
  compile_mover("0", MOVE_FACE_PLAYER);
  add_player(1024, 2048);
  int16_t a = add_actor(2048, 2048);
  // The player lies due west, at angle 1024, so the turn still to make is +20, and a quarter of it
  // is 5.
  sprites[a].ang = 1024 - 20;
  run_move(a, 1000);
  EXPECT_EQ(sprites[a].ang, 1024 - 20 + 5);
  sprites[a].ang = 1024 + 20;
  run_move(a, 1000);
  EXPECT_EQ(sprites[a].ang, 1024 + 20);
  // The turn is now -29. A quarter is -7.25, which rounds down to -8, whereas the turn of -20
  // above was not taken at all.
  sprites[a].ang = 1024 + 29;
  run_move(a, 1000);
  EXPECT_EQ(sprites[a].ang, 1024 + 29 - 8);
}

TEST_F(Movement, NoFlagsOnlyKeepsTheListUpToDate) {
  compile_mover("200", 0);
  int16_t a = add_actor(2048, 2048);
  sprites[a].hitag = -1;
  sprites[a].vel_x = 300;
  run_move(a, 5000);
  EXPECT_EQ(sprites[a].x, 2048) << "no flags: no move";
  EXPECT_EQ(actor_states[a].script_temps[TEMP_COUNTER], 1);
  // Only x is changed, not the sector, so the index of 1 below shows that a run without flags
  // still looks the sector up.
  sprites[a].x = 9000;  // carried into the other room by something else
  run_move(a, 5000);
  EXPECT_EQ(sprites[a].sector_index, 1);
  EXPECT_EQ(actor_states[a].prev_x, 9000);
}

TEST_F(Movement, SpeedApproachesTheMove) {
  compile_mover("400 10", MOVE_SPEED | MOVE_HEIGHT);
  int16_t a = add_actor(2048, 2048, -4096);
  run_move(a, 5000);
  // Half the way, then a fifth of what is left by the steering.
  EXPECT_EQ(sprites[a].vel_x, 200 + 40);
  // The vertical speed of 10 counts sixteenfold as 160: half is 80, and a fifth of the remaining
  // 80 is 16.
  EXPECT_EQ(sprites[a].vel_z, 80 + 16);
  EXPECT_EQ(sprites[a].x, 2048 + 120) << "the move covers half the velocity";
}

TEST_F(Movement, EnemyTooNearBacksOffAndDampsThePush) {
  compile_mover("100", MOVE_SPEED, true);
  add_player(1024, 2048);
  int16_t a = add_actor(2048, 2048);
  sprites[a].ang = 1024;
  players[0].vel_x = 1000;
  players[0].vel_y = -1000;
  run_move(a, 800);
  EXPECT_GT(sprites[a].x, 2048) << "speed 800 - 1024 toward the player is a step back";
  // The factor is 44032 / 65536, about 0.67, so 1000 becomes 671.
  EXPECT_EQ(players[0].vel_x, (1000 * (52224 - 8192)) >> 16);
  // The shift rounds down, so the negative push ends at -672 and not -671.
  EXPECT_EQ(players[0].vel_y, static_cast<int32_t>((-1000LL * (52224 - 8192)) >> 16));
  // At 400 the push is cleared outright instead of scaled.
  run_move(a, 400);
  EXPECT_EQ(players[0].vel_x, 0);
  EXPECT_EQ(players[0].vel_y, 0);
}

TEST_F(Movement, EnemiesMoveInSteps) {
  compile_mover("100", MOVE_SPEED, true);
  add_player(1024, 2048);
  int16_t a = add_actor(4096, 2048);
  std::vector<int32_t> xs;
  for (int i = 0; i < 4; ++i) {
    run_move(a, 5000);
    xs.push_back(sprites[a].x);
  }
  // Every second tick at twice the speed (the count after its increment is
  // odd on the first).
  EXPECT_EQ(xs[0], 4096);
  EXPECT_GT(xs[1], xs[0]);
  EXPECT_EQ(xs[2], xs[1]);
  EXPECT_GT(xs[3], xs[2]);
  // Four ticks have passed, so by the pattern above the fifth is a resting tick and the sixth a
  // moving one. Both must run before an unchanged x means anything.
  players[0].stomped_actor = a;
  run_move(a, 5000);
  run_move(a, 5000);
  EXPECT_EQ(sprites[a].x, xs[3]) << "the stomped actor stays";
}

TEST_F(Movement, ClippedMoveRefusesAHeightItCannotReach) {
  int16_t shot = create_sprite(0, 8000, 2048, -2000, 1625, 0, 8, 8, 0, 0, 0, 0, STATUS_PROJECTILES);
  // Heights grow downward, so a floor at -3000 lies above the shot at -2000 and the height is
  // refused. The sideways part still happens: half of 1024 takes x from 8000 to 8512, across into
  // sector 1, and the result names that sector.
  actor_states[shot].floor_under = -3000;
  actor_states[shot].ceiling_under = -16384;
  EXPECT_EQ(move_sprite_clipped(shot, 1024, 0, 0, SHOT_CLIP_MASK), CLIP_SECTOR + 1);
  EXPECT_EQ(sprites[shot].sector_index, 1);
  EXPECT_EQ(sprites[shot].x, 8512);
  EXPECT_EQ(sprites[shot].z, -2000);
  // With the floor out of reach below, half of the 512 step is taken and nothing is reported as
  // hit.
  actor_states[shot].floor_under = 8192;
  EXPECT_EQ(move_sprite_clipped(shot, 64, 0, 512, SHOT_CLIP_MASK), 0);
  EXPECT_EQ(sprites[shot].z, -2000 + 256);
}

TEST_F(Movement, ForbiddenSectorsTurnTheEnemyBack) {
  sectors[1].lotag = 1;
  int16_t e = create_sprite(0, 8000, 2048, 0, 2120, 0, 32, 32, 0, 0, 0, 0, STATUS_ACTORS);
  actor_states[e].floor_under = 8192;
  actor_states[e].ceiling_under = -16384;
  // No sector has index -1, which leaves the low tag of sector 1 as the reason for turning back.
  actor_states[e].stay_sector = -1;
  uint32_t before = random_state;
  // The result is the same as for the shot above, but here the sprite is put back whole: position
  // and sector stay as they were, and only the angle changes.
  EXPECT_EQ(move_sprite_clipped(e, 1024, 0, 0, MOVER_CLIP_MASK), CLIP_SECTOR + 1);
  EXPECT_EQ(sprites[e].x, 8000);
  EXPECT_EQ(sprites[e].sector_index, 0);
  EXPECT_EQ(random_state, after_draws(before, 1)) << "water makes this one turn at random";
  EXPECT_EQ(sprites[e].ang, static_cast<int16_t>((random_state >> 16) & 0x7FF));
}

TEST_F(Movement, EffectsMoveFreely) {
  int16_t fx = create_sprite(0, 100, 100, 0, 2390, 0, 8, 8, 0, 0, 0, 0, STATUS_EFFECTS);
  // An effect takes its full step, not the half that the clipped movers take.
  EXPECT_EQ(move_sprite_clipped(fx, -50000, 20, 0x40000001, MOVER_CLIP_MASK), 0);
  EXPECT_EQ(sprites[fx].x, 100 - 50000) << "through the wall";
  EXPECT_EQ(sprites[fx].z, 1) << "the top two bits of the step are dropped";
}

TEST_F(Movement, ActorFallLands) {
  int16_t a = add_actor(2048, 2048, -1000);
  actor_fall(a);
  EXPECT_EQ(sprites[a].vel_z, 176);
  EXPECT_EQ(sprites[a].z, -1000 + 176);
  // The second tick reaches -824 + 352 = -472 and the third would pass the floor, so it lands at
  // -256. The ticks after that show it staying at rest.
  for (int i = 0; i < 5; ++i) actor_fall(a);
  EXPECT_EQ(sprites[a].z, -256);
  EXPECT_EQ(sprites[a].vel_z, 0);
}

TEST_F(Movement, NearestPlayerAmongTheLiving) {
  game_settings.player_count = 3;
  start_player_chain(3);
  int16_t a = add_actor(2048, 2048, 0);
  for (int16_t p = 0; p < 3; ++p) {
    players[p].sprite = allocate_sprite(0, STATUS_PLAYERS);
    sprites[players[p].sprite].extra = 100;
    // This height adds nothing to the distance from an actor at z 0, which leaves 48 along x and
    // 2048 along y.
    players[p].prev_z = -7168;
  }
  players[0].prev_x = 0;
  players[1].prev_x = 2000;
  players[2].prev_x = 1500;
  int32_t d = 0;
  EXPECT_EQ(find_nearest_player(a, &d), 1);
  EXPECT_EQ(d, 48 + 2048);
  sprites[players[1].sprite].extra = 0;
  EXPECT_EQ(find_nearest_player(a, &d), 2);
  for (int16_t p = 0; p < 3; ++p) sprites[players[p].sprite].extra = 0;
  // With nobody alive the index is still 0, so only the huge distance tells a caller that no
  // player was found.
  EXPECT_EQ(find_nearest_player(a, &d), 0);
  EXPECT_EQ(d, 0x7FFFFFFF);
}

class Dormancy : public Movement {
 protected:
  // The actor is created first and then moved to the dormant list, the one wake_dormant_actors is
  // tested on.
  int16_t dormant(int32_t x, int16_t picture = interptest::TEST_ACTOR) {
    int16_t s = add_actor(x, 2048, 0, picture);
    move_sprite_to_status(s, STATUS_DORMANT);
    return s;
  }
};

// D = 5000: the sprite is looked at from the tick its timer reaches 19.
TEST_F(Dormancy, WakesWhenThePlayerComesIntoView) {
  // The distance is 5000, and 5000 / 256 is 19 in whole numbers, the same as the count of ticks
  // waited.
  add_player(1000, 2048, -7168);
  int16_t s = dormant(6000);
  for (int tick = 1; tick <= 18; ++tick) {
    uint32_t before = random_state;
    wake_dormant_actors();
    EXPECT_EQ(random_state, before);
    EXPECT_EQ(actor_states[s].sleep_timer, tick);
  }
  uint32_t before = random_state;
  wake_dormant_actors();
  EXPECT_EQ(random_state, after_draws(before, 2));
  EXPECT_EQ(sprites[s].statnum, STATUS_ACTORS);
  EXPECT_EQ(actor_states[s].sleep_timer, 0);
}

TEST_F(Dormancy, EnemiesLookSixTimesAndTakeTheLight) {
  add_player(1000, 2048, -7168);
  sectors[0].floor_shade = 12;
  // At a distance of 200 there is no wait, and the very first tick looks.
  int16_t s = dormant(1200, 1680);
  sprites[s].extra = 10;  // a dead one would make no sound
  uint32_t before = random_state;
  wake_dormant_actors();
  EXPECT_EQ(random_state, after_draws(before, 6));
  EXPECT_EQ(sprites[s].statnum, STATUS_ACTORS);
  EXPECT_EQ(sprites[s].shade, 12);
  EXPECT_EQ(interptest::calls(), (std::vector<std::string>{"sound 111 " + std::to_string(s)}));
}

TEST_F(Dormancy, FarAwayNeverWakes) {
  add_player(1000, 2048, -7168);
  // At 30000 the timer does not even start, so no amount of ticks brings the sprite closer to
  // waking.
  int16_t s = dormant(1000 + 30000);
  uint32_t before = random_state;
  for (int i = 0; i < 200; ++i) wake_dormant_actors();
  EXPECT_EQ(random_state, before);
  EXPECT_EQ(actor_states[s].sleep_timer, 0);
  EXPECT_EQ(sprites[s].statnum, STATUS_DORMANT);
}

TEST_F(Dormancy, StandingPicturesWakeOntoTheirOwnList) {
  add_player(1000, 2048, -7168);
  int16_t s = dormant(1100, 1227);
  wake_dormant_actors();
  EXPECT_EQ(sprites[s].statnum, STATUS_STANDING);
}

TEST_F(Movement, FreeAngleAndDodging) {
  int16_t a = add_actor(2048, 2048);
  sprites[a].ang = 1500;
  interp_actor = a;
  actor_states[a].script_temps[TEMP_COUNTER] = 3;
  EXPECT_EQ(find_free_angle(a, 2), 1500 + 1024) << "not reduced";
  actor_states[a].script_temps[TEMP_COUNTER] = 64;
  // This is 2524 less one full circle, so the direction is the same as above but now in range.
  // Callers have to accept both forms.
  EXPECT_EQ(find_free_angle(a, 2), 476) << "the far wall of the room lies that way";
  // A shot from the east flying west at the actor, which faces east.
  sprites[a].ang = 0;
  int16_t shot = create_sprite(0, 3000, 2048, 0, 1625, 0, 8, 8, 1024, 0, 0, 0, STATUS_PROJECTILES);
  // The actor owns this shot itself and dodges it all the same.
  sprites[shot].owner_sprite = a;
  uint32_t before = random_state;
  EXPECT_TRUE(dodge_projectiles(sprites[a]));
  uint32_t drawn = after_draws(before, 1);
  // One bit of a single draw picks the side: the angle is -512 or -1536, and either is square to
  // the shot's line of flight.
  EXPECT_EQ(sprites[a].ang, static_cast<int16_t>(-static_cast<int32_t>((drawn >> 16) & 1024) - 512));
  sprites[shot].ang = 0;  // flying away
  EXPECT_FALSE(dodge_projectiles(sprites[a]));
}

TEST_F(Movement, WalksSurviveDeletingTheNextSprite) {
  std::vector<int16_t> list;
  for (int i = 0; i < 4; ++i) list.push_back(add_actor(1000 + i * 100));
  // A new sprite heads its list: the walk meets them last to first.
  StatusListWalk walk(STATUS_ACTORS);
  std::vector<int16_t> seen;
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    seen.push_back(i);
    // This deletes the very sprite due next, so the walk has to go on to list[1] without handing
    // out the dead one.
    if (i == list[3]) delete_sprite(list[2]);
    // Here the sprite just handed out goes, and the walk must still find list[0] behind it.
    if (i == list[1]) delete_sprite(i);
  }
  EXPECT_EQ(seen, (std::vector<int16_t>{list[3], list[1], list[0]}));
}

}  // namespace
