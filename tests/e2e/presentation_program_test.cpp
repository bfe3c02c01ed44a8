// The presentation in the real program: the status bar under the view at a
// view size that leaves the view over the whole frame, in two frame sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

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

// The time a screenshot was taken, from its file name: milliseconds since
// the program started.
uint64_t shot_time(const std::string& path) {
  const std::string name = fs::path(path).stem().string();
  return name.size() > 5 ? std::stoull(name.substr(5)) : 0;
}

Shot read_shot(const std::string& path, size_t width, size_t height) {
  Shot shot{width, height, {}};
  std::vector<uint8_t> bmp = testsupport::read_file(path);
  const size_t pixels = bmp.size() > 10 ? bmp[10] | bmp[11] << 8 : 0;
  if (bmp.size() == pixels + width * height * 3)
    shot.bytes.assign(bmp.begin() + static_cast<std::ptrdiff_t>(pixels), bmp.end());
  return shot;
}

// The last shot taken before `ms`.
std::string last_shot_before(const std::vector<std::string>& shots, uint64_t ms) {
  std::string found;
  for (const std::string& s : shots)
    if (shot_time(s) < ms) found = s;
  return found;
}

// The time of the program's newest screenshot once the level has played
// its first second (state-log tick 30): when the level settled, on the
// program's clock. None when it never did.
std::optional<uint64_t> settled_at(const std::string& state, const std::string& shots) {
  std::optional<uint64_t> at;
  auto settled = [&] {
    if (testsupport::read_text(state).find("\n30 ") == std::string::npos) return false;
    const std::vector<std::string> taken = files_in(shots);
    if (!taken.empty()) at = shot_time(taken.back());
    return true;
  };
  if (!e2e::wait_until(settled, 90s)) return std::nullopt;
  return at;
}

