// The real program's tile browser ("--tiles") on archives written by an
// independent writer (write_art_archive.py): its summary line, dumped
// bitmaps read back by ImageMagick, its failures, and its window on a
// virtual X display driven by xdotool.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "desktop.h"
#include "process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::run_command;

namespace {

// Checks the browser against pixel values computed here instead of stored pictures: tile_pixel
// gives a palette index, colour turns it into a palette entry, and vga scales that to the 24-bit
// value compared with a dump or a screenshot. The command-line tests write an archive into a
// temporary folder, run the program there through run_browser and compare exit code, output and
// error text. The window tests build a BrowserWindow over the same kind of folder, send keys, and
// wait for the title or a pixel to change, since the program answers in its own time.
const std::string LSAN = std::string("suppressions=") + TOLMAR_SOURCE_DIR + "/tests/e2e/lsan.supp";

uint32_t vga(uint32_t r, uint32_t g, uint32_t b) {
  // Widens a 6-bit level to 8 bits with rounding, so that 0 stays 0, 32 becomes 130 and 63 becomes
  // exactly 255. The integer rounding has to match the program's, because pixels are compared for
  // equality.
  auto s = [](uint32_t v) { return (v * 255 + 31) / 63; };
  return s(r) << 16 | s(g) << 8 | s(b);
}

// The writer's colour formulas: browser palette 0 is the palette file's,
// 1..5 the lookup palettes 0..4.
uint32_t colour(uint32_t palette, uint32_t c) {
  if (palette == 0) return vga(c % 64, (3 * c) % 64, 63 - c % 64);
  uint32_t k = palette - 1;
  // Entry 85 of browser palette 3 has k = 2 and the levels (85 + 27) % 64 = 48, 85 / 4 = 21 and
  // 10, which vga turns into 0xC25528.
  return vga((c + 9 * (k + 1)) % 64, (c / 4) % 64, (5 * k) % 64);
}

// The remainder keeps the index within 0 to 253. Tile 2493 at (32, 32) gives (224 + 416 + 2493) %
// 254 = 85.
uint32_t tile_pixel(uint32_t tile, uint32_t x, uint32_t y) { return (7 * x + 13 * y + tile) % 254; }

// The path is quoted for the shell but the options are not, so "without PALETTE.DAT" reaches the
// script as two arguments. A failed script is recorded with EXPECT, as ASSERT cannot be used in a
// function that returns a value; the path comes back either way.
std::string write_archive(const std::string& path, const std::string& options = "") {
  EXPECT_EQ(run_command("python3 '" TOLMAR_SOURCE_DIR "/tests/e2e/write_art_archive.py' '" + path + "' " + options), 0);
  return path;
}

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the program in `folder` with the arguments (already quoted) and the
// extra environment assignments; TOLMAR_GRP is left out unless given.
Outcome run_browser(const std::string& folder, const std::string& args, const std::string& env = "") {
  Outcome o;
  std::string err = folder + "/stderr.txt";
  // Changing into the folder first lets tests pass relative names, which then appear unchanged in
  // the program's messages. env removes variables before it applies assignments, so a TOLMAR_GRP
  // given in the extra environment still takes effect. Standard error goes through a file in the
  // folder, which must therefore exist, to keep it apart from standard output.
  o.code = run_command("cd '" + folder + "' && env -u TOLMAR_GRP SDL_VIDEODRIVER=dummy LSAN_OPTIONS='" + LSAN + "' " +
                           env + " '" TOLMAR_PROGRAM "' " + args + " 2>'" + err + "'",
                       &o.out);
  o.err = testsupport::read_text(err);
  return o;
}

std::string size_of(const std::string& picture) {
  std::string size;
  run_command("identify -format '%w %h' '" + picture + "'", &size);
  return size;
}

}  // namespace

