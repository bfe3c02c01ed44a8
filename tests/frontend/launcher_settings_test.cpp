// The settings pages: the values they show, the steps Left and Right make,
// what reaches "TOLMAR.CFG", and how SETUP, CONTROLS and the option pages
// are drawn from the sample archive's tiles.
#include <gtest/gtest.h>

#include "frontend/launcher.h"
#include "frontend/launcher_controls.h"
#include "frontend/launcher_loop.h"
#include "frontend/launcher_screens.h"
#include "frontend/launcher_settings.h"
#include "file_size_limit.h"
#include "launcher_fixture.h"
#include "platform/controls.h"
#include "platform/pad.h"
#include "temp_dir.h"

using namespace tolmar;
using launcherfixture::shows;

namespace {

class SettingsPages : public ::testing::Test {
 protected:
  SettingsPages() : state_(load_launcher_state({})), state(*state_) {}
  // A fresh configuration file, loaded as SETUP loads it.
  void config_file(const std::string& text) {
    // The file is written first and then read back, so the file and state.config agree before a
    // step. The byte comparisons below start from exactly this text.
    testsupport::write_text(folder_.dir().file("TOLMAR.CFG"), text);
    state.config = config_load();
  }
  std::string file() { return testsupport::read_text(folder_.dir().file("TOLMAR.CFG")); }
  void go(LauncherScreen screen, uint64_t row) {
    state.screen = screen;
    selected_row(state) = row;
  }
  std::string shown(LauncherScreen screen, uint64_t row) {
    return setting_value_text(state, option_page_rows(screen)[row]);
  }
  // Sends the key in as an event, so that one press runs the whole way from the selected row
  // through the change to the saved file.
  void key(uint8_t scan) { handle_launcher_event(state, {TextEventKind::Key, scan, 0, false}); }
  ::testing::AssertionResult small_at(const LauncherFrame& frame, int32_t x, int32_t y, int32_t shade, int32_t remap,
                                      const std::string& text) {
    return shows(frame, state, [&](LauncherFrame& f) { draw_small_text_from(state, f, x, y, shade, remap, text); });
  }

