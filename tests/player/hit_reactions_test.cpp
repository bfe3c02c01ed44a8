// The hit reactions: breakables by picture with their draws and sounds, the
// pending hits of actors and players, walls, mirrors, lights and ceilings.
#include <cstdint>
#include <string>

#include "actors/effector_registers.h"
#include "actors/movement.h"
#include "actors/sprite_walk.h"
#include "player/hit_reactions.h"
#include "sector_fixture.h"

namespace {

using namespace tolmar;
using sectortest::calls;
using sectortest::SectorTest;
using sectortest::str;

// How many steps of the generator lead from one state to the other.
int32_t draws_between(uint32_t from, uint32_t to) {
  for (int32_t n = 0; n <= 5000; ++n) {
    if (from == to) return n;
    // Has to be the same step the game's generator takes, with unsigned wrap at 32 bits; otherwise
    // no count would match. Equal states give 0, and -1 means the second was not met within 5000
    // steps.
    from = from * 27584621u + 1u;
  }
  return -1;
}

// One room (sector 0) and a deeper one beside it (sector 1); the hitter is
// a shot of picture 1670 (a blast) with damage 10.
class HitReactions : public SectorTest {
 protected:
  void SetUp() override {
    SectorTest::SetUp();
    room = box(0, 0, 8192, 8192, -16384, 0);
    beside = box(8192, 0, 16384, 8192, -16384, 4096);
    join();
    install_hit_reactions();
    // Takes the installed services and swaps one entry, so a shot fired by a reaction is logged
    // instead of made while the others stay as they were.
    ActorServices s = actor_services();
    s.shoot_projectile = [](int16_t shooter, int16_t picture) {
      sectortest::record("shoot " + str(shooter) + " " + str(picture));
    };
    set_actor_services(s);
    shot = sprite(room, 1000, 1000, -4096, BLAST_PICTURE, 0, 0, 4);
    sprites[shot].extra = 10;
    sprites[shot].ang = 300;
    sprites[shot].xrepeat = sprites[shot].yrepeat = 32;
    shooter = sprite(room, 900, 900, 0, 4000, 0, 0, 1);
    // The owner can be set only now, as the shot is created before its shooter.
    sprites[shot].owner_sprite = shooter;
  }
  int16_t target(int16_t picture, int16_t status = 0, uint16_t cstat = 0x101) {
    int16_t h = sprite(room, 2048, 2048, -1024, picture, 0, 0, status);
    sprites[h].cstat = cstat;
    sprites[h].xrepeat = sprites[h].yrepeat = 32;
    sprites[h].extra = 30;
    // -1 stands for no pending hit; damage is added onto it, so the first 10 reads 9.
    actor_states[h].hit_damage = -1;
    return h;
  }
  // The draws the hit took.
  int32_t hit(int16_t h, int16_t by = -1) {
    uint32_t before = random_state;
    // A non-static member cannot be a default argument, so -1 stands for the fixture's shot.
    hit_sprite(static_cast<uint16_t>(h), by < 0 ? shot : by);
    return draws_between(before, random_state);
  }
  int16_t room = -1, beside = -1, shot = -1, shooter = -1;
};

TEST_F(HitReactions, BreakablesTakeTheirBrokenPicturesWithTheirSoundsAndDraws) {
  struct Case {
    int16_t picture;
    int16_t broken;  // -1: removed
    uint16_t cstat;
    const char* sound;
    int32_t draws;
  };
  // The draws are written as products and sums, so 765 expects 40 * 3 + 1 + 8 * 3, or 145. Picture
  // 969 becomes 1003 and keeps its cstat of 0x101, where the other replaced ones are cleared to 0.
  const Case cases[] = {
      {342, 341, 0, "sound 18", 0},      {595, 596, 0, "sound 18", 0},      {4099, 4100, 0, "sound 18", 0},
      {556, 559, 0, "", 0},              {669, -1, 0, "sound 20", 16 * 7},  {1025, -1, 0, "sound 19", 10 * 3},
      {765, -1, 0, "sound 19", 40 * 3 + 1 + 8 * 3},                          {969, 1003, 0x101, "sound 19", 10 * 3},
      {551, -1, 0, "sound 19", 1 + 8 * 3},
  };
  for (const Case& c : cases) {
    calls().clear();
    int16_t h = target(c.picture);
    int32_t draws = hit(h);
    EXPECT_EQ(draws, c.draws) << c.picture;
    if (c.broken < 0) {
      EXPECT_EQ(sprites[h].statnum, FREE_LIST) << c.picture;
    } else {
      EXPECT_EQ(sprites[h].picnum, c.broken) << c.picture;
      EXPECT_EQ(sprites[h].cstat, c.cstat) << c.picture;
    }
    // An empty sound only skips this check; it does not prove silence.
    if (c.sound[0] != 0) {
      EXPECT_TRUE(called(std::string(c.sound) + " " + str(h))) << c.picture;
    }
    // A removed sprite is on the free list already and must not be deleted twice.
    if (sprites[h].statnum != FREE_LIST) delete_sprite(h);
  }
}

// Picture 1003 reacts only while its cstat has bit value 2; bit value 1
// (blocking) alone leaves it as it is.
TEST_F(HitReactions, GlassDoorBreaksOnlyWithCstatBitValueTwo) {
  struct Case {
    uint16_t cstat;
    bool breaks;
  };
  for (Case c : {Case{0, false}, Case{1, false}, Case{0x101, false}, Case{2, true}, Case{3, true},
                 Case{0x103, true}}) {
    SCOPED_TRACE(c.cstat);
    int16_t h = target(1003, 0, c.cstat);
    EXPECT_EQ(hit(h), c.breaks ? 5 * 3 : 0);
    // Heights grow downward, so the broken door sits 4096 lower, at 3072.
    EXPECT_EQ(sprites[h].z, c.breaks ? -1024 + 4096 : -1024);
    EXPECT_EQ(sprites[h].cstat, c.breaks ? 0 : c.cstat);
    EXPECT_EQ(called("sound 19 " + str(h)), c.breaks);
    delete_sprite(h);
  }
}

TEST_F(HitReactions, BallsPassOnSpeedToBallsAndBreakOneTimeInFourOtherwise) {
  int16_t h = target(ROLLING_BALL_PICTURE, 1);
  sprites[h].vel_x = 100;
  int16_t ball = sprite(room, 1500, 2048, -1024, SECOND_ROLLING_BALL_PICTURE, 0, 0, 1);
  EXPECT_EQ(hit(h, ball), 0);
  // The speed of 100 was given to the struck ball, yet the ball that hit it is the one set to 75.
  EXPECT_EQ(sprites[ball].vel_x, 50 + 25);
  EXPECT_NE(sprites[h].statnum, FREE_LIST);
  int broken = 0, struck = 0;
  // The first draw decides between breaking, which takes nine more, and rolling off. Forty seeds
  // should break about ten. The two bounds below allow 5 to 15: at 16 broken, 24 struck is not
  // above 3 * 16 / 2.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    random_state = seed;
    int16_t b = target(ROLLING_BALL_PICTURE, 1);
    int32_t draws = hit(b);
    if (sprites[b].statnum == FREE_LIST) {
      ++broken;
      EXPECT_EQ(draws, 1 + 3 * 3);
    } else {
      ++struck;
      EXPECT_EQ(draws, 1);
      EXPECT_EQ(sprites[b].vel_x, 164);
      EXPECT_EQ(sprites[b].ang, sprites[shot].ang);
      delete_sprite(b);
    }
  }
  EXPECT_GT(broken, 4);
  EXPECT_GT(struck, 3 * broken / 2);
}