TEST(TileBrowserProgram, ListPrintsTheSummaryLine) {
  testsupport::TempDir dir;
  std::string archive = write_archive(dir.file("art.grp"));
  Outcome o = run_browser(dir.path(), "'" + archive + "' --tiles --list");
  EXPECT_EQ(o.code, 0) << o.err;
  // Six members, two shade tables; tiles 0, 2, 3 (6 x 0), 10, 2493, 2494.
  EXPECT_EQ(o.out, archive + ": 6 files, 2 shade tables, 6 tiles\n");
  EXPECT_EQ(o.err, "");

  // The same archive found as TOLMAR_GRP, and in the fixed places.
  EXPECT_EQ(run_browser(dir.path(), "--tiles --list", "TOLMAR_GRP='" + archive + "'").out,
            archive + ": 6 files, 2 shade tables, 6 tiles\n");
  // The search is relative to the working folder, so the program runs inside "game" and its
  // summary line shows the relative path it found.
  fs::create_directories(dir.file("game/GRP Files"));
  fs::copy_file(archive, dir.file("game/GRP Files/TOLMAR.GRP"));
  EXPECT_EQ(run_browser(dir.file("game"), "--tiles --list").out,
            "GRP Files/TOLMAR.GRP: 6 files, 2 shade tables, 6 tiles\n");
}

TEST(TileBrowserProgram, DumpWritesTheTileAsABitmap) {
  testsupport::TempDir dir;
  std::string archive = write_archive(dir.file("art.grp"));
  // Tile 2 (5 x 3) through lookup palette 1; tile 10 (400 x 100) halved, through the palette file's.
  struct Case {
    std::string file, palette_arg;
    // The place and size of the drawn tile are in frame pixels after division by the factor, and
    // the tile is centred in 320 x 200 with halves rounded down: (320 - 5) / 2 = 157 and (200 - 3)
    // / 2 = 98 for tile 2. The 400 x 100 tile does not fit, so it is drawn as 200 x 50 from (60,
    // 75).
    uint32_t tile, palette, factor, left, top, width, height;
  } cases[] = {
      {"small.bmp", "2", 2, 2, 1, 157, 98, 5, 3},
      {"large.bmp", "", 10, 0, 2, 60, 75, 200, 50},
      {"home.bmp", "5", 2493, 5, 1, 128, 68, 64, 64},
  };
  for (const Case& c : cases) {
    std::string args = std::to_string(c.tile) + " " + c.file + " " + c.palette_arg;
    Outcome o = run_browser(dir.path(), "'" + archive + "' --tiles --dump " + args);
    ASSERT_EQ(o.code, 0) << args << ": " << o.err;
    std::string bmp = dir.file(c.file);
    // 320 x 200 pixels of three bytes are 192000, plus 54 bytes of bitmap headers.
    EXPECT_EQ(fs::file_size(bmp), 192054u) << bmp;
    EXPECT_EQ(size_of(bmp), "320 200") << bmp;
    // The area around the tile takes entry 0 of the palette in use, which need not be black:
    // palette 0 gives levels (0, 0, 63), a pure blue.
    uint32_t background = colour(c.palette, 0);
    // The order matters to the checks below: the first three points lie on the tile, the next two
    // just outside it, and the last is its pixel (1, 1). That last one is tested only at full
    // size, because in a halved picture the same spot shows tile pixel (2, 2).
    std::vector<std::pair<int, int>> points = {{int(c.left), int(c.top)},
                                               {int(c.left + c.width - 1), int(c.top + c.height - 1)},
                                               {int(c.left + c.width / 2), int(c.top + 2)},
                                               {int(c.left) - 1, int(c.top)},
                                               {int(c.left), int(c.top + c.height)},
                                               {int(c.left + 1), int(c.top + 1)}};
    std::vector<uint32_t> px = e2e::pixels_at(bmp, points);
    ASSERT_EQ(px.size(), points.size()) << bmp;
    for (size_t i = 0; i < 3; ++i) {
      // A halved picture keeps the first pixel of each 2 x 2 block: the lower right corner of tile
      // 10, at (199, 49) within the drawn tile, shows tile pixel (398, 98). The subtraction is
      // unsigned, so it holds only for points that are not left of or above the tile.
      uint32_t x = (points[i].first - c.left) * c.factor, y = (points[i].second - c.top) * c.factor;
      EXPECT_EQ(px[i], colour(c.palette, tile_pixel(c.tile, x, y))) << bmp << " point " << i;
    }
    EXPECT_EQ(px[3], background) << bmp << ": left of the tile";
    EXPECT_EQ(px[4], background) << bmp << ": below the tile";
    // Pixel (1, 1) is transparent where it is drawn.
    if (c.factor == 1) EXPECT_EQ(px[5], background) << bmp;
  }
}

