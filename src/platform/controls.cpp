/*
 * Translates between physical keys, scan codes and configuration labels, all from one constant
 * table. A physical key indexes the table directly, a label is searched for from the top, and a
 * scan code goes through a reverse array built from the table on first use. The direct index works
 * only while the table keeps the order of PhysicalKey, which is checked at compile time. Display
 * names take a separate path: they are worked out from the label alone, with a short list of
 * exceptions.
 */
#include "platform/controls.h"

#include <cstddef>
#include <utility>

#include "runtime/rt.h"
#include "runtime/text_scan.h"

namespace tolmar {

// The position in this table is the key's enum value, not its scan code. The two drift apart where
// scan codes have gaps: "F11" is entry 83 but has scan code 87. A new key must be inserted at the
// same place in PhysicalKey and counted in KEY_NAME_COUNT.
constexpr std::array<KeyName, KEY_NAME_COUNT> KEY_NAME_TABLE = {{
    {"Escape", 1, PhysicalKey::Escape},
    {"1", 2, PhysicalKey::Digit1},
    {"2", 3, PhysicalKey::Digit2},
    {"3", 4, PhysicalKey::Digit3},
    {"4", 5, PhysicalKey::Digit4},
    {"5", 6, PhysicalKey::Digit5},
    {"6", 7, PhysicalKey::Digit6},
    {"7", 8, PhysicalKey::Digit7},
    {"8", 9, PhysicalKey::Digit8},
    {"9", 10, PhysicalKey::Digit9},
    {"0", 11, PhysicalKey::Digit0},
    {"-", 12, PhysicalKey::Minus},
    {"=", 13, PhysicalKey::Equal},
    {"BakSpc", 14, PhysicalKey::Backspace},
    {"Tab", 15, PhysicalKey::Tab},
    {"Q", 16, PhysicalKey::KeyQ},
    {"W", 17, PhysicalKey::KeyW},
    {"E", 18, PhysicalKey::KeyE},
    {"R", 19, PhysicalKey::KeyR},
    {"T", 20, PhysicalKey::KeyT},
    {"Y", 21, PhysicalKey::KeyY},
    {"U", 22, PhysicalKey::KeyU},
    {"I", 23, PhysicalKey::KeyI},
    {"O", 24, PhysicalKey::KeyO},
    {"P", 25, PhysicalKey::KeyP},
    {"[", 26, PhysicalKey::BracketLeft},
    {"]", 27, PhysicalKey::BracketRight},
    {"Enter", 28, PhysicalKey::Enter},
    {"LCtrl", 29, PhysicalKey::ControlLeft},
    {"A", 30, PhysicalKey::KeyA},
    {"S", 31, PhysicalKey::KeyS},
    {"D", 32, PhysicalKey::KeyD},
    {"F", 33, PhysicalKey::KeyF},
    {"G", 34, PhysicalKey::KeyG},
    {"H", 35, PhysicalKey::KeyH},
    {"J", 36, PhysicalKey::KeyJ},
    {"K", 37, PhysicalKey::KeyK},
    {"L", 38, PhysicalKey::KeyL},
    {";", 39, PhysicalKey::Semicolon},
    {"'", 40, PhysicalKey::Quote},
    {"`", 41, PhysicalKey::Backquote},
    {"LShift", 42, PhysicalKey::ShiftLeft},
    {"\\", 43, PhysicalKey::Backslash},
    {"Z", 44, PhysicalKey::KeyZ},
    {"X", 45, PhysicalKey::KeyX},
    {"C", 46, PhysicalKey::KeyC},
    {"V", 47, PhysicalKey::KeyV},
    {"B", 48, PhysicalKey::KeyB},
    {"N", 49, PhysicalKey::KeyN},
    {"M", 50, PhysicalKey::KeyM},
    {",", 51, PhysicalKey::Comma},
    {".", 52, PhysicalKey::Period},
    {"/", 53, PhysicalKey::Slash},
    {"RShift", 54, PhysicalKey::ShiftRight},
    {"Kpad*", 55, PhysicalKey::NumpadMultiply},
    {"LAlt", 56, PhysicalKey::AltLeft},
    {"Space", 57, PhysicalKey::Space},
    {"CapLck", 58, PhysicalKey::CapsLock},
    {"F1", 59, PhysicalKey::F1},
    {"F2", 60, PhysicalKey::F2},
    {"F3", 61, PhysicalKey::F3},
    {"F4", 62, PhysicalKey::F4},
    {"F5", 63, PhysicalKey::F5},
    {"F6", 64, PhysicalKey::F6},
    {"F7", 65, PhysicalKey::F7},
    {"F8", 66, PhysicalKey::F8},
    {"F9", 67, PhysicalKey::F9},
    {"F10", 68, PhysicalKey::F10},
    {"NumLck", 69, PhysicalKey::NumLock},
    {"ScrLck", 70, PhysicalKey::ScrollLock},
    {"Kpad7", 71, PhysicalKey::Numpad7},
    {"Kpad8", 72, PhysicalKey::Numpad8},
    {"Kpad9", 73, PhysicalKey::Numpad9},
    {"Kpad-", 74, PhysicalKey::NumpadSubtract},
    {"Kpad4", 75, PhysicalKey::Numpad4},
    {"Kpad5", 76, PhysicalKey::Numpad5},
    {"Kpad6", 77, PhysicalKey::Numpad6},
    {"Kpad+", 78, PhysicalKey::NumpadAdd},
    {"Kpad1", 79, PhysicalKey::Numpad1},
    {"Kpad2", 80, PhysicalKey::Numpad2},
    {"Kpad3", 81, PhysicalKey::Numpad3},
    {"Kpad0", 82, PhysicalKey::Numpad0},
    {"Kpad.", 83, PhysicalKey::NumpadDecimal},
    {"F11", 87, PhysicalKey::F11},
    {"F12", 88, PhysicalKey::F12},
    {"Pause", 89, PhysicalKey::Pause},
    {"Up", 90, PhysicalKey::ArrowUp},
    {"Insert", 94, PhysicalKey::Insert},
    {"Delete", 95, PhysicalKey::Delete},
    {"Home", 97, PhysicalKey::Home},
    {"End", 98, PhysicalKey::End},
    {"PgUp", 99, PhysicalKey::PageUp},
    {"PgDn", 100, PhysicalKey::PageDown},
    {"RAlt", 101, PhysicalKey::AltRight},
    {"RCtrl", 102, PhysicalKey::ControlRight},
    {"Kpad/", 103, PhysicalKey::NumpadDivide},
    {"KpdEnt", 104, PhysicalKey::NumpadEnter},
    {"PrtScn", 105, PhysicalKey::PrintScreen},
    {"Down", 106, PhysicalKey::ArrowDown},
    {"Left", 107, PhysicalKey::ArrowLeft},
    {"Right", 108, PhysicalKey::ArrowRight},
}};

namespace {

// scancode_for_physical_key indexes the table by the key's number.
constexpr bool table_follows_key_order() {
  // Runs at compile time through the static_assert below, so a row out of place stops the build
  // instead of giving keys the wrong scan codes.
  for (size_t i = 0; i < KEY_NAME_COUNT; ++i) {
    if (KEY_NAME_TABLE[i].key != static_cast<PhysicalKey>(i)) return false;
  }
  return true;
}

// The reverse of the table, built once on the first call. Its pointers lead into string literals,
// which is why they stay valid for the whole run and end in a null character.
const std::array<const char*, 256>& key_names_by_scancode() {
  static const std::array<const char*, 256> names = [] {
    std::array<const char*, 256> built;
    // Scan codes without a key keep this empty text, so callers get a usable string for each of
    // the 256 values. The test in the loop also reads the first character, so no entry may be
    // null.
    built.fill("");
    for (const KeyName& entry : KEY_NAME_TABLE) {
      // Were two rows to share a scan code, the earlier one would give the name.
      if (built[entry.scan][0] == 0) built[entry.scan] = entry.label.data();
    }
    return built;
  }();
  return names;
}

// Labels whose display text is not simply the label in capitals.
constexpr std::pair<std::string_view, std::string_view> SPECIAL_DISPLAY_NAMES[] = {
    {"", "-"},
    {"Escape", "ESC"},
    {"Enter", "ENTER"},
    {"BakSpc", "BACKSPACE"},
    {"Delete", "DELETE"},
    {"LShift", "L SHIFT"},
    {"RShift", "R SHIFT"},
    {"LCtrl", "L CTRL"},
    {"RCtrl", "R CTRL"},
    {"LAlt", "L ALT"},
    {"RAlt", "R ALT"},
    {"CapLck", "CAPS LOCK"},
    {"ScrLck", "SCROLL LOCK"},
    {"NumLck", "NUM LOCK"},
    {"KpdEnt", "PAD ENTER"},
    {"PrtScn", "PRINT SCREEN"},
    {"PgUp", "PAGE UP"},
    {"PgDn", "PAGE DOWN"},
    {"Up", "UP"},
    {"Down", "DOWN"},
    {"Left", "LEFT"},
    {"Right", "RIGHT"},
};

}  // namespace

// Tries the exceptions first, then the keypad prefix, then plain capitals: "PgDn" is an exception,
// "Kpad7" becomes "PAD 7" and "Space" becomes "SPACE". "KpdEnt" does not start with "Kpad", so it
// needs its own exception. The exceptions are compared exactly, including case.
std::string key_display_name(std::string_view label) {
  for (const auto& [special, display] : SPECIAL_DISPLAY_NAMES) {
    if (label == special) return std::string(display);
  }
  constexpr std::string_view KEYPAD_PREFIX = "Kpad";
  if (label.starts_with(KEYPAD_PREFIX)) return "PAD " + std::string(label.substr(KEYPAD_PREFIX.size()));
  std::string display(label);
  for (char& c : display) {
    // Only ASCII letters are raised; digits, signs and other bytes pass through unchanged.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return display;
}

std::optional<uint8_t> scancode_for_physical_key(PhysicalKey key) {
  static_assert(table_follows_key_order());
  auto index = static_cast<size_t>(key);
  // MetaLeft, MetaRight and Other come after the 101 table keys, so their values start at 101 and
  // end here.
  if (index >= KEY_NAME_COUNT) return std::nullopt;
  return KEY_NAME_TABLE[index].scan;
}

// `wanted` is a view into `text`, which therefore has to live until the search is over. The result
// 0 can stand for "no match" because no row of the table uses it as a scan code.
uint8_t scancode_by_key_label(const char* label) {
  std::string text = decode_name(label);
  std::string_view wanted = trim_white_space(text);
  for (const KeyName& entry : KEY_NAME_TABLE) {
    if (names_match(wanted, entry.label)) return entry.scan;
  }
  return 0;
}

// A uint8_t cannot exceed 255, so the index needs no range check.
const char* key_name_for_scancode(uint8_t scan) { return key_names_by_scancode()[scan]; }

}  // namespace tolmar