TEST_F(HitReactions, AnEnemyKeepsThePendingHitsAddedFromMinusOne) {
  actor_kind_by_picture[4000] = 1;
  actor_kind_by_picture[4001] = 1;
  int16_t h = target(4001, 1);
  hit(h);
  EXPECT_EQ(actor_states[h].hit_damage, 9) << "the first hit counts from the -1 of none";
  EXPECT_EQ(actor_states[h].hit_weapon_picture, BLAST_PICTURE);
  EXPECT_EQ(actor_states[h].hit_angle, 300);
  EXPECT_EQ(actor_states[h].hit_owner, shooter);
  // The speed is negative because the angle is turned to face where the shot came from: 300 ^ 1024
  // is 1324, half a circle of 2048 away, so moving backward follows the shot.
  EXPECT_EQ(sprites[h].vel_x, -40) << "knocked back by four times the damage";
  EXPECT_EQ(sprites[h].ang, 300 ^ 1024);
  hit(h);
  EXPECT_EQ(actor_states[h].hit_damage, 19);
}

TEST_F(HitReactions, OwnShotsProjectilesAndDormantEnemies) {
  actor_kind_by_picture[4001] = 1;
  int16_t own = target(4001, 1);
  sprites[shot].owner_sprite = own;
  hit(own);
  EXPECT_EQ(actor_states[own].hit_damage, -1) << "a shot never hurts its owner";
  // The shot still belongs to the target; the picture and the rule are changed one at a time, and
  // only both together let the hit count.
  sprites[shot].picnum = FREEZER_SHOT_PICTURE;
  own_shot_hurts_owner = 0;
  hit(own);
  EXPECT_EQ(actor_states[own].hit_damage, -1);
  own_shot_hurts_owner = 1;
  hit(own);
  EXPECT_EQ(actor_states[own].hit_damage, 9) << "the freezer's shot may, when the rules say so";

  sprites[shot].picnum = BLAST_PICTURE;
  sprites[shot].owner_sprite = shooter;
  // The picture is an enemy's, so it is the status alone that keeps the hit off.
  int16_t projectile = target(4001, STATUS_PROJECTILES);
  hit(projectile);
  EXPECT_EQ(actor_states[projectile].hit_damage, -1);

  int16_t sleeper = target(4001, STATUS_DORMANT);
  hit(sleeper);
  EXPECT_EQ(sprites[sleeper].statnum, STATUS_ACTORS);
  EXPECT_EQ(actor_states[sleeper].sleep_timer, 1536);
  EXPECT_EQ(actor_states[sleeper].hit_damage, 9);
}

