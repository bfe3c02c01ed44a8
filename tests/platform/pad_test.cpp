// The gamepad module: its settings and arithmetic, then the whole module on
// SDL's virtual joysticks, which stand in for pads without any hardware.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "input_reset.h"
#include "overlay/hud.h"
#include "platform/controls.h"
#include "platform/pad.h"
#include "platform/platform_state.h"
#include "runtime/config.h"
#include "temp_dir.h"

namespace tolmar {
namespace {

constexpr int32_t FIRE = 5;
constexpr int32_t OPEN = 6;
constexpr int32_t JUMP = 9;
constexpr int32_t CROUCH = 10;
constexpr int32_t MAP = 38;
constexpr int32_t QUICK_KICK = 49;

// The bits are 64 wide because functions run past 31, MAP at 38 for one; function must stay within
// 0 to 63, or the shift is undefined.
bool bit(uint64_t bits, int32_t function) { return (bits >> function) & 1; }

// Keys left out of entries stay missing from the section, which is how a test reaches a setting's
// default.
ConfigText controls(const std::vector<std::pair<std::string, std::string>>& entries) {
  ConfigText config = config_split_lines("[Controls]\n");
  for (const auto& [key, value] : entries) config_set(config, "Controls", key, value);
  return config;
}

// --- Settings and arithmetic ---

TEST(PadSettings, ButtonNamesIgnoreCaseAndUnknownNamesUnbind) {
  PadSettings s = pad_settings_from(controls({{"PadA", "\"fire\""}, {"PadB", "Nonsense"}, {"PadX", "\"\""}}));
  ASSERT_EQ(s.bindings.size(), PAD_BUTTON_ROWS);
  // Rows in table order: RT, LT, A, B, X, ...
  EXPECT_EQ(s.bindings[0].button, PadButton::RightTrigger);
  EXPECT_TRUE(s.bindings[0].found);
  EXPECT_EQ(s.bindings[0].function, FIRE);  // the default of a missing key
  EXPECT_EQ(s.bindings[1].function, QUICK_KICK);
  EXPECT_EQ(s.bindings[2].button, PadButton::South);
  EXPECT_TRUE(s.bindings[2].found);
  EXPECT_EQ(s.bindings[2].function, FIRE);
  // An unknown or empty name leaves the row in the table with found false; the default does not
  // come back as it does for a missing key.
  EXPECT_FALSE(s.bindings[3].found);
  EXPECT_FALSE(s.bindings[4].found);
  EXPECT_EQ(function_index_by_name("next_WEAPON"), std::optional<int32_t>(50));
  EXPECT_EQ(function_index_by_name("Next_Weapons"), std::nullopt);
}

TEST(PadSettings, LookSpeedIsClampedAndInvertReadsAsANumber) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> entries;
    float look_speed;
    bool invert;
  };
  // PadLook is a percentage: 250 gives 2.50, while 5 and 1000 are held to the limits 0.10 and
  // 4.00. Text that is no number gives the default 1.0, and for PadInvert it reads as false.
  const Case cases[] = {
      {{}, 1.0f, false},
      {{{"PadLook", "5"}, {"PadInvert", "1"}}, 0.10f, true},
      {{{"PadLook", "1000"}, {"PadInvert", "0"}}, 4.00f, false},
      {{{"PadLook", "\"250\""}, {"PadInvert", "yes"}}, 2.50f, false},
      {{{"PadLook", "fast"}}, 1.0f, false},
  };
  for (const Case& c : cases) {
    PadSettings s = pad_settings_from(controls(c.entries));
    EXPECT_FLOAT_EQ(s.look_speed, c.look_speed);
    EXPECT_EQ(s.invert, c.invert);
  }
}

