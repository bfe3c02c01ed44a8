// The setup module on real files: what it reads into the settings and the
// controls, what it writes back, and the lock password at rest.
#include "game/setup.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/setup_password.h"
#include "platform/controls.h"
#include "runtime/config.h"
#include "runtime/game_functions.h"
#include "setup_fixture.h"

namespace tolmar {
namespace {

using SetupTest = SetupFixture;

// Changes the first match. A missing piece fails the test by name and returns the text unchanged,
// where replacing at npos would throw.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The position becomes the key's number and the element its value: {9, 4} gives "WeaponChoice0 =
// 9" and "WeaponChoice1 = 4".
std::string weapon_choice_lines(const std::vector<int>& order) {
  std::string lines;
  for (size_t i = 0; i < order.size(); ++i)
    lines += "WeaponChoice" + std::to_string(i) + " = " + std::to_string(order[i]) + "\n";
  return lines;
}

// The default file in the form the script library writes, with keys that
// only other readers know, a custom binding, a plain password and a count.
std::string round_trip_config() {
  // The section is unknown to the setup module and its double space is deliberate: a save that
  // dropped or reformatted foreign lines would change it.
  std::string text = std::string(CONFIG_DEFAULT_TEXT) + "\n[Custom]\nFoo = bar  \"baz\"\n\n";
  text = replaced(text, "Executions = 0\n", "Executions = 5\n");
  text = replaced(text, "Password = \"\"\n", "Password = \"hunter2\"\n");
  // An order unlike the built-in one, so finding it after the load shows that the file's lines
  // were used.
  text = replaced(text, "Crosshairs = 1\n", "Crosshairs = 1\n" + weapon_choice_lines({1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
  text = replaced(text, "BlasterEmu = 0x620\n",
                  "BlasterEmu = 0x620\nOutputDevice = \"Speakers\"\nMusicStyle = original\n");
  text = replaced(text, "MouseAnalogScale1 = 65536\n", "MouseAnalogScale1 = 65536\nPadA = \"Jump\"\n");
  return replaced(text, "Fire = \"LCtrl\" \"RCtrl\"\n", "Fire = \"F\" \"Kpad0\"\n");
}

// Starts from the default bindings and replaces those of Fire, the one function whose line
// round_trip_config changes.
std::array<uint8_t, 2> expected_keys(int32_t function) {
  KeyBindingNames names = default_key_bindings(GAME_FUNCTION_NAMES[function]);
  if (GAME_FUNCTION_NAMES[function] == "Fire") names = {"F", "Kpad0"};
  // An empty label is an unbound slot and gives 0 without a lookup.
  auto scan = [](const std::string& label) {
    return label.empty() ? uint8_t{0} : scancode_by_key_label(label.c_str());
  };
  return {scan(names.first), scan(names.second)};
}

void expect_round_trip_controls() {
  const InputState& input = input_state();
  for (int32_t f = 0; f < GAME_FUNCTION_COUNT; ++f)
    EXPECT_EQ(input.key_bindings[f], expected_keys(f)) << GAME_FUNCTION_NAMES[f];
  // The codes are written out because expected_keys depends on scancode_by_key_label, and a wrong
  // entry there could otherwise go unnoticed.
  EXPECT_EQ(input.key_bindings[5], (std::array<uint8_t, 2>{0x21, 0x52}));  // F and keypad 0
  using Pair = std::array<int32_t, 2>;
  // The first number is the function for MouseButton0, here 5 for Fire, the second the one for
  // MouseButtonClicked0; -1 means none.
  EXPECT_EQ(input.mouse_button_functions[0], (Pair{5, -1}));
  EXPECT_EQ(input.mouse_button_functions[1], (Pair{6, -1}));
  EXPECT_EQ(input.mouse_button_functions[2], (Pair{49, -1}));
  EXPECT_EQ(input.mouse_axis_functions, (Pair{0, 5}));
  EXPECT_EQ(input.mouse_axis_scales, (Pair{65536, 65536}));
  EXPECT_EQ(input.mouse_sensitivity, 32768);
}

// The leading newline ties the match to the start of a line, so the first line of a text is not
// found. In "[S]\nPassword = x\n" the match is at 3 and the next newline at 16, which gives 16 - 3
// - 1 = 12 characters, without the newline.
std::string line_starting(const std::string& text, const std::string& start) {
  size_t at = text.find("\n" + start);
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST_F(SetupTest, RoundTripKeepsEveryLineItDoesNotOwn) {
  std::string original = round_trip_config();
  load(original);
  expect_round_trip_controls();
  // The load itself counts the run: 5 in the file becomes 6 in memory, and the save writes that 6.
  EXPECT_EQ(game_settings.run_count, 6);
  EXPECT_EQ(std::vector<int32_t>(game_settings.weapon_order[0], game_settings.weapon_order[0] + 10),
            (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
  save_setup_settings();

  std::string written = saved();
  // The salt makes the stored hash unpredictable, so the line is taken from the written file and
  // put into the expected text below.
  std::string password_line = line_starting(written, "Password = ");
  ASSERT_FALSE(password_line.empty()) << written;
  EXPECT_EQ(password_line.find("hunter2"), std::string::npos);
  std::string expected = replaced(original, "Executions = 5\n", "Executions = 6\n");
  // The default file has no "ScreenSize": written back, it joins its section.
  expected = replaced(expected, "Password = \"hunter2\"\n", password_line + "\nScreenSize = 8\n");
  // The whole text is compared, so a change in order, spacing or a foreign key fails as well as a
  // wrong value.
  EXPECT_EQ(written, expected);

  // Read again as the next run does: the same controls, one more execution,
  // the same lock.
  reset_setup_state();
  // The name is set by hand because load would overwrite the file just saved, and this part must
  // read what the save produced.
  std::strcpy(setup_file_name, "TOLMAR.CFG");
  load_setup_settings();
  expect_round_trip_controls();
  EXPECT_EQ(game_settings.run_count, 7);
  EXPECT_TRUE(lock_password_matches("hunter2"));
}

TEST_F(SetupTest, PlainPasswordIsReadMatchedAndSavedHashedForTheOwnerOnly) {
  load("[Screen Setup]\nPassword = \"open sesame\"\n");
  // A copy of its own, since the reset further down clears game_settings and the value is compared
  // after it.
  std::string kept = game_settings.lock_password;
  EXPECT_TRUE(lock_password_is_hashed(kept)) << "kept in the clear";
  EXPECT_TRUE(lock_password_matches("open sesame"));
  // Case, length and a trailing space all count, and the stored hash is not accepted as the
  // password itself.
  for (const char* wrong : {"open", "Open sesame", "open sesame ", "", kept.c_str()})
    EXPECT_FALSE(lock_password_matches(wrong)) << wrong;

  ::chmod(dir.file("TOLMAR.CFG").c_str(), 0644);
  save_setup_settings();
  std::string written = saved();
  EXPECT_EQ(written.find("sesame"), std::string::npos);
  EXPECT_NE(written.find("Password = \"sha256$"), std::string::npos) << written;
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("TOLMAR.CFG").c_str(), &st), 0);
  // The file was opened to other readers just before the save, so 0600 shows that saving a
  // password narrows the mode of an existing file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  reset_setup_state();
  std::strcpy(setup_file_name, "TOLMAR.CFG");
  load_setup_settings();
  // Hashing the value a second time would give another text, and the original password would no
  // longer match it.
  EXPECT_EQ(std::string(game_settings.lock_password), kept) << "a hashed value is kept as it is";
  EXPECT_TRUE(lock_password_matches("open sesame"));
}

TEST_F(SetupTest, EmptyPasswordStaysEmptyAndLeavesTheFileMode) {
  load("[Screen Setup]\nPassword = \"\"\n");
  EXPECT_TRUE(lock_password_matches(""));
  EXPECT_FALSE(lock_password_matches("x"));
  ::chmod(dir.file("TOLMAR.CFG").c_str(), 0644);
  save_setup_settings();
  EXPECT_NE(saved().find("Password = \"\"\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("TOLMAR.CFG").c_str(), &st), 0);
  // Without a password to protect, the save leaves the mode as it found it.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(SetupPassword, StoredFormsAndTheirChecks) {
  std::optional<std::string> stored = hash_lock_password("pass word");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(lock_password_is_hashed(*stored));
  EXPECT_NE(*stored, *hash_lock_password("pass word")) << "each hash has its own salt";
  EXPECT_TRUE(stored_password_matches(*stored, "pass word"));
  EXPECT_FALSE(stored_password_matches(*stored, "pass wore"));
  // A plain value from an older file, and texts that only look hashed.
  EXPECT_TRUE(stored_password_matches("plain", "plain"));
  EXPECT_FALSE(stored_password_matches("plain", "plai"));
  // Three near misses: the bare prefix, a G in place of the last character, and a text one
  // character short.
  for (std::string look_alike :
       {std::string("sha256$"), stored->substr(0, stored->size() - 1) + "G", stored->substr(0, stored->size() - 1)}) {
    EXPECT_FALSE(lock_password_is_hashed(look_alike)) << look_alike;
    // A value not recognised as a hash is compared as plain text, so it matches itself.
    EXPECT_TRUE(stored_password_matches(look_alike, look_alike));
  }
}

TEST_F(SetupTest, ExecutionsCountUpAlsoWhenMissing) {
  load("[Misc]\nExecutions = 7\n");
  EXPECT_EQ(game_settings.run_count, 8);
  save_setup_settings();
  EXPECT_NE(saved().find("Executions = 8\n"), std::string::npos);

  reset_setup_state();
  load("[Misc]\nRunMode = 0\n");
  // A missing count starts from 0, so this load makes it 1; the 8 of the first half is gone with
  // the reset and the new file.
  EXPECT_EQ(game_settings.run_count, 1);
  save_setup_settings();
  EXPECT_NE(saved().find("Executions = 1\n"), std::string::npos);
}

TEST_F(SetupTest, MissingKeysKeepDefaultsAndNothingLeaksBetweenKeys) {
  // The weapon choices and the "MAP" switch come before the Blaster keys and
  // "ReverseStereo"; none of their numbers may turn up in those settings.
  set_args({"-map", "e1l1"});
  // Values planted before the load: a setting that takes its default loses them, one that is left
  // alone keeps them.
  reverse_stereo = 5;
  blaster_settings[2] = 42;
  // The -map switch prints the chosen level during the load; capturing keeps that line out of the
  // test output.
  testing::internal::CaptureStdout();
  load(
      "[Sound Setup]\nBlasterType = 6\nReverseStereo = yes\n[Misc]\nWeaponChoice9 = 10\n[Controls]\nControllerType = "
      "3\n");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(reverse_stereo, 0) << "the default, not the previous value nor a scratch number";
  // BlasterType fills the second place. The others have no line and keep what they held, so the
  // planted 42 stays in the third, unlike reverse_stereo, which falls back to its default.
  EXPECT_EQ((std::vector<int32_t>(blaster_settings, blaster_settings + 6)), (std::vector<int32_t>{0, 6, 42, 0, 0, 0}));
  EXPECT_EQ(sound_toggle, 1);
  EXPECT_EQ(fx_volume, 192);
  EXPECT_EQ(music_volume, 128);
  EXPECT_EQ(game_settings.view_size, 8);
  EXPECT_EQ(game_settings.show_markers_choice, 1);
  EXPECT_EQ(game_settings.friendly_fire_choice, 1);
  // The mouse scales and sensitivity stay as the input state had them.
  EXPECT_EQ(input_state().mouse_axis_scales, (std::array<int32_t, 2>{65536, 65536}));
  EXPECT_EQ(input_state().mouse_sensitivity, 32768);
  EXPECT_EQ(joystick_port, 0);
}

TEST_F(SetupTest, NumbersOfEverySectionReachTheirSettings) {
  load(
      "[Screen Setup]\nScreenMode = 2\nScreenWidth = 800\nScreenHeight = 0x258\nShadows = 0\nDetail = 0\n"
      "Tilt = 2\nMessages = 0\nScreenGamma = 12\nScreenSize = 4\nOut = 1\n"
      "[Sound Setup]\nFXDevice = 13\nMusicDevice = 13\nFXVolume = 100\nMusicVolume = 50\nSoundToggle = 0\n"
      "MusicToggle = 0\nVoiceToggle = 0\nAmbienceToggle = 0\nNumVoices = 8\nNumChannels = 1\nNumBits = 8\n"
      "MixRate = 22050\nMidiPort = 0x330\nBlasterAddress = 0x220\nBlasterType = 6\nBlasterInterrupt = 5\n"
      "BlasterDma8 = 1\nBlasterDma16 = 5\nBlasterEmu = 0x620\nReverseStereo = 1\n"
      "[Misc]\nRunMode = 1\nCrosshairs = 1\n"
      "[Controls]\nControllerType = 1\nMouseAimingFlipped = 1\nMouseAiming = 1\nGameMouseAiming = 1\nAimingFlag = 1\n");
  // Hexadecimal is accepted beside decimal: 0x258 is 2 * 256 + 5 * 16 + 8 = 600.
  EXPECT_EQ((std::vector<int32_t>{screen_mode, screen_width, screen_height}), (std::vector<int32_t>{2, 800, 600}));
  const GameSettings& g = game_settings;
  // The names differ from the keys in places: Out arrives in adult_lock and RunMode in always_run.
  EXPECT_EQ((std::vector<int32_t>{g.shadows_on, g.detail_level, g.tilt_view, g.show_messages, g.gamma_level,
                                  g.view_size, g.adult_lock, g.always_run, g.show_crosshair, g.mouse_aim_flipped}),
            (std::vector<int32_t>{0, 0, 2, 0, 12, 4, 1, 1, 1, 1}));
  EXPECT_EQ(
      (std::vector<int32_t>{fx_device, music_device, fx_volume, music_volume, sound_toggle, music_toggle, voice_toggle,
                            ambience_toggle, num_voices, num_channels, num_bits, mix_rate, midi_port, reverse_stereo}),
      (std::vector<int32_t>{13, 13, 100, 50, 0, 0, 0, 0, 8, 1, 8, 22050, 0x330, 1}));
  // The array's order is address, type, interrupt, 8-bit DMA, 16-bit DMA and emulation address,
  // the same as the order of the keys above.
  EXPECT_EQ((std::vector<int32_t>(blaster_settings, blaster_settings + 6)),
            (std::vector<int32_t>{0x220, 6, 5, 1, 5, 0x620}));
  EXPECT_EQ((std::vector<int32_t>{controller_type, mouse_aiming_held_mode, players[0].aiming_setting, mouse_aiming_on}),
            (std::vector<int32_t>{1, 1, 1, 1}));
}

TEST_F(SetupTest, TextsAreCutToTheirFields) {
  // Longer than the fields it is read into, so what remains shows each field's limit.
  std::string long_word(300, 'x');
  set_args({"-name", std::string(40, 'n')});
  load("[Comm Setup]\nCommbatMacro#0 = \"Hello there\"\nCommbatMacro#9 = " + long_word +
       "\nPlayerName = Ignored\nVRKName = " + long_word + "\n[Screen Setup]\nPassword = " + long_word + "\n");
  EXPECT_STREQ(game_settings.chat_macros[0], "Hello there");
  // The macro keeps 39 of the 300 characters.
  EXPECT_EQ(std::string(game_settings.chat_macros[9]), std::string(39, 'x'));
  EXPECT_EQ(std::string(player_name_setting), std::string(31, 'n')) << "\"NAME\" replaces the configured name";
  EXPECT_EQ(std::string(game_settings.taunt_file_name), std::string(127, 'x'));
  // The password is cut before it is hashed, so its first 127 characters are what matches
  // afterwards.
  EXPECT_TRUE(lock_password_matches(std::string(127, 'x').c_str()));
}

// One command line with the map name it should leave and the exact text the load should print,
// empty when no level is chosen.
struct MapCase {
  std::string label;
  std::vector<std::string> args;
  std::string map_name;
  std::string printed;
};

// Keeps the test list readable: the case's label instead of its bytes.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.label; }

class UserMapSwitch : public SetupFixture, public ::testing::WithParamInterface<MapCase> {};

TEST_P(UserMapSwitch, SetsTheUserMapName) {
  // Planted so that the cases expecting an empty name prove that the load clears an old one.
  std::strcpy(user_map_name, "left over");
  set_args(GetParam().args);
  testing::internal::CaptureStdout();
  load("[Misc]\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().printed);
  EXPECT_EQ(std::string(user_map_name), GetParam().map_name);
}

// A name without a dot gets ".map", one with a dot stays as it is, and the switch works with a
// slash and in capitals. A switch with nothing after it counts as absent. In the long case 200
// letters are cut to 123, which with the four of ".map" makes 127.
INSTANTIATE_TEST_SUITE_P(
    Map, UserMapSwitch,
    ::testing::Values(MapCase{"NoDot", {"-map", "e1l1"}, "e1l1.map", "Using level: 'e1l1.map'.\n"},
                      MapCase{"WithDot", {"/MAP", "e1l1.xyz"}, "e1l1.xyz", "Using level: 'e1l1.xyz'.\n"},
                      MapCase{"NoSwitch", {}, "", ""}, MapCase{"SwitchLast", {"-map"}, "", ""},
                      MapCase{"TooLong",
                              {"-map", std::string(200, 'm')},
                              std::string(123, 'm') + ".map",
                              "Using level: '" + std::string(123, 'm') + ".map'.\n"}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return info.param.label; });

TEST_F(SetupTest, KeyBindingsByFunctionNameInAnyCase) {
  load(
      "[KeyDefinitions]\nfire = \"LCtrl\" \"NoSuchKey\"\nJUMP = Space\nNot_A_Function = \"A\" \"B\"\n"
      "Open = \"\" \"E\"\n");
  const auto& keys = input_state().key_bindings;
  // An unknown key label leaves its slot at 0 and does not disturb the good one beside it.
  EXPECT_EQ(keys[5], (std::array<uint8_t, 2>{0x1D, 0}));
  EXPECT_EQ(keys[9], (std::array<uint8_t, 2>{0x39, 0}));
  // The empty first label holds its place, so E goes into the second slot and not the first.
  EXPECT_EQ(keys[6], (std::array<uint8_t, 2>{0, 0x12}));
  for (int32_t f : {0, 1, 2, 50, 51}) EXPECT_EQ(keys[f], (std::array<uint8_t, 2>{0, 0})) << "no line, no keys";
}

TEST_F(SetupTest, BindingsAreClearedBeforeReading) {
  // Bindings planted by hand for which the file below has no lines, so finding them gone shows
  // that the load clears the tables first.
  bind_function_key(0, 0x11, 0x48);
  set_mouse_button_function(5, 0, 0);
  load("[Controls]\nControllerType = 4\n");
  EXPECT_EQ(input_state().key_bindings[0], (std::array<uint8_t, 2>{0, 0}));
  EXPECT_EQ(input_state().mouse_button_functions[0], (std::array<int32_t, 2>{-1, -1}));
}

using Buttons = std::array<std::array<int32_t, 2>, 3>;

TEST_F(SetupTest, MouseThenJoystickForControllerTypeThree) {
  load(
      "[Controls]\nControllerType = 3\nMouseButton0 = \"Fire\"\nMouseButtonClicked0 = \"Open\"\n"
      "MouseButton1 = \"nothing\"\nMouseButton2 = Jump\nJoystickButton0 = \"Crouch\"\nJoystickButtonClicked1 = "
      "\"map\"\nJoystickButton5 = \"Fire\"\nMouseAnalogAxes0 = \"analog_strafing\"\nMouseAnalogScale0 = 1000\n"
      "JoystickAnalogAxes1 = \"ANALOG_LOOKINGUPANDDOWN\"\nJoystickAnalogScale1 = -3\nMouseSensitivity = 9000\n"
      "JoystickPort = 0x1FF\nEnableRudder = 1\n");
  const InputState& input = input_state();
  // Joystick lines are applied after the mouse lines to the same table. On button 0 Crouch (10)
  // replaces Fire (5), while Open (6) stays since no joystick line sets that slot. "nothing" is no
  // function and gives -1, "map" gives 38, and JoystickButton5 leaves no trace in the three rows.
  EXPECT_EQ(input.mouse_button_functions, (Buttons{{{10, 6}, {-1, 38}, {9, -1}}}));
  // Axis names are matched in any case, and the two devices share this table too: the mouse set
  // axis 0, the joystick axis 1.
  EXPECT_EQ(input.mouse_axis_functions, (std::array<int32_t, 2>{1, 2}));
  EXPECT_EQ(input.mouse_axis_scales, (std::array<int32_t, 2>{1000, -3}));
  EXPECT_EQ(input.mouse_sensitivity, 9000);
  // The port keeps the low eight bits: 0x1FF becomes 0xFF.
  EXPECT_EQ(joystick_port, 0xFF);
  EXPECT_EQ(enable_rudder, 1);
}

struct DeviceCase {
  int32_t controller;
  Buttons buttons;
  int32_t sensitivity;
  uint8_t port;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << "ControllerType " << c.controller; }

class DeviceMappings : public SetupFixture, public ::testing::WithParamInterface<DeviceCase> {};

// The same file holds lines for both devices, so the outcome depends on the controller type alone.
TEST_P(DeviceMappings, FollowTheControllerType) {
  load("[Controls]\nControllerType = " + std::to_string(GetParam().controller) +
       "\nMouseButton0 = \"Fire\"\nJoystickButton1 = \"Jump\"\nMouseSensitivity = 500\nJoystickPort = 2\n");
  EXPECT_EQ(input_state().mouse_button_functions, GetParam().buttons);
  EXPECT_EQ(input_state().mouse_sensitivity, GetParam().sensitivity);
  EXPECT_EQ(joystick_port, GetParam().port);
}

constexpr Buttons MOUSE_ONLY{{{5, -1}, {-1, -1}, {-1, -1}}};
constexpr Buttons JOYSTICK_ONLY{{{-1, -1}, {9, -1}, {-1, -1}}};
constexpr Buttons BOTH{{{5, -1}, {9, -1}, {-1, -1}}};

// Type 1 reads the mouse lines and leaves the port at 0. Types 2, 4, 5 and 6 read the joystick
// lines and leave the sensitivity at 32768. Types 0 and 3 read both.
INSTANTIATE_TEST_SUITE_P(
    ControllerType, DeviceMappings,
    ::testing::Values(DeviceCase{1, MOUSE_ONLY, 500, 0}, DeviceCase{2, JOYSTICK_ONLY, 32768, 2},
                      DeviceCase{5, JOYSTICK_ONLY, 32768, 2}, DeviceCase{6, JOYSTICK_ONLY, 32768, 2},
                      DeviceCase{4, JOYSTICK_ONLY, 32768, 2}, DeviceCase{3, BOTH, 500, 2}, DeviceCase{0, BOTH, 500, 2}),
    [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::to_string(info.param.controller); });

TEST_F(SetupTest, SensitivityBelowOneBecomesOne) {
  for (const char* value : {"0", "-5"}) {
    // Puts the sensitivity back, so the second value is not judged by the 1 left from the first.
    reset_setup_state();
    load(std::string("[Controls]\nControllerType = 1\nMouseSensitivity = ") + value + "\n");
    EXPECT_EQ(input_state().mouse_sensitivity, 1) << value;
  }
}

TEST_F(SetupTest, WeaponOrderIsTakenOnlyWhileUnset) {
  load("[Misc]\nWeaponChoice0 = 9\nWeaponChoice3 = bad\n");
  // The file replaces single places of the default order: place 0 becomes 9, and place 3 keeps 7
  // because "bad" is no number. The 9 now stands there twice, since repeats are not removed.
  EXPECT_EQ(std::vector<int32_t>(game_settings.weapon_order[0], game_settings.weapon_order[0] + 10),
            (std::vector<int32_t>{9, 4, 5, 7, 8, 6, 0, 2, 9, 1}));

  reset_setup_state();
  // One entry other than 0 marks the order as already set, so neither the file's 9 nor the
  // defaults are taken and the remaining places stay 0.
  game_settings.weapon_order[0][1] = 2;
  load("[Misc]\nWeaponChoice0 = 9\n");
  EXPECT_EQ(game_settings.weapon_order[0][0], 0);
  EXPECT_EQ(game_settings.weapon_order[0][2], 0);
}

TEST_F(SetupTest, SaveWritesTheLocalPlayersValuesInItsOrder) {
  // An empty file fills in the defaults and permits the save; the sections expected below are
  // therefore all created by it.
  load("");
  local_player = 2;
  // Set for player 2 alone, so GameMouseAiming = 1 in the result shows that the save follows
  // local_player and not player 0.
  players[2].aiming_setting = 1;
  for (int i = 0; i < 10; ++i) game_settings.weapon_order[2][i] = 10 - i;
  controller_type = 2;  // not the mouse: the sensitivity is left alone
  fx_volume = 64;
  save_setup_settings();
  EXPECT_EQ(saved(),
            "[Screen Setup]\nShadows = 1\nPassword = \"\"\nDetail = 1\nTilt = 1\nMessages = 0\nOut = 0\n"
            "ScreenSize = 8\nScreenGamma = 0\n\n"
            "[Sound Setup]\nFXVolume = 64\nMusicVolume = 128\nSoundToggle = 1\nVoiceToggle = 1\nAmbienceToggle = 1\n"
            "MusicToggle = 1\nReverseStereo = 0\n\n"
            "[Misc]\nExecutions = 1\nRunMode = 0\nCrosshairs = 0\n" +
                weapon_choice_lines({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}) +
                "\n[Controls]\nMouseAimingFlipped = 0\nMouseAiming = 0\nGameMouseAiming = 1\nAimingFlag = 0\n\n");
}

TEST_F(SetupTest, MouseSensitivityIsWrittenForTheMouseController) {
  load("[Controls]\nControllerType = 1\nMouseSensitivity = 1234\n");
  // Changed after the load, so 4321 in the file shows that the save takes the current value and
  // not the 1234 it read.
  set_mouse_sensitivity(4321);
  save_setup_settings();
  EXPECT_NE(saved().find("MouseSensitivity = 4321\n"), std::string::npos);
}

TEST_F(SetupTest, SaveRunsOnceAndOnlyAfterALoad) {
  save_setup_settings();
  EXPECT_FALSE(testsupport::file_exists(dir.file("TOLMAR.CFG"))) << "nothing before a load";

  load("[Misc]\nExecutions = 1\n");
  save_setup_settings();
  // Replaces the saved file with a marker text; a second save that wrote anything would destroy
  // it.
  testsupport::write_text(dir.file("TOLMAR.CFG"), "changed by another writer\n");
  save_setup_settings();
  EXPECT_EQ(saved(), "changed by another writer\n");
  // The load mark is still set, so it is not what holds back the second save.
  EXPECT_EQ(setup_loaded, 1);
}

TEST_F(SetupTest, UnreadableFileKeepsDefaultsAndIsNotWritten) {
  // A folder under the file's name exists but cannot be read as a file, which avoids the exit
  // taken for a missing one.
  ASSERT_EQ(::mkdir(dir.file("TOLMAR.CFG").c_str(), 0755), 0);
  std::strcpy(setup_file_name, "TOLMAR.CFG");
  fx_device = 3;
  load_setup_settings();
  EXPECT_EQ(setup_script_handle, -1);
  // The device has no default and keeps its earlier 3, while the volume checked next gets its
  // default of 192.
  EXPECT_EQ(fx_device, 3);
  EXPECT_EQ(fx_volume, 192);
  EXPECT_EQ(game_settings.run_count, 1);
  save_setup_settings();
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("TOLMAR.CFG").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(SetupTest, MissingFileEndsTheProgram) {
  std::strcpy(setup_file_name, "nothere.cfg");
  // The load runs in a child process, so its exit does not end the test program. The pattern is
  // matched against the error output, hence the escaped dots.
  EXPECT_EXIT(load_setup_settings(), ::testing::ExitedWithCode(1),
              "ReadSetup: nothere\\.cfg does not exist\n           Please run SETUP\\.EXE");
}

}  // namespace
}  // namespace tolmar
