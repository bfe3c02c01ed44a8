/*
 * Exercises the tile browser without a window: tile drawing, stepping, keys, scaling to a surface,
 * text lines, dump arguments, bitmap output and the archive search. Most tests build a ViewerState
 * from synthetic tiles and palettes, call one viewer function and inspect the state or the
 * returned value. Drawing puts palette indices into the 320 by 200 frame; composing a picture or
 * writing a bitmap then turns those indices into colours. Tile pixels and palette colours follow
 * simple formulas, so expected values can be worked out from coordinates. The archive test instead
 * uses real files and an environment variable, both of which outlive a single call.
 */
#include "frontend/viewer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "art_fixture.h"
#include "runtime/bytes.h"
#include "temp_dir.h"

using namespace tolmar;
using namespace artfixture;

namespace {

// A tile whose pixel at column c, row r is (c + 3r) % 250 + 1, never 0 nor 255.
ArtTile patterned(uint32_t w, uint32_t h) {
  ArtTile t;
  t.width = w;
  t.height = h;
  // The column loop is the outer one because tile pixels are stored column by column: column c,
  // row r sits at c * h + r. The frame is stored row by row, so a mix-up of the two shows in the
  // pixel checks.
  for (uint32_t c = 0; c < w; ++c)
    for (uint32_t r = 0; r < h; ++r) t.pixels.push_back(static_cast<uint8_t>((c + 3 * r) % 250 + 1));
  return t;
}

uint8_t frame_at(const ViewerState& s, uint32_t x, uint32_t y) { return s.frame[y * VIEWER_FRAME_WIDTH + x]; }

// The drawn rectangle: the first and last columns and rows that are not 0.
struct Box {
  // The starting values are reversed so that the first pixel found replaces them. If nothing is
  // drawn, left stays UINT32_MAX, which the key test uses to detect a blank frame.
  uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;
};

// Treats index 0 as background, so the box matches the tile only when its edges hold other values,
// as those of patterned tiles do.
Box drawn_box(const ViewerState& s) {
  Box b;
  for (uint32_t y = 0; y < VIEWER_FRAME_HEIGHT; ++y)
    for (uint32_t x = 0; x < VIEWER_FRAME_WIDTH; ++x)
      if (frame_at(s, x, y) != 0) {
        b.left = std::min(b.left, x), b.top = std::min(b.top, y);
        b.right = std::max(b.right, x), b.bottom = std::max(b.bottom, y);
      }
  return b;
}

// Makes colours that reveal their source. The main palette puts the index in red with 7 in blue;
// lookup palette k - 1 puts it in green with k in blue. Index 3 is thus 0x030007 in the main
// palette and 0x000304 in the fourth lookup palette.
ViewerState state_with_tiles(const std::vector<std::pair<uint32_t, ArtTile>>& tiles) {
  ViewerState s;
  for (const auto& [n, t] : tiles) s.tiles[n] = t;
  for (uint32_t c = 0; c < 256; ++c) s.palette_dat.palette[c] = 0x010000 * c + 7;
  for (uint32_t k = 1; k <= 5; ++k) {
    RgbPalette p;
    for (uint32_t c = 0; c < 256; ++c) p[c] = 0x000100 * c + k;
    s.lookup_palettes.push_back(p);
  }
  return s;
}

}  // namespace

TEST(TileBrowser, SmallTilesAreDrawnCentredAtTheirOwnSize) {
  ViewerState s = state_with_tiles({{7, patterned(64, 64)}});
  s.tile = 7;
  s.frame.assign(s.frame.size(), 99);  // cleared first
  draw_viewer_tile(s);
  Box b = drawn_box(s);
  // (320 - 64) / 2 = 128 and (200 - 64) / 2 = 68. The box's right and bottom are inclusive, hence
  // 63 and not 64 below.
  EXPECT_EQ(b.left, 128u);
  EXPECT_EQ(b.top, 68u);
  EXPECT_EQ(b.right, 128u + 63);
  EXPECT_EQ(b.bottom, 68u + 63);
  EXPECT_EQ(frame_at(s, 128 + 5, 68 + 9), (5 + 27) % 250 + 1);
  EXPECT_EQ(frame_at(s, 0, 0), 0);
}

