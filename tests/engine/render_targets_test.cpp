// Mirrors and views rendered into tiles: the reflected eye, the flip of the
// mirror's rectangle, the sample mirror against the view from the reflected
// eye, and a tile view against the same view drawn straight into the frame.
#include "engine/render_targets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/pixel_loops.h"
#include "engine/render_masked.h"
#include "engine/render_view.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "engine/world.h"
#include "engine_fixture.h"
#include "runtime/cache.h"
#include "scene.h"
#include "test_world.h"

using namespace tolmar;

namespace {

constexpr int16_t TILE_A = 6143;
constexpr int16_t TILE_B = 6142;

class RenderTargets : public enginetest::EngineTest {
 protected:
  void TearDown() override {
    while (tile_view_depth > 0) restore_view_from_tile();
    mirror_pending = 0;
    EngineTest::TearDown();
  }

  static std::vector<uint8_t> frame() {
    std::vector<uint8_t> f;
    for (int32_t y = 0; y < frame_height; ++y)
      f.insert(f.end(), frame_pixels + row_offset[y], frame_pixels + row_offset[y] + frame_width);
    return f;
  }
  static void fill_frame(uint8_t colour) {
    for (int32_t y = 0; y < frame_height; ++y) std::memset(frame_pixels + row_offset[y], colour, frame_width);
  }
  static std::vector<uint8_t> tile_bytes(int16_t tile) {
    return {tile_pixels[tile], tile_pixels[tile] + tile_width[tile] * tile_height[tile]};
  }
  // The frame filled with a pattern that no view draws in the same places.
  static void fill_frame_with_pattern() {
    for (int32_t y = 0; y < frame_height; ++y)
      for (int32_t x = 0; x < frame_width; ++x) frame_pixels[row_offset[y] + x] = static_cast<uint8_t>(x * 7 + y * 13);
  }
  // The view into the tile (rows x columns), the tile cleared first.
  static void render_in_tile(const viewscene::Eye& eye, int16_t tile, int32_t rows, int32_t columns) {
    ASSERT_NE(make_fixed_tile(tile, rows, columns), nullptr);
    std::memset(tile_pixels[tile], 0, static_cast<size_t>(rows) * columns);
    ASSERT_EQ(redirect_view_to_tile(tile, rows, columns), 0);
    EXPECT_EQ(view_width, columns);
    EXPECT_EQ(view_height, rows);
    viewscene::render(eye);
    restore_view_from_tile();
  }

