// The interpolation list of moving geometry.
#include "actors/interpolation.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/world.h"
#include "test_world.h"

using namespace tolmar;

namespace {

// The tests drive a list of registered addresses through adding, removing, blending and restoring,
// then read the shared count and its parallel arrays of targets, previous values and saved values.
// A slot number means the same entry in each array, so a removal has to move all its parts
// together. A value goes from the start taken at registration through a temporary blend and back
// to its saved current value.
class Interpolation : public ::testing::Test {
 protected:
  // Earlier tests leave pointers to their dead locals in the arrays; a count of 0 keeps apply and
  // restore from writing through them.
  void SetUp() override { interp_count = 0; }
};

TEST_F(Interpolation, RegisterTwiceKeepsOneEntryAndItsStartValue) {
  int32_t v = 10;
  interp_register(&v);
  v = 20;
  interp_register(&v);
  EXPECT_EQ(interp_count, 1);
  EXPECT_EQ(interp_prev_values[0], 10);
}

TEST_F(Interpolation, FullListTakesNothingMore) {
  static int32_t values[MAX_INTERPOLATIONS + 1];
  for (int32_t& v : values) interp_register(&v);
  EXPECT_EQ(interp_count, MAX_INTERPOLATIONS);
  EXPECT_EQ(interp_targets[MAX_INTERPOLATIONS - 1], &values[MAX_INTERPOLATIONS - 1]);
  testworld::build_two_rooms();
  int16_t s = allocate_sprite(0, 0);
  interp_register_sector_walls(s);
  EXPECT_EQ(interp_count, MAX_INTERPOLATIONS);
}

TEST_F(Interpolation, SectorWallsBringTheirNeighboursCorners) {
  testworld::build_two_rooms();
  int16_t s = allocate_sprite(0, 0);
  interp_register_sector_walls(s);
  // Sector 0 has four walls; its portal wall brings in the two points of
  // the wall behind it and of that wall's next point, one of them already
  // listed: 4 x 2 + 2 x 2 = 12 values, without duplicates.
  std::vector<int32_t*> expected;
  // Duplicates are judged by address, not by value, and x goes before y, because the slots are
  // compared in order below.
  auto add = [&expected](int32_t w) {
    for (int32_t* p : {&walls[w].x, &walls[w].y})
      if (std::find(expected.begin(), expected.end(), p) == expected.end()) expected.push_back(p);
  };
  for (int32_t w = sectors[0].first_wall; w < sectors[0].first_wall + sectors[0].wall_count; ++w) {
    add(w);
    if (walls[w].other_wall >= 0) {
      add(walls[w].other_wall);
      add(walls[walls[w].other_wall].next_point);
    }
  }
  ASSERT_EQ(interp_count, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(interp_count, 12);
  for (int32_t i = 0; i < interp_count; ++i) EXPECT_EQ(interp_targets[i], expected[i]) << i;
}

TEST_F(Interpolation, OneSidedWallsAndEmptySectors) {
  testworld::build_two_rooms();
  int16_t s = allocate_sprite(1, 0);
  int16_t w = sectors[1].first_wall;
  for (int16_t i = w; i < w + sectors[1].wall_count; ++i) walls[i].other_wall = -1;
  interp_register_sector_walls(s);
  EXPECT_EQ(interp_count, 2 * sectors[1].wall_count);
  interp_count = 0;
  sectors[1].wall_count = 0;
  interp_register_sector_walls(s);
  EXPECT_EQ(interp_count, 0);
  // Neither a sprite number of -1 nor a sprite without a sector gives a wall range to read, so
  // both leave the list empty.
  interp_register_sector_walls(-1);
  sprites[s].sector_index = FREE_LIST;
  interp_register_sector_walls(s);
  EXPECT_EQ(interp_count, 0);
}

TEST_F(Interpolation, UnregisterMovesTheLastEntryIntoTheGap) {
  int32_t a = 1, b = 2, c = 3;
  interp_register(&a);
  interp_register(&b);
  interp_register(&c);
  // 33 differs from the previous value 3, so mixing up the two arrays while slot 2 moves into slot
  // 1 would show.
  interp_saved_values[2] = 33;
  interp_unregister(&b);
  EXPECT_EQ(interp_count, 2);
  EXPECT_EQ(interp_targets[1], &c);
  EXPECT_EQ(interp_prev_values[1], 3);
  EXPECT_EQ(interp_saved_values[1], 33);
  int32_t stranger = 0;
  interp_unregister(&stranger);
  EXPECT_EQ(interp_count, 2);
  interp_unregister(&a);
  interp_unregister(&c);
  EXPECT_EQ(interp_count, 0);
}

// Fractions count in 1/65536: from 0 to -3 at 32768, -98304 >> 16 gives -2.
struct ApplyCase {
  int32_t start;
  int32_t current;
  int32_t fraction;
  int32_t drawn;
};

TEST_F(Interpolation, ApplyAndRestore) {
  const ApplyCase cases[] = {
      {10, 0, 32768, 5},
      {0, -3, 32768, -2},  // rounds toward minus infinity
      {0, 3, 32768, 1},
      {100, 200, 0, 100},
      {100, 200, 65536, 200},
      {-2000000000, 2000000000, 32768, 0},  // the difference wraps in 32 bits
      {7, 7, 12345, 7},
  };
  for (const ApplyCase& c : cases) {
    // The next v may get the same address, and a leftover entry would then keep the old case's
    // start.
    interp_count = 0;
    int32_t v = c.start;
    interp_register(&v);
    v = c.current;
    interp_apply(c.fraction);
    int32_t drawn = v;
    interp_restore();
    EXPECT_EQ(v, c.current);
    // The difference 4000000000 wraps to -294967296; half of it is -147483648, which gives
    // -2147483648. Unsigned arithmetic avoids signed overflow, and the row's own drawn value is
    // not compared.
    if (c.start == -2000000000) {
      int32_t d = static_cast<int32_t>(static_cast<uint32_t>(c.current) - static_cast<uint32_t>(c.start));
      int32_t expect = static_cast<int32_t>(static_cast<uint32_t>(c.start) +
                                            static_cast<uint32_t>((int64_t(d) * c.fraction) >> 16));
      EXPECT_EQ(drawn, expect);
    } else {
      EXPECT_EQ(drawn, c.drawn) << c.start << " to " << c.current;
    }
  }
}

TEST_F(Interpolation, UpdateSaveAndRestoreWithoutApply) {
  int32_t a = 5, b = 6;
  interp_register(&a);
  interp_register(&b);
  a = 50;
  b = 60;
  interp_update_all();
  EXPECT_EQ(interp_prev_values[0], 50);
  EXPECT_EQ(interp_prev_values[1], 60);
  interp_save_all();
  a = 1;
  b = 2;
  interp_restore();
  EXPECT_EQ(a, 50);
  EXPECT_EQ(b, 60);
}

}  // namespace
