// The patrol flyer and the face-latching crawler, driven through the active
// actors' mover on small built worlds: the flyer's route order, its shots
// and its fall; the crawler's latch, bite, shaking off, freezing and meals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "actors/family_movers.h"
#include "actors/input_record.h"
#include "actors/movers.h"
#include "actors/sprite_walk.h"
#include "actors/tick_state.h"
#include "routines_fixture.h"

using namespace tolmar;
using interptest::calls;

namespace {

constexpr uint32_t FIRE = 1u << 2;

class FamilyMovers : public routinetest::RoutinesTest {
 protected:
  void SetUp() override {
    RoutinesTest::SetUp();
    enemy_cheat_mode = 0;
    tick_parity = 0;
  }
  // One tall hall, 16384 square, its ceiling far above the floor.
  void build_hall() {
    testworld::clear_world();
    testworld::add_sector({{{0, 0}, {16384, 0}, {16384, 16384}, {0, 16384}}}, -65536, 0);
    testworld::join_portals();
  }
  // Player 0 as a level leaves him: nothing on his face.
  int16_t add_target(int32_t x, int32_t y, int32_t z) {
    int16_t own = add_player(x, y, z);
    players[0].attached_actor = -1;
    return own;
  }
  int16_t add_locator(int32_t x, int32_t y, int32_t z, int16_t number) {
    int16_t i = create_sprite(0, x, y, z, LOCATOR_PICTURE, 0, 32, 32, 0, 0, 0, 0, LOCATOR_STATUS);
    sprites[i].lotag = number;
    return i;
  }
  int16_t add_flyer(int32_t x, int32_t y, int32_t z) {
    int16_t f = add_actor(x, y, z, PATROL_FLYER_PICTURE);
    sprites[f].extra = 130;
    sprites[f].hitag = 0;
    return f;
  }
  int16_t add_crawler(int32_t x, int32_t y, int32_t z = 0) {
    int16_t c = add_actor(x, y, z, CRAWLER_PICTURE);
    sprites[c].extra = 1;
    return c;
  }
  void run_ticks(int32_t n = 1) {
    for (int32_t k = 0; k < n; ++k) {
      move_active_actors();
      ++tick_parity;
    }
  }
  // Shots of the flyer's projectile so far.
  int32_t shots() {
    return static_cast<int32_t>(std::count_if(calls().begin(), calls().end(), [](const std::string& c) {
      return c.rfind("shoot ", 0) == 0 && c.size() > 5 && c.substr(c.size() - 5) == " 1625";
    }));
  }
  int32_t effects_of(int16_t first, int16_t last) {
    int32_t n = 0;
    for_each_on_status(STATUS_EFFECTS, [&](int16_t j) { n += sprites[j].picnum >= first && sprites[j].picnum <= last; });
    return n;
  }
  static int64_t& temp(int16_t i, int32_t k) { return actor_states[i].script_temps[k]; }
};

// The route with low tags 0, 1 and 2: after 2 it finds no node 3, goes back
// to 0 with hitag left at the route's start, takes 0 once more there and goes
// on to 1. Each pair is (node's low tag, hitag) as the node changes.
TEST_F(FamilyMovers, FlyerVisitsItsLocatorsInRouteOrder) {
  build_hall();
  add_target(1024, 15360, -9728);
  add_locator(4096, 4096, -20480, 0);
  add_locator(12288, 4096, -20480, 1);
  add_locator(12288, 12288, -20480, 2);
  int16_t f = add_flyer(8192, 2048, -20480);
  std::vector<std::pair<int16_t, int16_t>> visits;
  int16_t last_node = f;
  int16_t last_hitag = sprites[f].hitag;
  for (int32_t t = 0; t < 1500 && visits.size() < 6; ++t) {
    run_ticks();
    ASSERT_EQ(sprites[f].statnum, STATUS_ACTORS);
    EXPECT_NE(temp(f, FLYER_STATE), FLYER_DESCEND) << "the player is out of reach";
    if (sprites[f].owner_sprite != last_node || sprites[f].hitag != last_hitag) {
      last_node = sprites[f].owner_sprite;
      last_hitag = sprites[f].hitag;
      visits.emplace_back(sprites[last_node].lotag, last_hitag);
    }
  }
  using V = std::vector<std::pair<int16_t, int16_t>>;
  EXPECT_EQ(visits, (V{{0, 1}, {1, 2}, {2, 3}, {0, 0}, {0, 1}, {1, 2}}));
  EXPECT_EQ(shots(), 0);
}

TEST_F(FamilyMovers, FlyerWithoutLocatorsIsDeletedOnItsFirstTick) {
  build_hall();
  add_target(1024, 15360, -9728);
  int16_t f = add_flyer(8192, 2048, -20480);
  run_ticks();
  EXPECT_EQ(sprites[f].statnum, FREE_LIST);
}

// Hovering in sight of the player it fires at counts 16, 32, 48 and 64 and
// goes back to patrolling at 79.
TEST_F(FamilyMovers, HoveringFlyerFiresFourTimesThenPatrols) {
  build_hall();
  add_target(8192, 8192, -9728);
  add_locator(4096, 4096, -20480, 0);
  int16_t f = add_flyer(8192, 6144, -20480);
  sprites[f].owner_sprite = status_list_head[LOCATOR_STATUS];
  temp(f, FLYER_STATE) = FLYER_HOVER;
  std::vector<int32_t> fired_at;
  for (int32_t count = 1; count <= 79; ++count) {
    int32_t before = shots();
    run_ticks();
    if (shots() != before) fired_at.push_back(count);
    if (count < 79) {
      ASSERT_EQ(temp(f, FLYER_STATE), FLYER_HOVER) << count;
    }
  }
  EXPECT_EQ(fired_at, (std::vector<int32_t>{16, 32, 48, 64}));
  EXPECT_EQ(temp(f, FLYER_STATE), FLYER_PATROL);
  EXPECT_EQ(temp(f, FLYER_COUNT), 1) << "patrol counting began in the same tick";
}

// The attack run's aim turns a third of the way, truncated toward zero.
TEST_F(FamilyMovers, AttackRunAimTurnsAThirdTruncatingTowardZero) {
  build_hall();
  add_target(12288, 8192, -20480);  // straight east of the flyer: angle 0
  add_locator(14000, 8192, -20480, 0);
  int16_t f = add_flyer(8192, 8192, -20480);
  sprites[f].owner_sprite = status_list_head[LOCATOR_STATUS];
  temp(f, FLYER_STATE) = FLYER_ATTACK;
  const std::pair<int16_t, int16_t> cases[] = {{100, 67}, {1948, 1981}, {4, 3}, {2045, 2046}};
  for (auto [aim, expected] : cases) {
    actor_states[f].saved_palette = aim;
    temp(f, FLYER_COUNT) = 3;
    run_ticks();
    EXPECT_EQ(actor_states[f].saved_palette, expected) << aim;
  }
}

// Shot down over open floor it spins 96 and sinks 1024 a tick until it is
// below its floor, then explodes and counts a kill.
TEST_F(FamilyMovers, ShotDownFlyerSpinsSinksAndExplodesBelowItsFloor) {
  build_hall();
  add_target(1024, 15360, -9728);
  add_locator(4096, 4096, -20480, 0);
  int16_t f = add_flyer(8192, 8192, -6000);
  sprites[f].ang = 0;
  actor_states[f].hit_damage = 200;
  actor_states[f].hit_weapon_picture = 2605;
  run_ticks();
  ASSERT_EQ(temp(f, FLYER_STATE), FLYER_SHOT_DOWN);
  EXPECT_EQ(sprites[f].extra, 0);
  int32_t z = sprites[f].z;
  int16_t ang = sprites[f].ang;
  int32_t ticks = 0;
  while (sprites[f].statnum != FREE_LIST && ticks < 20) {
    run_ticks();
    ++ticks;
    if (sprites[f].statnum == FREE_LIST) break;
    EXPECT_EQ(sprites[f].z, z + 1024 * ticks);
    EXPECT_EQ(sprites[f].ang, (ang + 96 * ticks) & 2047);
    EXPECT_EQ(sprites[f].vel_x, 128);
  }
  EXPECT_EQ(ticks, 5) << "from -4976 after the first fall it passes the floor on the fifth more";
  EXPECT_EQ(players[0].enemies_killed, 1);
  EXPECT_GE(effects_of(SCRAP_PICTURE, SCRAP_PICTURE + 15), 16);
}

// Every hit it takes rings (sound 128) and throws one burst piece; only the
// hit that leaves its health below 0 shoots it down, with its health set to 0.
TEST_F(FamilyMovers, EveryHitOnTheFlyerRingsAndChipsOnlyTheFatalOneDownsIt) {
  struct Case {
    int16_t health;
    int16_t damage;
    int16_t state_before;
    int64_t state_after;
    int16_t health_after;
  };
  const Case cases[] = {
      {130, 20, 1, 1, 110},
      {130, 130, 1, 1, 0},                             // down to 0 exactly: still flying
      {130, 131, 1, FLYER_SHOT_DOWN, 0},               // below 0: shot down
      {130, 200, 4, FLYER_SHOT_DOWN, 0},               // from the attack run too
      {0, 20, FLYER_SHOT_DOWN, FLYER_SHOT_DOWN, -20},  // hit again while it falls
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.health) + " hit by " + std::to_string(c.damage));
    build_hall();
    calls().clear();
    add_target(1024, 15360, -9728);
    add_locator(4096, 4096, -20480, 0);
    int16_t f = add_flyer(8192, 8192, -30000);
    sprites[f].extra = c.health;
    temp(f, FLYER_STATE) = c.state_before;
    actor_states[f].hit_damage = c.damage;
    actor_states[f].hit_weapon_picture = 2605;
    int32_t pieces_before = effects_of(SCRAP_PICTURE, SCRAP_PICTURE + 15);
    run_ticks();
    EXPECT_EQ(temp(f, FLYER_STATE), c.state_after);
    EXPECT_EQ(sprites[f].extra, c.health_after);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "sound 128 " + std::to_string(f)), 1);
    EXPECT_EQ(effects_of(SCRAP_PICTURE, SCRAP_PICTURE + 15) - pieces_before, 1);
    if (sprites[f].statnum != FREE_LIST) delete_sprite(f);
  }
}

