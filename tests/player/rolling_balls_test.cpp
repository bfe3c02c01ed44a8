// The rolling balls of the active actors' mover meeting other sprites, with
// the real hit reactions installed: the moving ball is the struck sprite of
// the reaction and what it ran into is the hitter.
#include <cstdint>

#include "actors/movement.h"
#include "actors/movers.h"
#include "actors/pictures.h"
#include "actors/sprite_walk.h"
#include "player/hit_reactions.h"
#include "sector_fixture.h"

namespace {

using namespace tolmar;
using sectortest::SectorTest;
using sectortest::calls;
using sectortest::str;

constexpr int32_t FLOOR_Z = 0;
constexpr int32_t BALL_Z = -256;

class RollingBalls : public SectorTest {
 protected:
  void SetUp() override {
    SectorTest::SetUp();
    room = box(0, 0, 16384, 16384, -16384, FLOOR_Z);
    install_hit_reactions();
    // The player stands far off: no stroke and no nudge.
    add_player(0, 15000, 15000, -9728, room);
  }

  int16_t ball(int16_t picture, int32_t x, int16_t speed) {
    int16_t b = sprite(room, x, 4096, BALL_Z, picture, 0, 0, STATUS_ACTORS);
    SpriteRecord& s = sprites[b];
    s.cstat = 0x101;
    s.clipdist = 16;
    s.xrepeat = s.yrepeat = 24;
    s.vel_x = speed;
    s.ang = 0;
    return b;
  }

  // Ticks of the mover until `done` holds, at most 60; the ticks it took.
  template <typename F>
  static int32_t tick_until(F done) {
    for (int32_t n = 1; n <= 60; ++n) {
      move_active_actors();
      if (done()) return n;
    }
    return -1;
  }

  int16_t room = -1;
};

// A ball rolling into a resting one passes it three quarters of its speed
// and rolls on itself; the click sounds at the mover.
TEST_F(RollingBalls, ARollingBallPassesItsSpeedToTheBallItMeets) {
  struct Case {
    int16_t striker_picture;
    int16_t resting_picture;
  };
  for (Case c : {Case{ROLLING_BALL_PICTURE, ROLLING_BALL_PICTURE},
                 Case{SECOND_ROLLING_BALL_PICTURE, ROLLING_BALL_PICTURE},
                 Case{ROLLING_BALL_PICTURE, SECOND_ROLLING_BALL_PICTURE}}) {
    SCOPED_TRACE(str(c.striker_picture) + " into " + str(c.resting_picture));
    calls().clear();
    sectortest::hear_sounds();  // no click of an earlier case still counted
    int16_t striker = ball(c.striker_picture, 2048, 95);
    // Made last, the resting ball is first on the list: this tick it is not
    // moved after it is struck.
    int16_t resting = ball(c.resting_picture, 2600, 0);
    int32_t ticks = tick_until([&] { return sprites[resting].vel_x != 0; });
    ASSERT_GT(ticks, 0) << "the resting ball never moved";
    int32_t speed_at_hit = 95 - (ticks - 1);
    EXPECT_EQ(sprites[resting].vel_x, (speed_at_hit >> 1) + (speed_at_hit >> 2));
    EXPECT_EQ(sprites[striker].vel_x, speed_at_hit - 1) << "the striker keeps its speed, less a tick's loss";
    EXPECT_TRUE(called("sound 8 " + str(striker)));
    EXPECT_EQ(sprites[striker].statnum, STATUS_ACTORS);
    EXPECT_EQ(sprites[resting].statnum, STATUS_ACTORS);
    delete_sprite(striker);
    delete_sprite(resting);
  }
}

// A ball rolling into anything else takes one draw: when its low two bits
// are not 0 the ball is sent off again at 164 along the other sprite's
// angle, else it breaks into three pieces of glass. The other sprite records
// no hit.
TEST_F(RollingBalls, ARollingBallMeetingAnythingElseBouncesOffOrBreaks) {
  bool seen[2] = {false, false};
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    random_state = seed;
    int16_t striker = ball(ROLLING_BALL_PICTURE, 2048, 60);
    int16_t post = sprite(room, 2600, 4096, 0, 4000, 0, 0, 0);
    sprites[post].cstat = 0x101;
    sprites[post].clipdist = 32;
    sprites[post].xrepeat = sprites[post].yrepeat = 32;
    sprites[post].ang = 700;
    actor_states[post].hit_damage = -1;
    int32_t pieces_before = 0;
    for_each_on_status(STATUS_EFFECTS, [&](int16_t) { ++pieces_before; });
    uint32_t state_before_tick = random_state;
    int32_t ticks = tick_until([&] {
      bool met = sprites[striker].statnum == FREE_LIST || sprites[striker].vel_x > 100;
      if (!met) state_before_tick = random_state;
      return met;
    });
    ASSERT_GT(ticks, 0) << "the ball never met the post";
    bool breaks = (((state_before_tick * 27584621u + 1u) >> 16) & 3) == 0;
    seen[breaks] = true;
    int32_t pieces = 0;
    for_each_on_status(STATUS_EFFECTS, [&](int16_t) { ++pieces; });
    if (breaks) {
      EXPECT_EQ(sprites[striker].statnum, FREE_LIST);
      EXPECT_EQ(pieces - pieces_before, 3);
    } else {
      ASSERT_EQ(sprites[striker].statnum, STATUS_ACTORS);
      EXPECT_EQ(sprites[striker].vel_x, 164 - 1);
      EXPECT_EQ(sprites[striker].ang, 700);
      EXPECT_EQ(pieces, pieces_before);
      delete_sprite(striker);
    }
    EXPECT_EQ(actor_states[post].hit_damage, -1) << "the post records no hit";
    delete_sprite(post);
    for_each_on_status(STATUS_EFFECTS, [](int16_t j) { delete_sprite(j); });
  }
  EXPECT_TRUE(seen[0] && seen[1]) << "the seeds should show both outcomes";
}

}  // namespace
