#include "engine/probes.h"

#include <gtest/gtest.h>

#include <climits>

#include "collision_world.h"
#include "engine/clip_move.h"
#include "engine/geometry.h"
#include "engine/world.h"
#include "test_world.h"

using namespace tolmar;
using namespace collisionworld;

namespace {

class Probes : public ::testing::Test {
 protected:
  void SetUp() override {
    testworld::fill_engine_tables();
    build_row(3);
  }
};

// ---- floor and ceiling probe ----

struct ProbeResult {
  int32_t ceiling_z = 0, ceiling_hit = 0, floor_z = 0, floor_hit = 0;
};

ProbeResult probe(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t walldist = 128,
                  uint32_t mask = CLIP_MASK_MOVEMENT) {
  ProbeResult r;
  probe_floor_and_ceiling(x, y, z, sector, &r.ceiling_z, &r.ceiling_hit, &r.floor_z, &r.floor_hit, walldist, mask);
  return r;
}

TEST_F(Probes, ProbeReportsTheOwnSectorInTheOpen) {
  ProbeResult r = probe(512, 512, -4096, 0);
  EXPECT_EQ(r.ceiling_z, -65536);
  EXPECT_EQ(r.floor_z, 0);
  EXPECT_EQ(r.ceiling_hit, HIT_SECTOR + 0);
  EXPECT_EQ(r.floor_hit, HIT_SECTOR + 0);

  r = probe(512, 512, -4096, -1);
  EXPECT_EQ(r.ceiling_z, INT_MIN);
  EXPECT_EQ(r.floor_z, INT_MAX);
  EXPECT_EQ(r.ceiling_hit, -1);
  EXPECT_EQ(r.floor_hit, -1);
}

TEST_F(Probes, ProbeFindsALedgeWithinWalldist) {
  sectors[1].floor_height = -512;
  struct Case {
    int32_t x, z;
    uint16_t wall_cstat, floor_flags;
    int32_t floor_z, floor_hit;
  };
  const Case cases[] = {
      {896, -4096, 0, 0, -512, HIT_SECTOR + 1},  // the wall is walldist away: the ledge counts
      {895, -4096, 0, 0, 0, HIT_SECTOR + 0},     // one unit farther: it does not
      {1000, -1000, 0, 0, 0, HIT_SECTOR + 0},    // too low to reach over the ledge
      {1000, -1000, 0, SURFACE_PARALLAX, -512, HIT_SECTOR + 1},  // unless its floor is sky
      {1000, -4096, WALL_BLOCKS_MOVEMENT, 0, 0, HIT_SECTOR + 0},  // a blocking wall hides it
  };
  for (const Case& c : cases) {
    walls[east_wall(0)].cstat = c.wall_cstat;
    sectors[1].floor_flags = c.floor_flags;
    ProbeResult r = probe(c.x, 512, c.z, 0);
    EXPECT_EQ(r.floor_z, c.floor_z) << c.x << " " << c.z;
    EXPECT_EQ(r.floor_hit, c.floor_hit) << c.x << " " << c.z;
  }
}

TEST_F(Probes, ProbeStandsOnAndUnderSprites) {
  // Bottom 0, top -2048; reach 128 + 4 * 16 + 1 = 193 around it.
  int16_t block = add_sprite(0, 512, 512, 0, SPRITE_BLOCKS_MOVEMENT);
  ProbeResult r = probe(512 + 193, 512, -2500, 0);
  EXPECT_EQ(r.floor_z, -2048);
  EXPECT_EQ(r.floor_hit, HIT_SPRITE + block);
  r = probe(512 + 194, 512, -2500, 0);
  EXPECT_EQ(r.floor_hit, HIT_SECTOR + 0);
  r = probe(512, 512, -2500, 0, 128, 0x00000001);  // the sprite half of the mask is empty
  EXPECT_EQ(r.floor_hit, HIT_SECTOR + 0);

  // A sprite hanging above the point is its ceiling.
  int16_t high = add_sprite(1, 1536, 512, -8192, SPRITE_BLOCKS_MOVEMENT);
  r = probe(1536, 512, -4096, 1);
  EXPECT_EQ(r.ceiling_z, -8192);
  EXPECT_EQ(r.ceiling_hit, HIT_SPRITE + high);
  EXPECT_EQ(r.floor_hit, HIT_SECTOR + 1);
}

TEST_F(Probes, ProbeStandsOnAFloorSpriteWithinItsGrownCorners) {
  // A 128x128 slab around (1536, 512), grown by about 93 on each side for walldist 128.
  int16_t slab = add_sprite(1, 1536, 512, -3000, SPRITE_BLOCKS_MOVEMENT | SPRITE_ALIGN_FLOOR);
  ProbeResult r = probe(1536 + 150, 512, -3500, 1);
  EXPECT_EQ(r.floor_z, -3000);
  EXPECT_EQ(r.floor_hit, HIT_SPRITE + slab);
  r = probe(1536 + 170, 512, -3500, 1);
  EXPECT_EQ(r.floor_hit, HIT_SECTOR + 1);
  r = probe(1536, 512, -2500, 1);  // below it: its ceiling
  EXPECT_EQ(r.ceiling_z, -3000);
  EXPECT_EQ(r.ceiling_hit, HIT_SPRITE + slab);

  // One-sided, it counts only from the side it faces: from above without
  // the y-flip, from below with it.
  sprites[slab].cstat |= SPRITE_ONE_SIDED;
  EXPECT_EQ(probe(1536, 512, -3500, 1).floor_hit, HIT_SPRITE + slab);
  EXPECT_EQ(probe(1536, 512, -2500, 1).ceiling_hit, HIT_SECTOR + 1);
  sprites[slab].cstat |= SPRITE_FLIP_Y;
  EXPECT_EQ(probe(1536, 512, -3500, 1).floor_hit, HIT_SECTOR + 1);
  EXPECT_EQ(probe(1536, 512, -2500, 1).ceiling_hit, HIT_SPRITE + slab);
}

// ---- line of sight ----

TEST_F(Probes, LineOfSight) {
  struct Case {
    int32_t x1, z1;
    int16_t s1;
    int32_t x2, z2;
    int16_t s2;
    int32_t seen;
  };
  const Case cases[] = {
      {200, -4096, 0, 800, -100, 0, 1},   // one convex room, nothing between
      {512, -4096, 0, 512, -9999, 0, 1},  // the same point: the sectors decide
      {512, -4096, 0, 512, -4096, 1, 0},
      {512, -4096, 0, 2600, -4096, 2, 1},  // through two open portals
      {512, -4096, 0, 2600, -4096, 1, 1},  // the sector named was passed through: seen
      {512, -4096, 0, 800, -4096, 2, 0},   // the sector named was never reached
      {512, -4096, 0, 3500, -4096, 2, 0},  // beyond the far wall
      {512, -70000, 0, 1536, -70000, 1, 0},  // above the ceilings
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test_line_of_sight(c.x1, 512, c.z1, c.s1, c.x2, 512, c.z2, c.s2), c.seen)
        << c.x1 << " -> " << c.x2 << " in " << c.s2;
  }
}

