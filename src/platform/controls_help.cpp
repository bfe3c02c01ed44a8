/*
 * Builds the controls help sheet by looking up what each mouse button, key and pad button is bound
 * to and turning the names into display text. The configuration passes through one helper for each
 * kind of device, and each helper appends to the same list, so the order of the calls is the order
 * on the sheet. Bindings that are missing or name no known function give no line. Pad lines appear
 * only when pad details are passed in, and the sheet's own keys always close the list.
 * Compile-time checks tie the tables to the game's function names.
 */
#include <array>
#include <string_view>
#include <utility>

#include "overlay/hud.h"
#include "platform/controls.h"
#include "platform/pad.h"
#include "runtime/text_scan.h"

namespace tolmar {
namespace {

// `function` is the name matched against the configuration; `action` is the text that the sheet
// shows for it.
struct FunctionText {
  std::string_view function;
  std::string_view action;
};

// Mouse buttons may name only these, spelled exactly.
constexpr FunctionText MOUSE_FUNCTIONS[] = {
    {"Fire", "FIRE"},
    {"Open", "OPEN / USE"},
    {"Jump", "JUMP"},
    {"Crouch", "CROUCH"},
    {"Quick_Kick", "QUICK KICK"},
    {"Next_Weapon", "NEXT WEAPON"},
    {"Previous_Weapon", "PREVIOUS WEAPON"},
    {"Run", "RUN"},
    {"Inventory", "USE ITEM"},
    {"MedKit", "MEDKIT"},
    {"Jetpack", "JETPACK"},
};

// The position is the number in the configuration key: "MouseButton1" is the right button.
constexpr std::string_view MOUSE_CONTROLS[] = {"LEFT CLICK", "RIGHT CLICK", "MIDDLE CLICK"};

// The key lines in the order the sheet lists them; the pad buttons use the
// same texts.
constexpr FunctionText KEY_LINES[] = {
    {"Move_Forward", "MOVE FORWARD"},
    {"Move_Backward", "MOVE BACKWARD"},
    {"Strafe_Left", "STRAFE LEFT"},
    {"Strafe_Right", "STRAFE RIGHT"},
    {"Turn_Left", "TURN LEFT"},
    {"Turn_Right", "TURN RIGHT"},
    {"Fire", "FIRE"},
    {"Open", "OPEN / RESPAWN"},
    {"Jump", "JUMP"},
    {"Crouch", "CROUCH"},
    {"Run", "RUN"},
    {"AutoRun", "ALWAYS RUN"},
    {"Quick_Kick", "QUICK KICK"},
    {"Next_Weapon", "NEXT WEAPON"},
    {"Previous_Weapon", "PREV WEAPON"},
    {"Weapon_1", "1 KICK"},
    {"Weapon_2", "2 PISTOL"},
    {"Weapon_3", "3 SHOTGUN"},
    {"Weapon_4", "4 CHAINGUN"},
    {"Weapon_5", "5 RPG"},
    {"Weapon_6", "6 PIPE BOMB"},
    {"Weapon_7", "7 SHRINKER"},
    {"Weapon_8", "8 DEVASTATOR"},
    {"Weapon_9", "9 TRIP BOMB"},
    {"Weapon_10", "10 FREEZER"},
    {"Holster_Weapon", "HOLSTER WEAPON"},
    {"Inventory", "USE ITEM"},
    {"Inventory_Left", "ITEM LEFT"},
    {"Inventory_Right", "ITEM RIGHT"},
    {"MedKit", "MEDKIT"},
    {"Jetpack", "JETPACK"},
    {"NightVision", "NIGHT VISION"},
    {"Holo_Brax", "HOLOBRAX"},
    {"Steroids", "STEROIDS"},
    {"Look_Up", "LOOK UP"},
    {"Look_Down", "LOOK DOWN"},
    {"Aim_Up", "AIM UP"},
    {"Aim_Down", "AIM DOWN"},
    {"Look_Left", "LOOK LEFT"},
    {"Look_Right", "LOOK RIGHT"},
    {"Center_View", "CENTER VIEW"},
    {"TurnAround", "TURN AROUND"},
    {"Strafe", "STRAFE (HOLD)"},
    {"Map", "MAP"},
    {"Map_Follow_Mode", "MAP FOLLOW"},
    {"SendMessage", "SEND MESSAGE"},
    {"Show_Opponents_Weapon", "THEIR WEAPON"},
    {"See_Coop_View", "CO-OP VIEW"},
    {"Shrink_Screen", "SMALLER SCREEN"},
    {"Enlarge_Screen", "BIGGER SCREEN"},
    {"Mouse_Aiming", "MOUSE LOOK"},
    {"Toggle_Crosshair", "CROSSHAIR"},
};

// Evaluated at compile time: a misspelt function name in either table stops the build instead of
// silently losing its line.
template <size_t N>
constexpr bool all_game_functions(const FunctionText (&texts)[N]) {
  for (const FunctionText& entry : texts) {
    bool found = false;
    for (std::string_view name : GAME_FUNCTION_NAMES) found = found || name == entry.function;
    if (!found) return false;
  }
  return true;
}
// A function added to the game's list needs a line here as well, or the counts differ and the
// build stops.
static_assert(std::size(KEY_LINES) == GAME_FUNCTION_COUNT);
static_assert(all_game_functions(KEY_LINES) && all_game_functions(MOUSE_FUNCTIONS));

// Fixed texts that do not depend on the configuration.
constexpr std::pair<std::string_view, std::string_view> STICKLESS_PAD_LINES[] = {
    {"WALK / TURN", "D-PAD"},
    {"FIRE", "BOTTOM BUTTON"},
    {"JUMP", "RIGHT BUTTON"},
    {"OPEN / RESPAWN", "LEFT BUTTON"},
    {"USE ITEM", "TOP BUTTON"},
    {"CROUCH", "L SHOULDER"},
    {"NEXT WEAPON", "R SHOULDER"},
    {"MAP", "SELECT"},
};

// Removes every quote at both ends, so a text of quotes alone becomes empty. The result is a view
// into the argument and must not outlive it.
std::string_view strip_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

// A missing key reads as empty text, which matches no mouse function. The result is a string
// because the stripped view points into the local value.
std::string controls_value(const ConfigText& config, std::string_view key) {
  std::optional<std::string> value = config_get(config, "Controls", key);
  return value ? std::string(strip_quotes(*value)) : std::string();
}

void add_line(std::vector<HelpLine>& lines, std::string_view action, std::string control) {
  lines.push_back({std::string(action), std::move(control)});
}

void add_mouse_lines(std::vector<HelpLine>& lines, const ConfigText& config) {
  for (size_t b = 0; b < std::size(MOUSE_CONTROLS); ++b) {
    std::string function = controls_value(config, "MouseButton" + std::to_string(b));
    for (const FunctionText& entry : MOUSE_FUNCTIONS) {
      // The comparison is exact, so a name in different case gives no line. With "MouseButton0"
      // set to "Jump" the line is "JUMP" with "LEFT CLICK".
      if (function == entry.function) add_line(lines, entry.action, std::string(MOUSE_CONTROLS[b]));
    }
  }
}

// Keys are named "/", "." and "-" themselves: the word OR, which no key is
// called, keeps "SPACE OR /" readable where a slash would not.
constexpr std::string_view KEY_SEPARATOR = " OR ";

// The caller has to make sure that one of the names is present; with both empty the result would
// be "-". A single name is shown alone, whichever slot it is in.
std::string bound_keys_text(const KeyBindingNames& keys) {
  if (keys.first.empty()) return key_display_name(keys.second);
  if (keys.second.empty()) return key_display_name(keys.first);
  return key_display_name(keys.first) + std::string(KEY_SEPARATOR) + key_display_name(keys.second);
}

void add_key_lines(std::vector<HelpLine>& lines, const ConfigText& config) {
  for (const FunctionText& entry : KEY_LINES) {
    KeyBindingNames keys = config_key_bindings(config, entry.function);
    // A function without a key is left off the sheet instead of being shown with "-".
    if (keys.first.empty() && keys.second.empty()) continue;
    add_line(lines, entry.action, bound_keys_text(keys));
  }
}

// Compares through names_match, unlike the exact test for mouse buttons. The pointer leads into
// the constant table and stays valid; null means that no line has this function.
const FunctionText* key_line_of(std::string_view function) {
  for (const FunctionText& entry : KEY_LINES) {
    if (names_match(function, entry.function)) return &entry;
  }
  return nullptr;
}

void add_pad_lines(std::vector<HelpLine>& lines, const ConfigText& config, const PadHelp& pads) {
  for (const PadHelpRow& row : pads.rows) {
    std::optional<std::string> value = config_get(config, "Controls", row.key);
    // The default applies only when the key is missing. A value that is present but names no
    // function leaves the button off the sheet.
    std::string function = value ? std::string(strip_quotes(*value)) : row.default_function;
    if (const FunctionText* entry = key_line_of(function)) add_line(lines, entry->action, row.label);
  }
  // These two lines are added for any connected pads, whatever their buttons are bound to.
  add_line(lines, "MOVE / LOOK", "LEFT / RIGHT STICK");
  add_line(lines, "MENU", "START");
  if (!pads.any_without_sticks) return;
  for (const auto& [action, control] : STICKLESS_PAD_LINES) {
    add_line(lines, "SNES PAD: " + std::string(action), std::string(control));
  }
}

}  // namespace

std::vector<HelpLine> build_controls_help_from(const ConfigText& config,
                                               const std::optional<PadHelp>& pads) {
  std::vector<HelpLine> lines;
  add_mouse_lines(lines, config);
  add_key_lines(lines, config);
  if (pads) add_pad_lines(lines, config, *pads);
  add_line(lines, "STATS PANEL", "CTRL+I");
  add_line(lines, "THIS SHEET", "F1");
  return lines;
}

// Reads the configuration and the pad state anew on each call, so the sheet follows changes made
// since the last one.
std::vector<HelpLine> build_controls_help() {
  return build_controls_help_from(config_load(), gamepad_help());
}

void open_key_sheet() {
  // The toggle alone would close a sheet that is already open.
  if (!key_sheet_visible()) toggle_key_sheet();
}

}  // namespace tolmar
