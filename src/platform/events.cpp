// The event pump and the handlers of the window's events: keys, typed text,
// mouse, focus, resize, close and dropped files. The pump never holds the
// platform state while it dispatches: every handler takes it for itself.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "overlay/hud.h"
#include "overlay/net_stats.h"
#include "overlay/overlay.h"
#include "net/net_hooks.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/pad.h"
#include "platform/platform.h"
#include "platform/platform_state.h"
#include "platform/present.h"
#include "platform/sdl_keys.h"
#include "platform/test_hooks.h"

namespace tolmar {

namespace {

constexpr auto PUMP_INTERVAL = std::chrono::milliseconds(8);
constexpr auto RAW_MOTION_HOLD = std::chrono::milliseconds(300);
constexpr uint64_t FRAMES_STOPPED_MS = 20;

CloseHook CLOSE_HOOK = nullptr;

void present_current() {
  PlatformLease state;
  if (state) present_frame(*state);
}

void toggle_key_sheet_and_present() {
  toggle_key_sheet();
  present_current();
}

[[noreturn]] void on_close_requested() {
  if (CLOSE_HOOK) CLOSE_HOOK();
  QUIT_REQUESTED = 1;
  std::exit(0);  // the exit handlers still run
}

void on_focus_changed(bool focused) {
  {
    PlatformLease state;
    if (!state) return;
    state->focused = focused;
    if (focused) return;
    if (state->window && state->pointer_grabbed) ungrab_pointer(*state);
  }
  release_all_keys();
}

// The rules of one key event; answers true when the event ends there (the
// key reaches neither the game nor the text queue).
bool key_rules(PhysicalKey key, bool pressed, bool repeat) {
  if (key == PhysicalKey::ControlLeft || key == PhysicalKey::ControlRight) {
    ctrl_held = pressed ? 1 : 0;
  } else if (key == PhysicalKey::MetaLeft || key == PhysicalKey::MetaRight) {
    if (pressed) grab_pointer(false);
  } else if (key == PhysicalKey::KeyI && ctrl_held) {
    if (pressed && !repeat) {
      toggle_net_stats();
      present_current();
    }
    return true;
  }
  if (key_sheet_visible() && !TEXT_CAPTURE && pressed) {
    if (!repeat) toggle_key_sheet_and_present();
    return true;
  }
  if (key == PhysicalKey::F1 && !TEXT_CAPTURE) {
    if (pressed && !repeat) toggle_key_sheet_and_present();
    return true;
  }
  feed_key_to_input(key, pressed, repeat);
  return false;
}

void on_key(int32_t sdl_scancode, bool pressed, bool repeat) {
  auto key = physical_key_from_sdl(sdl_scancode);
  bool ended = key && key_rules(*key, pressed, repeat);
  if (!pressed) return;
  PlatformLease state;
  if (state) state->swallow_text = ended;
}

void on_text(const char* text) {
  {
    PlatformLease state;
    if (state && state->swallow_text) return;
  }
  push_text_utf8(text);
}

void on_mouse_button(uint8_t button, bool pressed) {
  if (pressed) {
    if (key_sheet_visible() && !TEXT_CAPTURE) {
      toggle_key_sheet_and_present();
      return;
    }
    bool grab = false;
    {
      PlatformLease state;
      if (state) grab = !state->pointer_grabbed && state->focused && POINTER_GRAB_ALLOWED;
    }
    if (grab) grab_pointer(true);
  }
  feed_mouse_button_to_input(button, pressed);
}

void on_raw_motion(double dx, double dy) {
  {
    PlatformLease state;
    if (!state) return;
    state->raw_motion_seen = true;
    if (!state->pointer_grabbed) return;
    state->last_raw_motion = PlatformClock::now();
  }
  add_mouse_motion(dx, dy);
}

int clamp_to_int(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(std::round(v), static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// Without fresh raw motion a grabbed pointer drives mouse look by its moves,
// warped back to the window's centre each time.
void on_pointer_moved(double x, double y) {
  PlatformLease state;
  if (!state) return;
  if (!state->pointer_grabbed) {
    state->last_cursor.reset();
    if (state->cursor_moves_ungrabbed < std::numeric_limits<uint32_t>::max()) ++state->cursor_moves_ungrabbed;
    return;
  }
  if (PlatformClock::now() - state->last_raw_motion < RAW_MOTION_HOLD) return;
  if (state->last_cursor) add_mouse_motion(x - state->last_cursor->first, y - state->last_cursor->second);
  state->last_cursor = {x, y};
  if (!state->window) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(state->window, &w, &h);
  SDL_WarpMouseInWindow(state->window, clamp_to_int(w * 0.5), clamp_to_int(h * 0.5));
  state->last_cursor = {w * 0.5, h * 0.5};
}

// Only in relative mode does SDL's motion come from the device: outside it
// the relative amounts are the pointer's own moves and prove nothing, so a
// pointer that never gave relative motion is confined at the grab after
// more than 20 moves.
void on_sdl_motion(const SDL_MouseMotionEvent& motion) {
  if (SDL_GetRelativeMouseMode()) {
    on_raw_motion(motion.xrel, motion.yrel);
    return;
  }
  on_pointer_moved(motion.x, motion.y);
}

void on_window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      on_close_requested();
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
      present_current();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      on_focus_changed(event.event == SDL_WINDOWEVENT_FOCUS_GAINED);
      break;
    default:
      break;
  }
}

// One switch over the event kinds of the window library.
void dispatch_event(SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      on_close_requested();
    case SDL_WINDOWEVENT:
      on_window_event(event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      on_key(event.key.keysym.scancode, event.type == SDL_KEYDOWN, event.key.repeat != 0);
      break;
    case SDL_TEXTINPUT:
      on_text(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      on_sdl_motion(event.motion);
      break;
    case SDL_MOUSEWHEEL:
      feed_wheel_to_input(event.wheel.preciseY, event.wheel.direction);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      on_mouse_button(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_DROPFILE:
      if (event.drop.file) DROPPED_PATH.store(event.drop.file);
      SDL_free(event.drop.file);
      break;
    default:
      break;
  }
}

std::vector<KeySheetLine> controls_help_for_sheet() {
  std::vector<KeySheetLine> lines;
  for (const HelpLine& line : build_controls_help()) lines.push_back({line.action, line.control});
  return lines;
}

void service_hook(uint8_t force) { service_platform_events(force); }

constexpr uint8_t ESCAPE_SCANCODE = 1;

bool take_escape_key() {
  if (!key_down[ESCAPE_SCANCODE]) return false;
  key_down[ESCAPE_SCANCODE] = 0;
  return true;
}

// The waiting notice may come from inside another platform call: then the
// frame stays as it is rather than nesting.
void present_for_net() {
  if (platform_state_if_free()) present_now();
}

// What the network layer's waiting notice uses while the game stands still.
void install_net_hooks() {
  NetPlatformHooks hooks;
  hooks.idle = &platform_idle;
  hooks.frame_age_ms = &ms_since_last_frame;
  hooks.take_escape_key = &take_escape_key;
  hooks.present_frame = &present_for_net;
  hooks.set_overlay_lines = &set_overlay_lines;
  install_net_platform_hooks(hooks);
}

}  // namespace

void set_close_hook(CloseHook hook) { CLOSE_HOOK = hook; }

void install_platform_hooks() {
  set_platform_service_hook(&service_hook);
  set_key_sheet_source(&controls_help_for_sheet);
  install_net_hooks();
}

void dispatch_pending_events() {
  // Only the events pending now: those the handlers cause wait for the next
  // pump. The joystick and controller events stay for the gamepad poll.
  SDL_PumpEvents();
  std::vector<SDL_Event> events;
  SDL_Event batch[64];
  for (auto [first, last] : {std::pair<Uint32, Uint32>{SDL_FIRSTEVENT, SDL_JOYAXISMOTION - 1},
                             std::pair<Uint32, Uint32>{SDL_FINGERDOWN, SDL_LASTEVENT}}) {
    int n;
    while ((n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, first, last)) > 0)
      events.insert(events.end(), batch, batch + n);
  }
  for (SDL_Event& event : events) dispatch_event(event);
}

bool pump_window_events(bool force) {
  bool resume = false;
  {
    PlatformLease state;
    if (!state) return false;
    auto now = PlatformClock::now();
    if (!force && (now < state->last_pump || now - state->last_pump < PUMP_INTERVAL)) return true;
    state->last_pump = now;
    resume = state->window == nullptr;
  }
  if (resume) on_resumed();
  dispatch_pending_events();
  return true;
}

void service_platform_events(uint8_t force) {
  run_test_hooks();
  if (!force && ms_since_last_frame() < FRAMES_STOPPED_MS) return;
  pump_window_events(force != 0);
  poll_gamepad();
}

}  // namespace tolmar