  launcherfixture::SampleFolder folder_;
  std::unique_ptr<LauncherState> state_;
  LauncherState& state;
};

// One key press on one row: what is stored, what the page shows before and after, and what the
// file then holds. The shown and stored forms differ: value is the raw text, in which strings keep
// their quotes.
struct StepCase {
  LauncherScreen screen;
  uint64_t row;
  const char* stored;  // the [section] lines before the step
  uint8_t scan;
  const char* before;  // shown before the step
  const char* after;   // shown after it
  const char* key;     // the key written
  const char* value;   // and its new value
  const char* section;
};

// Mouse sensitivity moves by 4096 between 4096 and 131072, with the percentage counted from the
// lower end: 8192 is 4096 / 126976, shown as 3%. A step starts from the stored number, so 1000
// becomes 5096, while text that is no number counts as 4096. Look speed moves by 10 between 20 and
// 300. A value outside is shown as stored and the step brings it into range, even from the ends of
// the 32-bit range, where a plain 32-bit sum would overflow.
TEST_F(SettingsPages, EachKindShowsItsValueAndStepsWithinItsRange) {
  const LauncherScreen M = LauncherScreen::Mouse, S = LauncherScreen::Sound, V = LauncherScreen::Screen,
                       G = LauncherScreen::Gamepad;
  // Choices wrap round: Left from 320 x 200 gives 1600 x 1200, and Right from CROSSHAIR gives
  // NOTHING. An absent key starts from a default, such as 640 x 480 or a look speed of 100%. A
  // mouse button's action must match in case, so "fire" counts as NOTHING, whereas a pad button
  // takes it as FIRE. MouseAimingFlipped is stored the other way round: 0 shows as ON. Volume runs
  // to 255, so 250 shows as 98% and the step stops at 255.
  const StepCase cases[] = {
      {M, 3, "[Controls]\nMouseSensitivity = 131072\n", SCAN_RIGHT, "100%", "100%", "MouseSensitivity", "131072", "Controls"},
      {M, 3, "[Controls]\nMouseSensitivity = 4096\n", SCAN_LEFT, "0%", "0%", "MouseSensitivity", "4096", "Controls"},
      {M, 3, "[Controls]\nMouseSensitivity = 1000\n", SCAN_RIGHT, "0%", "0%", "MouseSensitivity", "5096", "Controls"},
      {M, 3, "[Controls]\nMouseSensitivity = x\n", SCAN_RIGHT, "0%", "3%", "MouseSensitivity", "8192", "Controls"},
      {V, 1, "[Screen Setup]\nScreenWidth = 1024\nScreenHeight = 600\n", SCAN_RIGHT, "1024 X 600", "800 X 600",
       "ScreenWidth", "800", "Screen Setup"},
      {V, 1, "[Screen Setup]\nScreenWidth = 320\nScreenHeight = 200\n", SCAN_LEFT, "320 X 200", "1600 X 1200",
       "ScreenHeight", "1200", "Screen Setup"},
      {V, 1, "[Misc]\n", SCAN_RIGHT, "640 X 480", "800 X 600", "ScreenWidth", "800", "Screen Setup"},
      {M, 1, "[Controls]\nMouseButton1 = \"fire\"\n", SCAN_RIGHT, "NOTHING", "FIRE", "MouseButton1", "\"Fire\"",
       "Controls"},
      {M, 0, "[Controls]\nMouseButton0 = \"Fire\"\n", SCAN_LEFT, "FIRE", "NOTHING", "MouseButton0", "\"\"", "Controls"},
      {G, 2, "[Controls]\nPadRT = \"fire\"\n", SCAN_RIGHT, "FIRE", "OPEN / RESPAWN", "PadRT", "\"Open\"", "Controls"},
      {G, 3, "[Controls]\n", SCAN_LEFT, "QUICK KICK", "ALWAYS RUN", "PadLT", "\"AutoRun\"", "Controls"},
      {G, 4, "[Controls]\nPadA = \"Dance\"\n", SCAN_RIGHT, "NOTHING", "MOVE FORWARD", "PadA", "\"Move_Forward\"",
       "Controls"},
      {G, 4, "[Controls]\nPadA = \"Toggle_Crosshair\"\n", SCAN_RIGHT, "CROSSHAIR", "NOTHING", "PadA", "\"\"", "Controls"},
      {G, 0, "[Controls]\nPadLook = 300\n", SCAN_RIGHT, "300%", "300%", "PadLook", "300", "Controls"},
      {G, 0, "[Controls]\nPadLook = 20\n", SCAN_LEFT, "20%", "20%", "PadLook", "20", "Controls"},
      {G, 0, "[Controls]\nPadLook = 25\n", SCAN_LEFT, "25%", "20%", "PadLook", "20", "Controls"},
      {G, 0, "[Controls]\n", SCAN_RIGHT, "100%", "110%", "PadLook", "110", "Controls"},
      {G, 0, "[Controls]\nPadLook = 2147483647\n", SCAN_RIGHT, "2147483647%", "300%", "PadLook", "300", "Controls"},
      {G, 0, "[Controls]\nPadLook = 2147483647\n", SCAN_LEFT, "2147483647%", "300%", "PadLook", "300", "Controls"},
      {G, 0, "[Controls]\nPadLook = -2147483648\n", SCAN_LEFT, "-2147483648%", "20%", "PadLook", "20", "Controls"},
      {G, 0, "[Controls]\nPadLook = -2147483648\n", SCAN_RIGHT, "-2147483648%", "20%", "PadLook", "20", "Controls"},
      {M, 4, "[Controls]\n", SCAN_ENTER, "OFF", "ON", "AimingFlag", "1", "Controls"},
      {M, 5, "[Controls]\nMouseAimingFlipped = 0\n", SCAN_RIGHT, "ON", "OFF", "MouseAimingFlipped", "1", "Controls"},
      {M, 5, "[Controls]\n", SCAN_RIGHT, "OFF", "ON", "MouseAimingFlipped", "0", "Controls"},
      {S, 5, "[Sound Setup]\nMusicStyle = \"Original\"\n", SCAN_LEFT, "ORIGINAL 1996 FM", "MODERN", "MusicStyle",
       "\"modern\"", "Sound Setup"},
      {S, 5, "[Sound Setup]\n", SCAN_RIGHT, "MODERN", "ORIGINAL 1996 FM", "MusicStyle", "\"original\"", "Sound Setup"},
      {S, 2, "[Sound Setup]\nFXVolume = 250\n", SCAN_RIGHT, "98%", "100%", "FXVolume", "255", "Sound Setup"},
      {S, 7, "[Sound Setup]\nReverseStereo = 7\n", SCAN_LEFT, "ON", "OFF", "ReverseStereo", "0", "Sound Setup"},
      {V, 2, "[Misc]\n", SCAN_RIGHT, "OFF", "ON", "Crosshairs", "1", "Misc"},
      {V, 0, "[Screen Setup]\nFullscreen = 1\n", SCAN_LEFT, "ON", "OFF", "Fullscreen", "0", "Screen Setup"},
  };
  for (const StepCase& c : cases) {
    config_file(c.stored);
    go(c.screen, c.row);
    std::string label = std::string(c.stored) + " row " + std::to_string(c.row);
    EXPECT_EQ(shown(c.screen, c.row), c.before) << label;
    key(c.scan);
    EXPECT_EQ(shown(c.screen, c.row), c.after) << label;
    // Reads the file again instead of looking at state.config, which shows that the step was saved
    // and not just kept in memory.
    ConfigText saved = config_load();
    EXPECT_EQ(config_get(saved, c.section, c.key), c.value) << label;
  }
}

TEST_F(SettingsPages, MouseLookWritesBothKeysAndOutputCyclesTheDevicesListedOnce) {
  config_file("[Controls]\n");
  go(LauncherScreen::Mouse, 4);
  key(SCAN_RIGHT);
  // Mouse look is one row on the page but two keys in the file. The table above looks at
  // AimingFlag alone, so the pair is checked here.
  EXPECT_EQ(config_get(config_load(), "Controls", "GameMouseAiming"), "1");
  EXPECT_EQ(config_get(config_load(), "Controls", "AimingFlag"), "1");
  state.output_devices = {"Speakers", "Phones"};
  // Marks the made-up list as already filled in, so the page steps through these two names and not
  // the devices of the machine running the test.
  state.output_devices_listed = true;
  config_file("[Sound Setup]\n");
  go(LauncherScreen::Sound, 0);
  std::vector<std::string> seen{shown(LauncherScreen::Sound, 0)};
  for (int i = 0; i < 3; ++i) {
    key(SCAN_RIGHT);
    seen.push_back(shown(LauncherScreen::Sound, 0));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"SYSTEM DEFAULT", "SPEAKERS", "PHONES", "SYSTEM DEFAULT"}));
  // A stored device missing from the list does not block the row: Left lands on Phones, the last
  // one listed. The page and row are still those chosen above.
  config_file("[Sound Setup]\nOutputDevice = \"Gone\"\n");
  key(SCAN_LEFT);
  EXPECT_EQ(config_get(config_load(), "Sound Setup", "OutputDevice"), "\"Phones\"");
}