TEST(TileBrowserProgram, FailuresEndWithAMessageAndExitCodeOne) {
  testsupport::TempDir dir;
  std::string good = write_archive(dir.file("good.grp"));
  std::string no_palette = write_archive(dir.file("nopal.grp"), "without PALETTE.DAT");
  std::string no_lookup = write_archive(dir.file("nolookup.grp"), "without LOOKUP.DAT");
  testsupport::write_text(dir.file("junk.grp"), "not an archive at all");
  fs::create_directories(dir.file("empty"));
  struct Case {
    std::string folder, args, message;
    // Mistakes in the dump arguments are found only after the archive has been read, so the
    // summary line is already on standard output when they are reported. A missing archive, one
    // that is not a GRP file or a missing palette stops the program before that line.
    bool summary;  // the summary line comes first
  } cases[] = {
      {dir.file("empty"), "--tiles",
       "TOLMAR.GRP not found (pass a path, set TOLMAR_GRP, or put it in ../GRP Files/)\n", false},
      {dir.path(), "junk.grp --tiles --list", "failed to read GRP: not a Orlendmagrav GRP file\n", false},
      {dir.path(), "nopal.grp --tiles --list", "PALETTE.DAT missing\n", false},
      {dir.path(), "nolookup.grp --tiles --dump 2 x.bmp", "LOOKUP.DAT missing\n", true},
      {dir.path(), "good.grp --tiles --dump 6144 x.bmp", "--dump: the tile number must be a number from 0 to 6143, not \"6144\"\n", true},
      {dir.path(), "good.grp --tiles --dump 2 x.bmp 6", "--dump: the palette number must be a number from 0 to 5, not \"6\"\n", true},
      {dir.path(), "good.grp --tiles --dump 2", "--dump needs a tile number and an output file\n", true},
      {dir.path(), "good.grp --tiles --dump 2 no/such/folder/x.bmp", "cannot write no/such/folder/x.bmp: No such file or directory\n", true},
  };
  for (const Case& c : cases) {
    Outcome o = run_browser(c.folder, c.args);
    EXPECT_EQ(o.code, 1) << c.args;
    EXPECT_EQ(o.err, c.message) << c.args;
    EXPECT_EQ(o.out.empty(), !c.summary) << c.args << ": " << o.out;
  }
  // The failing dumps name x.bmp in this folder, so none of them may leave a file behind.
  EXPECT_FALSE(fs::exists(dir.file("x.bmp")));
  // Without the lookup file a list still works.
  EXPECT_EQ(run_browser(dir.path(), "nolookup.grp --tiles --list").code, 0);
}

TEST(TileBrowserProgram, DamagedArtFileIsReportedAndTheRestRead) {
  testsupport::TempDir dir;
  std::string archive = write_archive(dir.file("art.grp"), "damaged");
  Outcome o = run_browser(dir.path(), "art.grp --tiles --list");
  EXPECT_EQ(o.code, 0);
  // One tile fewer than in the undamaged archive: tile 10 drops out, while the tiles of the other
  // art files still count. The damage is a warning, so the exit code stays 0.
  EXPECT_EQ(o.out, "art.grp: 6 files, 2 shade tables, 5 tiles\n");
  EXPECT_EQ(o.err, "tiles: TILES001.ART: ends inside the pixels of tile 10; the tiles after it are not read\n");
}

