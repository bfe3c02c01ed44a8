// The real program with its window: screenshots on the dummy driver, and a
// fullscreen window on a virtual X display with a window manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "desktop.h"
#include "game_run.h"
#include "key_feed.h"
#include "process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::files_in;
using e2e::pixels_at;
using e2e::unique_colours;
using testsupport::run_command;

namespace {

using e2e::LSAN;

// A data folder holding the sample archive and, when given, a configuration.
std::string make_data_folder(const testsupport::TempDir& dir, const std::string& config) {
  std::string data = dir.file("data");
  fs::create_directories(data);
  fs::create_symlink(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP", data + "/TOLMAR.GRP");
  if (!config.empty()) testsupport::write_text(data + "/TOLMAR.CFG", config);
  return data;
}

// Runs the program on the dummy drivers until it has taken three
// screenshots into the folder after its state log shows the tick (a busy
// machine may take its first shots before the level's first frame), then
// ends it with a quit request (SDL turns the signal into one), which must end
// it cleanly. Unless told otherwise it starts the first level at once.
void run_until_three_shots(const testsupport::TempDir& dir, const std::string& data, const std::string& shots,
                           const std::string& interval_ms, const e2e::Env& more,
                           const std::vector<std::string>& args = {"/l1"}, int32_t from_tick = 1) {
  fs::create_directories(shots);
  std::string state = dir.file("state.log");
  // An empty key script skips the launcher: straight to the game's window.
  e2e::Env env = e2e::joined(e2e::headless_env(), {{"TOLMAR_AUTOKEYS", ""},
                                                   {"TOLMAR_SHOTS", shots},
                                                   {"TOLMAR_SHOT_MS", interval_ms},
                                                   {"TOLMAR_STATELOG", state}});
  env.insert(env.end(), more.begin(), more.end());
  std::vector<std::string> argv{TOLMAR_PROGRAM, "--data", data};
  argv.insert(argv.end(), args.begin(), args.end());
  e2e::Process program(argv, env, dir.file("log.txt"));
  const std::string tick = std::to_string(from_tick) + " ";
  auto ticked = [&] {
    std::string log = testsupport::read_text(state);
    return log.starts_with(tick) || log.find("\n" + tick) != std::string::npos;
  };
  ASSERT_TRUE(e2e::wait_until(ticked, 120s)) << "the level never started";
  size_t before = files_in(shots).size();
  ASSERT_TRUE(e2e::wait_until([&] { return files_in(shots).size() >= before + 3; }, 60s)) << "no screenshots";
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait_exit(120s), std::optional<int>(0)) << testsupport::read_text(data + "/tolmar.log");
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

TEST(WindowProgram, ScreenshotsOnTheDummyDriverAndExitOnQuit) {
  testsupport::TempDir dir;
  std::string data = make_data_folder(dir, "");
  std::string shots = dir.file("shots");
  run_until_three_shots(dir, data, shots, "200", {{"TOLMAR_SHOT_SIZE", "640x480"}});

  // Each shot is a 640 x 480 bitmap whose colours are 6-bit palette values
  // converted as (c x 255 + 31) / 63.
  std::set<uint32_t> converted;
  for (uint32_t c = 0; c < 64; ++c) converted.insert((c * 255 + 31) / 63);
  for (const std::string& shot : files_in(shots)) {
    EXPECT_EQ(fs::path(shot).filename().string().size(), std::string("shot_0000000.bmp").size()) << shot;
    EXPECT_EQ(fs::file_size(shot), 921654u) << shot;
    std::string size;
    run_command("identify -format '%w %h' '" + shot + "'", &size);
    EXPECT_EQ(size, "640 480") << shot;
  }
  std::set<uint32_t> colours = unique_colours(files_in(shots).back());
  EXPECT_GT(colours.size(), 16u) << "a picture, not a blank";
  for (uint32_t c : colours)
    for (int shift : {16, 8, 0}) EXPECT_TRUE(converted.count(c >> shift & 255)) << std::hex << c;
}

namespace {

// The program's screenshot of a map's first view in the configured
// 640 x 480 frame, beside the view tool's picture of the same view.
struct FirstView {
  std::vector<uint8_t> bmp, raw, pcx;
  std::vector<std::vector<uint8_t>> series;  // the last three shots, bmp the last
  // Whether the screenshot shows the picture's pixel there: bottom-up rows of
  // blue, green, red; 6-bit colours as (c x 255 + 31) / 63.
  bool same_at(size_t x, size_t y) const { return same_at(bmp, x, y); }
  bool same_at(const std::vector<uint8_t>& shot, size_t x, size_t y) const {
    const uint8_t* p = &shot[le32(shot, 10) + (479 - y) * 640 * 3 + 3 * x];
    const uint8_t* c = &pcx[pcx.size() - 768 + 3 * raw[y * 640 + x]];
    for (int k = 0; k < 3; ++k)
      if (p[2 - k] != ((c[k] >> 2) * 255 + 31) / 63) return false;
    return true;
  }
};

// The map's start as the program shows it ("-map NAME") in the whole frame
// (view size 0, nothing left for the status bar) and as the view tool draws
// it with the options. A level starts looking up at horizon 140; the shots
// come after its first second, by which the standing player has looked level
// again and lifted his eye 256 units above the map's start.
constexpr int32_t SETTLED_TICK = 30;

void take_first_view(const testsupport::TempDir& dir, const std::string& map, const std::string& tool_options,
                     FirstView& view, const std::string& interval_ms = "100") {
  // The full view with nothing over it: no status bar, crosshair or quotes.
  std::string data = make_data_folder(dir,
                                      "[Screen Setup]\nScreenMode = 1\nScreenWidth = 640\nScreenHeight = 480\n"
                                      "ScreenSize = 0\nMessages = 0\n[Misc]\nCrosshairs = 0\n");
  std::string shots = dir.file("shots");
  run_until_three_shots(dir, data, shots, interval_ms, {}, {"-map", map}, SETTLED_TICK);
  std::string picture = dir.file("picture");
  ASSERT_EQ(run_command(std::string(TOLMAR_VIEW_TOOL) + " --rise 256 " + tool_options + " '" + data + "/TOLMAR.GRP' " + map +
                        ".MAP 640x480 '" + picture + "'"),
            0);
  std::vector<std::string> taken = files_in(shots);
  view = {read_bytes(taken.back()), read_bytes(picture + ".raw"), read_bytes(picture + ".pcx"), {}};
  for (size_t i = taken.size() - 3; i < taken.size(); ++i) view.series.push_back(read_bytes(taken[i]));
  ASSERT_EQ(view.raw.size(), 640u * 480u);
  ASSERT_EQ(view.bmp.size(), 921654u);
  ASSERT_GT(view.pcx.size(), 768u);
}

}  // namespace

// A map named on the command line, where nothing moves: the game's frame is
// the view tool's picture of it.
TEST(WindowProgram, ScreenshotShowsTheRenderedMap) {
  testsupport::TempDir dir;
  FirstView view;
  // The configured 640 x 480 frame, the map's start, the sky a level gives a
  // sky picture of no layout of its own: eight places of its first piece at
  // half height.
  ASSERT_NO_FATAL_FAILURE(take_first_view(dir, "TSKY", "--sky-tiles 3 --one-piece-sky --sky-scale 32768", view));
  // The pistol in hand covers part of the lower middle; the rest is the tool's.
  auto in_hand = [](size_t x, size_t y) { return x >= 280 && x <= 580 && y >= 216; };
  int32_t different = 0, hand = 0;
  for (size_t y = 0; y < 480; ++y)
    for (size_t x = 0; x < 640; ++x) (in_hand(x, y) ? hand : different) += !view.same_at(x, y);
  EXPECT_EQ(different, 0);
  EXPECT_GT(hand, 1000) << "the pistol in hand";
}

// The first thing a player sees: the lamp ahead hangs from the ceiling, its
// pole running from high up down to the light, not floating under it. The
// sprites are what the screenshot holds beyond the view tool's picture
// without them. The first view looks level (row 240 of 480).
TEST(WindowProgram, FirstViewsLampHangsFromTheCeiling) {
  testsupport::TempDir dir;
  FirstView view;
  ASSERT_NO_FATAL_FAILURE(take_first_view(dir, "LEVEL1", "--opaque", view));
  auto sprite_at = [&](size_t x, size_t y) { return !view.same_at(x, y); };
  constexpr size_t horizon = 240;
  // The lamp stands straight ahead: its pole in the middle columns, from its
  // mount near the top of the view down without a gap to the light, above the
  // horizon.
  int32_t pole = 0;
  for (size_t x = 300; x < 340; ++x) {
    size_t top = 0;
    while (top < horizon && !sprite_at(x, top)) ++top;
    if (top >= 120) continue;
    size_t run = 0;
    while (top + run < horizon && sprite_at(x, top + run)) ++run;
    EXPECT_LT(top + run, horizon) << "column " << x;
    // The mount is short and wide; the pole with the light below it is long.
    if (run >= 60) ++pole;
  }
  EXPECT_GE(pole, 2) << "no lamp pole hangs high in the view";
}

// The first sample level as it starts: its hall with the map's sprites set
// up in it, and, while the player stands still, its creatures on the move
// (the mite reaches him some two seconds after the shots).
TEST(WindowProgram, TheFirstLevelsShotsShowItsHallAndItsCreaturesMoving) {
  testsupport::TempDir dir;
  FirstView view;
  ASSERT_NO_FATAL_FAILURE(take_first_view(dir, "E1L1", "--opaque", view, "200"));
  ASSERT_EQ(view.series.size(), 3u);
  // The hall's walls, floor and ceiling are the tool's; what differs are the
  // sprites in it.
  int32_t sprite_pixels = 0, hall_pixels = 0;
  for (size_t y = 0; y < 480; ++y)
    for (size_t x = 0; x < 640; ++x) {
      bool sprite = !view.same_at(view.series.front(), x, y);
      sprite_pixels += sprite;
      hall_pixels += !sprite;
    }
  EXPECT_GT(sprite_pixels, 100);
  EXPECT_GT(hall_pixels, 640 * 400);
  // Over the series the creatures move; the view itself stands still.
  int32_t changed = 0;
  for (size_t y = 0; y < 480; ++y)
    for (size_t x = 0; x < 640; ++x)
      for (const auto& shot : view.series) {
        if (view.same_at(shot, x, y) == view.same_at(view.series.front(), x, y)) continue;
        ++changed;
        break;
      }
  EXPECT_GT(changed, 20) << "nothing moved in the hall";
  EXPECT_LT(changed, 640 * 80);
}

TEST(WindowProgram, EscapeEndsTheProgramInOrder) {
  testsupport::TempDir dir;
  std::string data = make_data_folder(dir, "");
  std::string shots = dir.file("shots"), state = dir.file("state.log");
  fs::create_directories(shots);
  e2e::KeyFeed keys(dir.file("keys"));
  e2e::Process program({TOLMAR_PROGRAM, "--data", data, "/l1"},
                       e2e::joined(e2e::headless_env(), e2e::joined({{"TOLMAR_SHOTS", shots},
                                                                     {"TOLMAR_SHOT_MS", "100"},
                                                                     {"TOLMAR_STATELOG", state},
                                                                     {"TOLMAR_AUTOKEYS", ""}},
                                                                    keys.env())),
                       dir.file("log.txt"));
  // Escape once the view has been shown for a while, then Q and Y to quit.
  ASSERT_TRUE(e2e::wait_for_ticks(state, 30)) << testsupport::read_text(data + "/tolmar.log");
  for (int key : {0x01, 0x10, 0x15}) {
    keys.hold(key, e2e::FRAMES_A_TICK_SEES);
    keys.wait_frames(2);
  }
  EXPECT_EQ(program.wait_exit(120s), std::optional<int>(0)) << testsupport::read_text(data + "/tolmar.log");
  EXPECT_GE(files_in(shots).size(), 3u);
}

TEST(WindowProgram, FullscreenWindowOnARealDisplay) {
  testsupport::TempDir dir;
  std::optional<e2e::Process> xvfb;
  auto display = e2e::start_xvfb(xvfb);
  ASSERT_TRUE(display) << "Xvfb did not start";
  std::string x = "DISPLAY=" + *display + " ";
  e2e::Process wm({"openbox", "--sm-disable"}, {{"DISPLAY", *display}});
  ASSERT_TRUE(e2e::wait_until(
      [&] { return run_command(x + "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'") == 0; }, 120s))
      << "no window manager";

  std::string data = make_data_folder(dir, "[Screen Setup]\nFullscreen = 1\n");
  // Standard error is no terminal: the program's lines go to its log.
  std::string log = data + "/tolmar.log";
  e2e::Process program({TOLMAR_PROGRAM, "--data", data},
                       {{"TOLMAR_AUTOKEYS", ""}, {"DISPLAY", *display}, {"SDL_AUDIODRIVER", "dummy"}, {"LSAN_OPTIONS", LSAN}},
                       dir.file("stderr.txt"));
  ASSERT_TRUE(e2e::wait_until(
      [&] { return run_command(x + "xwininfo -root -tree | grep 'Brax Zolta 3D' | grep -q '1920x1080+0+0'") == 0; },
      120s))
      << "no fullscreen window: " << [&] {
           std::string tree;
           run_command(x + "xwininfo -root -tree | grep -i brax", &tree);
           return tree + testsupport::read_text(log);
         }();

  // The 320 x 200 frame fills a centred 1440 x 1080 picture; the 240-pixel
  // bars at the sides stay black.
  std::string shot = dir.file("root.png");
  std::vector<std::pair<int, int>> points = {{0, 0},       {0, 540},   {239, 540},  {1680, 540},
                                             {1919, 1079}, {240, 540}, {1679, 540}, {240, 0},
                                             {1679, 1079}, {960, 0},   {960, 1079}};
  std::vector<uint32_t> px;
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        run_command(x + "import -window root '" + shot + "'");
        px = pixels_at(shot, points);
        return px.size() == points.size() && px[5] != 0;
      },
      120s))
      << "the picture was never drawn";
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(px[i], 0u) << "bar at " << points[i].first << "," << points[i].second;
  for (size_t i = 5; i < points.size(); ++i)
    EXPECT_NE(px[i], 0u) << "picture at " << points[i].first << "," << points[i].second;

  // F1 shows the key sheet: logged, and its yellow header is on the screen.
  run_command(x + "xdotool key F1");
  EXPECT_TRUE(e2e::wait_until(
      [&] { return testsupport::read_text(log).find("] key sheet: on\n") != std::string::npos; }, 120s))
      << testsupport::read_text(log);
  EXPECT_TRUE(e2e::wait_until(
      [&] {
        run_command(x + "import -window root '" + shot + "'");
        return unique_colours(shot).count(0xF0D060) == 1;
      },
      120s));

  // Closing the window through the window manager ends the program with 0.
  run_command(x + "wmctrl -c 'Brax Zolta 3D'");
  EXPECT_EQ(program.wait_exit(120s), std::optional<int>(0)) << testsupport::read_text(log);
}
