// The statistics panel of the real program: TOLMAR_HUD shows it from the
// start, and the screenshots hold its lines in the 8x8 font at the top right,
// read back glyph by glyph. The program runs in a network namespace of its
// own: the launcher behind the panel looks for games and routers.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <regex>

#include "overlay/hud.h"
#include "overlay/net_stats.h"
#include "process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr size_t SHOT_WIDTH = 640;
constexpr size_t SHOT_HEIGHT = 400;
const std::string LSAN = std::string("suppressions=") + TOLMAR_SOURCE_DIR + "/tests/e2e/lsan.supp";

// Rows of 0xRRGGBB from a bottom-up 24-bit bitmap; empty while it is being
// written or when it has another size.
std::vector<uint32_t> read_shot(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t at) { return uint32_t(data[at]) | data[at + 1] << 8 | data[at + 2] << 16 | uint32_t(data[at + 3]) << 24; };
  if (data.size() < 54 || u32(18) != SHOT_WIDTH || u32(22) != SHOT_HEIGHT) return {};
  size_t offset = u32(10), stride = (SHOT_WIDTH * 3 + 3) & ~size_t{3};
  if (data.size() < offset + stride * SHOT_HEIGHT) return {};
  std::vector<uint32_t> pixels(SHOT_WIDTH * SHOT_HEIGHT);
  for (size_t y = 0; y < SHOT_HEIGHT; ++y)
    for (size_t x = 0; x < SHOT_WIDTH; ++x) {
      size_t at = offset + (SHOT_HEIGHT - 1 - y) * stride + 3 * x;
      pixels[y * SHOT_WIDTH + x] = uint32_t(data[at + 2]) << 16 | data[at + 1] << 8 | data[at];
    }
  return pixels;
}

using Mask = std::array<bool, 64>;

// The 8x8 font's pixels of every printable character.
const std::vector<std::pair<char, Mask>>& glyphs() {
  static const std::vector<std::pair<char, Mask>> made = [] {
    std::vector<std::pair<char, Mask>> out;
    for (char c = 32; c < 127; ++c) {
      std::vector<uint32_t> cell(64, 0);
      tolmar::draw_text_8x8({cell.data(), cell.size(), 8, 8}, 0, 0, std::string(1, c), 1, 1);
      Mask mask{};
      for (size_t i = 0; i < 64; ++i) mask[i] = cell[i] == 1;
      out.emplace_back(c, mask);
    }
    return out;
  }();
  return made;
}

// The characters from (x, y) on whose pixels are drawn in one of the
// colours; '?' for a cell that is no glyph.
std::string read_text(const std::vector<uint32_t>& shot, size_t x, size_t y, size_t count,
                      const std::vector<uint32_t>& colours) {
  std::string text;
  for (size_t i = 0; i < count && x + 8 * i + 8 <= SHOT_WIDTH; ++i) {
    Mask mask{};
    for (size_t r = 0; r < 8; ++r)
      for (size_t c = 0; c < 8; ++c) {
        uint32_t p = shot[(y + r) * SHOT_WIDTH + x + 8 * i + c];
        mask[r * 8 + c] = std::find(colours.begin(), colours.end(), p) != colours.end();
      }
    char found = '?';
    for (const auto& [c, glyph] : glyphs())
      if (glyph == mask) found = c;
    text += found;
  }
  return text;
}

struct Panel {
  std::string frames;
  std::string last;
};

// The panel's first and last lines in a shot: the text starts 4 pixels
// right of the panel's edge, which depends on its widest line.
std::optional<Panel> find_panel(const std::vector<uint32_t>& shot) {
  const std::vector<uint32_t> frame_colours = {tolmar::STATS_GREEN, tolmar::STATS_YELLOW, tolmar::STATS_RED};
  for (size_t chars = 17; chars <= 32; ++chars) {
    size_t x = SHOT_WIDTH - (8 * chars + 12) + 4;
    std::string frames = read_text(shot, x, 7, 23, frame_colours);
    if (!frames.starts_with("FPS ")) continue;
    for (size_t k = 1; k < 4; ++k)
      if (std::string last = read_text(shot, x, 7 + 10 * k, 17, {tolmar::STATS_GREY}); last == "CTRL+I HIDES THIS")
        return Panel{frames, last};
  }
  return std::nullopt;
}

TEST(HudProgram, TheStatisticsPanelShowsTheFrameTimesOfTheRun) {
  testsupport::TempDir dir;
  std::string cwd = dir.file("cwd"), shots = dir.file("shots"), err = dir.file("stderr.txt");
  fs::create_directories(cwd);
  fs::create_directories(shots);
  fs::copy_file(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP", cwd + "/TOLMAR.GRP");
  e2e::Env env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"LSAN_OPTIONS", LSAN},
                  {"TOLMAR_HUD", "1"},          {"TOLMAR_SHOTS", shots},     {"TOLMAR_SHOT_MS", "250"},
                  {"TOLMAR_SHOT_SIZE", "640x400"}};
  e2e::Process program({"unshare", "-n", "sh", "-c", "ip link set lo up && exec \"$0\" \"$@\"", TOLMAR_PROGRAM,
                        "--launcher"},
                       env, e2e::Launch{err, -1, cwd, {"TOLMAR_DATA", "TOLMAR_AUTOKEYS", "DISPLAY", "WAYLAND_DISPLAY"}});
  std::optional<Panel> panel;
  bool shown = e2e::wait_until(
      [&] {
        std::optional<fs::path> newest;
        for (const auto& entry : fs::directory_iterator(shots))
          if (!newest || entry.path().filename() > newest->filename()) newest = entry.path();
        if (!newest) return false;
        std::vector<uint32_t> shot = read_shot(*newest);
        panel = shot.empty() ? std::nullopt : find_panel(shot);
        // The first picture comes before any frame time was noted.
        return panel && !panel->frames.starts_with("FPS    0");
      },
      90s);
  std::string log = dir.file("cwd/tolmar.log");
  ASSERT_TRUE(shown) << (panel ? panel->frames : "no panel") << "\n" << testsupport::read_text(log);
  std::smatch figures;
  ASSERT_TRUE(std::regex_match(panel->frames, figures, std::regex("FPS +([0-9]+)   WORST +([0-9]+) MS")))
      << panel->frames;
  // Frames were shown in the last second, some time apart.
  EXPECT_GT(std::stoi(figures[1]), 0) << panel->frames;
  EXPECT_GT(std::stoi(figures[2]), 0) << panel->frames;
  program.signal(SIGTERM);
  program.wait_exit(120s);
  EXPECT_NE(testsupport::read_text(log).find("hud: on"), std::string::npos);
}

}  // namespace
