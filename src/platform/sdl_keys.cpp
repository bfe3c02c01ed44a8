/*
 * Turns SDL's key, button and wheel numbers into calls on the input module. A key takes two steps,
 * which the caller joins: physical_key_from_sdl finds the physical key, then feed_key_to_input
 * looks up its scan code and passes the event on. Buttons and the wheel need one call each.
 * Nothing here remembers what is pressed; the one thing kept is a lookup table that does not
 * change once built.
 */
#include "platform/sdl_keys.h"

#include <SDL.h>

#include <array>
#include <utility>

#include "platform/input.h"

namespace tolmar {
namespace {

using enum PhysicalKey;

// SDL names keys by their USB usage, which is where they sit on the keyboard.
constexpr std::pair<SDL_Scancode, PhysicalKey> SDL_KEYS[] = {
    {SDL_SCANCODE_ESCAPE, Escape},
    {SDL_SCANCODE_1, Digit1},
    {SDL_SCANCODE_2, Digit2},
    {SDL_SCANCODE_3, Digit3},
    {SDL_SCANCODE_4, Digit4},
    {SDL_SCANCODE_5, Digit5},
    {SDL_SCANCODE_6, Digit6},
    {SDL_SCANCODE_7, Digit7},
    {SDL_SCANCODE_8, Digit8},
    {SDL_SCANCODE_9, Digit9},
    {SDL_SCANCODE_0, Digit0},
    {SDL_SCANCODE_MINUS, Minus},
    {SDL_SCANCODE_EQUALS, Equal},
    {SDL_SCANCODE_BACKSPACE, Backspace},
    {SDL_SCANCODE_TAB, Tab},
    {SDL_SCANCODE_Q, KeyQ},
    {SDL_SCANCODE_W, KeyW},
    {SDL_SCANCODE_E, KeyE},
    {SDL_SCANCODE_R, KeyR},
    {SDL_SCANCODE_T, KeyT},
    {SDL_SCANCODE_Y, KeyY},
    {SDL_SCANCODE_U, KeyU},
    {SDL_SCANCODE_I, KeyI},
    {SDL_SCANCODE_O, KeyO},
    {SDL_SCANCODE_P, KeyP},
    {SDL_SCANCODE_LEFTBRACKET, BracketLeft},
    {SDL_SCANCODE_RIGHTBRACKET, BracketRight},
    {SDL_SCANCODE_RETURN, Enter},
    {SDL_SCANCODE_LCTRL, ControlLeft},
    {SDL_SCANCODE_A, KeyA},
    {SDL_SCANCODE_S, KeyS},
    {SDL_SCANCODE_D, KeyD},
    {SDL_SCANCODE_F, KeyF},
    {SDL_SCANCODE_G, KeyG},
    {SDL_SCANCODE_H, KeyH},
    {SDL_SCANCODE_J, KeyJ},
    {SDL_SCANCODE_K, KeyK},
    {SDL_SCANCODE_L, KeyL},
    {SDL_SCANCODE_SEMICOLON, Semicolon},
    {SDL_SCANCODE_APOSTROPHE, Quote},
    {SDL_SCANCODE_GRAVE, Backquote},
    {SDL_SCANCODE_LSHIFT, ShiftLeft},
    {SDL_SCANCODE_BACKSLASH, Backslash},
    // ISO keyboards report the key left of Enter as this instead.
    {SDL_SCANCODE_NONUSHASH, Backslash},
    {SDL_SCANCODE_Z, KeyZ},
    {SDL_SCANCODE_X, KeyX},
    {SDL_SCANCODE_C, KeyC},
    {SDL_SCANCODE_V, KeyV},
    {SDL_SCANCODE_B, KeyB},
    {SDL_SCANCODE_N, KeyN},
    {SDL_SCANCODE_M, KeyM},
    {SDL_SCANCODE_COMMA, Comma},
    {SDL_SCANCODE_PERIOD, Period},
    {SDL_SCANCODE_SLASH, Slash},
    {SDL_SCANCODE_RSHIFT, ShiftRight},
    {SDL_SCANCODE_KP_MULTIPLY, NumpadMultiply},
    {SDL_SCANCODE_LALT, AltLeft},
    {SDL_SCANCODE_SPACE, Space},
    {SDL_SCANCODE_CAPSLOCK, CapsLock},
    {SDL_SCANCODE_F1, F1},
    {SDL_SCANCODE_F2, F2},
    {SDL_SCANCODE_F3, F3},
    {SDL_SCANCODE_F4, F4},
    {SDL_SCANCODE_F5, F5},
    {SDL_SCANCODE_F6, F6},
    {SDL_SCANCODE_F7, F7},
    {SDL_SCANCODE_F8, F8},
    {SDL_SCANCODE_F9, F9},
    {SDL_SCANCODE_F10, F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, NumLock},
    {SDL_SCANCODE_SCROLLLOCK, ScrollLock},
    {SDL_SCANCODE_KP_7, Numpad7},
    {SDL_SCANCODE_KP_8, Numpad8},
    {SDL_SCANCODE_KP_9, Numpad9},
    {SDL_SCANCODE_KP_MINUS, NumpadSubtract},
    {SDL_SCANCODE_KP_4, Numpad4},
    {SDL_SCANCODE_KP_5, Numpad5},
    {SDL_SCANCODE_KP_6, Numpad6},
    {SDL_SCANCODE_KP_PLUS, NumpadAdd},
    {SDL_SCANCODE_KP_1, Numpad1},
    {SDL_SCANCODE_KP_2, Numpad2},
    {SDL_SCANCODE_KP_3, Numpad3},
    {SDL_SCANCODE_KP_0, Numpad0},
    {SDL_SCANCODE_KP_PERIOD, NumpadDecimal},
    {SDL_SCANCODE_F11, F11},
    {SDL_SCANCODE_F12, F12},
    {SDL_SCANCODE_PAUSE, Pause},
    {SDL_SCANCODE_UP, ArrowUp},
    {SDL_SCANCODE_INSERT, Insert},
    {SDL_SCANCODE_DELETE, Delete},
    {SDL_SCANCODE_HOME, Home},
    {SDL_SCANCODE_END, End},
    {SDL_SCANCODE_PAGEUP, PageUp},
    {SDL_SCANCODE_PAGEDOWN, PageDown},
    {SDL_SCANCODE_RALT, AltRight},
    {SDL_SCANCODE_RCTRL, ControlRight},
    {SDL_SCANCODE_KP_DIVIDE, NumpadDivide},
    {SDL_SCANCODE_KP_ENTER, NumpadEnter},
    {SDL_SCANCODE_PRINTSCREEN, PrintScreen},
    {SDL_SCANCODE_DOWN, ArrowDown},
    {SDL_SCANCODE_LEFT, ArrowLeft},
    {SDL_SCANCODE_RIGHT, ArrowRight},
    {SDL_SCANCODE_LGUI, MetaLeft},
    {SDL_SCANCODE_RGUI, MetaRight},
};

// Spreads the pair list over an array with one slot per SDL scancode, so that a lookup is a single
// index instead of a search.
const std::array<PhysicalKey, SDL_NUM_SCANCODES>& physical_keys_by_sdl_scancode() {
  // Built by the first call and kept until the process ends; the language makes this happen once
  // even if two threads arrive together.
  static const std::array<PhysicalKey, SDL_NUM_SCANCODES> keys = [] {
    std::array<PhysicalKey, SDL_NUM_SCANCODES> built;
    // Must come before the loop: it gives unlisted scancodes a defined value, and run afterwards
    // it would wipe the listed ones.
    built.fill(Other);
    // Several scancodes may share a key, as the two for Backslash do, but a scancode listed twice
    // would keep only its last key.
    for (const auto& [sdl, key] : SDL_KEYS) built[sdl] = key;
    return built;
  }();
  return keys;
}

}  // namespace

std::optional<PhysicalKey> physical_key_from_sdl(int32_t sdl_scancode) {
  // Keeps the array index in range. SDL_SCANCODE_UNKNOWN is 0, so the first test also turns away
  // negative numbers, and SDL_NUM_SCANCODES is already one past the last slot.
  if (sdl_scancode <= SDL_SCANCODE_UNKNOWN || sdl_scancode >= SDL_NUM_SCANCODES) return std::nullopt;
  return physical_keys_by_sdl_scancode()[sdl_scancode];
}

// The answer tells only whether a scan code was found, not what handle_key_event did with it.
// Repeats are passed on marked as such, not filtered here.
bool feed_key_to_input(PhysicalKey key, bool pressed, bool repeat) {
  std::optional<uint8_t> scan = scancode_for_physical_key(key);
  if (!scan) return false;
  handle_key_event(*scan, pressed, repeat);
  return true;
}

// SDL counts left, middle, right as 1, 2, 3, while the input module's order is left, right,
// middle. Subtracting one would therefore swap the right and middle buttons, which is why each
// case is spelled out.
bool feed_mouse_button_to_input(uint8_t sdl_button, bool pressed) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: set_mouse_button(0, pressed); return true;
    case SDL_BUTTON_RIGHT: set_mouse_button(1, pressed); return true;
    case SDL_BUTTON_MIDDLE: set_mouse_button(2, pressed); return true;
    // Extra buttons, such as the side buttons of a mouse, end here without touching the button
    // state.
    default: return false;
  }
}

void feed_wheel_to_input(float precise_y, uint32_t direction) {
  // A flipped event carries the opposite sign, so -1.5 is passed on as 1.5; with any other
  // direction value the amount goes through as it is. Fractions are kept, not rounded to whole
  // steps.
  add_wheel_delta(direction == SDL_MOUSEWHEEL_FLIPPED ? -precise_y : precise_y);
}

}  // namespace tolmar
