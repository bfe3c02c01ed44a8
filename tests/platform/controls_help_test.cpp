/*
 * Checks how the controls sheet, an ordered list of action and key texts, is derived from
 * configuration text. One builder takes a parsed configuration and an optional pad description;
 * the other works from tolmar.cfg in the current folder, so its tests first move into a temporary
 * folder and write the file there. Mouse lines come first, then keyboard lines, then pad lines,
 * and two closing lines end the sheet. Most expectations are stated as differences from one full
 * default sheet, so a change in wording or order there reaches several tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "runtime/config.h"
#include "temp_dir.h"

namespace tolmar {
namespace {

// The sheet of the default configuration with no pad connected.
const std::vector<HelpLine> DEFAULT_SHEET = {
    {"FIRE", "LEFT CLICK"},
    {"OPEN / USE", "RIGHT CLICK"},
    {"QUICK KICK", "MIDDLE CLICK"},
    {"MOVE FORWARD", "W OR UP"},
    {"MOVE BACKWARD", "S OR DOWN"},
    {"STRAFE LEFT", "A OR ,"},
    {"STRAFE RIGHT", "D OR ."},
    {"TURN LEFT", "LEFT OR PAD 4"},
    {"TURN RIGHT", "RIGHT OR PAD 6"},
    {"FIRE", "L CTRL OR R CTRL"},
    {"OPEN / RESPAWN", "E"},
    {"JUMP", "SPACE OR /"},
    {"CROUCH", "C"},
    {"RUN", "L SHIFT OR R SHIFT"},
    {"ALWAYS RUN", "CAPS LOCK"},
    {"QUICK KICK", "Q OR `"},
    {"NEXT WEAPON", "'"},
    {"PREV WEAPON", ";"},
    {"1 KICK", "1"},
    {"2 PISTOL", "2"},
    {"3 SHOTGUN", "3"},
    {"4 CHAINGUN", "4"},
    {"5 RPG", "5"},
    {"6 PIPE BOMB", "6"},
    {"7 SHRINKER", "7"},
    {"8 DEVASTATOR", "8"},
    {"9 TRIP BOMB", "9"},
    {"10 FREEZER", "0"},
    {"HOLSTER WEAPON", "SCROLL LOCK"},
    {"USE ITEM", "ENTER OR PAD ENTER"},
    {"ITEM LEFT", "["},
    {"ITEM RIGHT", "]"},
    {"MEDKIT", "M"},
    {"JETPACK", "J"},
    {"NIGHT VISION", "N"},
    {"HOLOBRAX", "H"},
    {"STEROIDS", "R"},
    {"LOOK UP", "PAGE UP OR PAD 9"},
    {"LOOK DOWN", "PAGE DOWN OR PAD 3"},
    {"AIM UP", "HOME OR PAD 7"},
    {"AIM DOWN", "END OR PAD 1"},
    {"LOOK LEFT", "INSERT OR PAD 0"},
    {"LOOK RIGHT", "DELETE OR PAD ."},
    {"CENTER VIEW", "V OR PAD 5"},
    {"TURN AROUND", "BACKSPACE"},
    {"STRAFE (HOLD)", "L ALT OR R ALT"},
    {"MAP", "TAB"},
    {"MAP FOLLOW", "F"},
    {"SEND MESSAGE", "T"},
    {"THEIR WEAPON", "Y"},
    {"CO-OP VIEW", "K"},
    {"SMALLER SCREEN", "- OR PAD -"},
    {"BIGGER SCREEN", "= OR PAD +"},
    {"MOUSE LOOK", "U"},
    {"CROSSHAIR", "I"},
    {"STATS PANEL", "CTRL+I"},
    {"THIS SHEET", "F1"},
};

// The gamepad's button table: label, [Controls] key, default function.
const std::vector<PadHelpRow> PAD_ROWS = {
    {"RIGHT TRIGGER", "PadRT", "Fire"},        {"LEFT TRIGGER", "PadLT", "Quick_Kick"},
    {"A / CROSS", "PadA", "Jump"},             {"B / CIRCLE", "PadB", "Crouch"},
    {"X / SQUARE", "PadX", "Open"},            {"Y / TRIANGLE", "PadY", "Inventory"},
    {"RIGHT BUMPER", "PadRB", "Next_Weapon"},  {"LEFT BUMPER", "PadLB", "Previous_Weapon"},
    {"D-PAD UP", "PadUp", "Jetpack"},          {"D-PAD DOWN", "PadDown", "MedKit"},
    {"D-PAD LEFT", "PadLeft", "Inventory_Left"}, {"D-PAD RIGHT", "PadRight", "Inventory_Right"},
    {"LEFT STICK CLICK", "PadL3", "AutoRun"},  {"RIGHT STICK CLICK", "PadR3", "Center_View"},
    {"BACK / SELECT", "PadSelect", "Map"},
};

// Parses the built-in text anew on each call, so a test can edit its copy without touching another
// test's.
ConfigText default_config() { return config_split_lines(CONFIG_DEFAULT_TEXT); }

// Matches action and key text together and ignores position, for checks that should survive lines
// moving up or down.
bool has_line(const std::vector<HelpLine>& lines, const HelpLine& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Looks at the action alone, so a false answer means that no mouse, key or pad line carries it.
bool has_action(const std::vector<HelpLine>& lines, const std::string& action) {
  return std::any_of(lines.begin(), lines.end(), [&](const HelpLine& l) { return l.action == action; });
}

// The start index must not exceed the number of lines, or the iterator runs past the end. The cast
// is there because iterator offsets are signed.
std::vector<HelpLine> tail(const std::vector<HelpLine>& lines, size_t from) {
  return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()};
}

TEST(ControlsHelpTest, DefaultConfigurationGivesTheWholeSheet) {
  EXPECT_EQ(build_controls_help_from(default_config(), std::nullopt), DEFAULT_SHEET);

  // With no file in the folder the sheet is built from the default text.
  testsupport::TempDir dir;
  // Declared after the folder, so it is destroyed before the folder object is.
  testsupport::ScopedCwd cwd(dir.path());
  EXPECT_EQ(build_controls_help(), DEFAULT_SHEET);
}

// Each edit below exercises one rule of reading bindings, and the edited text goes through the
// disk to show that the file wins over the built-in defaults.
TEST(ControlsHelpTest, SheetFollowsTheFileOnDisk) {
  testsupport::TempDir dir;
  testsupport::ScopedCwd cwd(dir.path());
  ConfigText config = default_config();
  config_set(config, "Controls", "MouseButton0", "\"Jump\"");
  // The lower-case name matches no mouse function, so the right button loses its line altogether.
  config_set(config, "Controls", "MouseButton1", "\"open\"");  // mouse names are exact
  // A value without quotes is accepted like a quoted one.
  config_set(config, "Controls", "MouseButton2", "Run");
  // With the first key empty, the second stands alone and no OR is printed: the line reads PAD 5.
  config_set_key_binding(config, "Move_Forward", "", "Kpad5");
  config_set_key_binding(config, "Strafe_Left", "", "");
  config_set_key_binding(config, "Fire", "RCtrl", "");
  // Kpad with nothing after it becomes PAD and a trailing space, which the check further down
  // expects to the letter.
  config_set_key_binding(config, "Jump", "Kpad", "");
  testsupport::write_text(dir.file("tolmar.cfg"), config_join_lines(config));

  std::vector<HelpLine> lines = build_controls_help();
  EXPECT_EQ(lines[0], (HelpLine{"JUMP", "LEFT CLICK"}));
  // RUN stands at index 1, not 2, because the right button in between gave no line.
  EXPECT_EQ(lines[1], (HelpLine{"RUN", "MIDDLE CLICK"}));
  EXPECT_EQ(lines[2], (HelpLine{"MOVE FORWARD", "PAD 5"}));
  EXPECT_EQ(lines[3], (HelpLine{"MOVE BACKWARD", "S OR DOWN"}));
  EXPECT_EQ(lines[4], (HelpLine{"STRAFE RIGHT", "D OR ."})) << "an unbound function has no line";
  EXPECT_TRUE(has_line(lines, {"FIRE", "R CTRL"}));
  EXPECT_TRUE(has_line(lines, {"JUMP", "PAD "}));
  EXPECT_FALSE(has_action(lines, "OPEN / USE"));
  // Two lines are gone, the right click and STRAFE LEFT; the other edits only change the text of
  // lines that stay.
  EXPECT_EQ(lines.size(), DEFAULT_SHEET.size() - 2);
  EXPECT_EQ(lines.back(), (HelpLine{"THIS SHEET", "F1"}));
}

// Mouse names are matched exactly once the surrounding quotes are off: doubled quotes are stripped
// too, but other letter case or a space inside the quotes gives no line. Map is a function with a
// keyboard line, yet a mouse button does not show it. The wording can differ as well: PREVIOUS
// WEAPON here, PREV WEAPON for a key.
TEST(ControlsHelpTest, MouseButtonsNameOnlyTheirElevenFunctions) {
  struct Case {
    const char* value;  // nullptr: the key is missing
    const char* action;  // nullptr: no line
  };
  const Case cases[] = {
      {"\"Fire\"", "FIRE"},           {"Open", "OPEN / USE"},
      {"\"\"Inventory\"\"", "USE ITEM"}, {"\"Previous_Weapon\"", "PREVIOUS WEAPON"},
      {"\"MedKit\"", "MEDKIT"},       {"\"Jetpack\"", "JETPACK"},
      {"\"fire\"", nullptr},          {"\"Map\"", nullptr},
      {"\"\"", nullptr},              {nullptr, nullptr},
      {"\" Fire\"", nullptr},
  };
  for (const Case& c : cases) {
    ConfigText config;
    // Only the section header is present, so no keyboard lines appear and the mouse line can be
    // compared alone.
    config.lines = {"[Controls]"};
    if (c.value) config.lines.push_back(std::string("MouseButton1 = ") + c.value);
    std::vector<HelpLine> lines = build_controls_help_from(config, std::nullopt);
    std::vector<HelpLine> want;
    if (c.action) want.push_back({c.action, "RIGHT CLICK"});
    // The closing pair does not depend on bindings, so it is expected even when the button yields
    // nothing.
    want.push_back({"STATS PANEL", "CTRL+I"});
    want.push_back({"THIS SHEET", "F1"});
    EXPECT_EQ(lines, want) << (c.value ? c.value : "(missing)");
  }
}

TEST(ControlsHelpTest, PadLinesShowOnlyWithAPadConnected) {
  ConfigText config = default_config();
  config_set(config, "Controls", "PadA", "\"open\"");  // pad names ignore case
  // An empty value and an unknown name both drop their button: of the 15 rows in the table, 13
  // give a line.
  config_set(config, "Controls", "PadB", "\"\"");
  config_set(config, "Controls", "PadX", "\"Nonsense\"");
  config_set(config, "Controls", "PadRB", "Steroids");

  // Pad lines are inserted ahead of the closing pair, so they start where that pair stood in the
  // default sheet.
  const size_t first_pad_line = DEFAULT_SHEET.size() - 2;
  std::vector<HelpLine> with_sticks = build_controls_help_from(config, PadHelp{PAD_ROWS, false});
  const std::vector<HelpLine> pad_lines = {
      {"FIRE", "RIGHT TRIGGER"},      {"QUICK KICK", "LEFT TRIGGER"},
      {"OPEN / RESPAWN", "A / CROSS"}, {"USE ITEM", "Y / TRIANGLE"},
      {"STEROIDS", "RIGHT BUMPER"},    {"PREV WEAPON", "LEFT BUMPER"},
      {"JETPACK", "D-PAD UP"},         {"MEDKIT", "D-PAD DOWN"},
      {"ITEM LEFT", "D-PAD LEFT"},     {"ITEM RIGHT", "D-PAD RIGHT"},
      {"ALWAYS RUN", "LEFT STICK CLICK"}, {"CENTER VIEW", "RIGHT STICK CLICK"},
      {"MAP", "BACK / SELECT"},
      {"MOVE / LOOK", "LEFT / RIGHT STICK"}, {"MENU", "START"},
      {"STATS PANEL", "CTRL+I"},       {"THIS SHEET", "F1"},
  };
  EXPECT_EQ(tail(with_sticks, first_pad_line), pad_lines);

  // With the flag set, the SNES lines are added after MENU, while the stick and MENU lines stay.
  std::vector<HelpLine> without_sticks = build_controls_help_from(config, PadHelp{PAD_ROWS, true});
  // Leaves off the closing pair, which has to come after the SNES lines and is appended again with
  // them.
  std::vector<HelpLine> want(pad_lines.begin(), pad_lines.end() - 2);
  for (const HelpLine& line : std::vector<HelpLine>{
           {"SNES PAD: WALK / TURN", "D-PAD"},       {"SNES PAD: FIRE", "BOTTOM BUTTON"},
           {"SNES PAD: JUMP", "RIGHT BUTTON"},       {"SNES PAD: OPEN / RESPAWN", "LEFT BUTTON"},
           {"SNES PAD: USE ITEM", "TOP BUTTON"},     {"SNES PAD: CROUCH", "L SHOULDER"},
           {"SNES PAD: NEXT WEAPON", "R SHOULDER"},  {"SNES PAD: MAP", "SELECT"},
           {"STATS PANEL", "CTRL+I"},                {"THIS SHEET", "F1"}}) {
    want.push_back(line);
  }
  EXPECT_EQ(tail(without_sticks, first_pad_line), want);

  // No pad: not even the MENU line.
  std::vector<HelpLine> no_pad = build_controls_help_from(config, std::nullopt);
  // The pad settings edited above are still in this configuration, so equality shows that they
  // have no effect without a pad.
  EXPECT_EQ(no_pad, DEFAULT_SHEET);
}

// Two keys of a line read apart however they are named: the word between
// them is no key's name, nor part of one.
TEST(ControlsHelpTest, TwoKeysOfALineReadApart) {
  testsupport::TempDir dir;
  testsupport::ScopedCwd cwd(dir.path());
  for (const KeyName& key : KEY_NAME_TABLE) {
    std::string name = key_display_name(key.label);
    EXPECT_NE(name, "OR") << key.label;
    // The spaces added at both ends let one search find OR as a whole word at the start, middle or
    // end of a name, while letters inside a longer word, as in FORWARD, do not count.
    EXPECT_EQ((" " + name + " ").find(" OR "), std::string::npos) << key.label;
  }
  ConfigText config = default_config();
  // Two punctuation keys are the hardest pair to read apart, since a slash used as the separator
  // would look like a key itself.
  config_set_key_binding(config, "Jump", "/", "-");
  testsupport::write_text(dir.file("tolmar.cfg"), config_join_lines(config));
  EXPECT_TRUE(has_line(build_controls_help(), {"JUMP", "/ OR -"}));
}

// With no pad connected the gamepad module has no rows to add (the rows of
// connected pads are shown in the gamepad tests).
TEST(ControlsHelpTest, NoPadNoPadLines) {
  testsupport::TempDir dir;
  testsupport::ScopedCwd cwd(dir.path());
  EXPECT_EQ(build_controls_help(), DEFAULT_SHEET);
}

}  // namespace
}  // namespace tolmar