uint32_t pixel(const Shot& s, size_t i) {
  return s.bytes[3 * i] | s.bytes[3 * i + 1] << 8 | static_cast<uint32_t>(s.bytes[3 * i + 2]) << 16;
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

// The sample room played at the default set-up (640 x 480, which binds the
// map key; a set-up file without key lines would leave it unbound) with a key
// script, until a screenshot later than `until` ms: its screenshots, oldest
// first, or none when the level settled later than `latest` ms (too late
// for the keys: the test is skipped then).
std::optional<std::vector<std::string>> keyed_room_shots(const testsupport::TempDir& dir, const std::string& keys,
                                                         uint64_t latest, uint64_t until) {
  const std::string data = dir.file("data"), shots = dir.file("shots"), state = dir.file("state.log");
  fs::create_directories(data);
  fs::create_directories(shots);
  fs::create_symlink(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP", data + "/TOLMAR.GRP");
  e2e::Env env = {{"TOLMAR_AUTOKEYS", keys},        {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"},
                  {"TOLMAR_SHOTS", shots},          {"TOLMAR_SHOT_MS", "250"},    {"TOLMAR_STATELOG", state},
                  {"LSAN_OPTIONS", LSAN}};
  e2e::Process program({TOLMAR_PROGRAM, "--data", data, "-map", "TROOM"}, env, dir.file("log.txt"));
  const std::optional<uint64_t> settled = settled_at(state, shots);
  auto done = [&] {
    const std::vector<std::string> taken = files_in(shots);
    return !taken.empty() && shot_time(taken.back()) > until;
  };
  EXPECT_TRUE(e2e::wait_until(done, 90s)) << "no screenshots after the last key";
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
  EXPECT_TRUE(settled) << "the level never played";
  if (!settled || *settled > latest) return std::nullopt;
  return files_in(shots);
}

// The map key: once for the lines over the view, twice for the map alone.
// The lines are drawn in one colour at the same places in both modes; over
// the view the rest of the picture stays, alone the 3D view is gone.
TEST(PresentationProgram, TheMapKeyDrawsTheLinesOverTheViewThenAlone) {
  testsupport::TempDir dir;
  const size_t width = 640, height = 480, count = width * height;
  // Keys at times by which the level has long been playing, held long
  // enough for a frame of a busy machine to see them, a few seconds apart.
  const auto shots = keyed_room_shots(dir, "9000:0f,9300:0f-,13000:0f,13300:0f-", 8500, 14500);
  if (!shots) GTEST_SKIP() << "the level settled too late for the keys";
  const std::vector<std::string>& taken = *shots;
  const Shot view = read_shot(last_shot_before(taken, 9000), width, height);
  const Shot over = read_shot(last_shot_before(taken, 13000), width, height);
  const Shot alone = read_shot(taken.back(), width, height);
  ASSERT_EQ(view.bytes.size(), count * 3);
  ASSERT_EQ(over.bytes.size(), count * 3);
  ASSERT_EQ(alone.bytes.size(), count * 3);
  // What the lines changed over the view, and the colour most of it has.
  std::map<uint32_t, size_t> changed_colours;
  size_t changed = 0;
  for (size_t i = 0; i < count; ++i) {
    if (pixel(view, i) == pixel(over, i)) continue;
    ++changed;
    ++changed_colours[pixel(over, i)];
  }
  ASSERT_GT(changed, 400u) << "the lines over the view";
  EXPECT_LT(changed, count / 4) << "the view stays under the lines";
  auto line = std::max_element(changed_colours.begin(), changed_colours.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_GT(line->second * 2, changed) << "the lines are one colour";
  // Alone, the same lines at the same places, and the view gone.
  size_t lines_kept = 0, view_gone = 0;
  for (size_t i = 0; i < count; ++i) {
    if (pixel(view, i) != pixel(over, i) && pixel(over, i) == line->first) lines_kept += pixel(alone, i) == line->first;
    view_gone += pixel(alone, i) != pixel(view, i);
  }
  EXPECT_GT(lines_kept * 10, line->second * 9) << "the lines move between the modes";
  EXPECT_GT(view_gone * 2, count) << "the 3D view still shows";
}

// Saving takes a picture of the game: the save page shows it in its frame
// while the chosen slot's name is typed, made of the colours of the view it
// was taken from; before, the empty slot's frame holds no picture.
TEST(PresentationProgram, TheSavePageShowsAPictureOfTheGame) {
  testsupport::TempDir dir;
  const size_t width = 640, height = 480;
  // The menu, SAVE GAME, the list of slots; later the first slot's name.
  const auto shots = keyed_room_shots(dir, "8000:01,8600:6a,9200:1c,11400:1c", 7500, 12400);
  if (!shots) GTEST_SKIP() << "the level settled too late for the keys";
  const std::vector<std::string>& taken = *shots;
  const Shot game = read_shot(last_shot_before(taken, 8000), width, height);
  const Shot listed = read_shot(last_shot_before(taken, 11400), width, height);
  const Shot typing = read_shot(taken.back(), width, height);
  ASSERT_EQ(game.bytes.size(), width * height * 3);
  ASSERT_EQ(listed.bytes.size(), width * height * 3);
  ASSERT_EQ(typing.bytes.size(), width * height * 3);
  std::set<uint32_t> view_colours;
  for (size_t i = 0; i < width * height; ++i) view_colours.insert(pixel(game, i));
  // How much of the picture's frame (160 x 100 around (101, 97) of a
  // 320 x 200 screen) is in the view's colours.
  auto share_of_view = [&](const Shot& page) {
    size_t from_view = 0, all = 0;
    for (size_t y = height * 55 / 200; y < height * 140 / 200; ++y)
      for (size_t x = width * 30 / 320; x < width * 172 / 320; ++x) {
        from_view += view_colours.count(pixel(page, (height - 1 - y) * width + x));
        ++all;
      }
    return static_cast<double>(from_view) / static_cast<double>(all);
  };
  EXPECT_LT(share_of_view(listed), 0.2) << "an empty slot shows a picture";
  EXPECT_GT(share_of_view(typing), 0.9) << "the picture is not of the view";
}
}  // namespace
