/*
 * Checks the engine's integer math against hand-worked values and, for square root, arctangent and
 * reciprocal, against floating-point results within a stated error. The fixture fills the lookup
 * tables before each test, so the tests can run in any order. Exact expectations pin rounding,
 * 32-bit wrapping and which end of a segment counts, while sweeps bound the error across a range.
 * Angles run 2048 to a full turn, so 512 is a quarter turn from +x to +y.
 */
#include "engine/engine_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/tables.h"
#include "test_world.h"

using namespace tolmar;

namespace {

class EngineMath : public ::testing::Test {
 protected:
  void SetUp() override { testworld::fill_engine_tables(); }
};

TEST_F(EngineMath, TableSquareRootExamples) {
  struct Case {
    uint32_t n, root;
  };
  // From 4096 up the result is approximate and can exceed the floor: 4224 gives 65 although 65
  // squared is 4225. Near the top it falls short instead, 65530 where the true floor is 65535.
  for (Case c : {Case{0, 0}, Case{15, 3}, Case{16, 4}, Case{4223, 64}, Case{4224, 65},
                 Case{16777215, 4095}, Case{2147483647, 46334}, Case{4294967295u, 65530}}) {
    EXPECT_EQ(table_sqrt(c.n), c.root) << c.n;
  }
  EXPECT_EQ(sqrt_root_table[2], 1618);  // the floor, not the rounded 1620
  EXPECT_EQ(sqrt_shift_table[0], 10 * 256);
  EXPECT_EQ(sqrt_shift_table[4], 8 * 256 + 4);
  EXPECT_EQ(sqrt_shift_table[4096 + 1], 3 * 256 + 14);
}

TEST_F(EngineMath, TableSquareRootIsExactBelow4096AndCloseAbove) {
  for (uint32_t n = 0; n < 4096; ++n) {
    ASSERT_EQ(table_sqrt(n), static_cast<uint32_t>(std::floor(std::sqrt(n)))) << n;
  }
  // The 64-bit counter lets n pass 0xFFFFFFFF and end the loop; a 32-bit one would wrap and never
  // fail the condition. Steps grow by about a sixteenth, 4096 then 4355, so the whole range is
  // sampled cheaply.
  for (uint64_t n = 4096; n <= 0xFFFFFFFFu; n = n * 17 / 16 + 3) {
    double exact = std::sqrt(static_cast<double>(n));
    double got = table_sqrt(static_cast<uint32_t>(n));
    // The allowance is relative plus one unit for truncation: about 1.03 at n = 4096 and about 33
    // near the top of the range.
    ASSERT_LE(std::abs(got - exact), exact / 2048 + 1.0) << n;
  }
}

TEST_F(EngineMath, RandomSequence) {
  // The generator's state is a global, so the test sets it before relying on an exact sequence.
  random_state = 0;
  EXPECT_EQ(engine_random(), 0);
  EXPECT_EQ(random_state, 1u);
  EXPECT_EQ(engine_random(), 420);  // 27584622 >> 16
  EXPECT_EQ(random_state, 27584622u);
  // Each call replaces the state with state * 27584621 + 1 and returns the upper 16 bits of the
  // new state, so results stay within 0 to 65535. Unsigned arithmetic makes the overflow well
  // defined.
  uint32_t expected = 27584622u * 27584621u + 1u;  // wraps in 32 bits
  EXPECT_EQ(engine_random(), static_cast<int32_t>(expected >> 16));
  random_state = 0xFFFFFFFFu;
  EXPECT_EQ(engine_random(), static_cast<int32_t>((0xFFFFFFFFu * 27584621u + 1u) >> 16));
}

TEST_F(EngineMath, AngleOfVectorOnTheAxesAndDiagonals) {
  struct Case {
    int32_t x, y, angle;
  };
  // The zero vector yields angle 0. INT32_MIN has no positive counterpart in 32 bits, so those
  // rows cover components whose magnitude cannot be had by plain negation.
  for (Case c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{0, 1, 512}, Case{-1, 0, 1024}, Case{0, -1, 1536},
                 Case{5, 5, 256}, Case{-5, 5, 768}, Case{5, -5, 1792}, Case{-5, -5, 1280},
                 Case{INT32_MIN, INT32_MIN, 1280}, Case{0, INT32_MIN, 1536}}) {
    EXPECT_EQ(angle_of_vector(c.x, c.y), c.angle) << c.x << "," << c.y;
  }
}

TEST_F(EngineMath, AngleOfVectorFollowsTheArctangentInEveryOctant) {
  for (int32_t a = 0; a < 2048; a += 7) {
    double r = a * std::numbers::pi / 1024;
    int32_t x = static_cast<int32_t>(std::lround(100000 * std::cos(r)));
    int32_t y = static_cast<int32_t>(std::lround(100000 * std::sin(r)));
    int32_t got = angle_of_vector(x, y);
    ASSERT_GE(got, 0);
    ASSERT_LT(got, 2048);
    // The difference is measured around the circle: 2047 against 0 is 2047 apart directly but only
    // 1 the short way.
    int32_t diff = std::abs(got - a);
    // q is truncated to 1/160 steps: about two angle units near the axes.
    EXPECT_LE(std::min(diff, 2048 - diff), 4) << "angle " << a << " gave " << got;
  }
}

