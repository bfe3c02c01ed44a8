// The presentation in the real program: the status bar under the view at a
// view size that leaves the view over the whole frame, in two frame sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string LSAN = std::string("suppressions=") + TOLMAR_SOURCE_DIR + "/tests/e2e/lsan.supp";

std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Shot {
  size_t width = 0, height = 0;
  std::vector<uint8_t> bytes;  // the bitmap's pixel rows, bottom row first, 3 bytes a pixel
  // The bytes of the picture's bottom `rows` rows.
  std::vector<uint8_t> bottom(size_t rows) const {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(rows * width * 3)};
  }
};

// The map's view in a frame of the size at the view size, as the program's
// last screenshot of a few shows it.
Shot screenshot(const testsupport::TempDir& dir, const std::string& name, const std::string& map, size_t width,
                size_t height, int view_size) {
  const std::string data = dir.file(name), shots = dir.file(name + "-shots");
  fs::create_directories(data);
  fs::create_directories(shots);
  fs::create_symlink(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP", data + "/TOLMAR.GRP");
  testsupport::write_text(data + "/TOLMAR.CFG",
                          "[Screen Setup]\nScreenMode = 1\nScreenWidth = " + std::to_string(width) +
                              "\nScreenHeight = " + std::to_string(height) +
                              "\nScreenSize = " + std::to_string(view_size) + "\n");
  const std::string state = dir.file(name + "-state.log");
  e2e::Env env = {{"TOLMAR_AUTOKEYS", ""},   {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"},
                  {"TOLMAR_SHOTS", shots},   {"TOLMAR_SHOT_MS", "150"},    {"TOLMAR_STATELOG", state},
                  {"LSAN_OPTIONS", LSAN}};
  e2e::Process program({TOLMAR_PROGRAM, "--data", data, "-map", map}, env, dir.file(name + "-log.txt"));
  // The shots that count come once the level has run its first second: the
  // standing player's eye and the status bar have settled by then.
  auto settled = [&] { return testsupport::read_text(state).find("\n30 ") != std::string::npos; };
  EXPECT_TRUE(e2e::wait_until(settled, 60s)) << "the level never started";
  const size_t before = files_in(shots).size();
  EXPECT_TRUE(e2e::wait_until([&] { return files_in(shots).size() >= before + 2; }, 30s)) << "no screenshots";
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
  Shot shot{width, height, {}};
  const std::vector<std::string> taken = files_in(shots);
  if (taken.empty()) return shot;
  std::vector<uint8_t> bmp = testsupport::read_file(taken.back());
  const size_t pixels = bmp.size() > 10 ? bmp[10] | bmp[11] << 8 : 0;
  if (bmp.size() == pixels + width * height * 3)
    shot.bytes.assign(bmp.begin() + static_cast<std::ptrdiff_t>(pixels), bmp.end());
  return shot;
}

TEST(PresentationProgram, TheStatusBarShowsUnderTheViewAtViewSizeFive) {
  testsupport::TempDir dir;
  for (auto [width, height] : {std::pair<size_t, size_t>{320, 200}, {640, 480}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const size_t bar_rows = height - height * 166 / 200;
    const std::string size = std::to_string(width);
    const Shot room = screenshot(dir, "room" + size, "TROOM", width, height, 5);
    const Shot level = screenshot(dir, "level" + size, "LEVEL1", width, height, 5);
    const Shot no_bar = screenshot(dir, "nobar" + size, "TROOM", width, height, 3);
    ASSERT_EQ(room.bytes.size(), width * height * 3);
    ASSERT_EQ(level.bytes.size(), width * height * 3);
    ASSERT_EQ(no_bar.bytes.size(), width * height * 3);
    // Two different views, one bar: the same health, armour and ammunition.
    EXPECT_NE(room.bytes, level.bytes);
    EXPECT_EQ(room.bottom(bar_rows), level.bottom(bar_rows));
    // Without the bar the view reaches the bottom.
    EXPECT_NE(room.bottom(bar_rows), no_bar.bottom(bar_rows));
    // Above the bar the two room pictures show the same view.
    EXPECT_TRUE(std::equal(room.bytes.begin() + static_cast<std::ptrdiff_t>(bar_rows * width * 3),
                           room.bytes.begin() + static_cast<std::ptrdiff_t>((height - 8) * width * 3),
                           no_bar.bytes.begin() + static_cast<std::ptrdiff_t>(bar_rows * width * 3)));
  }
}

}  // namespace
