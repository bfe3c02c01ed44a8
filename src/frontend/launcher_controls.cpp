/*
 * Changes the key bindings held in the configuration text and saves them after each change. A
 * change works on the function of the selected row and, except for the full reset, on the column
 * in key_column. Each one first copies the old text, edits state.config in memory through
 * write_keys, then hands the old text to save_settings_file. Binding also goes through all the
 * other functions, so that a key ends up with one function only.
 */
#include "frontend/launcher_controls.h"

#include <string>

#include "frontend/launcher_settings.h"
#include "platform/controls.h"
#include "runtime/text_scan.h"

namespace tolmar {

// The index here is the row on the CONTROLS page, so the order of entries is the order of rows. A
// new entry needs CONTROL_FUNCTION_COUNT raised with it, which also moves the reset row.
const std::array<ControlFunction, CONTROL_FUNCTION_COUNT> CONTROL_FUNCTIONS = {{
    {"MOVE FORWARD", "Move_Forward"},     {"MOVE BACKWARD", "Move_Backward"},
    {"STRAFE LEFT", "Strafe_Left"},       {"STRAFE RIGHT", "Strafe_Right"},
    {"TURN LEFT", "Turn_Left"},           {"TURN RIGHT", "Turn_Right"},
    {"FIRE", "Fire"},                     {"OPEN / RESPAWN", "Open"},
    {"JUMP", "Jump"},                     {"CROUCH", "Crouch"},
    {"RUN", "Run"},                       {"ALWAYS RUN", "AutoRun"},
    {"QUICK KICK", "Quick_Kick"},         {"NEXT WEAPON", "Next_Weapon"},
    {"PREV WEAPON", "Previous_Weapon"},   {"1 KICK", "Weapon_1"},
    {"2 PISTOL", "Weapon_2"},             {"3 SHOTGUN", "Weapon_3"},
    {"4 CHAINGUN", "Weapon_4"},           {"5 RPG", "Weapon_5"},
    {"6 PIPE BOMB", "Weapon_6"},          {"7 SHRINKER", "Weapon_7"},
    {"8 DEVASTATOR", "Weapon_8"},         {"9 TRIP BOMB", "Weapon_9"},
    {"10 FREEZER", "Weapon_10"},          {"HOLSTER WEAPON", "Holster_Weapon"},
    {"USE ITEM", "Inventory"},            {"ITEM LEFT", "Inventory_Left"},
    {"ITEM RIGHT", "Inventory_Right"},    {"MEDKIT", "MedKit"},
    {"JETPACK", "Jetpack"},               {"NIGHT VISION", "NightVision"},
    {"HOLOBRAX", "Holo_Brax"},            {"STEROIDS", "Steroids"},
    {"LOOK UP", "Look_Up"},               {"LOOK DOWN", "Look_Down"},
    {"AIM UP", "Aim_Up"},                 {"AIM DOWN", "Aim_Down"},
    {"LOOK LEFT", "Look_Left"},           {"LOOK RIGHT", "Look_Right"},
    {"CENTER VIEW", "Center_View"},       {"TURN AROUND", "TurnAround"},
    {"STRAFE (HOLD)", "Strafe"},          {"MAP", "Map"},
    {"MAP FOLLOW", "Map_Follow_Mode"},    {"SEND MESSAGE", "SendMessage"},
    {"THEIR WEAPON", "Show_Opponents_Weapon"}, {"CO-OP VIEW", "See_Coop_View"},
    {"SMALLER SCREEN", "Shrink_Screen"},  {"BIGGER SCREEN", "Enlarge_Screen"},
    {"MOUSE LOOK", "Mouse_Aiming"},       {"CROSSHAIR", "Toggle_Crosshair"},
}};

namespace {

// Answers a reference into `keys`, so assigning to it changes that pair; 0 is the first column,
// anything else the second.
std::string& column(KeyBindingNames& keys, uint64_t which) { return which == 0 ? keys.first : keys.second; }

// Both columns are written together, so the caller must pass the pair it read with its change
// made, or the other key is lost.
void write_keys(LauncherState& state, std::string_view function, const KeyBindingNames& keys) {
  config_set_key_binding(state.config, function, keys.first, keys.second);
}

}  // namespace

// The selected row must be a function row: the reset row, 52, lies past the end of the table.
// launcher_confirm starts a capture only on rows before it.
void bind_captured_key(LauncherState& state, uint8_t scan) {
  std::string key = key_name_for_scancode(scan);
  if (key.empty()) return;
  const ControlFunction& target = CONTROL_FUNCTIONS[selected_row(state)];
  // Copied before the first write_keys, as the save needs the text from before the change.
  ConfigText before = state.config;
  // A key does one thing: whoever had it loses it.
  for (const ControlFunction& other : CONTROL_FUNCTIONS) {
    if (other.name == target.name) continue;
    KeyBindingNames keys = config_key_bindings(state.config, other.name);
    bool taken = false;
    // Both columns are checked through pointers, so clearing changes `keys` itself and a key held
    // twice goes from both.
    for (std::string* held : {&keys.first, &keys.second})
      if (names_match(*held, key)) {
        held->clear();
        taken = true;
      }
    if (!taken) continue;
    write_keys(state, other.name, keys);
    // Moving a key from MOVE FORWARD to JUMP ends the notice in "WAS MOVE FORWARD - NOW JUMP". If
    // several functions held the key, the last one is named.
    state.notice = key_display_name(key) + " WAS " + std::string(other.label) + " - NOW " + std::string(target.label);
  }
  KeyBindingNames keys = config_key_bindings(state.config, target.name);
  std::string& other_column = column(keys, 1 - state.key_column);
  // If the target already has the key in its other column, the key moves instead of standing in
  // both.
  if (names_match(other_column, key)) other_column.clear();
  column(keys, state.key_column) = key;
  write_keys(state, target.name, keys);
  (void)save_settings_file(state, std::move(before));
}

void clear_selected_key(LauncherState& state) {
  const ControlFunction& function = CONTROL_FUNCTIONS[selected_row(state)];
  ConfigText before = state.config;
  KeyBindingNames keys = config_key_bindings(state.config, function.name);
  column(keys, state.key_column).clear();
  write_keys(state, function.name, keys);
  (void)save_settings_file(state, std::move(before));
}

void reset_all_keys(LauncherState& state) {
  ConfigText before = state.config;
  // All functions are rewritten in memory first and saved once; the notice appears only if that
  // save succeeds.
  for (const ControlFunction& function : CONTROL_FUNCTIONS)
    write_keys(state, function.name, default_key_bindings(function.name));
  if (save_settings_file(state, std::move(before))) state.notice = "ALL KEYS ARE BACK TO THE DEFAULTS";
}

}  // namespace tolmar