// Two crawlers within reach of a free face: the first of the walk latches,
// the second finds the face taken. Just out of reach nothing latches.
TEST_F(FamilyMovers, CrawlerLatchesWithinItsReachAndASecondDoesNot) {
  add_target(2048, 2048, -9728);  // 160 of the distance is the height
  int16_t first = add_crawler(2048 + 600, 2048);
  int16_t second = add_crawler(2048 - 600, 2048);
  int16_t walk_first = status_list_head[STATUS_ACTORS];
  int16_t other = walk_first == first ? second : first;
  run_ticks();
  EXPECT_EQ(players[0].attached_actor, walk_first);
  EXPECT_EQ(temp(walk_first, CRAWLER_STATE), CRAWLER_ON_FACE);
  EXPECT_EQ(temp(walk_first, CRAWLER_FACE_HEIGHT), -3328);
  EXPECT_NE(temp(other, CRAWLER_STATE), CRAWLER_ON_FACE);
  run_ticks(20);
  EXPECT_EQ(players[0].attached_actor, walk_first);
  EXPECT_NE(temp(other, CRAWLER_STATE), CRAWLER_ON_FACE);
  // On the face it sits in front of the eye along the yaw.
  EXPECT_EQ(sprites[walk_first].x, 2048 + (16384 >> 7));
  EXPECT_EQ(sprites[walk_first].y, 2048);
}

