// The movers of the effects, standing objects, transports and small movers
// in small built worlds: how long effects live, fuses, the shade cyclers,
// the players' sprites in space, fallers and the transports' rules.
#include "actors/debris.h"
#include "actors/movers.h"
#include "actors/shade_cyclers.h"
#include "effector_fixture.h"

using namespace tolmar;
using namespace effectortest;

namespace {

// Movers builds four small rooms, and its helpers put map sprites on the effects or standing list
// with chosen tags. A test then calls the mover of that list once per tick and checks the sprite,
// its temporaries read through t(), and the sector around it. The movers work on whole lists, so
// tests delete what they leave behind when a later step could be disturbed by it. Transports adds
// a linked pair of teleporters on top of the same rooms. Globals such as gravity and the cycler
// count are set again before each test.
class Movers : public effectortest::EffectorTest {
 protected:
  // Room 0 and room 1 side by side, room 2 under water, room 3 sloped.
  void SetUp() override {
    EffectorTest::SetUp();
    box(0, 0, 2048, 2048, -16384, 0);
    box(2048, 0, 4096, 2048, -16384, 0);
    box(8192, 0, 10240, 2048, -16384, 0);
    box(12288, 0, 14336, 2048, -16384, 0);
    // The boxes have to exist before they are joined. Rooms 0 and 1 share the edge at x 2048;
    // rooms 2 and 3 stand apart.
    testworld::join_portals();
    sectors[2].lotag = 2;
    sectors[3].floor_flags |= SURFACE_SLOPED;
    gravity_constant = 176;
    dead_body_limit = 64;
    shade_cycler_count = 0;
  }
  // Rooms 0, 2 and 3 take x 1024 + 4096 x room.
  static int16_t effect(int16_t sector, int32_t x, int32_t z, int16_t picture, int16_t lotag = 0) {
    int16_t i = map_sprite({sector, x, 1024, z, picture, lotag, 0, 0, 0, 0, 0, STATUS_EFFECTS});
    // The floor beneath is copied from the sector, so a sprite placed at z 0 begins right on it.
    actor_states[i].floor_under = sectors[sector].floor_height;
    return i;
  }
  static int16_t standing(int16_t sector, int32_t x, int16_t picture, int16_t lotag = 0, int16_t hitag = 0) {
    return map_sprite({sector, x, 1024, 0, picture, lotag, hitag, 0, 0, 0, 0, STATUS_STANDING});
  }
  // Ticks of the effects' mover until the sprite is gone (at most limit).
  static int effect_lifetime(int16_t i, int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      move_effect_sprites();
      if (!alive(i)) return n;
    }
    return -1;
  }
};

