// The gamepads' fixed tables and arithmetic: the button table with its
// configuration keys, the settings read from "TOLMAR.CFG", the response curve
// of the sticks and the in-game test. Nothing here talks to the library.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/input.h"
#include "platform/pad.h"
#include "runtime/game_functions.h"

namespace tolmar {

// The row order carries over to PadSettings::bindings, because pad_settings_from pushes one
// binding per row. PadButton::Start has no row, so no configuration key can give it a game
// function. A new row needs PAD_BUTTON_ROWS raised with it.
const std::array<PadButtonRow, PAD_BUTTON_ROWS> PAD_BUTTON_TABLE = {{
    {"RIGHT TRIGGER", PadButton::RightTrigger, "PadRT", "Fire"},
    {"LEFT TRIGGER", PadButton::LeftTrigger, "PadLT", "Quick_Kick"},
    {"A / CROSS", PadButton::South, "PadA", "Jump"},
    {"B / CIRCLE", PadButton::East, "PadB", "Crouch"},
    {"X / SQUARE", PadButton::West, "PadX", "Open"},
    {"Y / TRIANGLE", PadButton::North, "PadY", "Inventory"},
    {"RIGHT BUMPER", PadButton::RightBumper, "PadRB", "Next_Weapon"},
    {"LEFT BUMPER", PadButton::LeftBumper, "PadLB", "Previous_Weapon"},
    {"D-PAD UP", PadButton::DpadUp, "PadUp", "Jetpack"},
    {"D-PAD DOWN", PadButton::DpadDown, "PadDown", "MedKit"},
    {"D-PAD LEFT", PadButton::DpadLeft, "PadLeft", "Inventory_Left"},
    {"D-PAD RIGHT", PadButton::DpadRight, "PadRight", "Inventory_Right"},
    {"LEFT STICK CLICK", PadButton::LeftStick, "PadL3", "AutoRun"},
    {"RIGHT STICK CLICK", PadButton::RightStick, "PadR3", "Center_View"},
    {"BACK / SELECT", PadButton::Back, "PadSelect", "Map"},
}};

namespace {

constexpr float DEAD_ZONE = 0.15f;
constexpr float WALK_FACTOR = 40.0f;
constexpr float RUN_FACTOR = 80.0f;
constexpr float TURN_FACTOR = 48.0f;
constexpr float LOOK_FACTOR = 14.0f;
constexpr int32_t LOOK_MIN = 10;
constexpr int32_t LOOK_MAX = 400;

constexpr uint8_t FLOW_MENU = 1;
constexpr uint8_t FLOW_IN_GAME = 4;
constexpr uint8_t FLOW_LEVEL_DONE = 8;
constexpr uint8_t FLOW_16 = 16;

LocalFlowFlagsSource local_flow_flags_source = nullptr;

// Removes each run of quotes at either end, so a value made only of quotes becomes empty. The
// result is a view into the caller's text and must not outlive it.
std::string_view strip_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

// Only a missing key falls back to the row's default. A key that is present with an unknown name
// gives found = false and function -1, so a misspelt entry disables the button.
PadBinding binding_of(const ConfigText& config, const PadButtonRow& row) {
  std::optional<std::string> value = config_get(config, "Controls", row.key);
  std::string name = value ? std::string(strip_quotes(*value)) : std::string(row.default_function);
  std::optional<int32_t> function = function_index_by_name(name);
  return {row.button, function.has_value(), function.value_or(-1)};
}

// Truncation toward zero, saturating at the ends of the range; NaN gives 0.
int32_t to_i32(float value) {
  if (std::isnan(value)) return 0;
  // As a float this constant rounds up to 2147483648, so the test catches every value too large
  // for the cast, whose result would be undefined.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

std::optional<int32_t> function_index_by_name(std::string_view name) {
  // The copy supplies the terminating zero that c_str() promises and a string_view does not.
  std::string text(name);
  int32_t index = game_function_by_name(text.c_str());
  if (index < 0) return std::nullopt;
  return index;
}

PadSettings pad_settings_from(const ConfigText& config) {
  PadSettings settings;
  for (const PadButtonRow& row : PAD_BUTTON_TABLE) settings.bindings.push_back(binding_of(config, row));
  // A missing PadLook keeps the speed of 1.0. A value of 250 gives 2.5, and 5 is raised to 10 and
  // gives 0.10.
  if (std::optional<int32_t> look = config_get_int(config, "Controls", "PadLook"))
    settings.look_speed = static_cast<float>(std::clamp(*look, LOOK_MIN, LOOK_MAX)) / 100.0f;
  std::optional<int32_t> invert = config_get_int(config, "Controls", "PadInvert");
  settings.invert = invert.has_value() && *invert != 0;
  return settings;
}

void merge_pad_amount(float& kept, float value) {
  // Comparing magnitudes lets -0.8 replace 0.5, while on a tie the earlier pad's value stays. A
  // NaN value fails the comparison and is dropped.
  if (std::fabs(value) > std::fabs(kept)) kept = value;
}

float pad_response_curve(float v) {
  float magnitude = std::fabs(v);
  // The negated comparison also sends NaN to 0.
  if (!(magnitude >= DEAD_ZONE)) return 0.0f;
  // A tilt of 0.575 lies halfway between dead zone and full tilt, so t is about 0.5 and the result
  // about 0.25. The cap holds inputs beyond 1 at full strength.
  float t = std::min((magnitude - DEAD_ZONE) / (1.0f - DEAD_ZONE), 1.0f);
  return std::copysign(t * t, v);
}

PadAnalog pad_analog_amounts(const PadAxes& axes, bool running, const PadSettings& settings) {
  // Running changes only move and strafe; turn and look scale with look_speed instead.
  float f = running ? RUN_FACTOR : WALK_FACTOR;
  float look = pad_response_curve(axes.look) * LOOK_FACTOR * settings.look_speed;
  PadAnalog out;
  out.ready = true;
  out.move = to_i32(pad_response_curve(axes.move) * f);
  // The sign flips here: raw strafe is right positive, so full right while walking gives -40.
  out.strafe = to_i32(-pad_response_curve(axes.strafe) * f);
  out.turn = to_i32(pad_response_curve(axes.turn) * TURN_FACTOR * settings.look_speed);
  out.look = to_i32(settings.invert ? -look : look);
  return out;
}

void set_local_flow_flags_source(LocalFlowFlagsSource source) { local_flow_flags_source = source; }

bool pad_in_game() {
  if (TEXT_CAPTURE) return false;
  // Without an installed source the flags are 0, which lacks the in-game bit. Flags of 4 pass,
  // while 5 fails because the menu bit is set too.
  uint8_t flags = local_flow_flags_source ? local_flow_flags_source() : 0;
  return (flags & FLOW_IN_GAME) != 0 && (flags & (FLOW_MENU | FLOW_LEVEL_DONE | FLOW_16)) == 0;
}

}  // namespace tolmar