TEST_F(FamilyMovers, CrawlerReachIsSevenHundredSixtySeven) {
  for (auto [dx, latches] : {std::pair{607, true}, {608, false}}) {
    reset_routines();
    add_target(2048, 2048, -9728);
    int16_t c = add_crawler(2048 + dx, 2048);
    move_active_actors();
    EXPECT_EQ(players[0].attached_actor == c, latches) << dx;
  }
}

// Firing the bombs or the remote keeps it on the face; firing any other
// weapon with ammunition, or kicking, kills it and frees the face.
TEST_F(FamilyMovers, CrawlerOnAFaceStaysOrDiesByWhatThePlayerDoes) {
  struct Case {
    int16_t weapon;
    uint32_t buttons;
    int16_t kick;
    bool stays;
  };
  const Case cases[] = {{WEAPON_PIPEBOMB, FIRE, 0, true},   {WEAPON_TRIPBOMB, FIRE, 0, true},
                        {WEAPON_REMOTE, FIRE, 0, true},     {WEAPON_PISTOL, FIRE, 0, false},
                        {WEAPON_PISTOL, 0, 0, true},        {WEAPON_KICK, 0, 3, false}};
  for (const Case& k : cases) {
    reset_routines();
    add_target(2048, 2048, -9728);
    int16_t c = add_crawler(2048 + 300, 2048);
    move_active_actors();
    ASSERT_EQ(players[0].attached_actor, c);
    players[0].weapon = k.weapon;
    players[0].ammo[k.weapon] = 5;
    players[0].quick_kick_count = k.kick;
    interptest::answers().buttons = k.buttons;
    move_active_actors();
    SCOPED_TRACE(std::to_string(k.weapon) + " " + std::to_string(k.buttons));
    EXPECT_EQ(sprites[c].statnum == STATUS_ACTORS, k.stays);
    EXPECT_EQ(players[0].attached_actor, k.stays ? c : -1);
    EXPECT_EQ(players[0].enemies_killed, k.stays ? 0 : 1);
    EXPECT_EQ(effects_of(CRAWLER_PIECE_PICTURE, CRAWLER_PIECE_PICTURE + 3), k.stays ? 0 : 8);
  }
}