namespace {

// The browser's window on its own X display with a window manager.
class BrowserWindow {
 public:
  // Each stage needs the one before: the display, then a window manager that has announced itself,
  // then the program. The folder must already hold art.grp. If the display or the window manager
  // fails, the constructor returns early and program_ stays empty, so tests must assert ready()
  // before they call program().
  explicit BrowserWindow(const std::string& folder) {
    display_ = e2e::start_xvfb(xvfb_);
    if (!display_) return;
    wm_.emplace(std::vector<std::string>{"openbox", "--sm-disable"}, e2e::Env{{"DISPLAY", *display_}});
    if (!e2e::wait_until([&] { return x("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'") == 0; }, 120s))
      return;
    program_.emplace(std::vector<std::string>{TOLMAR_PROGRAM, "art.grp", "--tiles"},
                     e2e::Env{{"DISPLAY", *display_}, {"LSAN_OPTIONS", LSAN}},
                     e2e::Launch{folder + "/stderr.txt", -1, folder, {"TOLMAR_GRP"}});
    e2e::wait_until([&] { return !find_window().empty(); }, 60s);
  }
  bool ready() { return !window().empty(); }
  int x(const std::string& command, std::string* out = nullptr) {
    // The assignment in front reaches only the first command of a pipeline, which is enough for
    // commands such as xprop piped into grep.
    return run_command("DISPLAY=" + display_.value_or("") + " " + command, out);
  }
  std::string title() { return title_of_window(window()); }
  std::string title_of_window(const std::string& id) {
    std::string out;
    x("xprop -id " + id + " _NET_WM_NAME 2>/dev/null", &out);
    size_t quote = out.find('"');
    // xprop prints the property name, an equals sign and the title in quotes; the text between the
    // first and the last quote is kept. Without a quote the raw output is returned, which matches
    // no expected title, so waiting callers simply try again.
    return quote == std::string::npos ? out : out.substr(quote + 1, out.rfind('"') - quote - 1);
  }
  bool title_becomes(const std::string& wanted) {
    return e2e::wait_until([&] { return title() == wanted; }, 120s);
  }
  void key(const std::string& name) { x("xdotool key --window " + window() + " " + name); }
  // The -i option makes wmctrl take the window's number instead of a title. The close request goes
  // through the window manager, so the program can end in its own way.
  void close() { x("wmctrl -i -c " + window()); }
  // The window's inner area on the screen: left, top.
  std::pair<int, int> origin() {
    std::string out;
    x("xwininfo -id " + window(), &out);
    auto field = [&](const std::string& name) {
      size_t at = out.find(name);
      return at == std::string::npos ? -1 : std::stoi(out.substr(at + name.size()));
    };
    return {field("Absolute upper-left X:"), field("Absolute upper-left Y:")};
  }
  uint32_t screen_pixel(const std::string& shot, int x_in_window, int y_in_window) {
    // The capture covers the whole screen, so the window's position is looked up for each shot and
    // added to the point.
    auto [left, top] = origin();
    x("import -window root '" + shot + "'");
    std::vector<uint32_t> px = e2e::pixels_at(shot, {{left + x_in_window, top + y_in_window}});
    // A 24-bit colour cannot equal 0xFFFFFFFF, so a failed capture never passes for a match.
    return px.empty() ? 0xFFFFFFFF : px[0];
  }
  e2e::Process& program() { return *program_; }
  // What a failure report shows: every window of the program's class with its title.
  std::string windows() {
    std::string ids, listed;
    x("xdotool search --class tolmar 2>/dev/null", &ids);
    std::istringstream words(ids);
    for (std::string id; words >> id;) listed += id + " \"" + title_of_window(id) + "\"; ";
    return listed.empty() ? "no windows of the program" : listed;
  }

 private:
  // Looked up each time, by class and then by title (xdotool cannot read a
  // title beyond ASCII in the C locale): the window library may replace the
  // first window it opens with another, so for a moment there may be none.
  std::string window() {
    std::string id;
    e2e::wait_until([&] { return !(id = find_window()).empty(); }, 60s);
    return id;
  }
  std::string find_window() {
    std::string ids;
    x("xdotool search --class tolmar 2>/dev/null", &ids);
    std::istringstream words(ids);
    for (std::string id; words >> id;)
      if (title_of_window(id).starts_with("Tolmarian")) return id;
    return "";
  }

  // Members are destroyed in reverse order, so the program and the window manager go before the
  // display they are connected to.
  std::optional<e2e::Process> xvfb_;
  std::optional<std::string> display_;
  std::optional<e2e::Process> wm_;
  std::optional<e2e::Process> program_;
};

std::string title_of(uint32_t tile, const std::string& size, uint32_t palette) {
  return "Tolmarian tile browser \u2014 tile " + std::to_string(tile) + " (" + size + ") palette " +
         std::to_string(palette) + " [arrows, Home, P]";
}

}  // namespace