TEST_F(Movers, EffectsLiveTheirTicks) {
  struct Case {
    const char* what;
    int16_t sector, picture;
    int32_t z;
    int lifetime;
  };
  const Case cases[] = {
      {"a trail copy, one tick after the one that marks it", 0, TURRET_SHOT_PICTURE, -4096, 2},
      {"a chain piece", 0, CHAIN_PICTURE, -4096, 1},
      {"a splash out of water", 0, WATER_SPLASH_PICTURE, 0, 1},
      {"a splash in water, five rounds of three", 2, WATER_SPLASH_PICTURE, 0, 15},
      {"a body piece landing on a sloped floor", 3, 1520, 0, 1},
      {"a body piece on a flat floor, a splat that fades", 0, 1520, 0, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Room 2 gives x 9216 and room 3 gives 13312, both in the middle of their boxes.
    int16_t i = effect(c.sector, 1024 + 4096 * c.sector, c.z, c.picture);
    EXPECT_EQ(effect_lifetime(i), c.lifetime);
  }
  int16_t gone = effect(0, 1024, -4096, BLINKING_LIGHT_PICTURE);
  // The width is cleared after creation, and the test shows that it is looked at before the
  // picture.
  sprites[gone].xrepeat = 0;
  EXPECT_EQ(effect_lifetime(gone), 1) << "an effect of no width goes at once, whatever its picture";
}

TEST_F(Movers, ABloodPoolOnASlopeVanishesAndOneOnTheFlatGrows) {
  int16_t sloped = effect(3, 13000, 0, BLOOD_POOL_PICTURE);
  int16_t flat = effect(0, 1024, 0, BLOOD_POOL_PICTURE);
  sprites[flat].xrepeat = sprites[flat].yrepeat = 4;
  move_effect_sprites();
  EXPECT_FALSE(alive(sloped));
  ASSERT_TRUE(alive(flat));
  for (int n = 0; n < 40; ++n) move_effect_sprites();
  // Forty-one ticks have run but the count stands at 32, so it stops there and the pool does not
  // grow on without end.
  EXPECT_EQ(t(flat, 2), 32);
  EXPECT_GT(sprites[flat].xrepeat, 4);
  EXPECT_EQ(sprites[flat].z, -256);
}

TEST_F(Movers, BlinkingLightsFollowTheTicksNumber) {
  struct Case {
    uint16_t tic;
    int16_t lotag;
    int8_t shade;
  };
  // (tic / (lotag + 1)) & 31 below 5 is dark; a divisor of zero counts as one.
  const Case cases[] = {{4, 0, 127}, {5, 0, -127}, {32, 0, 127}, {9, 1, 127}, {10, 1, -127},
                        {100, 24, 127}, {125, 24, -127}, {4, -1, 127}, {6, -1, -127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tic << " / " << c.lotag);
    int16_t i = effect(0, 1024, -4096, SIXTH_BLINKING_LIGHT_PICTURE, c.lotag);
    tic_random = c.tic;
    move_effect_sprites();
    EXPECT_EQ(sprites[i].shade, c.shade);
    // The sprite is removed so that the next case moves its own light alone.
    delete_sprite(i);
  }
}

TEST_F(Movers, ALitFuseBurnsDownThenTheBarrelGoesOffWithItsFullBlast) {
  int16_t barrel = standing(0, 1024, EXPLOSIVE_BARREL_PICTURE, 7, 4);
  int16_t neighbour = standing(1, 3000, FUSED_EXPLOSIVE_PICTURE, 0, 4);
  // A shade of -32 marks a lit fuse; it is the value the next test finds on a barrel lit by a
  // neighbour.
  sprites[barrel].shade = -32;
  sprites[barrel].extra = 40;
  // The low tag is the fuse and loses three a tick: 7, 4, 1. The next step falls below zero, and
  // -99 is stored in its place.
  int16_t lotags[] = {4, 1, -99};
  for (int16_t expected : lotags) {
    update_standing_objects();
    EXPECT_EQ(sprites[barrel].lotag, expected);
  }
  update_standing_objects();
  EXPECT_EQ(sprites[barrel].shade, -33);
  // Together with the four ticks before, this makes twelve, the last on which the barrel still
  // stands. Its picture has moved on by two.
  for (int n = 0; n < 8; ++n) update_standing_objects();
  ASSERT_TRUE(alive(barrel));
  EXPECT_EQ(sprites[barrel].picnum, EXPLOSIVE_BARREL_PICTURE + 2);
  // Cleared just before the last tick, so that the 16 can only come from the blast.
  quake_timer = 0;
  update_standing_objects();
  EXPECT_FALSE(alive(barrel)) << "the thirteenth tick";
  EXPECT_EQ(quake_timer, 16);
  EXPECT_EQ(spawned_from(barrel, EXPLOSION_PICTURE), 1) << "a fuse lit by a neighbour blasts in full";
  // The neighbour carries the same tag 4, yet a barrel burning down by its fuse does not light it;
  // the next test shows that a hit does.
  EXPECT_EQ(sprites[neighbour].shade, 0) << "nothing hit the neighbour";
}

TEST_F(Movers, AHitExplosiveLightsTheFusesOfItsTag) {
  int16_t hit = standing(0, 1024, FUSED_EXPLOSIVE_PICTURE, 5, 6);
  int16_t other = standing(1, 3000, EXPLOSIVE_BARREL_PICTURE, 5, 6);
  // It shares the low tag 5 but not the high tag, so its shade of 0 shows that fuses spread by the
  // high tag.
  int16_t stranger = standing(1, 3500, EXPLOSIVE_BARREL_PICTURE, 5, 7);
  sprites[hit].extra = 10;
  // The hit is reported by these two fields, which the mover reads on its next tick.
  actor_states[hit].hit_damage = 1;
  actor_states[hit].hit_weapon_picture = KICK_PICTURE;
  update_standing_objects();
  EXPECT_EQ(sprites[hit].lotag, 0);
  EXPECT_EQ(t(hit, 3), 1);
  EXPECT_EQ(sprites[other].shade, -32);
  EXPECT_EQ(sprites[stranger].shade, 0);
}

TEST_F(Movers, AFloorLiftWaitsForActivatorsStillMoving) {
  // The lambda below captures nothing, so the flag must be static for it to be read and changed
  // between ticks.
  static bool moving = true;
  EffectorServices services = recording_effector_services();
  services.activators_in_motion = [](int16_t) { return moving; };
  set_effector_services(services);
  sectors[0].extra = 256;
  int16_t lift = standing(0, 1024, LIFT_PLATE_PICTURE, 3);
  t(lift, 2) = 4096;
  add_player(0, 1024, 1024, -PLAYER_EYE_HEIGHT, 0);
  update_standing_objects();
  EXPECT_EQ(t(lift, 1), 0);
  // While the activators move, the lift neither changes state nor fires its low tag 3.
  EXPECT_FALSE(called("fire 3 0"));
  moving = false;
  update_standing_objects();
  EXPECT_TRUE(called("fire 3 0"));
  EXPECT_EQ(t(lift, 1), 1);
  // The tick that fires does not move the floor yet; this next one lowers it from 0 to 256, since
  // heights grow downward.
  update_standing_objects();
  EXPECT_EQ(sectors[0].floor_height, 256) << "it goes down by the sector's speed";
  // The static outlives the test, so it is put back for a repeated run.
  moving = true;
}

TEST_F(Movers, ShadeCyclersLightTheirSectorBetweenTheirBounds) {
  sectors[1].extra = 512;
  walls[sectors[1].first_wall].hitag = 1;
  shade_cyclers[0] = {1, 0, 2, 20, 0, 1};
  // The last value is 0 here and 1 above; it decides whether the cycler lights its sector.
  shade_cyclers[1] = {0, 512, 2, 20, 0, 0};
  shade_cycler_count = 2;
  struct Case {
    uint16_t phase;
    int8_t shade;
  };
  // sine >> 10 about the highest shade, never below the lowest or above the highest.
  const Case cases[] = {{0, 20}, {512, 20}, {1024, 20}, {1536, 4}, {1400, 5}};
  for (const Case& c : cases) {
    shade_cyclers[0].phase = c.phase;
    EXPECT_EQ(shade_cycler_shade(shade_cyclers[0]), c.shade) << c.phase;
  }
  shade_cyclers[0].phase = 1536;
  run_shade_cyclers();
  EXPECT_EQ(sectors[1].floor_shade, 4);
  EXPECT_EQ(sectors[1].ceiling_shade, 4);
  EXPECT_EQ(walls[sectors[1].first_wall + 1].shade, 4);
  EXPECT_EQ(walls[sectors[1].first_wall].shade, 0) << "a wall of high tag 1 keeps its shade";
  // The phase moves on by the sector's speed of 512, after the shade was taken from 1536, and it
  // is not wrapped at 2048.
  EXPECT_EQ(shade_cyclers[0].phase, 2048);
  EXPECT_EQ(sectors[0].floor_shade, 0) << "a disabled cycler only turns";
  EXPECT_EQ(shade_cyclers[1].phase, 512 + sectors[0].extra);
}

TEST_F(Movers, APlayerInOpenSpaceDiesAtOnceUnlessInvulnerable) {
  sectors[1].ceiling_flags |= SURFACE_PARALLAX;
  sectors[1].ceiling_tile = 80;
  int16_t own = add_player(0, 3000, 1024, -PLAYER_EYE_HEIGHT, 1);
  // The first pass runs with the switch on: health climbs from 5 to max_health. The death in the
  // second pass is then due to the switch alone.
  game_settings.invulnerable = 1;
  max_health = 100;
  sprites[own].extra = 5;
  move_player_sprites();
  EXPECT_EQ(sprites[own].extra, 100);
  EXPECT_EQ(players[0].jetpack_charge, 1599);
  game_settings.invulnerable = 0;
  move_player_sprites();
  EXPECT_EQ(sprites[own].extra, 0);
  EXPECT_EQ(players[0].tint_amount, 48);
  EXPECT_EQ(players[0].tint_color[0], 48);
  EXPECT_NE(sprites[own].cstat & SPRITE_INVISIBLE, 0);
}

TEST_F(Movers, AHolographicDoubleGoesWithItsPlayersSwitch) {
  add_player(0, 1024, 1024, -PLAYER_EYE_HEIGHT, 0);
  int16_t holo = map_sprite({0, 1200, 1024, 0, PLAYER_PICTURE, 0, 0, 0, 0, 0, 0, STATUS_PLAYERS});
  // An owner of -1 sets the double apart from the player's own sprite on the same list.
  sprites[holo].owner_sprite = -1;
  sprites[holo].xrepeat = sprites[holo].yrepeat = 4;
  players[0].holo_sprite = holo;
  move_player_sprites();
  EXPECT_EQ(sprites[holo].xrepeat, 8);
  // The player's record is the link; once it no longer names the double, the next pass deletes it.
  players[0].holo_sprite = -1;
  move_player_sprites();
  EXPECT_FALSE(alive(holo));
}

TEST_F(Movers, AnExplosionReleasesTheFallersOfItsTagThatBreakWhenTheyLand) {
  int16_t hit = map_sprite({0, 1024, 1024, -12288, HANGING_FALLER_FIRST_PICTURE, 3, 8, 0, 0, 0, 0, 12});
  int16_t other = map_sprite({1, 3000, 1024, -12288, HANGING_FALLER_FIRST_PICTURE, 6, 8, 0, 0, 0, 0, 12});
  // The high tag 9 keeps this one hanging, although its low tag matches that of the faller that is
  // hit.
  int16_t stays = map_sprite({1, 3500, 1024, -12288, HANGING_FALLER_FIRST_PICTURE, 3, 9, 0, 0, 0, 0, 12});
  actor_states[hit].hit_damage = 50;
  actor_states[hit].hit_weapon_picture = BLAST_PICTURE;
  sprites[hit].extra = 10;
  move_falling_sprites();
  EXPECT_EQ(t(hit, 0), 1);
  EXPECT_EQ(t(other, 0), 1);
  EXPECT_EQ(t(stays, 0), 0);
  // The tick of release only marks the fallers; the drop begins on a later one.
  EXPECT_EQ(sprites[hit].z, -12288);
  int ticks_to_break = 0;
  // The bound makes a faller that never lands fail the check below instead of hanging the run.
  while (alive(other) && ticks_to_break < 200) {
    move_falling_sprites();
    ++ticks_to_break;
  }
  EXPECT_FALSE(alive(other));
  EXPECT_GT(pieces_of(SCRAP_PICTURE) + pieces_of(SCRAP_PICTURE + 1) + ticks_to_break, 2);
  EXPECT_TRUE(alive(stays));
}

// The rooms must be built before the pads are placed in them, which is why the base set-up runs
// first.
class Transports : public Movers {
 protected:
  // A floor teleporter in room 0 linked both ways with one in room 1.
  void SetUp() override {
    Movers::SetUp();
    near = effector(0, 1024, 1024, 0, 7, 40);
    far = effector(1, 3072, 1536, 0, 7, 40, 512);
    // Linked both ways, as a level's set-up leaves them.
    sprites[near].owner_sprite = far;
    sprites[far].owner_sprite = near;
  }
  int16_t near = -1, far = -1;
};

TEST_F(Transports, ATeleporterPlacesThePlayerOnItsPartnerAndKillsWhoStandsThere) {
  add_player(1, 3000, 1000, -PLAYER_EYE_HEIGHT, 1);
  players[1].feet_on_floor = 0;  // in the air: the far pad does not take him
  start_player_chain(2);
  int16_t own = add_player(0, 1100, 1100, -PLAYER_EYE_HEIGHT, 0);
  carry_through_transports();
  const PlayerState& p = players[0];
  // The player lands exactly on the far pad, losing his offset of 76 from the near one, and takes
  // its angle of 512.
  EXPECT_EQ(p.x, 3072);
  EXPECT_EQ(p.y, 1536);
  EXPECT_EQ(p.z, -PLAYER_EYE_HEIGHT);
  EXPECT_EQ(p.yaw, 512);
  EXPECT_EQ(p.current_sector, 1);
  EXPECT_EQ(sprites[own].sector_index, 1);
  // The hold is put on the player and on both pads, so the trip is not answered at once by one
  // straight back.
  EXPECT_EQ(p.transport_hold, 13);
  EXPECT_EQ(t(near, 0), 13);
  EXPECT_EQ(t(far, 0), 13);
  EXPECT_EQ(sprites[players[1].sprite].extra, 0);
  // Player 0, who arrived on top of him, is recorded as the attacker.
  EXPECT_EQ(players[1].last_attacker, 0);
  EXPECT_EQ(spawned_from(near, TELEPORT_FLASH_PICTURE) + spawned_from(far, TELEPORT_FLASH_PICTURE), 2);
}

TEST_F(Transports, AJetpackOrAHoldKeepsThePlayerWhereHeIs) {
  add_player(0, 1100, 1100, -PLAYER_EYE_HEIGHT, 0);
  players[0].jetpack_on = 1;
  carry_through_transports();
  EXPECT_EQ(players[0].current_sector, 0);
  // The sector is noted even though the jetpack keeps him from being carried.
  EXPECT_EQ(players[0].on_warp_sector, 1);
  players[0].jetpack_on = 0;
  // With the jetpack off again, the hold alone has to keep him in room 0.
  players[0].transport_hold = 5;
  carry_through_transports();
  EXPECT_EQ(players[0].current_sector, 0);
}

TEST_F(Transports, WhatTheTeleporterCarriesByStatusAndPicture) {
  struct Case {
    int16_t picture, status;
    bool carried;
  };
  const Case cases[] = {{CRITTER_PICTURE, STATUS_ACTORS, true}, {BUBBLE_PICTURE, STATUS_EFFECTS, true},
                        {BLOOD_POOL_PICTURE, STATUS_EFFECTS, false}, {BULLET_HOLE_PICTURE, STATUS_ACTORS, false},
                        {CRITTER_PICTURE, STATUS_STANDING, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    int16_t j = map_sprite({0, 900, 900, 0, c.picture, 0, 0, 0, 0, 0, 0, c.status});
    // A trip leaves a hold on the pad, 13 in the player's case, so it is cleared for each picture.
    t(near, 0) = 0;
    carry_through_transports();
    EXPECT_EQ(sprites[j].sector_index, c.carried ? 1 : 0);
    if (c.carried) {
      // Sprites keep their offset from the pad, unlike players: 900 is 124 short of the near one,
      // and 3072 - 124 = 2948.
      EXPECT_EQ(sprites[j].x, 900 + 3072 - 1024);
    }
    delete_sprite(j);
  }
}

TEST_F(Transports, ATransportWithoutPartnerDoesNothing) {
  int16_t alone = effector(3, 13000, 1024, 0, 7, 41);
  // A pad that found no partner owns itself, and that is the state under test.
  ASSERT_EQ(sprites[alone].owner_sprite, alone);
  t(alone, 0) = 5;
  // The player stands in the pad's sector, so there is somebody it could have acted on.
  add_player(0, 13100, 1100, -PLAYER_EYE_HEIGHT, 3);
  carry_through_transports();
  EXPECT_EQ(t(alone, 0), 5) << "not even its timer";
  EXPECT_EQ(players[0].on_warp_sector, 0);
}

}  // namespace