TEST(PadArithmetic, DeadZoneCurveAndFactors) {
  PadSettings plain;
  struct Case {
    PadAxes axes;
    bool running;
    PadAnalog want;
  };
  // Each amount is the full value times ((|axis| - 0.15) / 0.85) squared, with the sign kept and
  // the fraction cut off: 6.78 becomes 6. Full values are 40 for move and strafe, 48 for turn and
  // 14 for look. Running doubles move and strafe only, strafe takes the opposite sign of its axis,
  // and 0.14 or NaN gives 0.
  const Case cases[] = {
      {{0.14f, -0.14f, 0.14f, 0.14f}, false, {true, 0, 0, 0, 0}},
      {{1.0f, -1.0f, 1.0f, 1.0f}, false, {true, 40, 40, 48, 14}},
      {{1.0f, 1.0f, -1.0f, -1.0f}, true, {true, 80, -80, -48, -14}},
      {{-0.5f, 0.0f, 0.0f, 0.0f}, false, {true, -6, 0, 0, 0}},  // -40 x (0.35 / 0.85)^2
      {{0.0f, 0.0f, 0.75f, 0.0f}, false, {true, 0, 0, 23, 0}},  // 48 x (0.6 / 0.85)^2
      {{NAN, 0.0f, 0.0f, 0.0f}, false, {true, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PadAnalog got = pad_analog_amounts(c.axes, c.running, plain);
    EXPECT_EQ(got.move, c.want.move);
    EXPECT_EQ(got.strafe, c.want.strafe);
    EXPECT_EQ(got.turn, c.want.turn);
    EXPECT_EQ(got.look, c.want.look);
  }
  // Look speed scales turn as well as look, 48 x 4 = 192 and 14 x 4 = 56, but only look is
  // inverted.
  PadSettings fast{{}, 4.0f, true};
  PadAnalog got = pad_analog_amounts({0.0f, 0.0f, 1.0f, 1.0f}, false, fast);
  EXPECT_EQ(got.turn, 192);
  EXPECT_EQ(got.look, -56);
}

// The kept amount gives way only to a strictly larger magnitude, so 0.7 cannot replace -0.7. With
// two pads pushed equally hard in opposite directions, the first one merged decides.
TEST(PadArithmetic, TheLargestMagnitudeWinsAndTiesKeepTheFirst) {
  float kept = 0.0f;
  merge_pad_amount(kept, 0.5f);
  merge_pad_amount(kept, -0.7f);
  EXPECT_FLOAT_EQ(kept, -0.7f);
  merge_pad_amount(kept, 0.7f);
  EXPECT_FLOAT_EQ(kept, -0.7f);
}

// --- The module on virtual pads ---

uint8_t FLOW_FLAGS = 0;
uint8_t test_flow_flags() { return FLOW_FLAGS; }

constexpr int16_t FULL = 32767;

// One virtual pad, attached for the object's life. With sticks it has every
// button and axis of the standard layout, numbered as SDL numbers them;
// without, only the buttons. SDL keeps the mapping it makes for a pad and
// finds it again by vendor and product, so every pad gets a product of its own.
class VirtualPad {
 public:
  // The device index SDL returns here can shift as pads come and go, so the constructor opens the
  // joystick at once and keeps its instance id. A caller's mapping is registered before that,
  // under the device's GUID, so it is in place when the module first polls the pad.
  explicit VirtualPad(const char* name, bool sticks = true, const char* mapping = nullptr) {
    static uint16_t next_product = 0xAB00;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = sticks ? SDL_CONTROLLER_AXIS_MAX : 0;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.vendor_id = 0x1234;
    desc.product_id = product_ = next_product++;
    desc.name = name;
    desc.button_mask = (1u << desc.nbuttons) - 1;
    desc.axis_mask = (1u << desc.naxes) - 1;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    if (mapping) {
      char guid[64];
      SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
      EXPECT_GE(SDL_GameControllerAddMapping((std::string(guid) + "," + mapping).c_str()), 0);
    }
    joystick_ = SDL_JoystickOpen(index);
    id_ = SDL_JoystickInstanceID(joystick_);
  }
  ~VirtualPad() {
    SDL_JoystickClose(joystick_);
    // Detaching wants a device index, which may have changed since attaching, so the current one
    // is looked up by instance id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
  }
  // "vendor:product" as the log shows them.
  std::string ids() const {
    char text[16];
    std::snprintf(text, sizeof text, "1234:%04x", product_);
    return text;
  }
  // SDL stores a virtual axis or button value and passes it on at its next joystick update, so a
  // test calls poll_gamepad before it looks for the effect.
  void axis(SDL_GameControllerAxis a, int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }
  void raw_axis(int a, int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }
  void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
  uint16_t product_ = 0;
};

// Each test starts with no virtual pads, an empty [Controls] section and flow flags of 0, which
// means not in game. Tests attach pads, change their state, poll, and then read the shared input
// state, which both SetUp and TearDown reset.
class Gamepads : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    reset_input_for_test();
    set_local_flow_flags_source(&test_flow_flags);
    FLOW_FLAGS = 0;
    write_config("");
    poll_gamepad();
  }
  void TearDown() override {
    // The pads go first and a poll follows, so the module can notice the removal before the input
    // state is reset.
    pads_.clear();
    poll_gamepad();
    if (key_sheet_visible()) toggle_key_sheet();
    set_text_capture(false);
    set_local_flow_flags_source(nullptr);
    reset_input_for_test();
  }
  // Replaces the whole file, so keys from an earlier call fall back to their defaults. The file
  // lands in the temporary directory, which cwd_ makes the working directory.
  void write_config(const std::string& controls_lines) {
    testsupport::write_text(dir_.file("TOLMAR.CFG"), "[Controls]\n" + controls_lines);
    reload_pad_settings();
  }
  // The reference stays good while more pads are attached, because the vector holds pointers; it
  // ends when the pad is erased or pads_ is cleared.
  VirtualPad& attach(const char* name, bool sticks = true, const char* mapping = nullptr) {
    pads_.push_back(std::make_unique<VirtualPad>(name, sticks, mapping));
    return *pads_.back();
  }
  std::string poll_logged() {
    testing::internal::CaptureStderr();
    poll_gamepad();
    return testing::internal::GetCapturedStderr();
  }
  // Flag 4 puts the module in game; adding flag 1 takes it out again.
  static void in_game() { FLOW_FLAGS = 4; }
  std::string typed() {
    std::string s(input_state().key_chars.begin(), input_state().key_chars.end());
    flush_key_chars();
    return s;
  }

  // The order matters: cwd_ is built from dir_, and members are destroyed in reverse, so the pads
  // go first and the directory last.
  testsupport::TempDir dir_;
  testsupport::ScopedCwd cwd_{dir_.path()};
  std::vector<std::unique_ptr<VirtualPad>> pads_;
};

