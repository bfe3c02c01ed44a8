// The generator's maps, read from the sample game data as the game reads them.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/geometry.h"
#include "engine/mapfile.h"
#include "engine/world.h"
#include "runtime/grp.h"
#include "temp_dir.h"
#include "test_world.h"

using namespace tolmar;

namespace {

// The tile that features() looks for as a wall's mask picture. A wall counts as a mirror only when
// it has this picture and is also one-way.
constexpr int16_t GAME_MIRROR_PICTURE = 560;

// Loading fills the engine's global walls, sectors and sprites, so the checks below describe
// whichever map load() read last. The lookup tables are filled before the archive is added.
class SampleMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    testworld::fill_engine_tables();
    ASSERT_GE(group_add_archive(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP"), 0);
  }
  // The archive list is global too. Closing it and setting the count to zero lets the next test
  // add the same archive to an empty list.
  void TearDown() override {
    group_close_archives();
    group_archive_count = 0;
  }
  // Loads from the archive only and returns the start sector.
  int16_t load(const std::string& name) {
    // The name is copied because load_map takes a writable buffer, and the 0xFF byte goes on the
    // end of that copy.
    std::string buffer = name + "\xFF";
    // The sector starts at -1, so a load that fails without setting it returns an index that
    // expect_consistent_world rejects. EXPECT does not stop the caller.
    int32_t x = 0, y = 0, z = 0;
    int16_t angle = 0, sector = -1;
    EXPECT_EQ(load_map(buffer.data(), &x, &y, &z, &angle, &sector), 0) << name;
    start_x = x;
    start_y = y;
    start_z = z;
    return sector;
  }
  int32_t start_x = 0, start_y = 0, start_z = 0;
};

// Finds the sector whose run of walls, first_wall up to but not including first_wall + wall_count,
// holds w. Gives -1 when no sector claims the wall.
int16_t owner_of(int16_t w) {
  for (int16_t s = 0; s < sector_count; ++s) {
    if (w >= sectors[s].first_wall && w < sectors[s].first_wall + sectors[s].wall_count) return s;
  }
  return -1;
}

// Every wall has its own sector on its left, every sprite stands in its
// sector between its ceiling and floor, and the start is inside a sector
// below its ceiling.
void expect_consistent_world(const std::string& name, int16_t start_sector, int32_t start_z) {
  // A failed ASSERT returns from this helper only, so the calling test still goes on to its next
  // map.
  ASSERT_GE(start_sector, 0) << name;
  for (int16_t w = 0; w < wall_count_total; ++w) {
    const Wall& a = walls[w];
    const Wall& b = walls[a.next_point];
    int32_t dx = b.x - a.x, dy = b.y - a.y;
    // The sum of the two sides stands in for the true length. It must not be zero, since the lines
    // below divide by it. A wall from (0, 0) to (1024, 0) has len 1024 and gives the test point
    // (512, 8); one to (1024, 1024) has len 2048 and gives (508, 516).
    int32_t len = std::abs(dx) + std::abs(dy);
    ASSERT_GT(len, 0) << name << " wall " << w;
    // A point just inside, off the wall's middle.
    int32_t px = a.x + dx / 2 - dy * 8 / len, py = a.y + dy / 2 + dx * 8 / len;
    EXPECT_EQ(point_in_sector(px, py, owner_of(w)), 1) << name << " wall " << w;
  }
  // Only sprites on status list 0 are visited; a negative index ends the list.
  for (int16_t s = status_list_head[0]; s >= 0; s = status_list_next[s]) {
    const SpriteRecord& sp = sprites[s];
    EXPECT_EQ(point_in_sector(sp.x, sp.y, sp.sector_index), 1) << name << " sprite " << s;
    int32_t c = 0, f = 0;
    ceiling_and_floor_z_at(sp.sector_index, sp.x, sp.y, &c, &f);
    // z grows downward, so the ceiling has the smaller value. A sprite may touch either surface.
    EXPECT_GE(sp.z, c) << name << " sprite " << s;
    EXPECT_LE(sp.z, f) << name << " sprite " << s;
  }
  EXPECT_LT(sectors[start_sector].ceiling_height, start_z) << name;
}

// Totals over a whole map. The wall counts are per wall record, so an opening whose two sides both
// carry a bit counts twice.
struct Features {
  int sky = 0, sloped = 0, masked = 0, one_way = 0, translucent_wall = 0, reversed_wall = 0, mirror = 0,
      inner_loops = 0;
  std::set<int> alignments;
  uint16_t sprite_bits = 0;
};

// Needs a loaded map, because it reads only the engine's globals.
Features features() {
  Features f;
  for (int16_t s = 0; s < sector_count; ++s) {
    f.sky += (sectors[s].ceiling_flags & SURFACE_PARALLAX) != 0;
    f.sloped += (sectors[s].floor_flags & SURFACE_SLOPED) != 0;
    // The loop number of a sector's last wall is the number of loops after the first: a plain room
    // adds 0, a room with one hole adds 1.
    int16_t last = static_cast<int16_t>(sectors[s].first_wall + sectors[s].wall_count - 1);
    f.inner_loops += wall_loop_index(s, last);
  }
  for (int16_t w = 0; w < wall_count_total; ++w) {
    const Wall& wall = walls[w];
    // Walls with nothing behind them are skipped, so the bits below count only on openings between
    // sectors.
    if (wall.other_wall < 0) continue;
    f.masked += (wall.cstat & 0x10) != 0;
    f.one_way += (wall.cstat & WALL_ONE_WAY) != 0;
    f.translucent_wall += (wall.cstat & 0x80) != 0;
    // Both bits must be set. Such a wall also counts as translucent, so the 4 translucent walls
    // expected of TMASKED.MAP include its 2 reversed ones.
    f.reversed_wall += (wall.cstat & 0x280) == 0x280;
    f.mirror += wall.mask_tile == GAME_MIRROR_PICTURE && (wall.cstat & WALL_ONE_WAY);
  }
  for (int16_t s = status_list_head[0]; s >= 0; s = status_list_next[s]) {
    f.alignments.insert(sprites[s].cstat & SPRITE_ALIGN_MASK);
    // The bits of all listed sprites are merged, so a test for several bits passes even when each
    // comes from a different sprite.
    f.sprite_bits |= sprites[s].cstat;
  }
  return f;
}

TEST_F(SampleMaps, EveryMapLoadsWhole) {
  for (const char* name : {"TROOM.MAP", "TPORTAL.MAP", "TSLOPE.MAP", "TSKY.MAP", "TMASKED.MAP",
                           "TMIRROR.MAP", "TSPRITES.MAP", "TPILLAR.MAP", "TTAGS.MAP", "LEVEL1.MAP"}) {
    // load() must run first: it sets start_z, which the next line passes on.
    int16_t start = load(name);
    expect_consistent_world(name, start, start_z);
  }
}

TEST_F(SampleMaps, EachTestMapShowsItsThing) {
  struct Case {
    const char* name;
    std::function<void(const Features&)> check;
  };
  // Some checks use the totals and some read the engine's globals directly, so each must run while
  // its own map is loaded.
  const Case cases[] = {
      {"TROOM.MAP", [](const Features&) { EXPECT_EQ(sector_count, 1); }},
      {"TPORTAL.MAP",
       [](const Features&) {
         ASSERT_EQ(sector_count, 3);
         EXPECT_LT(sectors[1].floor_height, sectors[0].floor_height);  // a step up
         EXPECT_GT(sectors[1].ceiling_height, sectors[0].ceiling_height);
         EXPECT_GT(sectors[2].floor_height, sectors[1].floor_height);  // and down
       }},
      {"TSLOPE.MAP",
       [](const Features& f) {
         EXPECT_EQ(f.sloped, 1);
         // The floor rises 8192 z units between x 4096 and x 8192; up is negative.
         EXPECT_EQ(floor_z_at(1, 4096, 2048), 0);  // level with the first room at the foot
         EXPECT_EQ(floor_z_at(1, 8192, 2048), -8192);  // level with the last at the top
         EXPECT_EQ(ceiling_z_at(2, 10000, 4096), -40960);
       }},
      {"TSKY.MAP",
       [](const Features& f) {
         EXPECT_EQ(f.sky, 1);
         EXPECT_EQ(f.inner_loops, 1);
       }},
      {"TMASKED.MAP",
       [](const Features& f) {
         EXPECT_EQ(f.masked, 6);  // three grates, seen from both sides
         EXPECT_EQ(f.one_way, 1);
         EXPECT_EQ(f.translucent_wall, 4);
         EXPECT_EQ(f.reversed_wall, 2);
       }},
      {"TMIRROR.MAP", [](const Features& f) { EXPECT_EQ(f.mirror, 1); }},
      {"TSPRITES.MAP",
       [](const Features& f) {
         EXPECT_EQ(f.alignments, (std::set<int>{0, 0x10, 0x20, 0x30}));
         // translucent (both orders), both flips, one-sided, centred
         EXPECT_EQ(f.sprite_bits & 0x2CE, 0x2CE);
       }},
      {"TPILLAR.MAP",
       [](const Features& f) {
         EXPECT_EQ(f.inner_loops, 2);
         EXPECT_EQ(sector_count, 2);
         EXPECT_LT(sectors[1].floor_height, sectors[0].floor_height);
       }},
      {"LEVEL1.MAP",
       [](const Features& f) {
         // Mostly lower bounds, so the level may hold more of these features. The mirror count and
         // the set of alignments must match exactly.
         EXPECT_GE(sector_count, 6);
         EXPECT_GE(f.sky, 1);
         EXPECT_GE(f.sloped, 1);
         EXPECT_GE(f.masked, 2);
         EXPECT_EQ(f.mirror, 1);
         EXPECT_GE(f.inner_loops, 1);
         EXPECT_EQ(f.alignments, (std::set<int>{0, 0x10, 0x20, 0x30}));
         EXPECT_EQ(f.sprite_bits & 0x2CE, 0x2CE);
       }},
  };
  for (const Case& c : cases) {
    // Puts the map's name into failure messages raised inside the lambdas, which do not mention it
    // themselves.
    SCOPED_TRACE(c.name);
    load(c.name);
    c.check(features());
  }
}

}  // namespace