TEST_F(SettingsPages, AStepChangesOneLineOfTheFileAndKeepsEveryOtherByteForByte) {
  // The comment, the line without an equals sign, the empty line and the uneven spacing are there
  // because writing the file anew from its parsed values would lose them.
  const std::string before =
      "; my settings\n[Controls]\nMouseSensitivity = 65536\n  odd line without equals\n\n"
      "[Sound Setup]\nFXVolume=\"200\"   \n";
  config_file(before);
  go(LauncherScreen::Mouse, 3);
  key(SCAN_RIGHT);
  std::string after = file();
  std::string expected = before;
  // The 24 characters are the length of the old setting without its line end. One step adds 4096:
  // 65536 becomes 69632.
  expected.replace(expected.find("MouseSensitivity = 65536"), 24, "MouseSensitivity = 69632");
  EXPECT_EQ(after, expected);
  // Past the page's rows and on other screens nothing is written.
  go(LauncherScreen::Main, 0);
  save_launcher_settings(state, 1);
  EXPECT_EQ(file(), expected);
}

// The pages promise that every change is saved at once: one that cannot be
// is taken back, so the page shows what the file holds, and the page says
// why in the help line's place. The file stays as it was, byte for byte.
TEST_F(SettingsPages, AChangeThatCannotBeSavedIsShownAsNotSaved) {
  const std::string before = "[Screen Setup]\nFullscreen = 0\nMessages = 1\n";
  config_file(before);
  go(LauncherScreen::Screen, 3);
  {
    // The limit of 0 holds only inside this block, so the write made by the key fails. It must end
    // before the second press below, which has to be saved.
    testsupport::FileSizeLimit full(0);
    key(SCAN_RIGHT);
  }
  EXPECT_EQ(file(), before);
  EXPECT_EQ(shown(LauncherScreen::Screen, 3), "ON");
  const std::string notice = "TOLMAR.CFG NOT SAVED: FILE TOO LARGE";
  EXPECT_EQ(state.notice, notice);
  LauncherFrame frame = draw_launcher_screen(state);
  // The selected row is drawn between arrows with the old value, at 48 + 3 x 14 = 90. The notice
  // uses shade 0 and palette 2, unlike an ordinary help line in shade 8.
  EXPECT_TRUE(small_at(frame, 176, 48 + 14 * 3, 0, 2, "< ON >"));
  EXPECT_TRUE(shows(frame, state, [&](LauncherFrame& f) { draw_wrapped_text(state, f, 150, 0, 2, notice); }));
  // The next key clears it; a change that is saved says nothing.
  key(SCAN_RIGHT);
  EXPECT_EQ(state.notice, std::nullopt);
  EXPECT_EQ(shown(LauncherScreen::Screen, 3), "OFF");
  EXPECT_NE(file().find("Messages = 0\n"), std::string::npos);

  // A key bound on CONTROLS: taken back too, with the notice in its line.
  config_file("[KeyDefinitions]\nJump = \"A\" \"\"\n");
  const std::string keys = file();
  go(LauncherScreen::Controls, 8);
  // Enter only begins the capture, so it can stand outside the limit. The key pressed next is the
  // one that is bound and saved, and that is the write made to fail.
  key(SCAN_ENTER);
  {
    testsupport::FileSizeLimit full(0);
    key(16);  // Q
  }
  EXPECT_EQ(file(), keys);
  // The binding in memory must go back to A as well; otherwise the page would show a key that the
  // file does not hold.
  EXPECT_EQ(config_key_bindings(state.config, "Jump").first, "A");
  EXPECT_EQ(state.notice, notice);
  EXPECT_TRUE(shows(draw_launcher_screen(state), state, [&](LauncherFrame& f) {
    draw_menu_text_at(state, f, CENTRE_X, 166, 0, 2, shorten_text(state.launcher_tiles, notice, 288));
  }));
}