TEST_F(Gamepads, ConnectAndDisconnectAreLoggedAndListed) {
  std::string ids = attach("Virtual Pad").ids();
  std::string log = poll_logged();
  EXPECT_NE(log.find("] gamepad connected: Virtual Pad (" + ids + ")\n"), std::string::npos) << log;
  ids = attach("Stickless Pad", false).ids();
  log = poll_logged();
  EXPECT_NE(log.find("] gamepad connected: Stickless Pad (" + ids + "), no sticks: D-pad walks\n"), std::string::npos)
      << log;
  EXPECT_EQ(gamepad_status_lines(), (std::vector<std::string>{"Virtual Pad", "Stickless Pad"}));
  EXPECT_TRUE(any_pad_without_sticks());

  pads_.erase(pads_.begin());
  log = poll_logged();
  EXPECT_NE(log.find("] gamepad disconnected\n"), std::string::npos) << log;
  EXPECT_EQ(gamepad_status_lines(), (std::vector<std::string>{"Stickless Pad"}));
  pads_.clear();
  poll_gamepad();
  EXPECT_TRUE(gamepad_status_lines().empty());
  EXPECT_FALSE(any_pad_without_sticks());
}

TEST_F(Gamepads, SticksGiveTheCurvedAmountsOnlyInGame) {
  VirtualPad& pad = attach("Virtual Pad");
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -FULL);  // pushed all the way up
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -16384);
  pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, static_cast<int16_t>(0.14 * FULL));
  pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, FULL);  // pulled down: look down
  poll_gamepad();
  PadAnalog outside = read_pad_analog(false);
  EXPECT_TRUE(outside.ready);
  EXPECT_EQ(outside.move, 0);

  in_game();
  PadAnalog walking = read_pad_analog(false);
  EXPECT_EQ(walking.move, 40);
  EXPECT_EQ(walking.strafe, 6);  // left is negative; strafe is its opposite
  EXPECT_EQ(walking.turn, 0);
  EXPECT_EQ(walking.look, -14);
  int32_t move = 0, strafe = 0, turn = 0, look = 0;
  // The 1 means running: strafe is 80 x (0.35 / 0.85)^2 = 13.56, cut to 13, where walking gave 6.
  pad_axes_for_game(1, &move, &strafe, &turn, &look);
  EXPECT_EQ(move, 80);
  EXPECT_EQ(strafe, 13);

  write_config("PadLook = 200\nPadInvert = 1\n");
  EXPECT_EQ(read_pad_analog(false).look, 28);

  // Text capture is the launcher: never in game.
  set_text_capture(true);
  EXPECT_EQ(read_pad_analog(false).move, 0);
}

