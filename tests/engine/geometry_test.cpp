#include "engine/geometry.h"

#include <gtest/gtest.h>

#include "engine/world.h"
#include "test_world.h"

using namespace tolmar;

namespace {

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override {
    testworld::fill_engine_tables();
    testworld::build_two_rooms();
  }
};

TEST_F(Geometry, PointInSector) {
  // Sector 2: a square with a square hole.
  testworld::add_sector({{{0, 2000}, {1000, 2000}, {1000, 3000}, {0, 3000}},
                         {{400, 2400}, {400, 2600}, {600, 2600}, {600, 2400}}},
                        0, 0);
  struct Case {
    int32_t x, y;
    int16_t sector;
    int32_t inside;
  };
  for (Case c : {Case{500, 500, 0, 1}, Case{1500, 500, 0, 0}, Case{1500, 500, 1, 1},
                 Case{-1, 500, 0, 0}, Case{0, 500, 0, 0},       // the left edge is outside
                 Case{1024, 500, 0, 1}, Case{1024, 500, 1, 0},  // the shared edge goes left
                 Case{500, 0, 0, 0}, Case{500, 1024, 0, 1},     // a wall along y does not cross
                 Case{100, 2100, 2, 1}, Case{500, 2500, 2, 0},  // in the hole
                 Case{500, 500, 3, -1}, Case{500, 500, -1, -1}}) {
    EXPECT_EQ(point_in_sector(c.x, c.y, c.sector), c.inside) << c.x << "," << c.y << " in " << c.sector;
  }
}

TEST_F(Geometry, FindSectorOrder) {
  int16_t s = 0;
  find_sector_of_point(1500, 500, &s);  // through the portal
  EXPECT_EQ(s, 1);
  find_sector_of_point(1500, 500, &s);
  EXPECT_EQ(s, 1);
  find_sector_of_point(-5, -5, &s);
  EXPECT_EQ(s, -1);

  // Three sectors over the same square (as rooms above rooms are), and a
  // fourth beside them whose walls name two of them as neighbours.
  testworld::clear_world();
  for (int i = 0; i < 3; ++i) testworld::add_sector({{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}}, 0, 0);
  testworld::add_sector({{{1000, 0}, {2000, 0}, {2000, 1000}, {1000, 1000}}}, 0, 0);
  s = 1;
  find_sector_of_point(500, 500, &s);
  EXPECT_EQ(s, 1);  // the current sector first
  s = -1;
  find_sector_of_point(500, 500, &s);
  EXPECT_EQ(s, 2);  // no current sector: the search runs from the last down
  s = 40;
  find_sector_of_point(500, 500, &s);
  EXPECT_EQ(s, 2);
  walls[12].other_sector = 1;
  walls[13].other_sector = 0;
  walls[14].other_sector = 5;  // out of range: skipped
  s = 3;
  find_sector_of_point(500, 500, &s);
  EXPECT_EQ(s, 1);  // the neighbour through the lowest wall
  walls[12].other_sector = -1;
  s = 3;
  find_sector_of_point(500, 500, &s);
  EXPECT_EQ(s, 0);
}

TEST_F(Geometry, SlopedHeights) {
  Sector& sec = sectors[0];  // first wall (0,0)-(1024,0): length 1024, room on y > 0
  sec.floor_flags = SURFACE_SLOPED;
  sec.floor_slope = 4096;
  sec.ceiling_slope = -1000;
  EXPECT_EQ(floor_z_at(0, 300, 512), 8192);  // 4096 * (1024 * 512 >> 3) / (1024 * 32)
  EXPECT_EQ(floor_z_at(0, 700, 0), 0);
  EXPECT_EQ(ceiling_z_at(0, 300, 100), -8192);  // flat: the slope is not used
  sec.ceiling_flags = SURFACE_SLOPED | SURFACE_PARALLAX;
  EXPECT_EQ(ceiling_z_at(0, 300, 100), -8192 - 390);  // -390.6 truncates toward zero
  int32_t c = 0, f = 0;
  ceiling_and_floor_z_at(0, 300, 100, &c, &f);
  EXPECT_EQ(c, -8582);
  EXPECT_EQ(f, floor_z_at(0, 300, 100));
  sec.ceiling_flags = 0;
  ceiling_and_floor_z_at(0, 300, 100, &c, &f);
  EXPECT_EQ(c, -8192);
  EXPECT_EQ(f, 1600);

  // A first wall of length 0 keeps the stored heights.
  walls[1].x = 0;
  EXPECT_EQ(floor_z_at(0, 300, 512), 0);
  ceiling_and_floor_z_at(0, 300, 512, &c, &f);
  EXPECT_EQ(f, 0);
}

