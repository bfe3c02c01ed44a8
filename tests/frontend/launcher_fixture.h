#pragma once
// Launcher states for the tests: one with small made-up tiles whose every
// pixel says which tile and where it came from, and one loaded from the
// sample archive; and the check that a drawing stands in a frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "frontend/launcher.h"
#include "frontend/menu_text.h"
#include "temp_dir.h"

namespace launcherfixture {

using tolmar::ArtTile;
using tolmar::LauncherFrame;
using tolmar::LauncherState;

// Shade s maps pixel p to p + s (so shades can be told apart); remap 2 adds
// 100 first; every tile is absent unless `tile` puts it there.
inline std::unique_ptr<LauncherState> made_up_state() {
  auto state = std::make_unique<LauncherState>();
  state->launcher_tiles.resize(tolmar::MAX_ART_TILES);
  state->shade_count = 3;
  for (uint32_t s = 0; s < 3; ++s)
    for (uint32_t p = 0; p < 256; ++p) state->palette_shade_tables.push_back(static_cast<uint8_t>(p + s));
  tolmar::PaletteRemap remap{};
  for (uint32_t p = 0; p < 256; ++p) remap[p] = static_cast<uint8_t>(p + 100);
  state->palette_remaps[2] = remap;
  state->start_instant = tolmar::LauncherClock::now();
  return state;
}

// A solid tile of one pixel value (255 draws nothing).
inline void tile(LauncherState& state, int32_t number, uint32_t width, uint32_t height, uint8_t value,
                 int32_t anim = 0) {
  ArtTile& t = state.launcher_tiles[static_cast<size_t>(number)];
  t.width = width;
  t.height = height;
  t.anim = anim;
  t.pixels.assign(size_t(width) * height, value);
}

inline uint8_t at(const LauncherFrame& frame, int32_t x, int32_t y) {
  return frame[static_cast<size_t>(y * tolmar::LAUNCHER_FRAME_WIDTH + x)];
}

// The columns of row y that hold `value`, as a text of their numbers
// ("3-8" for a run), so that expectations read like positions.
inline std::string columns_of(const LauncherFrame& frame, int32_t y, uint8_t value) {
  std::string out;
  int32_t x = 0;
  while (x < tolmar::LAUNCHER_FRAME_WIDTH) {
    if (at(frame, x, y) != value) {
      ++x;
      continue;
    }
    int32_t start = x;
    while (x < tolmar::LAUNCHER_FRAME_WIDTH && at(frame, x, y) == value) ++x;
    if (!out.empty()) out += ",";
    out += std::to_string(start) + (x - 1 > start ? "-" + std::to_string(x - 1) : "");
  }
  return out;
}

// The state the launcher loads from a folder holding the sample archive
// (the test's current folder becomes that folder while it lives).
class SampleFolder {
 public:
  explicit SampleFolder(const std::string& archive_name = "TOLMAR.GRP") : cwd_(link(dir_, archive_name)) {}
  const testsupport::TempDir& dir() const { return dir_; }

 private:
  static std::string link(const testsupport::TempDir& dir, const std::string& name) {
    EXPECT_EQ(symlink(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP", dir.file(name).c_str()), 0);
    return dir.path();
  }
  testsupport::TempDir dir_;
  testsupport::ScopedCwd cwd_;
};

// True when everything `draw` paints onto an empty frame stands the same in
// `frame` (and it paints something).
inline ::testing::AssertionResult shows(const LauncherFrame& frame, const LauncherState& state,
                                        const std::function<void(LauncherFrame&)>& draw) {
  LauncherFrame zeros = tolmar::blank_launcher_frame();
  LauncherFrame ones(tolmar::LAUNCHER_FRAME_BYTES, 1);
  draw(zeros);
  draw(ones);
  size_t painted = 0;
  for (size_t i = 0; i < zeros.size(); ++i) {
    if (zeros[i] == 0 && ones[i] == 1) continue;
    ++painted;
    if (frame[i] != zeros[i])
      return ::testing::AssertionFailure() << "differs at " << i % 320 << "," << i / 320 << ": "
                                           << int(frame[i]) << " instead of " << int(zeros[i]);
  }
  if (painted == 0) return ::testing::AssertionFailure() << "the drawing paints nothing";
  return ::testing::AssertionSuccess();
}

// The rectangle (inclusive) of the pixels `draw` paints onto an empty frame;
// x0 > x1 when it paints nothing.
struct PaintedBox {
  int32_t x0 = tolmar::LAUNCHER_FRAME_WIDTH, y0 = tolmar::LAUNCHER_FRAME_HEIGHT, x1 = -1, y1 = -1;
};
inline PaintedBox painted_box(const std::function<void(LauncherFrame&)>& draw) {
  LauncherFrame zeros = tolmar::blank_launcher_frame();
  LauncherFrame ones(tolmar::LAUNCHER_FRAME_BYTES, 1);
  draw(zeros);
  draw(ones);
  PaintedBox box;
  for (size_t i = 0; i < zeros.size(); ++i) {
    if (zeros[i] == 0 && ones[i] == 1) continue;
    auto x = static_cast<int32_t>(i % tolmar::LAUNCHER_FRAME_WIDTH), y = static_cast<int32_t>(i / tolmar::LAUNCHER_FRAME_WIDTH);
    box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
  }
  return box;
}

}  // namespace launcherfixture