// The pads push opposite ways, 0.5 up and 0.7 down. Adding them would leave 0.2, which the curve
// cuts to 0, so -16 shows that one pad's push is taken whole.
TEST_F(Gamepads, OfTwoPadsTheLargerPushWins) {
  VirtualPad& first = attach("First");
  VirtualPad& second = attach("Second");
  first.axis(SDL_CONTROLLER_AXIS_LEFTY, static_cast<int16_t>(-0.5 * FULL));
  second.axis(SDL_CONTROLLER_AXIS_LEFTY, static_cast<int16_t>(0.7 * FULL));
  poll_gamepad();
  in_game();
  // -0.7 up is 0.7 down: -40 x (0.55 / 0.85)^2 = -16.7
  EXPECT_EQ(read_pad_analog(false).move, -16);
}

TEST_F(Gamepads, APadWithoutSticksWalksAndTurnsWithItsDpad) {
  VirtualPad& pad = attach("Stickless", false);
  poll_gamepad();
  in_game();
  // Up counts as a full push of the missing stick, while right counts as only 0.75, which turns at
  // 23 instead of 48.
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  poll_gamepad();
  PadAnalog got = read_pad_analog(false);
  EXPECT_EQ(got.move, 40);
  EXPECT_EQ(got.turn, 23);  // 48 x ((0.75 - 0.15) / 0.85)^2
  // The fixed layout, not the configured one: south fires, the left bumper crouches.
  EXPECT_TRUE(bit(pad_function_bits, FIRE));
  EXPECT_TRUE(bit(pad_function_bits, CROUCH));
  EXPECT_FALSE(bit(pad_function_bits, JUMP));

  // Function 50, the next weapon, is a step and not a held button: it stays out of
  // pad_function_bits and is looked for in function_bits after sample_control_input runs. Bit 50
  // sits in the second 32-bit word, at position 18.
  pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  poll_gamepad();
  EXPECT_FALSE(bit(pad_function_bits, 50));
  AnalogInput sample;
  sample_control_input(sample);
  EXPECT_TRUE(function_bits[1] & (1u << (50 - 32)));
}

