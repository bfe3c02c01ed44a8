/*
 * Checks how setting a video mode lays out the frame memory and its row tables, and how the view
 * window, aspect, clearing and pattern fills build on that. Most tests set a mode first, because
 * the window is clamped to the frame and clearing does nothing without one. The results are engine
 * globals, which the tests read directly after each call. The last two tests cover the whole life
 * of the engine: start-up, a failed start without a palette, and shutdown.
 */
#include "engine/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/automap_bits.h"
#include "engine/engine_startup.h"
#include "engine/game_clock.h"
#include "engine/pixel_loops.h"
#include "engine/render_settings.h"
#include "engine/view_window.h"
#include "engine/voxels.h"
#include "engine_fixture.h"

using namespace tolmar;
using enginetest::EngineTest;

namespace {

// Counts calls of the game pump. Tests reset it just before the calls they measure, so pumping
// during a mode change does not count.
int pump_calls = 0;
void count_pump() { ++pump_calls; }

// The memory address is part of the state, so a reallocation is noticed even when the size stays
// the same.
struct FrameState {
  uint8_t option;
  int32_t width, height;
  uint8_t* memory;
};

FrameState frame_state() { return {video_option, frame_width, frame_height, frame_memory}; }

void expect_same(const FrameState& a, const FrameState& b) {
  EXPECT_EQ(a.option, b.option);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.memory, b.memory);
}

}  // namespace

TEST_F(EngineTest, VideoModeSetsTheFrameTablesAndWholeWindow) {
  ASSERT_EQ(set_video_mode(1, 640, 480), 0);
  EXPECT_EQ(video_mode_class, VIDEO_MODE_READY);
  EXPECT_EQ(frame_width, 640);
  EXPECT_EQ(frame_height, 480);
  EXPECT_EQ(frame_bytes_per_line, 640);
  EXPECT_EQ(frame_pitch, 640);
  EXPECT_EQ(frame_size, 640 * 480);
  EXPECT_EQ(frame_pixels, frame_memory);
  EXPECT_EQ(row_offset[0], 0);
  // The row table has one entry past the last row, which gives the end of the frame.
  EXPECT_EQ(row_offset[480], 480 * 640);
  // The row tables share the frame's memory block and must start behind the pixels. The first has
  // 4 entries per row, and its centre is 2 * 480 = 960.
  EXPECT_GE(reinterpret_cast<uint8_t*>(row_reciprocal) - frame_memory, 640 * 480);
  EXPECT_EQ(row_distance_scale - row_reciprocal, 4 * 480);
  EXPECT_EQ(row_table_centre, 960);
  // The block is addressed in bytes but holds 32-bit entries here, so the start of the table must
  // be aligned for them.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(row_reciprocal) % alignof(int32_t), 0u);
  EXPECT_EQ(view_x1, 0);
  EXPECT_EQ(view_y2, 479);
  EXPECT_EQ(view_width, 640);
  EXPECT_EQ(view_height, 480);
  EXPECT_EQ(aspect_yx, 78643);
  EXPECT_EQ(column_tables_width, -1);
  for (int32_t i = 0; i < 640 * 480; ++i) ASSERT_EQ(frame_pixels[i], 0) << i;

  // The same mode again changes nothing, not even the block.
  frame_pixels[5] = 9;
  FrameState before = frame_state();
  EXPECT_EQ(set_video_mode(1, 640, 480), 0);
  expect_same(frame_state(), before);
  EXPECT_EQ(frame_pixels[5], 9);
}