TEST_F(SettingsPages, ResettingTheKeysWritesTheDefaultsAndABoundKeyReachesTheControlsHelp) {
  // FIRE begins on Q so that the reset has a changed binding to replace. The loop then compares
  // both keys of the functions in CONTROL_FUNCTIONS with their defaults.
  config_file("[KeyDefinitions]\nFire = \"Q\" \"\"\n");
  go(LauncherScreen::Controls, CONTROLS_RESET_ROW);
  key(SCAN_ENTER);
  ConfigText saved = config_load();
  for (const ControlFunction& function : CONTROL_FUNCTIONS) {
    KeyBindingNames keys = config_key_bindings(saved, function.name);
    KeyBindingNames defaults = default_key_bindings(function.name);
    EXPECT_EQ(keys.first, defaults.first) << function.name;
    EXPECT_EQ(keys.second, defaults.second) << function.name;
  }
  // JUMP on the first column gets Q; the help the game shows reads the file.
  selected_row(state) = 8;
  key(SCAN_ENTER);
  // Without a capture under way the next scan code would be handled as an ordinary key and bind
  // nothing, so the test stops here.
  ASSERT_TRUE(state.capturing_key);
  key(16);  // Q
  bool found = false;
  for (const HelpLine& line : build_controls_help())
    if (line.action == "JUMP" && line.control.find(key_display_name("Q")) != std::string::npos) found = true;
  EXPECT_TRUE(found);
}

