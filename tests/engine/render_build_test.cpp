// Views of the sample maps, sprites and see-through walls included, render
// to the same bytes however the engine was compiled: in this test, and in
// the view tool built without optimisation (with the tree's sanitizers) and
// at -O2. The view tool's pictures, and the large measuring map.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/mapfile.h"
#include "engine/palette.h"
#include "engine/render_settings.h"
#include "engine/render_view.h"
#include "engine/tiles.h"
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
  // A sample map's start in a 320 x 200 frame, the sky set as a level sets it.
  std::optional<viewscene::Eye> sample_start(const char* map) {
    add_sample_archive();
    if (!viewscene::start_engine_with_frame(320, 200)) return std::nullopt;
    viewscene::set_level_sky(2);
    return viewscene::load_map_start(map);
  }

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

// The tool's other pictures, each against the same picture drawn here.
TEST_F(RenderBuilds, MirrorTileAndMapPicturesAreTheSameAtEveryOptimisationLevel) {
  add_sample_archive();
  ASSERT_TRUE(viewscene::start_engine_with_frame(320, 200));
  auto eye = viewscene::load_map_start("TMIRROR.MAP");
  ASSERT_TRUE(eye.has_value());
  int32_t mirror = -1;
  for (int32_t w = 0; w < wall_count_total; ++w)
    if ((walls[w].cstat & WALL_ONE_WAY) && walls[w].other_sector >= 0) mirror = w;
  ASSERT_GE(mirror, 0);
  const struct {
    std::string option;
    const char* map;
    std::function<bool(const viewscene::Eye&)> draw;
  } pictures[] = {
      {"--mirror " + std::to_string(mirror), "TMIRROR.MAP",
       [&](const viewscene::Eye& e) { return viewscene::render_mirror(e, static_cast<int16_t>(mirror)); }},
      {"--tile 100x160", "TSPRITES.MAP", [](const viewscene::Eye& e) { return viewscene::render_into_tile(e, 100, 160); }},
      {"--map 1024", "LEVEL1.MAP", [](const viewscene::Eye& e) {
         viewscene::render_overhead_map(e, 1024);
         return true;
       }},
  };
  std::set<uint64_t> hashes;
  for (const auto& p : pictures) {
    ASSERT_TRUE(viewscene::start_engine_with_frame(320, 200));
    auto start = viewscene::load_map_start(p.map);
    ASSERT_TRUE(start.has_value());
    ASSERT_TRUE(p.draw(*start)) << p.option;
    char line[64];
    std::snprintf(line, sizeof line, "view %016" PRIx64 "\n", viewscene::frame_hash());
    hashes.insert(viewscene::frame_hash());
    for (const char* program : {TOLMAR_VIEW_O0, TOLMAR_VIEW_O2}) {
      std::string out;
      const std::string command = std::string(program) + " " + p.option + " " TOLMAR_SAMPLE_DIR "/TOLMAR.GRP " +
                                  p.map + " 320x200 " + file("picture");
      ASSERT_EQ(testsupport::run_command(command, &out), 0) << command;
      EXPECT_EQ(out, line) << command;
    }
  }
  EXPECT_EQ(hashes.size(), 3u);
  std::string out;
  EXPECT_NE(testsupport::run_command(std::string(TOLMAR_VIEW_O2) + " --mirror 0 " TOLMAR_SAMPLE_DIR
                                     "/TOLMAR.GRP TMIRROR.MAP 320x200 " + file("none"), &out), 0);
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

// The frame's rows of a view, top first.
std::vector<uint8_t> view_pixels(const viewscene::Eye& eye) {
  viewscene::render(eye);
  std::vector<uint8_t> pixels;
  for (int32_t y = 0; y < frame_height; ++y)
    pixels.insert(pixels.end(), frame_pixels + row_offset[y], frame_pixels + row_offset[y] + frame_width);
  return pixels;
}

// The large map's start puts the eye in the middle of a room looking along
// +x, so that the room's corners lie exactly on the view's side edges. One
// unit further on they lie just outside: the two pictures may differ by a
// row or a texel here and there, never in a whole column's content.
TEST_F(RenderBuilds, LargeMapStartViewHasNoSeamAtTheRoomsCorners) {
  auto start = sample_start("TLARGE.MAP");
  ASSERT_TRUE(start.has_value());
  ASSERT_EQ(start->x % 1024, 512);
  ASSERT_EQ(start->y % 1024, 512);
  ASSERT_EQ(start->angle, 0);
  std::vector<uint8_t> here = view_pixels(*start);
  viewscene::Eye ahead = *start;
  ahead.x += 1;
  std::vector<uint8_t> there = view_pixels(ahead);
  for (int32_t x = 0; x < 320; ++x) {
    int32_t differing = 0;
    for (int32_t y = 0; y < 200; ++y) differing += here[static_cast<size_t>(y * 320 + x)] != there[static_cast<size_t>(y * 320 + x)];
    EXPECT_LT(differing, 100) << "column " << x << " shows something else one unit further on";
  }
}

// The sky of the sky map seen ahead, up, and from just under the sky where
// the walls stand below the horizon: from the top of each column down, the
// sky's colours come in their bands. The hills (the sky picture's green) rise
// only just above the horizon and nothing of the sky shows below them; the
// top of the view shows the zenith, but where the pavilion's walls rise.
TEST_F(RenderBuilds, SkyBandsComeInOrderLookingAheadAndUp) {
  auto start = sample_start("TSKY.MAP");
  ASSERT_TRUE(start.has_value());
  // Walls and floors in one colour the sky does not use, nothing shaded.
  constexpr int16_t PLAIN_TILE = MAX_TILES - 2;
  constexpr uint8_t PLAIN = 255;
  std::memset(make_fixed_tile(PLAIN_TILE, 16, 16), PLAIN, 256);
  for (int32_t w = 0; w < wall_count_total; ++w) {
    walls[w].picnum = PLAIN_TILE;
    walls[w].shade = 0;
  }
  for (int32_t s = 0; s < sector_count; ++s) {
    sectors[s].floor_tile = PLAIN_TILE;
    sectors[s].floor_shade = sectors[s].ceiling_shade = 0;
    if (!(sectors[s].ceiling_flags & SURFACE_PARALLAX)) sectors[s].ceiling_tile = PLAIN_TILE;
  }
  distance_shading = sky_distance_shading = 0;
  for (int32_t c = 0; c < 256; ++c) shade_tables[0][c] = static_cast<uint8_t>(c);
  // The zenith's colours: the top row of the sky's pieces.
  int16_t sky = -1;
  for (int32_t s = 0; s < sector_count; ++s)
    if (sectors[s].ceiling_flags & SURFACE_PARALLAX) sky = sectors[s].ceiling_tile;
  ASSERT_GE(sky, 0);
  std::set<uint8_t> zenith;
  for (int32_t i = 0; i < 4; ++i) {
    cache_tile_pixels(sky + i);
    for (int32_t c = 0; c < tile_width[sky + i]; ++c) zenith.insert(tile_pixels[sky + i][c * tile_height[sky + i]]);
  }
  auto green = [](uint8_t p) {
    const uint8_t* c = &base_palette[3 * p];
    return c[1] > c[2] + 2 && c[1] > c[0];
  };
  struct Look {
    const char* what;
    int32_t z, horizon;
  } looks[] = {{"ahead", start->z, 100}, {"up", start->z, 200}, {"from under the sky", -45000, 100}};
  for (const Look& look : looks) {
    viewscene::Eye eye = *start;
    eye.z = look.z;
    eye.horizon = look.horizon;
    viewscene::render_opaque(eye);
    int32_t hills = 0, open_columns = 0;
    for (int32_t x = 0; x < 320; ++x) {
      const uint8_t top = frame_pixels[row_offset[0] + x];
      if (top == PLAIN) continue;  // under the pavilion's walls
      ++open_columns;
      EXPECT_TRUE(zenith.count(top)) << look.what << ": the top of column " << x << " is not the zenith's";
      bool below_hills = false;
      for (int32_t y = 0; y < 200 && frame_pixels[row_offset[y] + x] != PLAIN; ++y) {
        bool hill = green(frame_pixels[row_offset[y] + x]);
        hills += hill;
        if (hill) EXPECT_GE(y, horizon_row - 32) << look.what << ": a hill high above the horizon at " << x << "," << y;
        EXPECT_TRUE(hill || !below_hills) << look.what << ": sky below the hills at " << x << "," << y;
        below_hills = below_hills || hill;
      }
    }
    EXPECT_GE(open_columns, 240) << look.what << ": the sky reaches the top of the view";
    if (look.z == -45000) EXPECT_GT(hills, 320) << "the hills are seen over the walls";
  }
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