TEST_F(EngineTest, StereoOptionIsTwoPagesWithAWiderView) {
  // This option ignores the requested size and uses 320x200. The view is widened by 28 columns on
  // each side, 320 + 2 * 28 = 376, while the window itself stays 320 wide.
  ASSERT_EQ(set_video_mode(6, 640, 480), 0);
  EXPECT_EQ(frame_width, 320);
  EXPECT_EQ(frame_height, 200);
  EXPECT_GE(reinterpret_cast<uint8_t*>(row_reciprocal) - frame_memory, 2 * STEREO_PAGE_BYTES);
  EXPECT_EQ(view_x2 - view_x1 + 1, 320);
  EXPECT_EQ(view_width, 376);
  EXPECT_EQ(view_half_width, 188);
  EXPECT_EQ(view_range_factor, (376 << 16) / 320);
  EXPECT_EQ(applied_stereo_margin, 28);
  EXPECT_EQ(width_scale, 65536LL * 376 / 320);
  EXPECT_EQ(active_page, 0);

  ASSERT_EQ(set_video_mode(2, 1, 1), 0);
  EXPECT_EQ(frame_width, 320);
  EXPECT_EQ(frame_height, 200);
  // Leaving stereo must also drop the extra margin.
  EXPECT_EQ(view_width, 320);
}

TEST_F(EngineTest, RefusedModesKeepTheOldFrame) {
  ASSERT_EQ(set_video_mode(1, 400, 300), 0);
  struct Case {
    int32_t option, width, height;
  };
  // Covers unknown options, sizes of zero or less, and sizes one past the 1600x1200 limit in each
  // direction. The limit itself is accepted below, with the last table entries in use.
  const Case cases[] = {{0, 320, 200}, {3, 320, 200}, {7, 320, 200},   {1, 0, 200},    {1, 320, 0},
                        {1, -4, 10},   {1, 1601, 1200}, {1, 1600, 1201}, {1, 4000, 4000}};
  FrameState before = frame_state();
  for (const Case& c : cases) {
    EXPECT_EQ(set_video_mode(c.option, c.width, c.height), -1) << c.option << " " << c.width << "x" << c.height;
    expect_same(frame_state(), before);
  }
  EXPECT_EQ(set_video_mode(1, 1600, 1200), 0);
  EXPECT_EQ(row_offset[1200], 1200 * 1600);
  EXPECT_EQ(column_bottom_start[1599], 1200);
}

TEST_F(EngineTest, ViewWindowColumnLimitsAndClamping) {
  ASSERT_EQ(set_video_mode(2, 320, 200), 0);
  set_view_window(10, 20, 100, 120);
  for (int32_t c = 0; c < 320; ++c) {
    bool inside = c >= 10 && c <= 100;
    // A column outside the window gets top 1 and bottom 0, so it counts as closed. The bottom is
    // exclusive, hence 121 for the last row 120.
    ASSERT_EQ(column_top_start[c], inside ? 20 : 1) << c;
    ASSERT_EQ(column_bottom_start[c], inside ? 121 : 0) << c;
  }
  EXPECT_EQ(view_width, 91);
  EXPECT_EQ(view_height, 101);
  EXPECT_EQ(view_origin_offset, 10 + 20 * 320);
  EXPECT_EQ(view_x2_fixed, 101 << 12);
  // The inverse is 2^32 divided by the width, here 47197442. A width of zero gives the largest
  // positive value instead of a division by zero.
  EXPECT_EQ(view_width_inverse, static_cast<int32_t>((int64_t{1} << 32) / 91));

  set_view_window(-5, -7, 900, 900);
  EXPECT_EQ(view_x1, 0);
  EXPECT_EQ(view_y1, 0);
  EXPECT_EQ(view_x2, 319);
  EXPECT_EQ(view_y2, 199);

  // Inverted: an empty window, every column closed.
  set_view_window(50, 60, 40, 10);
  EXPECT_EQ(view_width, 0);
  EXPECT_EQ(view_height, 0);
  EXPECT_EQ(view_width_inverse, 0x7fffffff);
  for (int32_t c = 0; c < 320; ++c) ASSERT_LT(column_bottom_start[c], column_top_start[c]) << c;
}

