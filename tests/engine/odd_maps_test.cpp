// Maps as other editors write them load, draw and can be walked through; a
// map with an index out of range is still refused, with its message. The
// view tool built with the sanitizers draws the same pictures as the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/mapfile.h"
#include "engine/world.h"
#include "engine_fixture.h"
#include "odd_maps.h"
#include "runtime/grp.h"
#include "scene.h"
#include "walk.h"

using namespace tolmar;
using oddmaps::Bytes;

namespace {

// The walk must complete exactly this many steps, and along the way its tallies of wall stops,
// sights and ray hits must all rise above zero, so a much shorter walk could fail for want of
// events.
constexpr int32_t WALK_STEPS = 3000;

// Reads a whole file from the sample archive. An unopened file and a short read both come back as
// empty bytes, so callers assert on empty() before indexing. The handle is closed before the
// length check, so the short read does not leak it.
Bytes sample_map(const char* name) {
  int32_t handle = group_open_file(name, 1);
  if (handle < 0) return {};
  Bytes bytes(static_cast<size_t>(group_file_length(handle)));
  int32_t read = group_read(handle, bytes.data(), static_cast<int32_t>(bytes.size()));
  group_close_file(handle);
  if (read != static_cast<int32_t>(bytes.size())) bytes.clear();
  return bytes;
}

// Finds a wall whose partner has no link back, such as wall 5 naming wall 9 while wall 9 holds -1.
// The o >= 0 test comes first because o is used as an index.
bool has_one_sided_link() {
  for (int32_t w = 0; w < wall_count_total; ++w) {
    int16_t o = walls[w].other_wall;
    if (o >= 0 && walls[o].other_wall == -1) return true;
  }
  return false;
}

// The last sector has no walls, a portal leads into it and a sprite stands in it.
bool has_entered_empty_sector() {
  const int16_t empty = static_cast<int16_t>(sector_count - 1);
  if (sectors[empty].wall_count != 0 || sector_list_head[empty] < 0) return false;
  for (int32_t w = 0; w < wall_count_total; ++w)
    if (walls[w].other_sector == empty) return true;
  return false;
}

// make edits the bytes of a base map. shows runs after the load, reads the engine's global map
// state and gets the base's sector count for comparison.
struct OddCase {
  const char* what;
  Bytes (*make)(const Bytes&);
  std::function<bool(int16_t base_sectors)> shows;  // the oddity survived loading
};

const OddCase ODD_CASES[] = {
    {"trailing bytes", oddmaps::with_trailing_bytes, [](int16_t base) { return sector_count == base; }},
    {"one-sided portal link", oddmaps::with_one_sided_link, [](int16_t) { return has_one_sided_link(); }},
    {"empty sector", oddmaps::with_empty_sector,
     [](int16_t base) { return sector_count == base + 1 && has_entered_empty_sector(); }},
    {"wall runs out of order", oddmaps::with_runs_out_of_order,
     [](int16_t) { return sectors[0].first_wall > sectors[sector_count - 1].first_wall; }},
};

const char* const BASE_MAPS[] = {"TPORTAL.MAP", "LEVEL1.MAP"};

class OddMaps : public enginetest::EngineTest {
 protected:
  // add_sample_archive serves the engine in this process. The view tool is a separate process that
  // shares none of that state, so it needs the archive in its own data folder.
  void SetUp() override {
    EngineTest::SetUp();
    add_sample_archive();
    // The view tool takes this folder as its data: the odd map loose, the rest from the archive.
    ASSERT_EQ(::symlink(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP", file("TOLMAR.GRP").c_str()), 0);
  }

  // The tool's output (standard error too) and its exit status.
  int run_view_tool(const std::string& options, const std::string& map, std::string& out) {
    // With standard error folded in, a refusal message reaches out. It also means that a stray
    // warning breaks the exact comparison with hash_line().
    std::string command = std::string(TOLMAR_VIEW_O0) + " " + options + " " + file(".") + " " + map + " 320x200 " +
                          file("picture") + " 2>&1";
    out.clear();
    return testsupport::run_command(command, &out);
  }

  // Builds the line the tool must print for the frame now in memory, so it has to be called after
  // the matching render. The hash is padded to 16 digits: 0x2a gives "view 000000000000002a".
  std::string hash_line() const {
    char line[64];
    std::snprintf(line, sizeof line, "view %016" PRIx64 "\n", viewscene::frame_hash());
    return line;
  }
};

TEST_F(OddMaps, LoadDrawAndWalk) {
  for (const char* base_name : BASE_MAPS) {
    const Bytes base = sample_map(base_name);
    ASSERT_FALSE(base.empty()) << base_name;
    // The sector count is taken from the file's bytes, as the engine's sector_count will describe
    // the odd map once that is loaded.
    const int16_t base_sectors = oddmaps::get16(&base[20]);
    for (const OddCase& c : ODD_CASES) {
      SCOPED_TRACE(std::string(base_name) + ", " + c.what);
      const Bytes odd = c.make(base);
      // An edit that changed nothing would let an ordinary map pass for an odd one.
      ASSERT_NE(odd, base);
      testsupport::write_file("ODD.MAP", odd);
      ASSERT_TRUE(viewscene::start_engine_with_frame(320, 200));
      // Captured only around the load, so that the reason for a refusal can be shown with the
      // failed assertion.
      testing::internal::CaptureStderr();
      auto eye = viewscene::load_map_start("ODD.MAP");
      std::string refusal = testing::internal::GetCapturedStderr();
      ASSERT_TRUE(eye.has_value()) << refusal;
      ASSERT_GE(eye->sector, 0);
      EXPECT_TRUE(c.shows(base_sectors));
      // The slots past the map's walls are no part of it: poisoned, so that a read of one shows.
      for (int32_t w = wall_count_total; w < MAX_WALLS; ++w) walls[w].next_point = -1;

      // Each comparison follows its own render, because hash_line() reads the current frame. The
      // overhead zoom of 1024 must equal the tool's --map value or the pictures differ.
      viewscene::render(*eye);
      std::string out;
      EXPECT_EQ(run_view_tool("", "ODD.MAP", out), 0) << out;
      EXPECT_EQ(out, hash_line());
      viewscene::render_overhead_map(*eye, 1024);
      EXPECT_EQ(run_view_tool("--map 1024", "ODD.MAP", out), 0) << out;
      EXPECT_EQ(out, hash_line());

      collisionwalk::WalkResult r;
      // The fixed seed makes a failing walk repeatable.
      collisionwalk::walk_from({eye->x, eye->y, eye->z, eye->sector}, WALK_STEPS, 20240617u, r);
      EXPECT_EQ(r.tally.steps, WALK_STEPS);
      EXPECT_GT(r.tally.wall_stops, 0);
      EXPECT_GT(r.tally.seen, 0);
      EXPECT_GT(r.tally.ray_walls, 0);
    }
  }
}

TEST_F(OddMaps, IndexOutOfRangeIsStillRefused) {
  const Bytes base = sample_map("TPORTAL.MAP");
  ASSERT_FALSE(base.empty());
  const oddmaps::MapParts parts = oddmaps::split(base);
  const int32_t walls_total = static_cast<int32_t>(parts.walls.size());
  const int32_t sectors_total = static_cast<int32_t>(parts.sectors.size());
  const int32_t last_wall = walls_total - 1, portal = oddmaps::first_mutual_portal(parts);
  ASSERT_GE(portal, 0);
  const int16_t portal_back = oddmaps::get16(&parts.walls[portal][oddmaps::WALL_OTHER_WALL]);
  const int32_t last_sector = sectors_total - 1;
  const int16_t last_first = oddmaps::get16(&parts.sectors[last_sector][oddmaps::SECTOR_FIRST_WALL]);
  const int16_t last_count = oddmaps::get16(&parts.sectors[last_sector][oddmaps::SECTOR_WALL_COUNT]);
  char text[160];
  struct Case {
    const char* what;
    Bytes (*make)(const Bytes&);
    std::string message;
  };
  // The first index past the end equals the count: with 100 walls the message reads "wall 99 leads
  // to wall 100 of its 100 walls".
  std::snprintf(text, sizeof text, "wall %d leads to wall %d of its %d walls", last_wall, walls_total, walls_total);
  const std::string next_point = text;
  std::snprintf(text, sizeof text, "wall %d names wall %d of sector %d", portal, portal_back, sectors_total);
  const std::string portal_sector = text;
  // The text stops before the status value, which works because messages are searched for and not
  // compared whole.
  std::snprintf(text, sizeof text, "sprite 0 has sector %d and status ", sectors_total);
  const std::string sprite_sector = text;
  // The run is one wall too long: a last sector with walls 96+4 of 100 is reported as 96+5.
  std::snprintf(text, sizeof text, "sector %d has walls %d+%d of its %d walls", last_sector, last_first,
                last_count + 1, walls_total);
  const std::string sector_walls = text;
  const Case cases[] = {
      {"next point past the walls", oddmaps::with_wall_past_the_walls, next_point},
      {"portal past the sectors", oddmaps::with_portal_past_the_sectors, portal_sector},
      {"sprite past the sectors", oddmaps::with_sprite_past_the_sectors, sprite_sector},
      {"sector's walls past the walls", oddmaps::with_sector_past_the_walls, sector_walls},
  };
  // A good map is loaded first, so that the counts checked after each refusal show that the map in
  // memory was kept.
  ASSERT_TRUE(viewscene::start_engine_with_frame(320, 200));
  ASSERT_TRUE(viewscene::load_map_start("TPORTAL.MAP").has_value());
  const int16_t sectors_before = sector_count, walls_before = wall_count_total;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bad = c.make(base);
    ASSERT_NE(bad, base);
    testsupport::write_file("BAD.MAP", bad);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(viewscene::load_map_start("BAD.MAP").has_value());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Map BAD.MAP refused: " + c.message), std::string::npos) << printed;
    EXPECT_EQ(sector_count, sectors_before);
    EXPECT_EQ(wall_count_total, walls_before);
    std::string out;
    // The tool must report the same refusal and exit with status 1, not merely draw nothing.
    EXPECT_EQ(run_view_tool("", "BAD.MAP", out), 1) << out;
    EXPECT_NE(out.find("Map BAD.MAP refused: " + c.message), std::string::npos) << out;
  }
}

}  // namespace