TEST(TileBrowser, LargeTilesAreReducedByAWholeFactor) {
  ViewerState s = state_with_tiles({{1, patterned(640, 480)}});
  s.tile = 1;
  draw_viewer_tile(s);
  // ceil(480 / 200) = 3: 213 x 160 at (53, 20), every third pixel.
  Box b = drawn_box(s);
  // 640 / 3 is cut to 213 and 480 / 3 is 160, so the margins are (320 - 213) / 2 = 53, rounded
  // down, and (200 - 160) / 2 = 20.
  EXPECT_EQ(b.left, 53u);
  EXPECT_EQ(b.top, 20u);
  EXPECT_EQ(b.right - b.left + 1, 213u);
  EXPECT_EQ(b.bottom - b.top + 1, 160u);
  // Frame offset (10, 7) samples tile column 30, row 21.
  EXPECT_EQ(frame_at(s, 53 + 10, 20 + 7), (30 + 3 * 21) % 250 + 1);
}

TEST(TileBrowser, TransparentThinAndEmptyTilesDrawBlack) {
  ArtTile holes = patterned(4, 4);
  holes.pixels[1 * 4 + 2] = TRANSPARENT_PIXEL;  // column 1, row 2
  ArtTile zero_height = patterned(8, 0);
  ViewerState s = state_with_tiles({{1, holes}, {2, patterned(1300, 2)}, {3, zero_height}});
  s.tile = 1;
  draw_viewer_tile(s);
  // A 4 x 4 tile starts at (158, 98). The neighbour one row up must still be drawn, so only the
  // hole is black.
  EXPECT_EQ(frame_at(s, 158 + 1, 98 + 2), 0);
  EXPECT_NE(frame_at(s, 158 + 1, 98 + 1), 0);
  // 1300 wide: f = 5, and a height of 2 is below it: nothing is drawn.
  for (uint32_t tile : {2u, 3u}) {
    s.tile = tile;
    // Filled with a nonzero value so that the frame must be cleared even when the tile gives
    // nothing to draw.
    s.frame.assign(s.frame.size(), 9);
    draw_viewer_tile(s);
    EXPECT_TRUE(std::all_of(s.frame.begin(), s.frame.end(), [](uint8_t p) { return p == 0; })) << tile;
  }
}

TEST(TileBrowser, SteppingSkipsTilesWithoutWidthAndWraps) {
  ViewerState s = state_with_tiles({{5, patterned(1, 1)}, {300, patterned(1, 1)}, {6100, patterned(1, 1)}});
  // A step is repeated until it lands on a tile with width, wrapping within 6144 tiles. From 200,
  // a step of 100 lands on 300 at once. A step of 6144 is a full round and returns to 2493, which
  // has no width, so the search must end by count rather than by finding a tile.
  struct Case {
    uint32_t from;
    int32_t step;
    uint32_t to;
  } cases[] = {
      {5, 1, 300},      {300, 1, 6100},    {6100, 1, 5},  // past the last tile to the first
      {5, -1, 6100},    {200, 100, 300},   {400, -100, 300},
      {6100, 0, 6100},  {2493, 6144, 2493},
  };
  for (const Case& c : cases) {
    s.tile = c.from;
    EXPECT_EQ(step_to_next_tile(s, c.step), c.to) << c.from << " by " << c.step;
    EXPECT_EQ(s.tile, c.to);
  }
  // No tile has pixels: after N steps the tile is where it started.
  ViewerState none;
  none.tile = 2493;
  EXPECT_EQ(step_to_next_tile(none, 1), 2493u);
  EXPECT_EQ(step_to_next_tile(none, -100), 2493u);
}