TEST_F(EngineTest, AspectAndZeroDivisors) {
  ASSERT_EQ(set_video_mode(2, 320, 200), 0);
  set_view_aspect(65536 * 2, 78643);
  EXPECT_EQ(view_range_factor, 131072);
  // Both factors are 16.16 fixed point, so the inverse of 2.0 is 2^32 / 131072 = 32768, which is
  // 0.5.
  EXPECT_EQ(view_range_inverse, 32768);
  EXPECT_EQ(aspect_inverse, static_cast<int32_t>((int64_t{1} << 32) / 78643));
  EXPECT_EQ(width_scale, static_cast<int32_t>(78643LL * 320 / 320));
  set_view_aspect(65536, 0);
  EXPECT_EQ(aspect_inverse, 0x7fffffff);
  // Dividing by zero gives the limit with the dividend's sign; other quotients are truncated
  // towards zero.
  EXPECT_EQ(divide_or_limit(-5, 0), INT32_MIN);
  EXPECT_EQ(divide_or_limit(5, 0), INT32_MAX);
  EXPECT_EQ(divide_or_limit(-7, 2), -3);
}

TEST_F(EngineTest, ClearingHonoursItsColourOnlyOnceTheModeIsSet) {
  set_game_pump(count_pump);
  pump_calls = 0;
  // Without a mode there is no frame to clear, and the pump is not called either.
  clear_all_pages(5);
  clear_view_window(5);
  EXPECT_EQ(pump_calls, 0);

  ASSERT_EQ(set_video_mode(1, 64, 48), 0);
  pump_calls = 0;
  clear_all_pages(7);
  for (int32_t i = 0; i < 64 * 48; ++i) ASSERT_EQ(frame_pixels[i], 7) << i;
  set_view_window(4, 5, 9, 6);
  clear_view_window(3);
  // Each clear calls the pump once.
  EXPECT_EQ(pump_calls, 2);
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      bool inside = x >= 4 && x <= 9 && y >= 5 && y <= 6;
      ASSERT_EQ(read_frame_pixel(x, y), inside ? 3 : 7) << x << "," << y;
    }
  }

  ASSERT_EQ(set_video_mode(6, 320, 200), 0);
  clear_all_pages(9);
  // Stereo clears must reach both pages, the second starting STEREO_PAGE_BYTES after the first.
  for (int32_t i = 0; i < 64000; ++i) {
    ASSERT_EQ(frame_memory[i], 9);
    ASSERT_EQ(frame_memory[STEREO_PAGE_BYTES + i], 9);
  }
  set_view_window(0, 0, 1, 1);
  clear_view_window(4);
  // Byte 321 is row 1, column 1, the window's far corner; byte 2 lies just outside it and keeps
  // the old colour.
  EXPECT_EQ(frame_memory[321], 4);
  EXPECT_EQ(frame_memory[STEREO_PAGE_BYTES + 321], 4);
  EXPECT_EQ(frame_memory[2], 9);
}

TEST_F(EngineTest, PatternFillKeepsAlignmentRules) {
  alignas(16) uint8_t bytes[32];
  std::memset(bytes, 0xee, sizeof bytes);
  // From an odd address: the low byte, then the low 16 bits up to 4-byte
  // alignment, whole patterns, then the low 16 bits.
  fill_with_pattern(bytes + 1, 9, 0x44332211);
  const uint8_t want[] = {0xee, 0x11, 0x11, 0x22, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0xee};
  EXPECT_EQ(std::memcmp(bytes, want, sizeof want), 0);

  // The renderer's use: i16 columns filled with value * 65537.
  for (int32_t start = 0; start < 8; start += 2) {
    for (int32_t count = 0; count <= 9; ++count) {
      alignas(16) int16_t column[16];
      std::fill(std::begin(column), std::end(column), int16_t{-1});
      // Multiplying by 65537 puts the value in both 16-bit halves, so a fill that starts or ends
      // halfway through a pattern still writes whole entries. Starts of 2 and 6 and odd counts
      // test this.
      fill_with_pattern(column + start / 2, count * 2, 1234 * 65537);
      for (int32_t i = 0; i < 16; ++i) {
        bool filled = i >= start / 2 && i < start / 2 + count;
        ASSERT_EQ(column[i], filled ? 1234 : -1) << start << " " << count << " " << i;
      }
    }
  }
  fill_with_pattern(bytes, 0, 0);
  EXPECT_EQ(bytes[0], 0xee);
}