  // The sample mirror room, its start, and its mirror wall (the one-way wall
  // with the mirror's picture).
  viewscene::Eye mirror_room(int16_t& wall) {
    auto eye = viewscene::load_map_start("TMIRROR.MAP");
    EXPECT_TRUE(eye.has_value());
    wall = -1;
    for (int32_t w = 0; w < wall_count_total; ++w)
      if ((walls[w].cstat & WALL_ONE_WAY) && walls[w].other_sector >= 0) wall = static_cast<int16_t>(w);
    EXPECT_GE(wall, 0);
    return eye.value_or(viewscene::Eye{});
  }
};

TEST_F(RenderTargets, TheEyeIsReflectedInTheWallsLine) {
  testworld::fill_engine_tables();
  testworld::clear_world();
  testworld::add_sector({{{0, 0}, {1024, 1024}, {0, 1024}}}, -8192, 0);
  testworld::add_sector({{{4096, 0}, {4096, 0}, {5000, 500}}}, -8192, 0);
  const struct {
    int16_t wall;
    int32_t x, y, angle;
    int32_t rx, ry, rangle;
  } cases[] = {
      {0, 1024, 0, 0, 0, 1024, 512},     // across the diagonal
      {0, 100, 300, 100, 300, 100, 412},
      {2, -300, 700, 0, 300, 700, 1024},  // across the y axis
  };
  for (const auto& c : cases) {
    mirror_pending = 0;
    int32_t rx = 0, ry = 0;
    int16_t ra = 0;
    reflect_view_in_wall(c.x, c.y, -4096, c.angle, 100, c.wall, 0, &rx, &ry, &ra);
    EXPECT_EQ(rx, c.rx) << c.wall << " " << c.x;
    EXPECT_EQ(ry, c.ry) << c.wall << " " << c.x;
    EXPECT_EQ(ra, c.rangle) << c.wall << " " << c.x;
    EXPECT_EQ(mirror_pending, 1);
  }
  // A wall of no length reflects nothing and arms nothing.
  mirror_pending = 0;
  int32_t rx = -7, ry = -7;
  int16_t ra = -7;
  reflect_view_in_wall(10, 10, 0, 0, 100, 3, 1, &rx, &ry, &ra);
  EXPECT_EQ(rx, -7);
  EXPECT_EQ(ry, -7);
  EXPECT_EQ(ra, -7);
  EXPECT_EQ(mirror_pending, 0);
}

TEST_F(RenderTargets, FinishMirrorFlipsTheRectangleAboutTheViewsCentre) {
  start_sample_engine(1, 320, 200);
  set_view_window(10, 5, 209, 104);  // 200 columns: W = 199
  const int32_t W = 199;
  auto paint = [] {
    for (int32_t y = 0; y < frame_height; ++y)
      for (int32_t x = 0; x < frame_width; ++x) frame_pixels[row_offset[y] + x] = static_cast<uint8_t>(x - 10);
  };
  const struct {
    int32_t x1, x2;
    int32_t first, last;  // destination columns, each taking min(W + 1 - c, source limit)
    int32_t limit;
  } cases[] = {
      {0, 50, W - 51, W, 51},      // at the left edge: not widened below 0
      {150, W, 0, W - 149, W},     // at the right edge: the leftmost column repeats
      {W, 0, 1, 0, 0},             // no portal in view: nothing flips
      {60, 100, W - 101, W - 59, 101},
  };
  for (const auto& c : cases) {
    paint();
    mirror_pending = 0;
    mirror_x1 = c.x1;
    mirror_x2 = c.x2;
    mirror_y1 = 3;
    mirror_y2 = 100;  // one past the view's last row: kept inside
    finish_mirror();
    for (int32_t y = 0; y < frame_height; ++y) {
      for (int32_t x = 0; x < frame_width; ++x) {
        const int32_t v = x - 10, vy = y - 5;
        const bool flipped = vy >= 3 && vy <= 99 && v >= c.first && v <= c.last;
        const uint8_t want = static_cast<uint8_t>(flipped ? std::min(W + 1 - v, c.limit) : v);
        ASSERT_EQ(frame_pixels[row_offset[y] + x], want) << c.x1 << " " << x << "," << y;
      }
    }
  }
  // A render that never reached the mirror leaves it pending: only cleared.
  paint();
  mirror_pending = 1;
  const std::vector<uint8_t> before = frame();
  finish_mirror();
  EXPECT_EQ(mirror_pending, 0);
  EXPECT_EQ(frame(), before);
}

TEST_F(RenderTargets, SampleMirrorShowsTheFlippedViewFromTheReflectedEye) {
  start_sample_engine(1, 320, 200);
  int16_t wall = -1;
  viewscene::Eye eye = mirror_room(wall);
  ASSERT_GE(wall, 0);
  ASSERT_EQ(walls[wall].x, walls[walls[wall].next_point].x);  // an upright wall: x = const
  const int32_t line = walls[wall].x;
  const int16_t behind = walls[wall].other_sector;
  for (int32_t angle : {0, 1900, 150}) {
    eye.angle = angle;
    int32_t rx = 0, ry = 0;
    int16_t ra = 0;
    reflect_view_in_wall(eye.x, eye.y, eye.z, eye.angle, 100, wall, behind, &rx, &ry, &ra);
    ASSERT_EQ(rx, 2 * line - eye.x);
    ASSERT_EQ(ry, eye.y);
    ASSERT_EQ(ra, (1024 - angle) & 2047);
    fill_frame(0);
    render_view(rx, ry, eye.z, ra, 100, static_cast<int16_t>(behind + VIEW_SECTOR_GIVEN));
    draw_masked_pass();
    const int32_t x1 = mirror_x1, x2 = mirror_x2, y1 = mirror_y1, y2 = std::min(mirror_y2, 199);
    ASSERT_LT(x1, x2) << angle;
    finish_mirror();
    const std::vector<uint8_t> mirrored = frame();
    // The world seen from the reflected eye with nothing closed.
    fill_frame(0);
    render_view(rx, ry, eye.z, ra, 100, static_cast<int16_t>(behind + VIEW_SECTOR_GIVEN));
    draw_masked_pass();
    const std::vector<uint8_t> direct = frame();
    int32_t asymmetric = 0;
    for (int32_t y = y1; y <= y2; ++y) {
      for (int32_t source = x1; source <= x2; ++source) {
        const int32_t c = 320 - source;
        if (c < 0 || c > 319) continue;
        ASSERT_EQ(mirrored[y * 320 + c], direct[y * 320 + source]) << angle << ": " << c << "," << y;
        asymmetric += direct[y * 320 + c] != direct[y * 320 + source];
      }
    }
    EXPECT_GT(asymmetric, 100) << angle;  // an unflipped copy would not pass
  }
}

TEST_F(RenderTargets, ViewInATileIsTheTransposedViewAtOneToOne) {
  start_sample_engine(1, 320, 240);  // not 1:1 on screen
  const int32_t screen_aspect = aspect_yx;
  ASSERT_NE(screen_aspect, 65536);
  auto eye = viewscene::load_map_start("TSPRITES.MAP");
  ASSERT_TRUE(eye.has_value());
  ASSERT_NE(make_fixed_tile(TILE_A, 100, 160), nullptr);
  uint8_t* frame_before = frame_pixels;
  ASSERT_EQ(redirect_view_to_tile(TILE_A, 100, 160), 0);
  EXPECT_EQ(tile_view_depth, 1);
  EXPECT_EQ(view_width, 160);
  EXPECT_EQ(view_height, 100);
  EXPECT_EQ(aspect_yx, 65536);
  EXPECT_EQ(view_range_factor, 65536);
  EXPECT_EQ(frame_pitch, 160);
  viewscene::render(*eye);
  restore_view_from_tile();
  EXPECT_EQ(tile_view_depth, 0);
  EXPECT_EQ(frame_pixels, frame_before);
  EXPECT_EQ(view_x2, 319);
  EXPECT_EQ(view_y2, 239);
  EXPECT_EQ(aspect_yx, screen_aspect);
  EXPECT_EQ(frame_pitch, frame_bytes_per_line);
  EXPECT_EQ(row_offset[239], 239 * frame_bytes_per_line);
  EXPECT_EQ(tile_width[TILE_A], 100);
  EXPECT_EQ(tile_height[TILE_A], 160);
  const std::vector<uint8_t> tile(tile_pixels[TILE_A], tile_pixels[TILE_A] + 16000);
  // The same view straight into a 160 x 100 window at 1:1.
  fill_frame(0);
  set_view_window(0, 0, 159, 99);
  set_view_aspect(65536, 65536);
  viewscene::render(*eye);
  // View pixel (x, y) is the tile's column y, row x.
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 160; ++x) ASSERT_EQ(tile[y * 160 + x], frame_pixels[row_offset[y] + x]) << x << "," << y;
  }
}