TEST_F(Probes, OneWayWallBlocksSight) {
  walls[east_wall(0)].cstat = WALL_ONE_WAY;
  EXPECT_EQ(test_line_of_sight(512, 512, -4096, 0, 1536, 512, -4096, 1), 0);
  EXPECT_EQ(test_line_of_sight(512, 512, -4096, 0, 800, 100, -4096, 0), 1);
  // The other side's wall has no such bit: looking back is open.
  EXPECT_EQ(test_line_of_sight(1536, 512, -4096, 1, 512, 512, -4096, 0), 1);
}

TEST_F(Probes, SightThatGrazesACeilingIsBlocked) {
  sectors[1].ceiling_height = -4096;
  EXPECT_EQ(test_line_of_sight(512, 512, -4096, 0, 1536, 512, -4096, 1), 0);  // exactly at it
  EXPECT_EQ(test_line_of_sight(512, 512, -4095, 0, 1536, 512, -4095, 1), 1);
  sectors[1].floor_height = -100;
  EXPECT_EQ(test_line_of_sight(512, 512, -100, 0, 1536, 512, -100, 1), 0);  // crosses at the floor
  EXPECT_EQ(test_line_of_sight(512, 512, -101, 0, 1536, 512, -101, 1), 1);
}

// ---- hit ray ----

struct RayResult {
  int16_t sector = 0, wall = 0, sprite = 0;
  int32_t x = 0, y = 0, z = 12345;
  int32_t status = 0;
};