TEST(TileBrowserProgram, WindowStepsThroughTilesAndPalettes) {
  testsupport::TempDir dir;
  write_archive(dir.file("art.grp"));
  BrowserWindow window(dir.path());
  ASSERT_TRUE(window.ready()) << "no browser window: " << window.windows() << "; "
                              << testsupport::read_text(dir.file("stderr.txt"));
  EXPECT_TRUE(window.title_becomes(title_of(2493, "64x64", 3))) << window.windows();

  // The 960 x 720 window shows the frame three times as wide and 3.6 times
  // as tall: frame pixel (160, 100) is tile 2493's pixel (32, 32).
  std::string shot = dir.file("screen.png");
  // Tile 2493 starts at (128, 68) in the frame, hence its pixel (32, 32) at (160, 100). That frame
  // pixel begins at (480, 360) in the window, and one further in each direction stays inside its
  // enlarged block.
  EXPECT_TRUE(e2e::wait_until([&] { return window.screen_pixel(shot, 481, 361) == colour(3, tile_pixel(2493, 32, 32)); }, 120s))
      << std::hex << window.screen_pixel(shot, 481, 361);
  EXPECT_EQ(window.screen_pixel(shot, 5, 5), colour(3, 0)) << "the black frame around the tile";

  // The arrows visit only tiles that exist and wrap at both ends, from 2494 to 0 and back. The
  // empty 6 x 0 tile is not skipped. P runs from palette 5 on to 0, and Home restores palette 3
  // along with tile 2493.
  struct Step {
    std::string key;
    uint32_t tile;
    std::string size;
    uint32_t palette;
  } steps[] = {
      {"Right", 2494, "32x16", 3}, {"Right", 0, "64x64", 3},  {"Left", 2494, "32x16", 3},
      {"p", 2494, "32x16", 4},     {"P", 2494, "32x16", 5},   {"p", 2494, "32x16", 0},
      {"Home", 2493, "64x64", 3},  {"Left", 10, "400x100", 3}, {"Left", 3, "6x0", 3},
  };
  for (const Step& s : steps) {
    window.key(s.key);
    // Waiting for the title after each key keeps the steps in order, as each expected state builds
    // on the one before.
    EXPECT_TRUE(window.title_becomes(title_of(s.tile, s.size, s.palette))) << s.key << ": " << window.title();
  }
  // From tile 3 the two presses lead over tile 10 back to 2493, whose pixels are known.
  window.key("Right");
  window.key("Right");
  ASSERT_TRUE(window.title_becomes(title_of(2493, "64x64", 3)));
  window.key("p");
  EXPECT_TRUE(e2e::wait_until([&] { return window.screen_pixel(shot, 481, 361) == colour(4, tile_pixel(2493, 32, 32)); }, 120s));

  // Closing the window ends the program with 0.
  window.close();
  EXPECT_EQ(window.program().wait_exit(120s), std::optional<int>(0)) << testsupport::read_text(dir.file("stderr.txt"));
}

TEST(TileBrowserProgram, EscapeEndsTheWindow) {
  testsupport::TempDir dir;
  write_archive(dir.file("art.grp"));
  BrowserWindow window(dir.path());
  ASSERT_TRUE(window.ready()) << "no browser window: " << window.windows() << "; "
                              << testsupport::read_text(dir.file("stderr.txt"));
  ASSERT_TRUE(window.title_becomes(title_of(2493, "64x64", 3)))
      << window.windows() << "; " << testsupport::read_text(dir.file("stderr.txt"));
  // The key goes to the window that shows the tile, not one the window
  // library is about to replace.
  std::string shot = dir.file("screen.png");
  EXPECT_TRUE(e2e::wait_until([&] { return window.screen_pixel(shot, 481, 361) == colour(3, tile_pixel(2493, 32, 32)); }, 120s));
  window.key("Escape");
  EXPECT_EQ(window.program().wait_exit(120s), std::optional<int>(0)) << testsupport::read_text(dir.file("stderr.txt"));
}