TEST_F(Gamepads, HeldButtonsAreFunctionBitsAndWeaponStepsArePulses) {
  write_config("PadX = \"map\"\n");
  VirtualPad& first = attach("First");
  VirtualPad& second = attach("Second");
  poll_gamepad();
  in_game();
  first.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, FULL);
  second.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, FULL);
  first.button(SDL_CONTROLLER_BUTTON_X, true);
  first.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  poll_gamepad();
  uint64_t expected = (uint64_t{1} << FIRE) | (uint64_t{1} << MAP) | (uint64_t{1} << 33);  // Jetpack
  EXPECT_EQ(pad_function_bits, expected);

  // The right bumper steps the weapon once per press, through the wheel.
  first.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  // A press leaves 2 in the wheel's count, next weapon in entry 0 and previous in entry 1, and
  // adds nothing to the held bits.
  poll_gamepad();
  EXPECT_EQ(pad_function_bits, expected);
  EXPECT_EQ(input_state().wheel_pulses[0], 2);
  first.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  first.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  poll_gamepad();
  EXPECT_EQ(input_state().wheel_pulses[1], 2);

  // Out of the game nothing is held.
  FLOW_FLAGS = 4 | 1;
  poll_gamepad();
  EXPECT_EQ(pad_function_bits, 0u);
}

TEST_F(Gamepads, InMenusThePadIsAKeyboard) {
  VirtualPad& pad = attach("Virtual Pad");
  poll_gamepad();
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  poll_gamepad();
  EXPECT_EQ(key_down[28], 1);
  EXPECT_EQ(typed(), "\r");
  pad.button(SDL_CONTROLLER_BUTTON_A, false);
  pad.button(SDL_CONTROLLER_BUTTON_B, true);
  pad.button(SDL_CONTROLLER_BUTTON_Y, true);
  // One poll carries a release and two presses. B is Escape, scan code 1, and the Y button is the
  // Y key, 21; last_scancode ends on 21, so Y is handled after B.
  poll_gamepad();
  EXPECT_EQ(key_down[28], 0);
  EXPECT_EQ(key_down[1], 1);
  EXPECT_EQ(key_down[21], 1);
  EXPECT_EQ(last_scancode, 21);

  // The launcher's text fields: the stick right queues one right-arrow key.
  set_text_capture(true);
  // A push of 0.7 presses the arrow and 0.5 lets it go. The second poll with the stick unmoved
  // queues nothing, and neither does the release.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<int16_t>(0.7 * FULL));
  poll_gamepad();
  poll_gamepad();
  ASSERT_EQ(TEXT_CAPTURE->size(), 1u);
  EXPECT_EQ(TEXT_CAPTURE->front().kind, TextEventKind::Key);
  EXPECT_EQ(TEXT_CAPTURE->front().scan, 0x6C);
  EXPECT_EQ(key_down[0x6C], 1);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<int16_t>(0.5 * FULL));
  poll_gamepad();
  EXPECT_EQ(key_down[0x6C], 0);
  EXPECT_EQ(TEXT_CAPTURE->size(), 1u);
}

TEST_F(Gamepads, StartIsEscapeEverywhere) {
  VirtualPad& pad = attach("Virtual Pad");
  poll_gamepad();
  in_game();
  pad.button(SDL_CONTROLLER_BUTTON_A, true);  // Jump in game: no Enter
  pad.button(SDL_CONTROLLER_BUTTON_START, true);
  poll_gamepad();
  EXPECT_EQ(key_down[1], 1);
  EXPECT_EQ(key_down[28], 0);
  EXPECT_TRUE(bit(pad_function_bits, JUMP));
  pad.button(SDL_CONTROLLER_BUTTON_START, false);
  poll_gamepad();
  EXPECT_EQ(key_down[1], 0);
}

TEST_F(Gamepads, WithTheSheetShownTheFirstPressOnlyHidesIt) {
  VirtualPad& pad = attach("Virtual Pad");
  poll_gamepad();
  toggle_key_sheet();
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  poll_gamepad();
  EXPECT_FALSE(key_sheet_visible());
  EXPECT_EQ(key_down[28], 0);
  EXPECT_EQ(typed(), "");

  toggle_key_sheet();
  // A is still held from before; the D-pad is the new press. It hides the sheet and is spent on
  // that, so no down arrow, 0x6A, follows.
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  poll_gamepad();
  EXPECT_FALSE(key_sheet_visible());
  EXPECT_EQ(key_down[0x6A], 0);
}

