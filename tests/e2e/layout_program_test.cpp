// Where the status bar and the menu pages draw, in the real program at the
// smallest and a large frame, read back from the program's own F12 screenshots
// (8-bit PCX files) by an outside reader: nothing of the bar's numbers lies on
// the bar outside its windows, nothing of a page outside the menu panel's
// plate, and the save picture fills its frame's inside and no more.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game_run.h"
#include "key_feed.h"
#include "sample_layout.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;
namespace layout = sampledata::layout;

constexpr int ESCAPE = 0x01, ENTER = 0x1c, UP = 0x5a, DOWN = 0x6a, F12 = 0x58;
constexpr int STATUS_BAR_PICTURE = 2462, MENU_PANEL_PICTURE = 2456;
constexpr int STATUS_BAR_SHADE = 4, MENU_PANEL_SHADE = 16;
// The save's picture: one red that neither the panel nor the frame shows.
constexpr uint8_t PICTURE_COLOUR = 40;

void put_u16(std::vector<uint8_t>& out, size_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// One row of a saved game: records of `size` bytes, each after the first
// stored as its difference from the one before, in one block kept as it is.
void put_row(std::vector<uint8_t>& out, const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> bytes;
  for (size_t r = 0; r < records.size(); ++r)
    for (size_t b = 0; b < records[r].size(); ++b)
      bytes.push_back(static_cast<uint8_t>(records[r][b] - (r ? records[r - 1][b] : 0)));
  put_u16(out, bytes.size() + 4);
  put_u16(out, bytes.size());
  put_u16(out, 0);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void put_i32_row(std::vector<uint8_t>& out, int32_t v) {
  put_row(out, {{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                 static_cast<uint8_t>(v >> 24)}});
}

// The start of a saved game, all the load and save pages read of a slot:
// version, players, name, episode, level, skill and the picture.
std::vector<uint8_t> save_header(const std::string& name) {
  std::vector<uint8_t> out;
  put_i32_row(out, 116);
  put_i32_row(out, 1);
  std::vector<uint8_t> text(name.begin(), name.end());
  text.resize(19, 0);
  put_row(out, {text});
  for (int32_t v : {0, 0, 1}) put_i32_row(out, v);
  put_row(out, std::vector<std::vector<uint8_t>>(100, std::vector<uint8_t>(160, PICTURE_COLOUR)));
  return out;
}

std::string box(const layout::Box& b) {
  return std::to_string(b.x0) + "," + std::to_string(b.y0) + "," + std::to_string(b.x1) + "," + std::to_string(b.y1);
}

layout::Box grown(const layout::Box& b, int by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }

// The screen but the box, as four boxes.
std::vector<layout::Box> outside(const layout::Box& b) {
  return {{0, 0, 319, b.y0 - 1}, {0, b.y1 + 1, 319, 199}, {0, b.y0, b.x0 - 1, b.y1}, {b.x1 + 1, b.y0, 319, b.y1}};
}

std::string placed(int picture, int x, int y, int shade) {
  return std::to_string(picture) + "@" + std::to_string(x) + ":" + std::to_string(y) + ":" + std::to_string(shade);
}

// A finished screenshot: its palette, which comes last, is in place.
bool pcx_written(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size < 128 + 769) return false;
  const std::vector<uint8_t> bytes = testsupport::read_file(path);
  return bytes.size() == size && bytes[size - 769] == 12;
}

class LayoutProgram : public testing::TestWithParam<std::pair<int, int>> {
 protected:
  // Presses F12 after the keys and waits for the screenshot it writes. Each
  // key is held for a few frames: the program lets go of each itself once
  // it has acted on it.
  std::string screenshot(e2e::KeyFeed& keys, const std::vector<int>& before) {
    for (int key : before) {
      keys.hold(key, 3);
      keys.wait_frames(2);
    }
    keys.wait_frames(4);  // a page opened by the last key is drawn whole
    keys.hold(F12, 3);
    char name[16];
    std::snprintf(name, sizeof name, "brax%04d.pcx", shots_++);
    const std::string path = run_->data + "/" + name;
    EXPECT_TRUE(e2e::wait_until([&] { return pcx_written(path); }, 120s)) << name << "\n" << run_->log();
    return path;
  }

  // The outside reader's verdict on the checks: empty when all hold.
  std::string faults(const std::string& pcx, const std::vector<std::string>& checks) {
    std::string command = "python3 " + std::string(TOLMAR_SOURCE_DIR) + "/tests/e2e/layout_check.py " +
                          std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP " + pcx;
    for (const std::string& c : checks) command += " '" + c + "'";
    std::string out;
    const int status = testsupport::run_command(command + " 2>&1", &out);
    return status == 0 ? std::string() : out + " (" + command + ")";
  }

  std::optional<e2e::GameRun> run_;
  int shots_ = 0;
};

TEST_P(LayoutProgram, TheBarAndThePagesStayInsideTheirPanels) {
  const auto [width, height] = GetParam();
  testsupport::TempDir dir;
  run_.emplace(dir.path() + "/data");
  testsupport::write_text(run_->data + "/TOLMAR.CFG", "[Screen Setup]\nScreenMode = 1\nScreenWidth = " +
                                                          std::to_string(width) + "\nScreenHeight = " +
                                                          std::to_string(height) + "\nScreenSize = 5\n");
  testsupport::write_file(run_->data + "/game0.sav", save_header("FIRST"));
  e2e::KeyFeed keys(dir.file("keys"));
  const std::string state = dir.file("state.log");
  e2e::Env env = keys.env();
  env.push_back({"TOLMAR_STATELOG", state});
  run_->start({e2e::FIRST_LEVEL, "/m"}, env);
  ASSERT_TRUE(e2e::wait_until([&] { return testsupport::read_text(state).find("\n30 ") != std::string::npos; }, 120s))
      << run_->log();

  const std::string bar = screenshot(keys, {});
  // The menu, its fourth row: OPTIONS.
  const std::string options = screenshot(keys, {ESCAPE, DOWN, DOWN, DOWN, ENTER});
  // Back to the menu on OPTIONS; two rows up, SAVE GAME: the list, on the saved slot.
  const std::string save = screenshot(keys, {ESCAPE, UP, UP, ENTER});
  // Out of the menus; the menu on SAVE GAME, LOAD GAME, the saved slot: the question.
  const std::string question = screenshot(keys, {ESCAPE, ESCAPE, DOWN, ENTER, ENTER});
  run_->program->signal(SIGTERM);
  EXPECT_EQ(run_->program->wait_exit(60s), std::optional<int>(0));

  std::vector<std::string> bar_check = {"bare:" + placed(STATUS_BAR_PICTURE, 0, layout::STATUS_BAR_TOP,
                                                         STATUS_BAR_SHADE)};
  for (const layout::Box& field : layout::BAR_FIELDS) bar_check[0] += ":" + box(field);
  // And the bar's windows, where the numbers may be drawn, are plain windows
  // of the picture: all that is drawn stays inside what shows as a window.
  const std::string bar_picture = placed(STATUS_BAR_PICTURE, 0, layout::STATUS_BAR_TOP, STATUS_BAR_SHADE);
  for (const layout::Box& field : {layout::BAR_HEALTH, layout::BAR_ARMOR, layout::BAR_AMMO, layout::BAR_ITEM})
    bar_check.push_back("plain:" + bar_picture + ":" + box(field));
  std::string weapons = "plain:" + bar_picture + ":" + box(layout::BAR_WEAPONS);
  for (int x : layout::WEAPON_COLUMN_RULES)
    weapons += ":" + box({x, layout::WEAPON_RULE_TOP, x, layout::WEAPON_RULE_BOTTOM});
  bar_check.push_back(weapons);
  EXPECT_EQ(faults(bar, bar_check), "");

  const std::string panel =
      "bare:" + placed(MENU_PANEL_PICTURE, 0, 0, MENU_PANEL_SHADE) + ":" + box(layout::MENU_PLATE);
  EXPECT_EQ(faults(options, {panel}), "");
  EXPECT_EQ(faults(question, {panel}), "");

  // On the save page the slot's picture fills its frame's inside and shows
  // nowhere else near it, the frame covers the 5 pixels round it, corners
  // included, and round the frame the panel is bare.
  const layout::Box& picture = layout::SAVE_PICTURE;
  const layout::Box frame = grown(picture, layout::PREVIEW_FRAME_WIDTH), around = grown(frame, 6);
  const std::string red = std::to_string(PICTURE_COLOUR) + ":-32:";
  const std::string bare_panel = placed(MENU_PANEL_PICTURE, 0, 0, MENU_PANEL_SHADE);
  std::string bare_around = "bare:" + bare_panel + ":" + box(frame);
  for (const layout::Box& b : outside(around)) bare_around += ":" + box(b);
  EXPECT_EQ(faults(save, {panel, "fill:" + red + box(picture), "none:" + red + box(around) + ":" + box(picture),
                          "covered:" + bare_panel + ":" + box(frame) + ":" + box(picture), bare_around}),
            "");
}

INSTANTIATE_TEST_SUITE_P(FrameSizes, LayoutProgram, testing::Values(std::pair{320, 200}, std::pair{1600, 1200}),
                         [](const auto& size) {
                           return std::to_string(size.param.first) + "x" + std::to_string(size.param.second);
                         });

}  // namespace