TEST(TileBrowser, KeysStepSwitchPalettesAndEnd) {
  ViewerState s = state_with_tiles({{2492, patterned(2, 2)}, {2494, patterned(2, 2)}, {2594, patterned(3, 3)},
                                    {2394, patterned(2, 2)}});
  // Left and Right step by 1, Up and Down by 100. Each entry starts from the tile the previous one
  // reached, so the order of the entries matters.
  struct Step {
    ToolKey key;
    uint32_t tile;
  } steps[] = {
      {ToolKey::Right, 2494}, {ToolKey::Up, 2594},   {ToolKey::Down, 2494},
      {ToolKey::Down, 2394},  {ToolKey::Left, 2594},  // down past tile 0 and round from the top
      {ToolKey::Right, 2394}, {ToolKey::Right, 2492},
  };
  for (const Step& step : steps) {
    // Blanked so that a nonblank frame after the key can only come from a redraw.
    s.frame.assign(s.frame.size(), 0);
    EXPECT_EQ(viewer_key_pressed(s, step.key, 0), ViewerKeyOutcome::Redraw);
    EXPECT_EQ(s.tile, step.tile);
    EXPECT_NE(drawn_box(s).left, UINT32_MAX) << "the new tile is drawn";
  }
  // Both letter cases advance the palette by one, and the remainder covers the wrap back to 0.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(viewer_key_pressed(s, ToolKey::Other, i % 2 ? U'P' : U'p'), ViewerKeyOutcome::Redraw);
    EXPECT_EQ(s.palette, (VIEWER_HOME_PALETTE + i + 1) % VIEWER_PALETTE_COUNT);
  }
  // Moves the palette off its home value first, so that Home has something to reset.
  viewer_key_pressed(s, ToolKey::Other, U'p');
  EXPECT_EQ(viewer_key_pressed(s, ToolKey::Home, 0), ViewerKeyOutcome::Redraw);
  EXPECT_EQ(s.tile, VIEWER_HOME_TILE);
  EXPECT_EQ(s.palette, VIEWER_HOME_PALETTE);
  EXPECT_EQ(viewer_key_pressed(s, ToolKey::Other, U'q'), ViewerKeyOutcome::Ignored);
  EXPECT_EQ(viewer_key_pressed(s, ToolKey::Other, 0), ViewerKeyOutcome::Ignored);
  EXPECT_EQ(viewer_key_pressed(s, ToolKey::Escape, 0), ViewerKeyOutcome::End);
}

TEST(TileBrowser, PictureKeepsFourToThreeInAnyWindow) {
  ViewerState s = state_with_tiles({});
  // 251 does not divide the row width of 320, so neighbours differ across and down: the next row
  // is shifted by 69. Sampling the wrong pixel therefore shows.
  for (uint32_t i = 0; i < s.frame.size(); ++i) s.frame[i] = static_cast<uint8_t>(i % 251);
  s.palette = 2;
  // Window size, then the picture's corner and size. At 1920 x 1080 the height limits: 1080 * 4 /
  // 3 = 1440 wide, leaving bars of (1920 - 1440) / 2 = 240. At 800 x 1000 the width limits: 600
  // high with bars of 200. At 321 x 1 the width rounds down to 1.
  struct Case {
    uint32_t w, h, x, y, pw, ph;
  } cases[] = {
      {1920, 1080, 240, 0, 1440, 1080},
      {960, 720, 0, 0, 960, 720},
      {800, 1000, 0, 200, 800, 600},
      {321, 1, 160, 0, 1, 1},
  };
  for (const Case& c : cases) {
    compose_viewer_picture(s, c.w, c.h);
    ASSERT_EQ(s.surface_width, c.w);
    ASSERT_EQ(s.surface_height, c.h);
    ASSERT_EQ(s.surface.size(), size_t(c.w) * c.h);
    auto at = [&](uint32_t x, uint32_t y) { return s.surface[size_t(y) * c.w + x]; };
    // Nearest neighbour, rounded down, through lookup palette 1 (browser palette 2).
    auto expected = [&](uint32_t ox, uint32_t oy) {
      // For the 1440 x 1080 picture, offset (480, 540) reads frame column 106, cut from 106.67,
      // and row 100.
      uint8_t p = frame_at(s, ox * 320 / c.pw, oy * 200 / c.ph);
      return 0x000100u * p + 2;
    };
    for (auto [ox, oy] : {std::pair{0u, 0u}, {c.pw - 1, c.ph - 1}, {c.pw / 3, c.ph / 2}})
      EXPECT_EQ(at(c.x + ox, c.y + oy), expected(ox, oy)) << c.w << "x" << c.h << " at " << ox << "," << oy;
    // The guards skip bars that do not exist and keep the unsigned subtraction from wrapping.
    if (c.x > 0) EXPECT_EQ(at(c.x - 1, c.h / 2), 0u) << "left bar";
    if (c.x + c.pw < c.w) EXPECT_EQ(at(c.x + c.pw, c.h / 2), 0u) << "right bar";
    if (c.y > 0) EXPECT_EQ(at(c.w / 2, c.y - 1), 0u) << "top bar";
    if (c.y + c.ph < c.h) EXPECT_EQ(at(c.w / 2, c.y + c.ph), 0u) << "bottom bar";
  }
}

