// The presentation in the real program: the status bar under the view at a
// view size that leaves the view over the whole frame, in two frame sizes;
// the pistol in hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "game_run.h"
#include "key_feed.h"
#include "process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::files_in;

struct Shot {
  size_t width = 0, height = 0;
  std::vector<uint8_t> bytes;  // the bitmap's pixel rows, bottom row first, 3 bytes a pixel
  // The bytes of the picture's bottom `rows` rows.
  std::vector<uint8_t> bottom(size_t rows) const {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(rows * width * 3)};
  }
};

// The picture of a bitmap screenshot of the size; empty when it is not one.
Shot read_shot(const std::string& path, size_t width, size_t height) {
  Shot shot{width, height, {}};
  std::vector<uint8_t> bmp = testsupport::read_file(path);
  const size_t pixels = bmp.size() > 10 ? bmp[10] | bmp[11] << 8 : 0;
  if (bmp.size() == pixels + width * height * 3)
    shot.bytes.assign(bmp.begin() + static_cast<std::ptrdiff_t>(pixels), bmp.end());
  return shot;
}

// What a run presses and when its picture counts.
struct Play {
  std::vector<int> keys;     // held in turn once the level has settled
  std::string key_bindings;  // lines of the configuration's key section
  int settled_tick = 30;     // the shots that count come after this tick
  // How many times as fast as in play the game's clock runs: the level
  // settles sooner. A level whose creatures may come for the player (and
  // change the status bar) runs at the pace of play.
  int clock_rate = 4;
};