// The biting cycle: frames 1..7 show 2375, 2376, 2376, 2377, 2377, 2376,
// 2375; frame 5 takes 5 + (r & 3) health.
TEST_F(FamilyMovers, CrawlerBitesOnItsFifthFrame) {
  add_target(2048, 2048, -9728);
  int16_t c = add_crawler(2048 + 300, 2048);
  move_active_actors();
  ASSERT_EQ(players[0].attached_actor, c);
  int16_t body = players[0].sprite;
  temp(c, CRAWLER_FRAME) = 1;
  std::vector<int16_t> pictures;
  std::vector<int16_t> health;
  for (int32_t k = 0; k < 7; ++k) {
    move_active_actors();
    pictures.push_back(sprites[c].picnum);
    health.push_back(sprites[body].extra);
  }
  EXPECT_EQ(pictures, (std::vector<int16_t>{2375, 2376, 2376, 2377, 2377, 2376, 2375}));
  EXPECT_EQ(health[3], 100);
  EXPECT_GE(100 - health[4], 5);
  EXPECT_LE(100 - health[4], 8);
  EXPECT_EQ(health[6], health[4]);
  EXPECT_EQ(temp(c, CRAWLER_FRAME), 0);
}

TEST_F(FamilyMovers, CrawlerLetsGoOfADeadPlayer) {
  add_target(2048, 2048, -9728);
  int16_t c = add_crawler(2048 + 300, 2048);
  move_active_actors();
  sprites[players[0].sprite].extra = 0;
  move_active_actors();
  EXPECT_EQ(temp(c, CRAWLER_STATE), CRAWLER_ON_FLOOR);
}

// The freezer freezes it and counts a kill; a frozen crawler makes a player
// who faces it within 1024 kick, thaws after 280 ticks, and shatters when
// hit by anything else.
TEST_F(FamilyMovers, FrozenCrawlerIsKickedThawsAndShatters) {
  add_target(2048, 2048, -9728);
  players[0].yaw = 0;
  int16_t c = add_crawler(2048 + 800, 2048);  // 960 away: near enough to kick, too far to latch
  actor_states[c].hit_damage = 5;
  actor_states[c].hit_weapon_picture = FREEZER_SHOT_PICTURE;
  move_active_actors();
  ASSERT_EQ(temp(c, CRAWLER_STATE), CRAWLER_FROZEN);
  EXPECT_EQ(players[0].enemies_killed, 1);
  move_active_actors();
  EXPECT_EQ(players[0].quick_kick_count, 14) << "he faces it";
  EXPECT_EQ(sprites[c].picnum, CRAWLER_EATING_PICTURE);
  EXPECT_EQ(sprites[c].remap, 1);
  players[0].quick_kick_count = 0;
  players[0].yaw = 1024;
  move_active_actors();
  EXPECT_EQ(players[0].quick_kick_count, 0) << "he looks away";
  temp(c, CRAWLER_FRAME) = 280;
  move_active_actors();
  EXPECT_EQ(temp(c, CRAWLER_STATE), CRAWLER_ON_FLOOR);
  EXPECT_EQ(sprites[c].remap, 0);

  temp(c, CRAWLER_STATE) = CRAWLER_FROZEN;
  temp(c, CRAWLER_FRAME) = 0;
  actor_states[c].hit_damage = 5;
  actor_states[c].hit_weapon_picture = 2605;
  move_active_actors();
  EXPECT_EQ(sprites[c].statnum, FREE_LIST);
  EXPECT_EQ(effects_of(GLASS_PICTURE, GLASS_PICTURE + 2), 17);
}