TEST_F(Gamepads, ADpadOnOneAxisIsReadFromIt) {
  // Only one element of each pair, each on an axis of its own.
  VirtualPad& pad = attach("Axis Pad", true, "Axis Pad,a:b0,b:b1,leftx:a0,lefty:a1,dpup:a2,dpleft:a3,");
  std::string log = poll_logged();
  EXPECT_NE(log.find("gamepad connected: Axis Pad (" + pad.ids() + "), D-pad read from its axes\n"),
            std::string::npos)
      << log;
  // The mapping names only dpup on axis 2 and dpleft on axis 3. The module takes the other end of
  // each axis as the opposite direction, so 32767 on axis 3 means right.
  pad.raw_axis(2, -32768);  // 0: up
  pad.raw_axis(3, 32767);   // 1: right
  poll_gamepad();
  EXPECT_EQ(key_down[0x5A], 1);
  EXPECT_EQ(key_down[0x6C], 1);
  EXPECT_EQ(key_down[0x6A], 0);
  pad.raw_axis(2, 0);  // the middle: neither
  pad.raw_axis(3, 0);
  poll_gamepad();
  EXPECT_EQ(key_down[0x5A], 0);
  EXPECT_EQ(key_down[0x6C], 0);
}

TEST_F(Gamepads, PadLogDescribesEveryEvent) {
  setenv("TOLMAR_PADLOG", "", 1);
  VirtualPad& pad = attach("Virtual Pad");
  poll_gamepad();
  pad.button(SDL_CONTROLLER_BUTTON_B, true);
  std::string log = poll_logged();
  unsetenv("TOLMAR_PADLOG");
  EXPECT_NE(log.find("] pad: button pressed b on pad "), std::string::npos) << log;
  // The variable is looked up while polling, not once at the start, so the release that follows is
  // not logged.
  pad.button(SDL_CONTROLLER_BUTTON_B, false);
  EXPECT_EQ(poll_logged().find("pad:"), std::string::npos);
}

TEST_F(Gamepads, TheControlsHelpShowsThePadRows) {
  // The reset in SetUp drops the platform's hooks, so they are installed again before the help is
  // built.
  install_platform_hooks();
  EXPECT_EQ(build_controls_help().back(), (HelpLine{"THIS SHEET", "F1"}));
  size_t without = build_controls_help().size();
  attach("Virtual Pad");
  poll_gamepad();
  std::vector<HelpLine> lines = build_controls_help();
  const std::vector<HelpLine> pad_rows = {
      {"FIRE", "RIGHT TRIGGER"},       {"QUICK KICK", "LEFT TRIGGER"},  {"JUMP", "A / CROSS"},
      {"CROUCH", "B / CIRCLE"},        {"OPEN / RESPAWN", "X / SQUARE"}, {"USE ITEM", "Y / TRIANGLE"},
      {"NEXT WEAPON", "RIGHT BUMPER"}, {"PREV WEAPON", "LEFT BUMPER"},  {"JETPACK", "D-PAD UP"},
      {"MEDKIT", "D-PAD DOWN"},        {"ITEM LEFT", "D-PAD LEFT"},     {"ITEM RIGHT", "D-PAD RIGHT"},
      {"ALWAYS RUN", "LEFT STICK CLICK"}, {"CENTER VIEW", "RIGHT STICK CLICK"}, {"MAP", "BACK / SELECT"},
      {"MOVE / LOOK", "LEFT / RIGHT STICK"}, {"MENU", "START"},
  };
  ASSERT_EQ(lines.size(), without + pad_rows.size());
  EXPECT_EQ(std::vector<HelpLine>(lines.end() - 2 - pad_rows.size(), lines.end() - 2), pad_rows);

  attach("Stickless", false);
  poll_gamepad();
  lines = build_controls_help();
  // A pad without sticks adds eight rows for its fixed layout, also above the last two lines; MAP
  // on Select is the last of them.
  EXPECT_EQ(lines.size(), without + pad_rows.size() + 8);
  EXPECT_EQ(lines[lines.size() - 3], (HelpLine{"SNES PAD: MAP", "SELECT"}));
}

}  // namespace
}  // namespace tolmar