RayResult ray(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t vx, int32_t vy, int32_t vz,
              uint32_t mask = CLIP_MASK_SHOTS) {
  RayResult r;
  r.status = cast_hit_ray(x, y, z, sector, vx, vy, vz, &r.sector, &r.wall, &r.sprite, &r.x, &r.y, &r.z, mask);
  return r;
}

TEST_F(Probes, RayStraightUpMeetsANearCeilingOnly) {
  build_row(1, -8192);
  RayResult r = ray(300, 400, -4096, 0, 0, 0, -2049);  // 4096 up: less than twice |vz|
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.sector, 0);
  EXPECT_EQ(r.wall, -1);
  EXPECT_EQ(r.sprite, -1);
  EXPECT_EQ(r.x, 300);
  EXPECT_EQ(r.y, 400);
  EXPECT_EQ(r.z, -8192);

  r = ray(300, 400, -4096, 0, 0, 0, -2048);  // exactly twice: too far
  EXPECT_EQ(r.sector, -1);
  EXPECT_EQ(r.wall, -1);
  EXPECT_EQ(r.sprite, -1);
  EXPECT_EQ(r.x, HIT_RAY_START);
  EXPECT_EQ(r.y, HIT_RAY_START);
  EXPECT_EQ(r.z, 12345);  // the caller's value stays

  r = ray(300, 400, -4096, -1, 0, 0, -4096);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.sector, -1);
  EXPECT_EQ(r.x, 0);  // untouched
}

TEST_F(Probes, RayStopsAtWallsThatBlockIt) {
  struct Case {
    uint16_t portal_cstat;
    int32_t neighbour_floor;
    int16_t sector, wall;
    int32_t x;
  };
  const Case cases[] = {
      {0, 0, 2, east_wall(2), 3072},                           // through both portals to the far wall
      {WALL_BLOCKS_HITS, 0, 0, east_wall(0), 1024},            // a wall that stops shots
      {WALL_BLOCKS_MOVEMENT, 0, 2, east_wall(2), 3072},        // the movement bit does not
      {0, -4096, 0, east_wall(0), 1024},                       // the next floor is at the ray's height
  };
  for (const Case& c : cases) {
    walls[east_wall(0)].cstat = c.portal_cstat;
    sectors[1].floor_height = c.neighbour_floor;
    RayResult r = ray(512, 512, -4096, 0, 1024, 0, 0);
    EXPECT_EQ(r.sector, c.sector) << c.portal_cstat << " " << c.neighbour_floor;
    EXPECT_EQ(r.wall, c.wall) << c.portal_cstat << " " << c.neighbour_floor;
    EXPECT_EQ(r.sprite, -1);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, 512);
    EXPECT_EQ(r.z, -4096);
  }
}

TEST_F(Probes, RayHitsSpritesOfEveryAlignment) {
  // A face sprite on the wall's own line: the same distance, and the sprite
  // is tested after the wall, so it wins.
  build_row(1);
  int16_t face = add_sprite(0, 1024, 512, 0, SPRITE_HITTABLE);
  RayResult r = ray(512, 512, -1000, 0, 1024, 0, 0);
  EXPECT_EQ(r.sprite, face);
  EXPECT_EQ(r.wall, -1);
  EXPECT_EQ(r.x, 1024);
  EXPECT_EQ(r.z, -1000);
  // Over its top it is missed; without the hittable bit too.
  EXPECT_EQ(ray(512, 512, -2100, 0, 1024, 0, 0).sprite, -1);
  sprites[face].cstat = SPRITE_BLOCKS_MOVEMENT;
  EXPECT_EQ(ray(512, 512, -1000, 0, 1024, 0, 0).sprite, -1);

  // Wall-aligned across the path at x = 700, 128 wide.
  int16_t panel = add_sprite(0, 700, 512, 0, SPRITE_HITTABLE | SPRITE_ALIGN_WALL);
  r = ray(512, 512, -1000, 0, 1024, 0, 0);
  EXPECT_EQ(r.sprite, panel);
  EXPECT_EQ(r.x, 700);
  EXPECT_EQ(ray(512, 600, -1000, 0, 1024, 0, 0).sprite, -1);  // beside it

  // Floor-aligned below, shot at downward.
  int16_t slab = add_sprite(0, 300, 300, -500, SPRITE_HITTABLE | SPRITE_ALIGN_FLOOR);
  r = ray(200, 300, -1500, 0, 100, 0, 1000);
  EXPECT_EQ(r.sprite, slab);
  EXPECT_EQ(r.x, 300);
  EXPECT_EQ(r.y, 300);
  EXPECT_EQ(r.z, -500);
  EXPECT_EQ(ray(200, 300, -1500, 0, 100, 0, -1000).sprite, -1);  // shooting away from it
}

