#pragma once
// Gamepads: any number of connected pads play the game (buttons as game
// functions, sticks as analog movement, turning and looking) and drive the
// menus and the launcher as a keyboard (Enter, Escape, Y and the arrows).
//
// Main thread only: the pad state is a per-thread value that the first call
// of any operation sets up, and no operation may be entered from another.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "runtime/config.h"

namespace tolmar {

// The standard gamepad layout. The D-pad comes last.
enum class PadButton : uint8_t {
  South, East, West, North,
  LeftBumper, RightBumper, LeftTrigger, RightTrigger,
  Back, Start, LeftStick, RightStick,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  Count,
};

// A row of the button table: the text shown for the button, the button, its
// [Controls] key and the game function used when the key is missing.
struct PadButtonRow {
  std::string_view label;
  PadButton button;
  std::string_view key;
  std::string_view default_function;
};

inline constexpr size_t PAD_BUTTON_ROWS = 15;
extern const std::array<PadButtonRow, PAD_BUTTON_ROWS> PAD_BUTTON_TABLE;

// One button's game function; not found means the configured name matches
// no game function and the button does nothing in game.
struct PadBinding {
  PadButton button = PadButton::South;
  bool found = false;
  int32_t function = -1;
};

struct PadSettings {
  std::vector<PadBinding> bindings;  // one per table row, in table order
  float look_speed = 1.0f;           // "PadLook" / 100, 0.10..4.00
  bool invert = false;               // "PadInvert": invert the look axis
};

// The bindings, "PadLook" and "PadInvert" as the configuration text gives them.
PadSettings pad_settings_from(const ConfigText& config);

// The game function whose name equals `name` ignoring ASCII case.
std::optional<int32_t> function_index_by_name(std::string_view name);

// The raw amounts of the connected pads, each from -1 to 1.
struct PadAxes {
  float move = 0.0f;    // forward positive
  float strafe = 0.0f;  // right positive
  float turn = 0.0f;    // right positive
  float look = 0.0f;    // up positive
};

// Merges one pad's contribution into the amount kept so far: a value
// replaces the kept one only when its magnitude is strictly larger.
void merge_pad_amount(float& kept, float value);
// 0 inside the dead zone of 0.15, else the square of the distance past it,
// scaled to reach 1 at full tilt, with the sign of v.
float pad_response_curve(float v);

struct PadAnalog {
  bool ready = false;  // false only when the module could not be set up
  int32_t move = 0;
  int32_t strafe = 0;
  int32_t turn = 0;
  int32_t look = 0;
};

// The game's amounts of the merged raw amounts.
PadAnalog pad_analog_amounts(const PadAxes& axes, bool running, const PadSettings& settings);

// Where the pads find the local player's game-flow flags (the game installs
// it; unfilled, the pads never count as in game).
using LocalFlowFlagsSource = uint8_t (*)();
void set_local_flow_flags_source(LocalFlowFlagsSource source);
// In game: text capture off, the flow flags have "in game" (4) and none of
// "menu" (1), "level done" (8) and 16.
bool pad_in_game();

// --- The module ---

// Handles pending pad events, then updates pad_function_bits and the arrow
// keys. True once the module is set up.
bool poll_gamepad();
// Move, strafe, turn and look of the pads, all 0 outside the game or without
// the library.
PadAnalog read_pad_analog(bool running);
// The game-facing form: four zeros when the module is not set up.
void pad_axes_for_game(int32_t running, int32_t* move, int32_t* strafe, int32_t* turn, int32_t* look);
// The names of the connected pads, in the library's order.
std::vector<std::string> gamepad_status_lines();
// Whether a connected pad has no sticks (or lists no elements at all).
bool any_pad_without_sticks();
// Reads the settings from "TOLMAR.CFG" again; the second sets the module up
// first when needed.
void load_pad_settings();
void reload_pad_settings();
// What the controls help shows of the pads: present while one is connected.
std::optional<PadHelp> gamepad_help();

}  // namespace tolmar