// The map's view in a frame of the size at the view size, as the program's
// last screenshot of a few shows it.
Shot screenshot(const testsupport::TempDir& dir, const std::string& name, const std::string& map, size_t width,
                size_t height, int view_size, const Play& play = {}) {
  const std::string data = dir.file(name), shots = dir.file(name + "-shots");
  fs::create_directories(data);
  fs::create_directories(shots);
  fs::create_symlink(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP", data + "/TOLMAR.GRP");
  testsupport::write_text(data + "/TOLMAR.CFG",
                          "[Screen Setup]\nScreenMode = 1\nScreenWidth = " + std::to_string(width) +
                              "\nScreenHeight = " + std::to_string(height) +
                              "\nScreenSize = " + std::to_string(view_size) + "\n" +
                              (play.key_bindings.empty() ? "" : "[KeyDefinitions]\n" + play.key_bindings));
  const std::string state = dir.file(name + "-state.log");
  e2e::KeyFeed keys(dir.file(name + "-keys"));
  e2e::Env env = e2e::joined(e2e::headless_env(), {{"TOLMAR_AUTOKEYS", ""},
                                                   {"TOLMAR_SHOTS", shots},
                                                   {"TOLMAR_SHOT_MS", "150"},
                                                   {"TOLMAR_STATELOG", state},
                                                   {"TOLMAR_CLOCK_RATE", std::to_string(play.clock_rate)}});
  e2e::Process program({TOLMAR_PROGRAM, "--data", data, "-map", map}, e2e::joined(env, keys.env()),
                       dir.file(name + "-log.txt"));
  // The shots that count come once the level has run a while: the
  // standing player's eye and the status bar have settled by then. An
  // empty picture when the level never got so far.
  if (!e2e::wait_for_ticks(state, static_cast<size_t>(play.settled_tick))) {
    ADD_FAILURE() << "the level never started";
    return Shot{width, height, {}};
  }
  if (!play.keys.empty()) {
    // Each key held long enough for a tick to sample it; what it started
    // has two seconds of the game to come to rest.
    for (int key : play.keys) {
      keys.hold(key, e2e::FRAMES_A_TICK_SEES);
      keys.wait_frames(2);
    }
    keys.note("keys played");
    const bool played = e2e::wait_until(
        [&] { return testsupport::read_text(data + "/tolmar.log").find("keyfeed: keys played") != std::string::npos; },
        60s);
    if (!played || !e2e::wait_for_ticks(state, e2e::tick_lines(testsupport::read_text(state)) + 60)) {
      ADD_FAILURE() << "the keys were never played";
      return Shot{width, height, {}};
    }
  }
  const size_t before = files_in(shots).size();
  if (!e2e::wait_until([&] { return files_in(shots).size() >= before + 2; }, 60s)) {
    ADD_FAILURE() << "no screenshots";
    return Shot{width, height, {}};
  }
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait_exit(60s), std::optional<int>(0));
  return read_shot(files_in(shots).back(), width, height);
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
    // Compared once the weapon in hand has stopped swaying.
    const Shot room = screenshot(dir, "room" + size, "TROOM", width, height, 5, {{}, "", 90});
    const Shot level = screenshot(dir, "level" + size, "LEVEL1", width, height, 5, {{}, "", 30, 1});
    const Shot no_bar = screenshot(dir, "nobar" + size, "TROOM", width, height, 3, {{}, "", 90});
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
// map key; a set-up file without key lines would leave it unbound), the
// game's clock four times as fast, its groups of keys fed one after another
// once the room has settled: the
// screenshot taken before the first group and one taken after each, or none
// when the room never settled or no shot came.
std::vector<std::string> keyed_room_shots(const testsupport::TempDir& dir, const std::vector<std::vector<int>>& groups) {
  const std::string data = dir.file("data"), shots = dir.file("shots"), state = dir.file("state.log");
  fs::create_directories(data);
  fs::create_directories(shots);
  fs::create_symlink(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP", data + "/TOLMAR.GRP");
  e2e::KeyFeed keys(dir.file("keys"));
  e2e::Env env = e2e::joined(e2e::headless_env(), {{"TOLMAR_AUTOKEYS", ""},
                                                   {"TOLMAR_SHOTS", shots},
                                                   {"TOLMAR_SHOT_MS", "250"},
                                                   {"TOLMAR_STATELOG", state},
                                                   {"TOLMAR_CLOCK_RATE", "4"}});
  e2e::Process program({TOLMAR_PROGRAM, "--data", data, "-map", "TROOM"}, e2e::joined(env, keys.env()),
                       dir.file("log.txt"));
  const std::string log = data + "/tolmar.log";
  // The newest screenshot once two more were taken: one wholly after the
  // moment this is called.
  auto next_shot = [&]() -> std::optional<std::string> {
    const size_t before = files_in(shots).size();
    if (!e2e::wait_until([&] { return files_in(shots).size() >= before + 2; }, 60s)) return std::nullopt;
    return files_in(shots).back();
  };
  // Settled: the pistol raised and at rest, three seconds into the level.
  std::vector<std::string> taken;
  bool settled = e2e::wait_for_ticks(state, 90);
  EXPECT_TRUE(settled) << "the level never played";
  std::optional<std::string> shot = settled ? next_shot() : std::nullopt;
  for (size_t g = 0; shot && g <= groups.size(); ++g) {
    taken.push_back(*shot);
    if (g == groups.size()) break;
    // Each key held for ten frames, long enough for a tick to sample it
    // (the map key is a game function), as a person's would be; the note
    // says when the group has been played.
    for (int key : groups[g]) {
      keys.hold(key, e2e::FRAMES_A_TICK_SEES);
      keys.wait_frames(3);
    }
    const std::string note = "group " + std::to_string(g) + " played";
    keys.note(note);
    const bool played =
        e2e::wait_until([&] { return testsupport::read_text(log).find("keyfeed: " + note) != std::string::npos; }, 60s);
    EXPECT_TRUE(played) << note;
    shot = played ? next_shot() : std::nullopt;
  }
  EXPECT_EQ(taken.size(), groups.size() + 1) << "no screenshots after the keys";
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait_exit(60s), std::optional<int>(0));
  if (taken.size() != groups.size() + 1) return {};
  return taken;
}

// The map key: once for the lines over the view, twice for the map alone.
// The lines are drawn in one colour at the same places in both modes; over
// the view the rest of the picture stays, alone the 3D view is gone.
TEST(PresentationProgram, TheMapKeyDrawsTheLinesOverTheViewThenAlone) {
  testsupport::TempDir dir;
  const size_t width = 640, height = 480, count = width * height;
  // Tab once, then once more.
  const std::vector<std::string> taken = keyed_room_shots(dir, {{0x0f}, {0x0f}});
  ASSERT_EQ(taken.size(), 3u);
  const Shot view = read_shot(taken[0], width, height);
  const Shot over = read_shot(taken[1], width, height);
  const Shot alone = read_shot(taken[2], width, height);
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
  // The menu, SAVE GAME, the list of slots; then the first slot's name.
  const std::vector<std::string> taken = keyed_room_shots(dir, {{0x01, 0x6a, 0x1c}, {0x1c}});
  ASSERT_EQ(taken.size(), 3u);
  const Shot game = read_shot(taken[0], width, height);
  const Shot listed = read_shot(taken[1], width, height);
  const Shot typing = read_shot(taken[2], width, height);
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

// The level starts with the pistol in hand; with the kick's key pressed the
// kick, which shows nothing at rest, takes its place. What differs between
// the two pictures is the pistol, in the lower middle of the view.
TEST(PresentationProgram, ThePistolIsInHandAtTheStart) {
  testsupport::TempDir dir;
  constexpr size_t W = 320, H = 200;
  const std::string kick_key = "Weapon_1 = \"1\" \"\"\n";
  const Shot pistol = screenshot(dir, "pistol", "TROOM", W, H, 3, {{}, kick_key, 90});
  const Shot kick = screenshot(dir, "kick", "TROOM", W, H, 3, {{0x02}, kick_key, 90});
  ASSERT_EQ(pistol.bytes.size(), W * H * 3);
  ASSERT_EQ(kick.bytes.size(), W * H * 3);
  size_t changed = 0, outside = 0;
  for (size_t row = 0; row < H; ++row) {
    const size_t y = H - 1 - row;  // the bitmap's rows run bottom up
    for (size_t x = 0; x < W; ++x) {
      const size_t at = (row * W + x) * 3;
      if (std::equal(&pistol.bytes[at], &pistol.bytes[at] + 3, &kick.bytes[at])) continue;
      ++changed;
      if (x < 140 || x > 290 || y < 90) ++outside;
    }
  }
  EXPECT_GT(changed, 300u);
  EXPECT_EQ(outside, 0u);
}

}  // namespace