TEST_F(Probes, RayMeetsASlopedFloorOnItsSurface) {
  build_row(1);
  sectors[0].floor_flags = SURFACE_SLOPED;
  sectors[0].floor_slope = -512;  // rises 2 for every unit away from the first wall
  RayResult r = ray(512, 300, -4096, 0, 0, 512, 2048);
  ASSERT_EQ(r.sector, 0);
  EXPECT_EQ(r.wall, -1);
  EXPECT_EQ(r.x, 512);
  EXPECT_NEAR(r.y, 882, 2);
  EXPECT_NEAR(r.z, floor_z_at(0, r.x, r.y), 8);

  // A first wall of no length leaves nothing to slope along: the floor is flat.
  testworld::clear_world();
  testworld::add_sector({{{0, 0}, {0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}}, -65536, 0);
  sectors[0].floor_flags = SURFACE_SLOPED;
  sectors[0].floor_slope = 4096;
  r = ray(512, 512, -1000, 0, 0, 0, 600);
  EXPECT_EQ(r.sector, 0);
  EXPECT_EQ(r.z, 0);
}

// ---- tagged target ----

struct TagResult {
  int16_t sector = 0, wall = 0, sprite = 0;
  int32_t distance = 99;
};

TagResult near_tag(uint8_t selector, int32_t range = 4096, int32_t angle = 0) {
  TagResult t;
  find_tagged_target(512, 512, -1000, 0, angle, &t.sector, &t.wall, &t.sprite, &t.distance, range, selector);
  return t;
}

TEST_F(Probes, TaggedSearchFindsTheNearestTag) {
  walls[east_wall(2)].lotag = 7;  // the far wall
  TagResult t = near_tag(TAG_LOW);
  EXPECT_EQ(t.wall, east_wall(2));
  EXPECT_EQ(t.sector, -1);
  EXPECT_EQ(t.sprite, -1);
  EXPECT_EQ(t.distance, 3072 - 512);
  EXPECT_EQ(near_tag(TAG_LOW, 2000).wall, -1);  // out of reach

  walls[east_wall(0)].lotag = 3;  // a nearer tagged portal
  sectors[1].lotag = 9;           // and the sector behind it
  t = near_tag(TAG_BOTH);
  EXPECT_EQ(t.wall, east_wall(0));
  EXPECT_EQ(t.sector, 1);
  EXPECT_EQ(t.distance, 1024 - 512);

  // Looking the other way there is nothing.
  t = near_tag(TAG_BOTH, 4096, 1024);
  EXPECT_EQ(t.wall, -1);
  EXPECT_EQ(t.sector, -1);
  EXPECT_EQ(t.distance, 0);
}

TEST_F(Probes, TaggedSearchSelectorsAndSprites) {
  walls[east_wall(0)].lotag = 3;
  int16_t s = add_sprite(0, 700, 512, 0, 0);
  sprites[s].hitag = 4;  // a high tag only
  TagResult t = near_tag(TAG_LOW);
  EXPECT_EQ(t.sprite, -1);  // selector 1 ignores it
  EXPECT_EQ(t.wall, east_wall(0));
  EXPECT_EQ(t.distance, 512);

  t = near_tag(TAG_HIGH);
  EXPECT_EQ(t.sprite, s);
  EXPECT_EQ(t.wall, -1);
  EXPECT_EQ(t.distance, 188);

  t = near_tag(TAG_BOTH);  // the wall is found first, then the nearer sprite
  EXPECT_EQ(t.wall, east_wall(0));
  EXPECT_EQ(t.sprite, s);
  EXPECT_EQ(t.distance, 188);

  for (uint8_t selector : {uint8_t{0}, uint8_t{4}}) {
    t = near_tag(selector);
    EXPECT_EQ(t.sector, -1);
    EXPECT_EQ(t.wall, -1);
    EXPECT_EQ(t.sprite, -1);
    EXPECT_EQ(t.distance, 0);
  }
  TagResult none;
  find_tagged_target(512, 512, -1000, -1, 0, &none.sector, &none.wall, &none.sprite, &none.distance, 4096, 3);
  EXPECT_EQ(none.wall, -1);
  EXPECT_EQ(none.distance, 0);
}

}  // namespace