TEST_F(EngineMath, ReciprocalFromFloatBits) {
  EXPECT_EQ(reciprocal_lookup(1), 1 << 30);
  EXPECT_EQ(reciprocal_lookup(2), 1 << 29);
  EXPECT_EQ(reciprocal_lookup(-1), ~(1 << 30));
  for (int32_t a : {3, 100, 1000, 12345, 1 << 20, 99999999}) {
    int32_t r = reciprocal_lookup(a);
    // A negative input gives the bitwise complement, which is -r - 1 and not -r; for 1 and -1 that
    // is 1073741824 and -1073741825.
    EXPECT_EQ(reciprocal_lookup(-a), ~r) << a;
    double exact = std::ldexp(1.0, 30) / a;
    // The result approximates 2^30 / a. For 99999999 the exact value is about 10.7, where the
    // added 1 covers the lost fraction; for small divisors the relative part dominates.
    EXPECT_LE(std::abs(r - exact), exact / 1024 + 1) << a;
  }
}

TEST_F(EngineMath, SegmentIntersections) {
  int32_t x = 0, y = 0, z = 0;
  // Crossing in the middle; z is interpolated along the first segment.
  EXPECT_EQ(intersect_segments(0, 0, 0, 1000, 1000, 1000, 0, 1000, 1000, 0, &x, &y, &z), 1);
  EXPECT_EQ(x, 500);
  EXPECT_EQ(y, 500);
  EXPECT_EQ(z, 500);
  // Meeting exactly at p2 (topt = bot) is no intersection.
  EXPECT_EQ(intersect_segments(0, 0, 0, 500, 500, 0, 0, 1000, 1000, 0, &x, &y, &z), 0);
  // Reaching p3 counts; reaching p4 does not.
  EXPECT_EQ(intersect_segments(-10, 0, 0, 10, 0, 0, 0, 0, 0, 10, &x, &y, &z), 1);
  // Counting only the p3 end means a path through a corner shared by two chained walls meets one
  // of them, not both.
  EXPECT_EQ(intersect_segments(-10, 0, 0, 10, 0, 0, 0, 10, 0, 0, &x, &y, &z), 0);
  // Parallel segments, and a segment that stops short.
  EXPECT_EQ(intersect_segments(0, 0, 0, 100, 0, 0, 0, 10, 100, 10, &x, &y, &z), 0);
  // The lines would cross at (150, 150), beyond the first segment's end at (100, 100).
  EXPECT_EQ(intersect_segments(0, 0, 0, 100, 100, 0, 300, 0, 0, 300, &x, &y, &z), 0);
  // Either winding of the crossed segment.
  EXPECT_EQ(intersect_segments(0, 0, 0, 1000, 0, 0, 250, -100, 250, 100, &x, &y, &z), 1);
  EXPECT_EQ(x, 250);
  EXPECT_EQ(intersect_segments(0, 0, 0, 1000, 0, 0, 250, 100, 250, -100, &x, &y, &z), 1);
  EXPECT_EQ(x, 250);
}

TEST_F(EngineMath, RayIntersectionsHaveNoFarLimit) {
  int32_t x = 0, y = 0, z = 0;
  // The second triple is a direction, not an end point: reaching x = 5000 takes 5000 steps of (1,
  // 0, 2), hence z = 10000.
  EXPECT_EQ(intersect_ray_segment(0, 0, 0, 1, 0, 2, 5000, -100, 5000, 100, &x, &y, &z), 1);
  EXPECT_EQ(x, 5000);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 10000);
  EXPECT_EQ(intersect_ray_segment(0, 0, 0, -1, 0, 0, 5000, -100, 5000, 100, &x, &y, &z), 0);  // behind
  EXPECT_EQ(intersect_ray_segment(0, 0, 0, 1, 0, 0, 5000, 100, 5000, 300, &x, &y, &z), 0);   // beside
  EXPECT_EQ(intersect_ray_segment(0, 0, 0, 0, 1, 0, 5000, -100, 5000, 100, &x, &y, &z), 0);  // parallel
}

TEST_F(EngineMath, RotationAboutAPoint) {
  int32_t x = 0, y = 0;
  rotate_point_about(0, 0, 1000, 0, 512, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 1000);
  // The offset from the pivot, (1000, 0), turns to (-1000, 0) and the pivot is added back, giving
  // (-900, 100).
  rotate_point_about(100, 100, 1100, 100, 1024, &x, &y);
  EXPECT_EQ(x, -900);
  EXPECT_EQ(y, 100);
  rotate_point_about(0, 0, 1000, 0, 256, &x, &y);
  EXPECT_EQ(x, 707);  // (11585 * 1000) >> 14
  EXPECT_EQ(y, 707);
  rotate_point_about(0, 0, 1000, 0, -512, &x, &y);  // angles wrap
  EXPECT_EQ(y, -1000);
}

TEST_F(EngineMath, PointNearSegment) {
  struct Case {
    // d is half the side of a square centred on the point; a segment wholly outside it gives 0,
    // otherwise 1 means the point is in front and 2 behind.
    int32_t x1, y1, x2, y2, d, result;
  };
  // The point is (0, 0); a wall faces the side on its left (y up).
  for (Case c : {Case{-500, -100, -500, 100, 50, 0},  // fully left of the square
                 Case{500, -100, 500, 100, 50, 0},    // fully right
                 Case{-100, 80, 100, 80, 50, 0},      // above
                 Case{-100, 0, 100, 0, 50, 1},        // through the point
                 Case{100, 0, -100, 0, 50, 1},        // through it, the other way: on it counts as front
                 Case{-100, -30, 100, -30, 50, 1},    // below the point, facing it
                 Case{100, -30, -100, -30, 50, 2},    // below, facing away
                 Case{-100, 30, 100, 30, 50, 2},      // above, the point behind
                 Case{-100, -100, 100, 100, 10, 1}}) {
    EXPECT_EQ(point_near_segment(0, 0, c.x1, c.y1, c.x2, c.y2, c.d), c.result)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

}  // namespace