TEST_F(EngineTest, FramePixelsReadBackThroughTheRowTable) {
  // An odd width makes rows start at odd addresses; pixel (32, 6) is the last byte, 6 * 33 + 32 =
  // 230.
  ASSERT_EQ(set_video_mode(1, 33, 7), 0);
  put_frame_pixel(32, 6, 200);
  put_frame_pixel(0, 1, 17);
  EXPECT_EQ(read_frame_pixel(32, 6), 200);
  EXPECT_EQ(frame_pixels[6 * 33 + 32], 200);
  EXPECT_EQ(frame_pixels[33], 17);
}

TEST_F(EngineTest, StartUpSetsTheRendererDefaultsAndPointsTheLoopsAtThePalette) {
  add_sample_archive();
  // These values differ from the defaults on purpose, so the checks below fail if start-up does
  // not overwrite them.
  sky_kind = 0;
  distance_shading = 3;
  game_clock = 77;
  automap_walls_seen[3] = 0xff;
  map_seen_marking = 1;
  voxel_level_lock[7][2] = 1;
  ASSERT_EQ(start_engine(), 0);
  EXPECT_EQ(tables_loaded, 1);
  EXPECT_EQ(palette_loaded, 1);
  EXPECT_EQ(aspect_inverse, -1);
  EXPECT_EQ(sky_kind, 2);
  EXPECT_EQ(sky_y_scale, 65536);
  EXPECT_EQ(sky_distance_shading, 512);
  EXPECT_EQ(distance_shading, 512);
  EXPECT_EQ(reciprocal_small[0], 0);
  // Entry i holds 0xFFFFFF / i for 1 to 1023, so the last is 16400; entries 0 and 1024 hold 0.
  EXPECT_EQ(reciprocal_small[1], 0xFFFFFF);
  EXPECT_EQ(reciprocal_small[1023], 0xFFFFFF / 1023);
  EXPECT_EQ(reciprocal_small[1024], 0);
  EXPECT_EQ(voxel_level_lock[7][2], 200);
  EXPECT_EQ(voxel_levels[511][4], nullptr);
  EXPECT_EQ(game_clock, 0);
  EXPECT_EQ(automap_walls_seen[3], 0);
  EXPECT_EQ(map_seen_marking, 0);
  // The drawing loops keep their own pointers to the palette's tables, so they can be set only
  // once the palette is loaded.
  EXPECT_EQ(loop_translucency_table, translucency_table);
  EXPECT_EQ(opaque_span.shade_base, shade_tables[0]);
  EXPECT_EQ(span_parameters.shade_row, shade_tables[0]);
}

TEST_F(EngineTest, StartUpWithoutAPaletteFailsAndShutDownGivesEverythingBack) {
  // No archive has been added yet, so there is no palette to find. The failed start must leave the
  // loops without a table and allow a second try.
  EXPECT_EQ(start_engine(), -1);
  EXPECT_EQ(loop_translucency_table, nullptr);

  add_sample_archive();
  ASSERT_EQ(start_engine(), 0);
  ASSERT_EQ(load_art_files("tiles000.art"), 0);
  ASSERT_EQ(set_video_mode(2, 320, 200), 0);
  shutdown_engine();
  EXPECT_EQ(frame_memory, nullptr);
  EXPECT_EQ(frame_pixels, nullptr);
  EXPECT_EQ(video_mode_class, 0);
  EXPECT_EQ(translucency_table, nullptr);
  EXPECT_EQ(shade_tables[0], nullptr);
  EXPECT_EQ(art_cache_memory, nullptr);
  EXPECT_EQ(art_file_handle, -1);
  // The loops' copy of the pointer must go together with the table, or it would refer to freed
  // memory.
  EXPECT_EQ(loop_translucency_table, nullptr);
  // A mode can be set again afterwards.
  EXPECT_EQ(set_video_mode(2, 320, 200), 0);
}