TEST_F(RenderTargets, NestedAndRefusedRedirectionsUnwindToTheRightView) {
  start_sample_engine(1, 320, 240);
  auto eye = viewscene::load_map_start("TSPRITES.MAP");
  ASSERT_TRUE(eye.has_value());
  ASSERT_NE(make_fixed_tile(TILE_A, 100, 160), nullptr);
  ASSERT_NE(make_fixed_tile(TILE_B, 40, 64), nullptr);
  ASSERT_EQ(redirect_view_to_tile(TILE_A, 100, 160), 0);
  viewscene::render(*eye);
  const std::vector<uint8_t> alone(tile_pixels[TILE_A], tile_pixels[TILE_A] + 16000);
  std::memset(tile_pixels[TILE_A], 0, 16000);

  // Refused: no pixels, more than the tile holds, more rows than a view may have.
  const int32_t width_before = view_width, offset_before = row_offset[1];
  uint8_t* pixels_before = frame_pixels;
  constexpr int16_t EMPTY_TILE = 6100;
  ASSERT_EQ(tile_pixels[EMPTY_TILE], nullptr);
  EXPECT_EQ(redirect_view_to_tile(EMPTY_TILE, 10, 10), -1);
  restore_view_from_tile();
  EXPECT_EQ(redirect_view_to_tile(TILE_B, 41, 64), -1);
  restore_view_from_tile();
  ASSERT_NE(make_fixed_tile(TILE_B, MAX_VIEW_ROWS + 1, 64), nullptr);
  EXPECT_EQ(redirect_view_to_tile(TILE_B, MAX_VIEW_ROWS + 1, 64), -1);
  restore_view_from_tile();
  EXPECT_EQ(view_width, width_before);
  EXPECT_EQ(row_offset[1], offset_before);
  EXPECT_EQ(frame_pixels, pixels_before);
  EXPECT_EQ(tile_view_depth, 1);

  // A nested view, then back into the outer tile.
  ASSERT_NE(make_fixed_tile(TILE_B, 40, 64), nullptr);
  ASSERT_EQ(redirect_view_to_tile(TILE_B, 40, 64), 0);
  EXPECT_EQ(view_width, 64);
  EXPECT_EQ(view_height, 40);
  viewscene::render(*eye);
  restore_view_from_tile();
  EXPECT_EQ(frame_pixels, tile_pixels[TILE_A]);
  EXPECT_EQ(view_width, 160);
  EXPECT_EQ(view_height, 100);
  EXPECT_EQ(frame_pitch, 160);
  EXPECT_EQ(row_offset[99], 99 * 160);
  viewscene::render(*eye);
  EXPECT_EQ(std::vector<uint8_t>(tile_pixels[TILE_A], tile_pixels[TILE_A] + 16000), alone);
  restore_view_from_tile();
  EXPECT_EQ(view_width, 320);
  EXPECT_EQ(frame_pitch, frame_bytes_per_line);
  restore_view_from_tile();  // none open: nothing
  EXPECT_EQ(tile_view_depth, 0);
  EXPECT_EQ(view_width, 320);
}