TEST_F(SettingsPages, SetupAndTheOptionPagesDrawTheirRowsWithTheSelectionInPaletteTwo) {
  go(LauncherScreen::Setup, 3);
  LauncherFrame setup = draw_launcher_screen(state);
  EXPECT_TRUE(shows(setup, state, [&](LauncherFrame& f) { draw_centered_text(state, f, CENTRE_X, 113, 0, "SOUND"); }));
  EXPECT_TRUE(shows(setup, state, [&](LauncherFrame& f) {
    draw_wrapped_text(state, f, 150, 8, 0, "CHANGES ARE SAVED RIGHT AWAY. IN THE GAME, F1 SHOWS ALL YOUR KEYS.");
  }));
  // SWAP LEFT/RIGHT selected: rows 1 to 7 shown, the up glyph, the value
  // between arrows in the warning palette.
  config_file("[Sound Setup]\nReverseStereo = 1\nSoundToggle = 0\n");
  go(LauncherScreen::Sound, 7);
  LauncherFrame sound = draw_launcher_screen(state);
  // Seven rows fit, 14 apart from 48. With row 7 selected, row 1 stands at 48 and row 7 at 48 + 6
  // x 14 = 132, while OUTPUT, row 0, has scrolled out. Values not selected have no arrows and use
  // shade 12.
  EXPECT_TRUE(small_at(sound, 34, 48, 12, 0, "SOUND EFFECTS"));
  EXPECT_TRUE(small_at(sound, 176, 48, 12, 0, "OFF"));
  EXPECT_TRUE(small_at(sound, 34, 48 + 14 * 6, 0, 0, "SWAP LEFT/RIGHT"));
  EXPECT_TRUE(small_at(sound, 176, 48 + 14 * 6, 0, 2, "< ON >"));
  EXPECT_TRUE(small_at(sound, 300, 48, 8, 0, "^"));
  EXPECT_FALSE(small_at(sound, 34, 48, 12, 0, "OUTPUT"));
  EXPECT_TRUE(shows(sound, state, [&](LauncherFrame& f) {
    draw_menu_text_at(state, f, CENTRE_X, FOOTER_Y, FOOTER_SHADE, 0, "LEFT/RIGHT: CHANGE    ESC: BACK");
  }));
  go(LauncherScreen::Screen, 1);
  EXPECT_TRUE(shows(draw_launcher_screen(state), state, [&](LauncherFrame& f) {
    draw_wrapped_text(state, f, 150, 8, 0, "HIGHER IS SHARPER BUT SLOWER. THE GAME USES IT FROM THE NEXT START.");
  }));
}