TEST(TileBrowser, TitleAndSummaryLines) {
  ViewerState s = state_with_tiles({{2493, patterned(12, 34)}, {9, patterned(5, 0)}, {10, patterned(0, 5)}});
  s.palette = 5;
  EXPECT_EQ(viewer_title(s), "Tolmarian tile browser \u2014 tile 2493 (12x34) palette 5 [arrows, Home, P]");
  s.archive_path = "some/TOLMAR.GRP";
  // The repeated name counts again: the summary gives 3 files, not 2 distinct names.
  s.archive = archive_of({{"A", {}}, {"B", {1}}, {"A", {2}}});
  s.palette_dat.shade_count = 30;
  // Tiles whose width is not 0, the 5 x 0 one among them.
  EXPECT_EQ(viewer_summary_line(s), "some/TOLMAR.GRP: 3 files, 30 shade tables, 2 tiles");
}

TEST(TileBrowser, DumpArguments) {
  // No request means the arguments must be refused. Tiles run from 0 to 6143 and palettes from 0
  // to 5, with 0 when left out. Numbers are plain digits without a sign or exponent, the first
  // --dump wins, and arguments after the palette are ignored.
  struct Case {
    std::vector<std::string> args;
    std::optional<DumpRequest> request;
  } cases[] = {
      {{"tolmar", "--tiles", "--dump", "12", "out.bmp"}, DumpRequest{12, "out.bmp", 0}},
      {{"tolmar", "a.grp", "--dump", "6143", "x", "5", "more"}, DumpRequest{6143, "x", 5}},
      {{"tolmar", "--dump", "0", "x", "0", "--dump", "1", "y"}, DumpRequest{0, "x", 0}},
      {{"tolmar", "--dump", "6144", "x"}, std::nullopt},
      {{"tolmar", "--dump", "1", "x", "6"}, std::nullopt},
      {{"tolmar", "--dump", "-1", "x"}, std::nullopt},
      {{"tolmar", "--dump", "+1", "x"}, std::nullopt},
      {{"tolmar", "--dump", "1e3", "x"}, std::nullopt},
      {{"tolmar", "--dump", "99999999999999999999999", "x"}, std::nullopt},
      {{"tolmar", "--dump", "1", "x", "two"}, std::nullopt},
      {{"tolmar", "--dump", "1"}, std::nullopt},
      {{"tolmar", "--dump", "1", ""}, std::nullopt},
      {{"tolmar", "--dump"}, std::nullopt},
  };
  for (const Case& c : cases) {
    Result<DumpRequest> got = parse_dump_arguments(c.args);
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    // Has to be an ASSERT: past this point a parsed result implies an expected one, so the
    // dereferences of c.request below are valid.
    ASSERT_EQ(got.ok(), c.request.has_value()) << line << (got.ok() ? "" : got.error().text);
    if (!got) {
      EXPECT_FALSE(got.error().text.empty());
      continue;
    }
    EXPECT_EQ(got.value().tile, c.request->tile) << line;
    EXPECT_EQ(got.value().output, c.request->output) << line;
    EXPECT_EQ(got.value().palette, c.request->palette) << line;
  }
}