// Climbing it speeds up by 348 a tick to its limit and clings 4096 below
// the ceiling; dropping it lands 2048 above the floor and stops.
TEST_F(FamilyMovers, CrawlerClimbsToTheCeilingAndDropsBackToTheFloor) {
  // Near enough that it does not block (the test's pictures have no height,
  // so a blocking crawler would stand on its own top), too far to latch.
  add_target(6900, 6000, -9728);
  int16_t c = add_crawler(6000, 6000, -2048);
  temp(c, CRAWLER_STATE) = CRAWLER_CLIMBING;
  move_active_actors();
  EXPECT_EQ(sprites[c].vel_z, -348);
  EXPECT_EQ(sprites[c].z, -2048 - 348);
  int32_t ticks = 1;
  for (; temp(c, CRAWLER_STATE) == CRAWLER_CLIMBING && ticks < 100; ++ticks) move_active_actors();
  EXPECT_EQ(temp(c, CRAWLER_STATE), CRAWLER_ON_CEILING);
  EXPECT_EQ(sprites[c].z, -16384 + 4096);
  // As the ceiling leaves it when it lets go: still, and 2048 lower.
  temp(c, CRAWLER_STATE) = CRAWLER_DROPPING;
  sprites[c].vel_z = 0;
  sprites[c].z += 2048;
  sprites[c].vel_x = 50;
  for (ticks = 0; temp(c, CRAWLER_STATE) == CRAWLER_DROPPING && ticks < 200; ++ticks) move_active_actors();
  EXPECT_EQ(temp(c, CRAWLER_STATE), CRAWLER_ON_FLOOR);
  EXPECT_EQ(sprites[c].z, -2048);
  EXPECT_EQ(sprites[c].vel_x, 0);
}

TEST_F(FamilyMovers, CrawlerOverASkyFloorIsDeleted) {
  add_target(2048, 2048, -9728);
  int16_t c = add_crawler(6000, 6000);
  sectors[0].floor_flags |= SURFACE_PARALLAX;
  move_active_actors();
  EXPECT_EQ(sprites[c].statnum, FREE_LIST);
}

// With a corpse beside it, a tick whose draw passes the bar starts a meal:
// it grows on the corpse, eats it away and shrinks back to crawl again.
TEST_F(FamilyMovers, CrawlerEatsACorpseAndShrinksBack) {
  add_target(1024, 1024, -9728);
  int16_t c = add_crawler(6000, 6000);
  int16_t corpse = add_map_sprite(GRAVEL_MITE_PICTURE, 6200, 6000, 0, 0, 0, STATUS_EFFECTS);
  // A seed whose next step leaves the generator above the one-in-eight bar.
  uint32_t seed = 1;
  while (seed * 27584621u + 1u <= 0xDEFFFFFFu) ++seed;
  random_state = seed;
  move_active_actors();
  ASSERT_EQ(temp(c, CRAWLER_STATE), CRAWLER_EATING);
  EXPECT_EQ(temp(c, CRAWLER_MEAL), corpse);
  int32_t ticks = 0;
  while (temp(c, CRAWLER_STATE) == CRAWLER_EATING && ticks < 100) {
    move_active_actors();
    ++ticks;
  }
  EXPECT_EQ(temp(c, CRAWLER_STATE), CRAWLER_SHRINKING);
  EXPECT_EQ(sprites[corpse].xrepeat, 0) << "eaten";
  EXPECT_EQ(sprites[c].yrepeat, 64);
  for (ticks = 0; temp(c, CRAWLER_STATE) == CRAWLER_SHRINKING && ticks < 100; ++ticks) move_active_actors();
  EXPECT_EQ(temp(c, CRAWLER_STATE), CRAWLER_ON_FLOOR);
  EXPECT_EQ(temp(c, CRAWLER_MEAL), -1);
  EXPECT_EQ(sprites[c].xrepeat, 40);
  EXPECT_EQ(sprites[c].yrepeat, 16);
}

}  // namespace