// Maps from other editors hold sectors without walls: such a sector holds
// no point and its sloped surfaces keep their stored heights. Its first wall
// here lies past the walls in use, in slots nothing may read.
TEST_F(Geometry, SectorWithoutWalls) {
  Sector& empty = sectors[2];
  empty = sectors[0];
  sector_count = 3;
  empty.first_wall = wall_count_total;
  empty.wall_count = 0;
  empty.floor_flags = empty.ceiling_flags = SURFACE_SLOPED;
  empty.floor_slope = empty.ceiling_slope = 4096;
  walls[wall_count_total] = {};
  walls[wall_count_total].next_point = -1;
  for (int32_t x : {-5000, 0, 500, 1500}) EXPECT_EQ(point_in_sector(x, 500, 2), 0) << x;
  int32_t c = 0, f = 0;
  ceiling_and_floor_z_at(2, 300, 512, &c, &f);
  EXPECT_EQ(c, empty.ceiling_height);
  EXPECT_EQ(f, empty.floor_height);
  EXPECT_EQ(floor_z_at(2, 300, 512), empty.floor_height);
  align_floor_to_point(2, 300, 512, -4000);
  EXPECT_EQ(empty.floor_slope, 4096) << "nothing to align along";
  int16_t s = 2;
  find_sector_of_point(1500, 500, &s);
  EXPECT_EQ(s, 1);
}

TEST_F(Geometry, AlignSurfaceToPoint) {
  align_floor_to_point(1, 1500, 1024, -2048);  // first wall (1024,0)-(2048,0)
  EXPECT_TRUE(sectors[1].floor_flags & SURFACE_SLOPED);
  EXPECT_NEAR(floor_z_at(1, 1500, 1024), -2048, 16);
  EXPECT_EQ(floor_z_at(1, 1900, 0), 1024);  // the first wall's line keeps the stored height
  align_ceiling_to_point(0, 100, 800, 0);
  EXPECT_NEAR(ceiling_z_at(0, 900, 800), 0, 16);
  EXPECT_NEAR(ceiling_z_at(0, 900, 400), -4096, 16);

  align_floor_to_point(1, 1500, 1024, 1024);  // the stored height: flat again
  EXPECT_EQ(sectors[1].floor_slope, 0);
  EXPECT_FALSE(sectors[1].floor_flags & SURFACE_SLOPED);
  Sector before = sectors[1];
  align_floor_to_point(1, 1700, 0, 5000);  // on the first wall's line: nothing changes
  EXPECT_EQ(sectors[1].floor_slope, before.floor_slope);
  EXPECT_EQ(sectors[1].floor_flags, before.floor_flags);
}

TEST_F(Geometry, NeighbourByHeight) {
  testworld::clear_world();
  testworld::add_sector({{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}}, -1000, 150);
  testworld::add_sector({{{1000, 0}, {0, 0}, {0, -1000}, {1000, -1000}}}, -900, 100);
  testworld::add_sector({{{1000, 1000}, {1000, 0}, {2000, 0}, {2000, 1000}}}, -1200, 200);
  testworld::add_sector({{{0, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}}}, -1200, 200);
  testworld::add_sector({{{0, 0}, {0, 1000}, {-1000, 1000}, {-1000, 0}}}, -700, -50);
  testworld::join_portals();
  ASSERT_EQ(walls[0].other_sector, 1);
  ASSERT_EQ(walls[3].other_sector, 4);
  struct Case {
    int32_t z;
    HeightOf which;
    HeightDirection direction;
    int16_t result;
  };
  for (Case c : {Case{150, HeightOf::floors, HeightDirection::next_below, 2},  // tie: first wall met
                 Case{150, HeightOf::floors, HeightDirection::next_above, 1},
                 Case{100, HeightOf::floors, HeightDirection::next_above, 4},  // strictly above
                 Case{200, HeightOf::floors, HeightDirection::next_below, -1},
                 Case{-100, HeightOf::floors, HeightDirection::next_above, -1},
                 Case{-1000, HeightOf::ceilings, HeightDirection::next_below, 1},
                 Case{-1000, HeightOf::ceilings, HeightDirection::next_above, 2},
                 Case{-800, HeightOf::ceilings, HeightDirection::next_below, 4}}) {
    EXPECT_EQ(find_neighbour_sector_by_height(0, c.z, c.which, c.direction), c.result) << c.z;
  }
  // Slopes are not looked at: stored heights only.
  sectors[1].floor_flags = SURFACE_SLOPED;
  sectors[1].floor_slope = 30000;
  EXPECT_EQ(find_neighbour_sector_by_height(0, 150, HeightOf::floors, HeightDirection::next_above), 1);
}

TEST_F(Geometry, PointNearWallUsesTheWallsEnds) {
  EXPECT_EQ(point_near_wall(500, 10, 0, 32), 1);   // just inside the room, in front of wall 0
  EXPECT_EQ(point_near_wall(500, -10, 0, 32), 2);  // just behind it
  EXPECT_EQ(point_near_wall(500, 100, 0, 32), 0);
  EXPECT_EQ(point_near_wall(1100, 10, 0, 32), 0);  // beyond the wall's end
}

}  // namespace