// With no pad connected the warning stands whole on one line at 38; between
// it and the first row, 14 rows lower, the page shows only its background.
TEST_F(SettingsPages, GamepadWarningStandsOnOneLineClearOfTheFirstRow) {
  ASSERT_TRUE(gamepad_status_lines().empty());
  go(LauncherScreen::Gamepad, 0);
  LauncherFrame frame = draw_launcher_screen(state);
  const std::string warning = "NO CONTROLLER FOUND - PLUG ONE IN OR PAIR IT IN BLUETOOTH";
  // Centred small text with spaces is wrapped when it is too wide, so the warning stays on one
  // line only while it measures 288 or less.
  EXPECT_LE(small_text_width(state.launcher_tiles, warning), 288);
  auto line = [&](LauncherFrame& f) { draw_menu_text_at(state, f, CENTRE_X, 38, 8, 2, warning); };
  EXPECT_TRUE(shows(frame, state, line));
  auto first_row = [&](LauncherFrame& f) { draw_small_text_from(state, f, 34, 52, 0, 0, "LOOK SPEED"); };
  EXPECT_TRUE(shows(frame, state, first_row));
  EXPECT_LT(launcherfixture::painted_box(line).y1, launcherfixture::painted_box(first_row).y0);
  // The background is drawn alone for comparison. Any pixel that differs from it between the last
  // row of the warning and row 52 belongs to something drawn in the gap.
  LauncherFrame background = blank_launcher_frame();
  draw_launcher_tile(state, background, 160, 100, 2456, 16, 0, TileAnchor::Centre);  // the page background
  for (int32_t y = launcherfixture::painted_box(line).y1 + 1; y < 52; ++y)
    for (int32_t x = 34; x < LAUNCHER_FRAME_WIDTH; ++x)
      EXPECT_EQ(frame[y * LAUNCHER_FRAME_WIDTH + x], background[y * LAUNCHER_FRAME_WIDTH + x]) << x << "," << y;
}

TEST_F(SettingsPages, ControlsShowTheChosenColumnHighlightedAndScrollWithTheSelection) {
  config_file("[KeyDefinitions]\nJump = \"A\" \"/\"\n");
  go(LauncherScreen::Controls, 8);
  state.key_column = 1;
  LauncherFrame frame = draw_launcher_screen(state);
  // Row 8 is the ninth visible row: nothing scrolled yet, and the up glyph.
  int32_t y = 47 + 9 * 6;
  EXPECT_TRUE(small_at(frame, 16, y, 0, 0, "JUMP"));
  // The first key is in the column not chosen and stays plain in shade 12. The second is drawn in
  // shade 0 with palette 2, as key_column is 1.
  EXPECT_TRUE(small_at(frame, 144, y, 12, 0, key_display_name("A")));
  EXPECT_TRUE(small_at(frame, 228, y, 0, 2, key_display_name("/")));
  EXPECT_TRUE(small_at(frame, 304, 47, 8, 0, "^"));
  EXPECT_TRUE(small_at(frame, 304, 155, 8, 0, "V"));
  EXPECT_TRUE(small_at(frame, 144, 37, 16, 0, "KEY"));
  go(LauncherScreen::Controls, CONTROLS_RESET_ROW);
  frame = draw_launcher_screen(state);
  // The reset row is the last one and stands in the thirteenth place, at 47 + 12 x 9 = 155.
  // Nothing follows it, so the down glyph disappears.
  EXPECT_TRUE(small_at(frame, 16, 47 + 9 * 12, 0, 2, "RESET ALL KEYS TO DEFAULTS"));
  EXPECT_FALSE(small_at(frame, 304, 155, 8, 0, "V"));
  EXPECT_TRUE(shows(frame, state, [&](LauncherFrame& f) {
    draw_menu_text_at(state, f, CENTRE_X, FOOTER_Y, FOOTER_SHADE, 0, "ENTER: CHANGE    BACKSPACE: CLEAR");
  }));
}

}  // namespace
