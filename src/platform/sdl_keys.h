#pragma once
// SDL's keyboard and mouse codes in the game's terms. The window's event
// handler passes the plain numbers of SDL's events (so this header needs no
// SDL types) and these calls turn them into the physical keys of controls.h
// and the calls of input.h.
#include <cstdint>
#include <optional>

#include "platform/controls.h"

namespace tolmar {

// The physical key of an SDL scancode (SDL_KeyboardEvent keysym.scancode);
// none when SDL cannot name the key (SDL_SCANCODE_UNKNOWN or out of range),
// PhysicalKey::Other for a named key outside the key-name table.
std::optional<PhysicalKey> physical_key_from_sdl(int32_t sdl_scancode);

// A key with a scan code goes to handle_key_event; others change nothing
// (their text arrives through push_text_utf8). Answers whether it had one.
bool feed_key_to_input(PhysicalKey key, bool pressed, bool repeat);

// SDL_MouseButtonEvent button (SDL_BUTTON_LEFT, _MIDDLE, _RIGHT): left,
// right and middle set or clear bits 0, 1 and 2 of mouse_buttons; other
// buttons change nothing. Answers whether the button was one of the three.
bool feed_mouse_button_to_input(uint8_t sdl_button, bool pressed);

// SDL_MouseWheelEvent preciseY and direction: the vertical amount in steps,
// positive away from the user (a natural-scrolling flip is undone), to
// add_wheel_delta.
void feed_wheel_to_input(float precise_y, uint32_t direction);

}  // namespace tolmar
