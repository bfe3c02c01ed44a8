#pragma once
// The SETUP screen and the settings pages behind it (CONTROLS, MOUSE,
// SOUND, SCREEN, GAMEPAD): their rows, how they are drawn and how Left and
// Right change the selected setting in "TOLMAR.CFG" at once.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "frontend/launcher_state.h"
#include "frontend/menu_text.h"

namespace tolmar {

enum class SettingKind : uint8_t {
  Toggle,
  Slider,
  MouseButton,
  MouseLook,
  InvertLook,
  Fullscreen,
  Resolution,
  OutputDevice,
  MusicStyle,
  PadLook,
  PadButton,
};

// One constant row of an option page. `index` is the mouse button (0..2)
// or the pad button row (0..14); the range is a slider's.
struct SettingRow {
  SettingKind kind;
  std::string_view label;
  std::string_view section;
  std::string_view key;
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t step = 0;
  size_t index = 0;
};

struct MouseAction {
  std::string_view label;
  std::string_view function;  // empty for NOTHING
};
inline constexpr std::array<MouseAction, 12> MOUSE_ACTIONS = {{
    {"FIRE", "Fire"},
    {"OPEN / USE", "Open"},
    {"JUMP", "Jump"},
    {"CROUCH", "Crouch"},
    {"QUICK KICK", "Quick_Kick"},
    {"NEXT WEAPON", "Next_Weapon"},
    {"PREVIOUS WEAPON", "Previous_Weapon"},
    {"RUN", "Run"},
    {"USE ITEM", "Inventory"},
    {"MEDKIT", "MedKit"},
    {"JETPACK", "Jetpack"},
    {"NOTHING", ""},
}};

struct VideoMode {
  int32_t width;
  int32_t height;
};
inline constexpr std::array<VideoMode, 7> VIDEO_MODES = {
    {{320, 200}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1600, 1200}}};

// The rows of MOUSE, SOUND, SCREEN or GAMEPAD; empty for any other screen.
std::span<const SettingRow> option_page_rows(LauncherScreen screen);
// What the page shows as the row's value.
std::string setting_value_text(const LauncherState& state, const SettingRow& row);
// The help line under a page for the row's kind; empty when it has none.
std::string_view setting_help(SettingKind kind);

// Draws the current screen when it is one of SETUP and its pages, over the
// background the launcher already drew.
void draw_settings_screen(const LauncherState& state, LauncherFrame& frame);
// Changes the selected row's setting of the current option page by one
// step (-1 or +1) and saves the configuration.
void save_launcher_settings(LauncherState& state, int32_t step);
// Saves the configuration after a change. When the file cannot be written
// the change is taken back (the page shows what the file holds, as the pages
// promise every change is saved at once) and the notice says why; false then.
bool save_settings_file(LauncherState& state, ConfigText before);

}  // namespace tolmar