TEST_F(HitReactions, HarderSkillsRaiseTheShotAfterRecordingItOnAPlayer) {
  int16_t own = add_player(0, 3000, 3000, -9728, room);
  game_settings.skill = 3;
  actor_states[own].hit_damage = -1;
  hit(own);
  EXPECT_EQ(actor_states[own].hit_damage, -1 + 10);
  // Raised by half only after the 10 was recorded, so the larger value would count from the shot's
  // next hit.
  EXPECT_EQ(sprites[shot].extra, 15);
  // A shot of another player is taken as it is.
  int16_t rival = add_player(1, 5000, 5000, -9728, room);
  sprites[shot].owner_sprite = rival;
  sprites[shot].extra = 10;
  hit(own);
  EXPECT_EQ(sprites[shot].extra, 10);
}

TEST_F(HitReactions, ALightWallGoesDarkAndWakesTheLightsOfItsTag) {
  int16_t w = sectors[room].first_wall + 1;  // the east wall, with sector 1 behind
  ASSERT_EQ(walls[w].other_sector, beside);
  walls[w].picnum = 120;
  walls[w].lotag = 6;
  // A wall of the room behind lends its shade: this 12 comes back as the light's dark shade below.
  // The lights match by tag, so 6 wakes and 7 does not.
  walls[sectors[beside].first_wall].shade = 12;
  int16_t light = effector(beside, 3, 6);
  int16_t other = effector(beside, 3, 7);
  hit_wall(shot, w, 8192, 4000, -2000, BLAST_PICTURE);
  EXPECT_EQ(walls[w].picnum, 121);
  FlickerWhileOnRegisters regs(actor_states[light]);
  EXPECT_EQ(regs.on(), 1);
  EXPECT_EQ(regs.dark_shade(), 12);
  EXPECT_EQ(actor_states[other].script_temps[4], 0);
}

TEST_F(HitReactions, MirrorsBreakOnlyUnderHeavyWeapons) {
  int16_t w = sectors[room].first_wall + 1;
  walls[w].mask_tile = MIRROR_PICTURE;
  walls[w].cstat = 0x10;
  walls[w].picnum = 4134;
  hit_wall(shot, w, 8192, 4000, 2000, 2536);  // below the floor behind: not a masked hit
  EXPECT_EQ(walls[w].mask_tile, MIRROR_PICTURE);
  EXPECT_EQ(walls[w].picnum, 4135) << "then by its picture";
  // Differs from the hit above in height and picture; now the mirror's tile gives way to 70 and
  // the 0x10 bit is cleared.
  hit_wall(shot, w, 8192, 4000, -2000, BLAST_PICTURE);
  EXPECT_EQ(walls[w].mask_tile, 70);
  EXPECT_EQ(walls[w].cstat & 0x10, 0);
}

TEST_F(HitReactions, ABrokenCeilingLightWakesTheLightsOfItsSectorsTag) {
  sectors[room].ceiling_tile = 100;
  EXPECT_FALSE(hit_ceiling(room));
  sectors[room].ceiling_tile = 701;
  // The light stands in the other room, so it is found by tag and not by its sector.
  int16_t light = effector(beside, 3, 0);
  add_player(0, 3000, 3000, -9728, room);
  EXPECT_TRUE(hit_ceiling(room));
  EXPECT_EQ(sectors[room].ceiling_tile, 702);
  EXPECT_EQ(actor_states[light].script_temps[4], 1) << "high tag 0 wakes the lights of tag 0";
}

}  // namespace
