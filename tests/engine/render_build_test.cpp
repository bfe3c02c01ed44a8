// Views of the sample maps, sprites and see-through walls included, render
// to the same bytes however the engine was compiled: in this test, and in
// the view tool built without optimisation (with the tree's sanitizers) and
// at -O2. The view tool's pictures, and the large measuring map.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/mapfile.h"
#include "engine/render_view.h"
#include "engine/video.h"
#include "engine/world.h"
#include "engine_fixture.h"
#include "scene.h"

using namespace tolmar;

namespace {

struct View {
  const char* map;
  int32_t width, height;
  const char* eye;  // "x y z angle horizon", or empty for the map's start
};

const View VIEWS[] = {
    {"LEVEL1.MAP", 320, 200, ""},
    {"LEVEL1.MAP", 640, 480, "2000 6000 -8000 1536 100"},
    {"LEVEL1.MAP", 320, 200, "10000 500 -17000 300 160"},
    {"TSLOPE.MAP", 400, 300, "6144 1100 -9000 512 100"},
    {"TSLOPE.MAP", 320, 200, "10000 2048 -12000 1024 300"},
    {"TSKY.MAP", 320, 200, "4096 6000 -500 1024 250"},
    {"TMASKED.MAP", 321, 199, ""},
    {"TPILLAR.MAP", 320, 200, ""},
    {"TSPRITES.MAP", 320, 200, ""},
    {"TSPRITES.MAP", 640, 400, "2600 1800 -6000 512 100"},
    {"TSPRITES.MAP", 321, 201, "5800 1800 -6000 512 100"},
    {"TSPRITES.MAP", 320, 200, "4000 3900 -12000 1536 140"},
    {"TMASKED.MAP", 400, 300, "1024 1024 -9000 100 100"},
    {"LEVEL1.MAP", 640, 400, "9000 2600 -17000 1900 100"},
    {"TLARGE.MAP", 800, 600, ""},
    {"TLARGE.MAP", 1600, 1200, "13824 10752 -11000 1300 60"},
};

std::string tool_line(const char* program, const View& v, const std::string& output) {
  std::string command = std::string(program) + " --sky-tiles 2 " TOLMAR_SAMPLE_DIR "/TOLMAR.GRP " + v.map + " " +
                        std::to_string(v.width) + "x" + std::to_string(v.height) + " " + output + " " + v.eye;
  std::string out;
  EXPECT_EQ(testsupport::run_command(command, &out), 0) << command;
  return out;
}

class RenderBuilds : public enginetest::EngineTest {
 protected:
  std::string render_here(const View& v) {
    viewscene::set_level_sky(2);
    auto eye = viewscene::load_map_start(v.map);
    EXPECT_TRUE(eye.has_value()) << v.map;
    if (!eye) return "";
    if (*v.eye) {
      int32_t horizon = 0;
      EXPECT_EQ(std::sscanf(v.eye, "%d %d %d %d %d", &eye->x, &eye->y, &eye->z, &eye->angle, &horizon), 5);
      eye->horizon = horizon;
    }
    viewscene::render(*eye);
    char line[64];
    std::snprintf(line, sizeof line, "view %016" PRIx64 "\n", viewscene::frame_hash());
    return line;
  }
};

TEST_F(RenderBuilds, SameBytesAtEveryOptimisationLevel) {
  add_sample_archive();
  for (const View& v : VIEWS) {
    ASSERT_TRUE(viewscene::start_engine_with_frame(v.width, v.height));
    std::string here = render_here(v);
    EXPECT_EQ(tool_line(TOLMAR_VIEW_O0, v, file("o0")), here) << v.map << " " << v.eye;
    EXPECT_EQ(tool_line(TOLMAR_VIEW_O2, v, file("o2")), here) << v.map << " " << v.eye;
  }
}

TEST_F(RenderBuilds, ViewToolLeavesOutTheMaskedPassOnRequest) {
  add_sample_archive();
  ASSERT_TRUE(viewscene::start_engine_with_frame(320, 200));
  auto eye = viewscene::load_map_start("TSPRITES.MAP");
  ASSERT_TRUE(eye.has_value());
  viewscene::render_opaque(*eye);
  const uint64_t opaque = viewscene::frame_hash();
  viewscene::render(*eye);
  ASSERT_NE(viewscene::frame_hash(), opaque);
  std::string out;
  const std::string command = std::string(TOLMAR_VIEW_O2) + " --opaque " TOLMAR_SAMPLE_DIR "/TOLMAR.GRP TSPRITES.MAP 320x200 " +
                              file("opaque");
  ASSERT_EQ(testsupport::run_command(command, &out), 0);
  char line[64];
  std::snprintf(line, sizeof line, "view %016" PRIx64 "\n", opaque);
  EXPECT_EQ(out, line);
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(RenderBuilds, ViewToolWritesTheFrameAsPcxAndRawBytes) {
  const View v{"LEVEL1.MAP", 321, 200, ""};
  tool_line(TOLMAR_VIEW_O2, v, file("level"));
  std::vector<uint8_t> raw = read_bytes(file("level.raw"));
  std::vector<uint8_t> pcx = read_bytes(file("level.pcx"));
  ASSERT_EQ(raw.size(), 321u * 200u);
  ASSERT_GT(pcx.size(), 769u);
  const uint8_t* palette = &pcx[pcx.size() - 768];
  ASSERT_EQ(pcx[pcx.size() - 769], 12);
  // ImageMagick reads the picture back: each pixel is its index's palette colour.
  std::string rgb_path = file("level.rgb");
  ASSERT_EQ(testsupport::run_command("convert '" + file("level.pcx") + "' -depth 8 rgb:'" + rgb_path + "'"), 0);
  std::vector<uint8_t> rgb = read_bytes(rgb_path);
  ASSERT_EQ(rgb.size(), raw.size() * 3);
  for (size_t i = 0; i < raw.size(); ++i) {
    for (int k = 0; k < 3; ++k) ASSERT_EQ(rgb[3 * i + k], palette[3 * raw[i] + k]) << i;
  }
  std::string bad;
  EXPECT_NE(testsupport::run_command(std::string(TOLMAR_VIEW_O2) + " " TOLMAR_SAMPLE_DIR "/TOLMAR.GRP NOSUCH.MAP 320x200 " +
                                         file("none"),
                                     &bad),
            0);
}

TEST_F(RenderBuilds, LargeMapHasHundredsOfRoomsSlopesSkyAndSprites) {
  add_sample_archive();
  char name[] = "TLARGE.MAP";
  int32_t x = 0, y = 0, z = 0;
  int16_t angle = 0, sector = -1;
  ASSERT_EQ(load_map(name, &x, &y, &z, &angle, &sector), 0);
  EXPECT_GE(sector_count, 400);
  int32_t portals = 0, sloped = 0, skies = 0, heights = 0;
  for (int32_t w = 0; w < wall_count_total; ++w) portals += walls[w].other_sector >= 0;
  std::vector<int32_t> floors;
  for (int32_t s = 0; s < sector_count; ++s) {
    sloped += (sectors[s].floor_flags & SURFACE_SLOPED) != 0;
    skies += (sectors[s].ceiling_flags & SURFACE_PARALLAX) != 0;
    if (std::find(floors.begin(), floors.end(), sectors[s].floor_height) == floors.end()) {
      floors.push_back(sectors[s].floor_height);
      ++heights;
    }
  }
  int32_t sprite_count = 0;
  for (int32_t s = 0; s < sector_count; ++s)
    for (int16_t i = sector_list_head[s]; i >= 0; i = sector_list_next[i]) ++sprite_count;
  EXPECT_GE(portals, 2 * sector_count);
  EXPECT_GE(sloped, 20);
  EXPECT_GE(skies, 20);
  EXPECT_GE(heights, 4);
  EXPECT_GE(sprite_count, 200);
  EXPECT_LE(sprite_count, 1000);
}

}  // namespace
