#include "engine/clip_move.h"

#include <gtest/gtest.h>

#include "collision_world.h"
#include "engine/geometry.h"
#include "engine/probes.h"
#include "engine/world.h"
#include "test_world.h"

using namespace tolmar;
using namespace collisionworld;

namespace {

constexpr int32_t WALLDIST = 128;
constexpr int32_t UNIT = 1 << 14;  // movement vectors are units times 16384

struct Mover {
  int32_t x = 512, y = 512, z = -4096;
  int16_t sector = 0;

  int32_t move(int32_t dx, int32_t dy, uint32_t mask = CLIP_MASK_MOVEMENT, int32_t walldist = WALLDIST) {
    return move_with_clipping(&x, &y, &z, &sector, dx * UNIT, dy * UNIT, walldist, 1024, 1024, mask);
  }
};

int32_t wall_word(int16_t w) { return w - 32768; }
int32_t sprite_word(int16_t s) { return s - 16384; }

class ClipMove : public ::testing::Test {
 protected:
  void SetUp() override {
    testworld::fill_engine_tables();
    build_row(2);
  }
};

TEST_F(ClipMove, FreeMoveGoesTheWholeWay) {
  Mover m;
  EXPECT_EQ(m.move(100, -37), 0);
  EXPECT_EQ(m.x, 612);
  EXPECT_EQ(m.y, 475);
  EXPECT_EQ(m.sector, 0);
  // Through the portal into the next room.
  EXPECT_EQ(m.move(1000, 0), 0);
  EXPECT_EQ(m.x, 1612);
  EXPECT_EQ(m.sector, 1);
  // A fraction of a unit rounds down (arithmetic shift): -1/16384 is one unit back.
  int32_t z = m.z;
  EXPECT_EQ(move_with_clipping(&m.x, &m.y, &z, &m.sector, -1, 0, WALLDIST, 1024, 1024, CLIP_MASK_MOVEMENT), 0);
  EXPECT_EQ(m.x, 1611);
}

TEST_F(ClipMove, NothingHappensWithoutMovementOrSector) {
  Mover m;
  EXPECT_EQ(m.move(0, 0), 0);
  m.sector = -1;
  EXPECT_EQ(m.move(100, 0), 0);
  EXPECT_EQ(m.x, 512);
  EXPECT_EQ(m.sector, -1);
}

TEST_F(ClipMove, OneSidedWallStopsTheMoverShort) {
  Mover m;
  m.x = 1536;
  m.sector = 1;
  int32_t hit = m.move(1024, 0);
  EXPECT_EQ(hit, wall_word(east_wall(1)));
  EXPECT_LT(hit, 0);  // the sign-extended form
  EXPECT_EQ(m.x, 2 * ROOM - WALLDIST - 1);  // just in front of the offset line
  EXPECT_EQ(m.y, 512);
  EXPECT_EQ(m.sector, 1);
  HitTarget t = decode_hit_word(hit);
  EXPECT_EQ(t.kind, HitKind::wall);
  EXPECT_EQ(t.index, east_wall(1));
}

TEST_F(ClipMove, SlidesAlongTheWallItMeets) {
  Mover m;
  m.x = 1536;
  m.sector = 1;
  EXPECT_EQ(m.move(1024, 200), wall_word(east_wall(1)));
  EXPECT_EQ(m.x, 2 * ROOM - WALLDIST - 1);
  EXPECT_EQ(m.y, 712);  // the rest of the movement went along the wall
}

TEST_F(ClipMove, WedgedInACornerStaysWhereTheFirstPassLeftIt) {
  // Diagonally into the north-east corner: the first pass meets the north
  // wall's line and slides east into the east wall's, which turns the
  // movement the other way; the mover stays where the first pass put it.
  Mover m;
  m.x = 1536;
  m.sector = 1;
  EXPECT_EQ(m.move(2000, 2000), wall_word(6));
  EXPECT_EQ(m.x, 2 * ROOM - WALLDIST - 1);
  EXPECT_EQ(m.y, ROOM - WALLDIST - 1);
  EXPECT_EQ(m.sector, 1);
}

TEST_F(ClipMove, StepsUpToTheLimitPass) {
  struct Case {
    int32_t neighbour_floor;
    uint16_t floor_flags;
    int32_t z;
    bool blocked;
  };
  const Case cases[] = {
      {-256, 0, -100, false},                // a step of exactly 256 is never blocked
      {-257, 0, -257 - 1023, true},          // one more, with z down to floor - flordist + 1
      {-257, 0, -257 - 1024, false},         // high enough above the step
      {-4096, SURFACE_PARALLAX, -100, false},  // a parallax floor never blocks
  };
  for (const Case& c : cases) {
    sectors[1].floor_height = c.neighbour_floor;
    sectors[1].floor_flags = c.floor_flags;
    Mover m;
    m.z = c.z;
    int32_t hit = m.move(1024, 0);
    if (c.blocked) {
      EXPECT_EQ(hit, wall_word(east_wall(0))) << c.neighbour_floor << " " << c.z;
      EXPECT_EQ(m.x, ROOM - WALLDIST - 1);
      EXPECT_EQ(m.sector, 0);
    } else {
      EXPECT_EQ(hit, 0) << c.neighbour_floor << " " << c.z;
      EXPECT_EQ(m.x, 1536);
      EXPECT_EQ(m.sector, 1);
    }
  }
}

TEST_F(ClipMove, LowCeilingAndBlockingBitsStopAPortal) {
  sectors[1].ceiling_height = -2048;  // more than 256 lower than the first room's
  Mover m;
  m.z = -2048 + 1023;
  EXPECT_EQ(m.move(1024, 0), wall_word(east_wall(0)));
  m = Mover{};
  m.z = -2048 + 1024;  // far enough below the low ceiling
  EXPECT_EQ(m.move(1024, 0), 0);

  sectors[1].ceiling_height = -65536;
  walls[east_wall(0)].cstat = WALL_BLOCKS_MOVEMENT;
  m = Mover{};
  EXPECT_EQ(m.move(1024, 0), wall_word(east_wall(0)));
  m = Mover{};
  EXPECT_EQ(m.move(1024, 0, CLIP_MASK_SHOTS), 0);  // the shot mask does not test bit 0
  EXPECT_EQ(m.sector, 1);
}

TEST_F(ClipMove, FaceSpriteBlocksOnlyWithinItsHeight) {
  // Bottom at 0, top at -2048; the mover is stopped when its z lies strictly
  // between top - flordist and bottom + ceildist.
  int16_t s = add_sprite(1, 1536, 512, 0, SPRITE_BLOCKS_MOVEMENT);
  struct Case {
    int32_t z;
    bool blocked;
  };
  for (Case c : {Case{1023, true}, Case{1024, false}, Case{-3071, true}, Case{-3072, false}, Case{-1000, true}}) {
    Mover m;
    m.z = c.z;
    int32_t hit = m.move(1024, 0);
    EXPECT_EQ(hit, c.blocked ? sprite_word(s) : 0) << c.z;
    if (c.blocked) {
      EXPECT_EQ(decode_hit_word(hit).kind, HitKind::sprite);
      EXPECT_EQ(m.x, 1536 - WALLDIST - 4 * 16 - 1) << c.z;
    }
  }
  // Without the blocking bit in the sprite half of the mask it is passed.
  Mover m;
  EXPECT_EQ(m.move(1024, 0, 0x00000001), 0);
}

TEST_F(ClipMove, OneSidedWallSpriteBlocksFromItsFrontOnly) {
  // Angle 0 faces +x; the sprite's plane runs along y through x = 1536.
  int16_t s = add_sprite(1, 1536, 512, 0, SPRITE_BLOCKS_MOVEMENT | SPRITE_ALIGN_WALL | SPRITE_ONE_SIDED);
  Mover m;
  m.x = 1200;
  m.z = -1000;
  m.sector = 1;
  EXPECT_EQ(m.move(600, 0), 0);  // from behind: no line, no block
  EXPECT_EQ(m.x, 1800);
  EXPECT_EQ(m.move(-600, 0), sprite_word(s));  // from the front it blocks
  EXPECT_GT(m.x, 1536);

  sprites[s].cstat &= static_cast<uint16_t>(~SPRITE_ONE_SIDED);  // two-sided now
  m.x = 1200;
  EXPECT_EQ(m.move(600, 0), sprite_word(s));
  EXPECT_LT(m.x, 1536);
  m.x = 1200;
  m.z = -4096;  // above its top by more than flordist
  EXPECT_EQ(m.move(600, 0), 0);
}

TEST_F(ClipMove, FloorSpriteBlocksAtItsLevel) {
  // A 64x64 slab at repeat 8 covers 128x128 around (1536, 512) at z = -2000.
  int16_t s = add_sprite(1, 1536, 512, -2000, SPRITE_BLOCKS_MOVEMENT | SPRITE_ALIGN_FLOOR);
  Mover m;
  m.z = -2100;
  EXPECT_EQ(m.move(1024, 0), sprite_word(s));
  EXPECT_LT(m.x, 1536 - 64 - 64);
  m = Mover{};
  m.z = -2000 - 1024;  // flordist above it: passes
  EXPECT_EQ(m.move(1024, 0), 0);
  m = Mover{};
  m.z = -2000 + 1024;  // ceildist below it: passes
  EXPECT_EQ(m.move(1024, 0), 0);
}

TEST_F(ClipMove, EndSectorFallsBackOnHeights) {
  // Two sectors over one square and no portal to them: a mover that claims
  // another sector ends up in whichever encloses its z, else the nearest.
  testworld::add_sector({{{4096, 0}, {5120, 0}, {5120, 1024}, {4096, 1024}}}, -8192, 0);       // 2
  testworld::add_sector({{{4096, 0}, {5120, 0}, {5120, 1024}, {4096, 1024}}}, -24576, -16384);  // 3
  struct Case {
    int32_t z;
    int16_t sector;
  };
  for (Case c : {Case{-20000, 3}, Case{-4000, 2}, Case{-10000, 2}, Case{-15000, 3}, Case{-30000, 3},
                 Case{4000, 2}}) {
    Mover m;
    m.x = 4500;
    m.z = c.z;
    m.move(10, 0);
    EXPECT_EQ(m.sector, c.sector) << c.z;
  }
  Mover m;
  m.x = 9000;  // in no sector at all
  m.move(10, 0);
  EXPECT_EQ(m.sector, -1);
}

TEST_F(ClipMove, PushOutOfAWallInSteps) {
  int32_t x = 512, y = 2;
  int16_t sector = 0;
  EXPECT_EQ(push_out_of_walls(&x, &y, -4096, &sector, 16, 1024, 1024, CLIP_MASK_MOVEMENT), 0);
  EXPECT_EQ(x, 512);
  EXPECT_EQ(y, 18);  // two pushes of (0, 8)
  EXPECT_EQ(sector, 0);

  // Already clear: nothing moves.
  EXPECT_EQ(push_out_of_walls(&x, &y, -4096, &sector, 16, 1024, 1024, CLIP_MASK_MOVEMENT), 0);
  EXPECT_EQ(y, 18);

  sector = -1;
  EXPECT_EQ(push_out_of_walls(&x, &y, -4096, &sector, 16, 1024, 1024, CLIP_MASK_MOVEMENT), -1);
}

TEST_F(ClipMove, PushOutGivesUp) {
  // Pushed out of a gap too narrow for it, the point is in no sector.
  testworld::clear_world();
  testworld::add_sector({{{0, 0}, {1024, 0}, {1024, 24}, {0, 24}}}, -8192, 0);
  int32_t x = 512, y = 12;
  int16_t sector = 0;
  EXPECT_EQ(push_out_of_walls(&x, &y, -4096, &sector, 64, 1024, 1024, CLIP_MASK_MOVEMENT), -1);
  EXPECT_EQ(sector, -1);

  // A box so wide that 16 steps of 8 never clear it. The backward passes
  // start one past the last wall and stop before the first, so a push off
  // the first wall comes once and the next pass finds nothing.
  testworld::clear_world();
  testworld::add_sector({{{0, 0}, {16384, 0}, {16384, 16384}, {0, 16384}}}, -8192, 0);
  x = 8192;
  y = 10;
  sector = 0;
  EXPECT_EQ(push_out_of_walls(&x, &y, -4096, &sector, 4100, 1024, 1024, CLIP_MASK_MOVEMENT), 0);
  EXPECT_EQ(y, 10 + 16 * 8);
  // With that wall second in its loop every pass pushes, and the 32nd push gives up.
  testworld::clear_world();
  testworld::add_sector({{{0, 16384}, {0, 0}, {16384, 0}, {16384, 16384}}}, -8192, 0);
  y = 10;
  EXPECT_EQ(push_out_of_walls(&x, &y, -4096, &sector, 4100, 1024, 1024, CLIP_MASK_MOVEMENT), -1);
  EXPECT_EQ(y, 10 + 31 * 16 * 8 + 15 * 8);
  EXPECT_EQ(sector, 0);
}

TEST_F(ClipMove, PushOutIgnoresAnOpenPortal) {
  int32_t x = 1020, y = 512;
  int16_t sector = 0;
  EXPECT_EQ(push_out_of_walls(&x, &y, -4096, &sector, 64, 1024, 1024, CLIP_MASK_MOVEMENT), 0);
  EXPECT_EQ(x, 1020);
  sectors[1].floor_height = -2048;  // now a high step
  EXPECT_EQ(push_out_of_walls(&x, &y, -100, &sector, 64, 1024, 1024, CLIP_MASK_MOVEMENT), 0);
  EXPECT_LE(x, 1024 - 60);
  EXPECT_EQ(y, 512);
}

TEST_F(ClipMove, TraceAndPushOffClipLines) {
  clip_line_count = 0;
  int32_t gx = 700, gy = 500;
  EXPECT_EQ(trace_to_clip_lines(100, 500, &gx, &gy), -1);  // no lines: the goal stays
  EXPECT_EQ(gx, 700);

  // Two lines across the path, both stopping movement toward +x; the nearer wins.
  clip_lines[0] = {400, 0, 400, 1000};
  clip_lines[1] = {300, 0, 300, 1000};
  clip_line_count = 2;
  EXPECT_EQ(trace_to_clip_lines(100, 500, &gx, &gy), 1);
  EXPECT_EQ(gx, 299);
  EXPECT_EQ(gy, 500);
  // From beyond the lines, moving away, nothing is crossed.
  gx = 900;
  EXPECT_EQ(trace_to_clip_lines(500, 500, &gx, &gy), -1);

  int32_t px = 300, py = 10;
  push_off_clip_line(&px, &py, 1);
  EXPECT_EQ(px, 299);
  EXPECT_EQ(py, 10);
  clip_lines[2] = {0, 100, 1000, 100};  // along +x: its front is y > 100
  px = 50;
  py = 100;
  push_off_clip_line(&px, &py, 2);
  EXPECT_EQ(py, 101);
}

TEST_F(ClipMove, FullListsTakeNoMore) {
  // More blocking sprites than the clip lines have room for: the list stops at its capacity.
  for (int32_t i = 0; i < 300; ++i) add_sprite(0, 200 + (i % 20) * 30, 200 + (i / 20) * 30, 0, SPRITE_BLOCKS_MOVEMENT);
  Mover m;
  m.x = 100;
  m.y = 100;
  m.z = -1000;
  EXPECT_NE(m.move(600, 600), 0);
  EXPECT_EQ(clip_line_count, MAX_CLIP_LINES);

  // More sectors in a row than the work list holds: sight stops where the list does.
  build_row(MAX_CLIP_SECTORS + 20);
  int32_t far_x = ROOM * (MAX_CLIP_SECTORS + 10) + 512;
  EXPECT_EQ(test_line_of_sight(512, 512, -4096, 0, far_x, 512, -4096, MAX_CLIP_SECTORS + 10), 0);
  EXPECT_EQ(clip_sector_count, MAX_CLIP_SECTORS);
  EXPECT_EQ(test_line_of_sight(512, 512, -4096, 0, far_x - 20 * ROOM, 512, -4096, MAX_CLIP_SECTORS - 10), 1);
}

TEST(HitWord, DecodesEveryForm) {
  struct Case {
    int32_t word;
    HitKind kind;
    int16_t index;
  };
  for (Case c : {Case{0, HitKind::none, -1}, Case{-1, HitKind::none, -1}, Case{16384 + 7, HitKind::sector, 7},
                 Case{32768 + 9, HitKind::wall, 9}, Case{9 - 32768, HitKind::wall, 9},
                 Case{8191 - 32768, HitKind::wall, 8191}, Case{49152 + 4095, HitKind::sprite, 4095},
                 Case{4095 - 16384, HitKind::sprite, 4095}, Case{12, HitKind::none, -1}}) {
    HitTarget t = decode_hit_word(c.word);
    EXPECT_EQ(t.kind, c.kind) << c.word;
    EXPECT_EQ(t.index, c.index) << c.word;
  }
}

}  // namespace