// A tile view does not depend on the screen's frame: one taller, wider, or
// both than a 320 x 200 frame gives the same bytes there as under a frame
// larger than it, equal to the same view drawn straight into a window of
// its size, and the small frame's pixels stay as they were.
TEST_F(RenderTargets, ATileViewLargerThanTheFrameIsTheSameUnderAnyFrame) {
  struct Case {
    const char* map;
    int32_t rows, columns;               // of the tile's view
    int32_t large_width, large_height;  // a frame holding it
  };
  const Case cases[] = {
      {"TSPRITES.MAP", 150, 480, 640, 480},   // wider than the small frame
      {"TSPRITES.MAP", 320, 320, 640, 480},   // taller
      {"TMIRROR.MAP", 320, 320, 640, 480},
      {"TSPRITES.MAP", 1000, 200, 640, 1024},  // rows far past the small frame's row tables
  };
  start_sample_engine(1, 320, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.map) + " " + std::to_string(c.rows) + "x" + std::to_string(c.columns));
    ASSERT_EQ(set_video_mode(1, 320, 200), 0);
    const auto eye = viewscene::load_map_start(c.map);
    ASSERT_TRUE(eye.has_value());
    fill_frame_with_pattern();
    const std::vector<uint8_t> screen = frame();
    render_in_tile(*eye, TILE_A, c.rows, c.columns);
    const std::vector<uint8_t> small = tile_bytes(TILE_A);
    EXPECT_EQ(frame(), screen);
    EXPECT_EQ(view_x2, 319);
    EXPECT_EQ(view_y2, 199);

    ASSERT_EQ(set_video_mode(1, c.large_width, c.large_height), 0);
    render_in_tile(*eye, TILE_A, c.rows, c.columns);
    ASSERT_EQ(tile_bytes(TILE_A), small);

    // The same view straight into a window of its size, at 1:1.
    set_view_window(0, 0, c.columns - 1, c.rows - 1);
    set_view_aspect(65536, 65536);
    viewscene::render(*eye);
    int32_t drawn = 0;
    for (int32_t y = 0; y < c.rows; ++y) {
      for (int32_t x = 0; x < c.columns; ++x) {
        const uint8_t p = frame_pixels[row_offset[y] + x];
        ASSERT_EQ(small[y * c.columns + x], p) << x << "," << y;
        drawn += p != 0;
      }
    }
    EXPECT_GT(drawn, c.rows * c.columns / 2);
  }
}

