#pragma once
// Key names: the one table that ties the keys the window reports, the game's
// scan codes and the labels of "TOLMAR.CFG" together; the longer display
// names shown for a label; and the lines of the controls help sheet.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/config.h"

namespace tolmar {

// Keys by where they sit on the keyboard (named as in the W3C UI Events code
// values). The first 101 are the keys of the key-name table, in its order.
enum class PhysicalKey : uint8_t {
  Escape, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0, Minus,
  Equal, Backspace, Tab, KeyQ, KeyW, KeyE, KeyR, KeyT, KeyY, KeyU, KeyI, KeyO, KeyP, BracketLeft,
  BracketRight, Enter, ControlLeft, KeyA, KeyS, KeyD, KeyF, KeyG, KeyH, KeyJ, KeyK, KeyL,
  Semicolon, Quote, Backquote, ShiftLeft, Backslash, KeyZ, KeyX, KeyC, KeyV, KeyB, KeyN, KeyM,
  Comma, Period, Slash, ShiftRight, NumpadMultiply, AltLeft, Space, CapsLock, F1, F2, F3, F4, F5,
  F6, F7, F8, F9, F10, NumLock, ScrollLock, Numpad7, Numpad8, Numpad9, NumpadSubtract, Numpad4,
  Numpad5, Numpad6, NumpadAdd, Numpad1, Numpad2, Numpad3, Numpad0, NumpadDecimal, F11, F12, Pause,
  ArrowUp, Insert, Delete, Home, End, PageUp, PageDown, AltRight, ControlRight, NumpadDivide,
  NumpadEnter, PrintScreen, ArrowDown, ArrowLeft, ArrowRight,
  MetaLeft,   // the Windows keys: named, but without a scan code
  MetaRight,
  Other,      // any other key the window library names; it reaches the game only as text
};

inline constexpr int32_t KEY_NAME_COUNT = 101;

struct KeyName {
  std::string_view label;  // as in "TOLMAR.CFG"
  uint8_t scan;
  PhysicalKey key;
};

extern const std::array<KeyName, KEY_NAME_COUNT> KEY_NAME_TABLE;

// The scan code of a physical key; none for keys outside the table.
std::optional<uint8_t> scancode_for_physical_key(PhysicalKey key);
// The scan code of a label (UTF-8, white space around it ignored, ASCII
// letters in any case); 0 when no label matches.
uint8_t scancode_by_key_label(const char* label);
// The label of a scan code, or the empty text; the pointer stays valid for
// the whole run.
const char* key_name_for_scancode(uint8_t scan);
// The text shown for a label: "PgDn" gives "PAGE DOWN", "Kpad7" "PAD 7", the
// empty label "-".
std::string key_display_name(std::string_view label);

// One line of the controls help: what it does, and the control that does it.
struct HelpLine {
  std::string action;
  std::string control;
  bool operator==(const HelpLine&) const = default;
};

// A row of the gamepad's button table as the help needs it.
struct PadHelpRow {
  std::string label;             // the text shown for the button
  std::string key;               // its [Controls] key
  std::string default_function;  // used when the key is missing
};

// What the help shows of the gamepads, present while a pad is connected
// (`gamepad_help` of pad.h).
struct PadHelp {
  std::vector<PadHelpRow> rows;
  bool any_without_sticks = false;
};

// The lines of the F1 sheet from "TOLMAR.CFG" as it is on disk (the default
// text when it cannot be read) and the connected pads: mouse buttons, bound
// keys, pad buttons, then the sheet's own keys.
std::vector<HelpLine> build_controls_help();
std::vector<HelpLine> build_controls_help_from(const ConfigText& config,
                                               const std::optional<PadHelp>& pads);

// The menus' way to the F1 sheet: shows it unless it is shown already.
void open_key_sheet();

}  // namespace tolmar