TEST(TileBrowser, DumpBitmapIsTheFrameBottomUpInBlueGreenRed) {
  ViewerState s = state_with_tiles({});
  s.frame[0] = 3;                              // top left
  s.frame[199 * 320 + 319] = 4;                // bottom right
  std::vector<uint8_t> bmp = viewer_frame_bmp(s, 0);
  // 54 header bytes plus 320 * 200 * 3 pixel bytes. A row is 960 bytes, already a multiple of 4,
  // so the format needs no row padding.
  ASSERT_EQ(bmp.size(), 192054u);
  // Pairs of byte offset and 32-bit value. The two 16-bit fields at 26 and 28 are read separately
  // below.
  const uint32_t fields[][2] = {{2, 192054}, {6, 0}, {10, 54}, {14, 40}, {18, 320}, {22, 200},
                                {30, 0},     {34, 192000}, {38, 2835}, {42, 2835}, {46, 0}, {50, 0}};
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  for (auto [offset, value] : fields) EXPECT_EQ(read_u32le(&bmp[offset]), value) << "offset " << offset;
  EXPECT_EQ(read_u16le(&bmp[26]), 1);
  EXPECT_EQ(read_u16le(&bmp[28]), 24);
  // Undoes the file layout: row 0 of the frame is the last row stored, and the blue, green, red
  // bytes are put back together as 0xRRGGBB.
  auto pixel = [&](uint32_t x, uint32_t y) {
    const uint8_t* p = &bmp[54 + (199 - y) * 960 + 3 * x];
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  };
  EXPECT_EQ(pixel(0, 0), 0x030007u);
  EXPECT_EQ(pixel(319, 199), 0x040007u);
  EXPECT_EQ(pixel(1, 0), 0x000007u);
  EXPECT_EQ(viewer_frame_bmp(s, 4)[54 + 199 * 960 + 1], 3) << "palette 4 is lookup palette 3: green = index";
}

// Candidates are created from the lowest priority to the highest, so each new one must take over
// from the last: the folder copy, the one in the working directory, the environment variable, then
// the named argument.
TEST(TileBrowser, ArchiveSearchOrder) {
  testsupport::TempDir dir;
  testsupport::ScopedCwd cwd(dir.path());
  std::filesystem::create_directories("GRP Files");
  std::filesystem::create_directories("folder.grp");
  testsupport::write_text("named.grp", "x");
  testsupport::write_text("env.grp", "x");
  // Removes a value inherited from the environment, which would otherwise decide the first
  // searches.
  unsetenv("TOLMAR_GRP");
  EXPECT_EQ(find_viewer_archive({"tolmar", "--tiles"}), std::nullopt);
  testsupport::write_text("GRP Files/TOLMAR.GRP", "x");
  EXPECT_EQ(find_viewer_archive({"tolmar", "--tiles"}), "GRP Files/TOLMAR.GRP");
  testsupport::write_text("TOLMAR.GRP", "x");
  EXPECT_EQ(find_viewer_archive({"tolmar", "--tiles"}), "TOLMAR.GRP");
  setenv("TOLMAR_GRP", "env.grp", 1);
  EXPECT_EQ(find_viewer_archive({"tolmar", "--tiles"}), "env.grp");
  EXPECT_EQ(find_viewer_archive({"tolmar", "named.grp", "--tiles"}), "named.grp");
  // A folder is no archive; an environment value that is not UTF-8 is skipped.
  EXPECT_EQ(find_viewer_archive({"tolmar", "folder.grp", "--tiles"}), "env.grp");
  setenv("TOLMAR_GRP", "env\xff.grp", 1);
  // The file exists under that exact name, so the fallback to TOLMAR.GRP comes from the name's
  // encoding and not from a missing file.
  testsupport::write_text("env\xff.grp", "x");
  EXPECT_EQ(find_viewer_archive({"tolmar"}), "TOLMAR.GRP");
  // The variable belongs to the whole process, so it is cleared before later tests run.
  unsetenv("TOLMAR_GRP");
  EXPECT_EQ(viewer_grp_candidates(), (std::vector<std::string>{"TOLMAR.GRP", "../GRP Files/TOLMAR.GRP", "GRP Files/TOLMAR.GRP"}));
}