// Inside a tile view taller than the frame a smaller one opens and closes;
// the outer view comes back whole and renders the same bytes again, and the
// inner tile holds what it holds when rendered alone.
TEST_F(RenderTargets, ANestedTileViewInsideOneTallerThanTheFrameUnwinds) {
  start_sample_engine(1, 320, 200);
  const int32_t screen_aspect = aspect_yx;
  const auto eye = viewscene::load_map_start("TSPRITES.MAP");
  ASSERT_TRUE(eye.has_value());
  render_in_tile(*eye, TILE_B, 240, 100);
  const std::vector<uint8_t> inner_alone = tile_bytes(TILE_B);
  render_in_tile(*eye, TILE_A, 320, 320);
  const std::vector<uint8_t> outer_alone = tile_bytes(TILE_A);

  fill_frame_with_pattern();
  const std::vector<uint8_t> screen = frame();
  std::memset(tile_pixels[TILE_A], 0, 320 * 320);
  std::memset(tile_pixels[TILE_B], 0, 240 * 100);
  ASSERT_EQ(redirect_view_to_tile(TILE_A, 320, 320), 0);
  ASSERT_EQ(redirect_view_to_tile(TILE_B, 240, 100), 0);
  EXPECT_EQ(view_width, 100);
  EXPECT_EQ(view_height, 240);
  viewscene::render(*eye);
  // A window asked for inside the inner view is clamped to it.
  set_view_window(10, 20, 500, 500);
  EXPECT_EQ(view_x2, 99);
  EXPECT_EQ(view_y2, 239);
  EXPECT_EQ(view_origin_offset, 20 * 100 + 10);
  restore_view_from_tile();
  EXPECT_EQ(tile_bytes(TILE_B), inner_alone);
  EXPECT_EQ(frame_pixels, tile_pixels[TILE_A]);
  EXPECT_EQ(view_x2, 319);
  EXPECT_EQ(view_y2, 319);
  EXPECT_EQ(row_offset[320], 320 * 320);
  viewscene::render(*eye);
  restore_view_from_tile();
  EXPECT_EQ(tile_bytes(TILE_A), outer_alone);
  EXPECT_EQ(frame(), screen);
  EXPECT_EQ(view_x2, 319);
  EXPECT_EQ(view_y2, 199);
  EXPECT_EQ(aspect_yx, screen_aspect);
  EXPECT_EQ(row_offset[200], 200 * frame_bytes_per_line);
  // The screen's window is clamped to the frame again.
  set_view_window(0, 0, 999, 999);
  EXPECT_EQ(view_x2, 319);
  EXPECT_EQ(view_y2, 199);
}

// The pixels' own size bounds the view: a cache block's, even before the
// tile's size is recorded, else the size the tile records.
TEST_F(RenderTargets, TheViewMayFillTheTilesPixelBlock) {
  start_sample_engine(1, 320, 200);
  const auto eye = viewscene::load_map_start("TSPRITES.MAP");
  ASSERT_TRUE(eye.has_value());
  std::vector<uint8_t> outside(100 * 160, 0);  // pixels not from the cache
  struct Case {
    bool from_cache;
    int32_t block_bytes;                   // the cache block asked for
    int32_t recorded_width, recorded_height;
    int32_t rows, columns;                 // the view asked for
    bool taken;
  };
  const Case cases[] = {
      {true, 320 * 320, 0, 0, 320, 320, true},     // allocated, size not yet recorded
      {true, 320 * 320, 0, 0, 321, 320, false},
      {true, 320 * 320, 10, 10, 200, 400, true},   // a smaller recorded size does not bound it
      {true, 1000, 0, 0, 10, 100, true},           // 1000 bytes take a 1008-byte block
      {true, 1000, 0, 0, 12, 84, true},
      {true, 1000, 0, 0, 1, 1009, false},
      {false, 0, 100, 160, 100, 160, true},
      {false, 0, 100, 160, 101, 160, false},
      {false, 0, 0, 0, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from_cache) + " " + std::to_string(c.block_bytes) + " " + std::to_string(c.rows) +
                 "x" + std::to_string(c.columns));
    if (c.from_cache) {
      ASSERT_NE(make_fixed_tile(TILE_B, 1, 1), nullptr);  // drops an earlier block and locks the tile
      cache_remove_object(tile_pixels[TILE_B]);
      cache_allocate(&tile_pixels[TILE_B], static_cast<uint32_t>(c.block_bytes), &tile_lock[TILE_B]);
    } else {
      if (tile_pixels[TILE_B]) cache_remove_object(tile_pixels[TILE_B]);
      tile_pixels[TILE_B] = outside.data();
    }
    tile_width[TILE_B] = static_cast<int16_t>(c.recorded_width);
    tile_height[TILE_B] = static_cast<int16_t>(c.recorded_height);
    std::memset(tile_pixels[TILE_B], 0, static_cast<size_t>(c.rows) * c.columns * c.taken);
    EXPECT_EQ(redirect_view_to_tile(TILE_B, c.rows, c.columns), c.taken ? 0 : -1);
    EXPECT_EQ(tile_view_depth, 1);
    EXPECT_EQ(frame_pixels, c.taken ? tile_pixels[TILE_B] : frame_memory);
    EXPECT_EQ(view_width, c.taken ? c.columns : 320);
    EXPECT_EQ(view_height, c.taken ? c.rows : 200);
    if (c.taken) viewscene::render(*eye);
    restore_view_from_tile();
    EXPECT_EQ(tile_view_depth, 0);
    EXPECT_EQ(frame_pixels, frame_memory);
    if (c.taken) {
      EXPECT_EQ(tile_width[TILE_B], c.rows);
      EXPECT_EQ(tile_height[TILE_B], c.columns);
    }
  }
  tile_pixels[TILE_B] = nullptr;
}

}  // namespace
