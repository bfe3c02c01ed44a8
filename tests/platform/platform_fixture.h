/*
 * Lets tests run the platform without a screen or input devices: ensure_platform starts it on
 * SDL's dummy drivers, and the push helpers queue zeroed SDL events that carry only the fields set
 * here.
 */
#pragma once
// The platform on SDL's dummy video driver, and SDL events pushed into it.
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "input_reset.h"
#include "platform/platform.h"
#include "platform/platform_state.h"

namespace tolmar {

inline PlatformState& ensure_platform() {
  // Both variables must be set before init_platform, as SDL reads them when it starts video and
  // audio.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  init_platform();
  return *platform_state_pointer();
}

// A fresh input state with the platform's hooks installed again.
inline void reset_input_with_platform() {
  // The reset comes first because it drops the hooks.
  reset_input_for_test();
  install_platform_hooks();
}

inline void push_key(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  SDL_PushEvent(&e);
}

inline void push_text(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Text longer than the event's fixed buffer is cut short and still ends in a null.
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  SDL_PushEvent(&e);
}

inline void push_button(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

inline void push_window_event(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  SDL_PushEvent(&e);
}

}  // namespace tolmar
