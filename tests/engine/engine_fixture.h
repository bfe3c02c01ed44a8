#pragma once
// Shared set-up of the engine tests: a fresh folder as the data folder, the
// group layer emptied after each test, and the engine's load flags cleared.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_seams.h"
#include "engine/engine_startup.h"
#include "engine/palette.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "runtime/grp.h"
#include "temp_dir.h"

namespace enginetest {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : cwd_(dir_.path()) {}

  void SetUp() override {
    tolmar::release_art_files();
    tolmar::release_palette_tables();
    tolmar::tables_loaded = 0;
    std::memset(tolmar::sine_by_angle, 0, sizeof tolmar::sine_by_angle);
    std::memset(tolmar::atan_table, 0, sizeof tolmar::atan_table);
    std::memset(tolmar::font_8x8, 0, sizeof tolmar::font_8x8);
    std::memset(tolmar::font_small, 0, sizeof tolmar::font_small);
    std::memset(tolmar::brightness_table, 0, sizeof tolmar::brightness_table);
    tolmar::video_option = 0;
    tolmar::video_mode_class = 0;
    tolmar::view_clock = 0;
    tolmar::tile_load_trace = 0;
  }

  void TearDown() override {
    tolmar::set_game_pump(nullptr);
    tolmar::release_frame();
    tolmar::video_option = 0;
    tolmar::release_art_files();
    tolmar::release_palette_tables();
    for (int h = 0; h < tolmar::MAX_GROUP_HANDLES; ++h) tolmar::group_close_file(h);
    tolmar::group_close_archives();
    tolmar::group_archive_count = 0;
  }

  void add_sample_archive() {
    ASSERT_GE(tolmar::group_add_archive(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP"), 0);
  }

  std::string file(const std::string& name) const { return dir_.file(name); }

  // The engine started on the sample data with its art, in a video mode, and
  // shade row 0 of set 0 made the identity so that pixels show texels.
  void start_sample_engine(int32_t option, int32_t width, int32_t height) {
    add_sample_archive();
    ASSERT_EQ(tolmar::start_engine(), 0);
    ASSERT_EQ(tolmar::load_art_files("tiles000.art"), 0);
    ASSERT_EQ(tolmar::set_video_mode(option, width, height), 0);
    for (int c = 0; c < 256; ++c) tolmar::shade_tables[0][c] = static_cast<uint8_t>(c);
  }

  testsupport::TempDir dir_;
  testsupport::ScopedCwd cwd_;
};

inline void put_u16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put_u32(std::vector<uint8_t>& out, int64_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace enginetest
