#pragma once
// The platform state of the main thread, the game window and its event pump,
// and the small operations that the game and engine modules call.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace tolmar {

// Set when the user closes the window or someone asks to quit.
extern uint8_t QUIT_REQUESTED;
// A click grabs the pointer only while this is set.
extern uint8_t POINTER_GRAB_ALLOWED;

// Holds at most one path dropped onto the window; a newer drop replaces a
// path not yet taken.
class DroppedPathSlot {
 public:
  void store(std::string path);
  std::optional<std::string> take();

 private:
  std::mutex lock_;
  std::optional<std::string> path_;
};
extern DroppedPathSlot DROPPED_PATH;

// Creates the event loop and the platform state, then pumps once, which
// opens the window. Nothing when the state exists.
void init_platform();
// Hands the pending window events to the handlers; without force nothing
// happens within 8 ms of the previous pump. Answers whether the state exists.
bool pump_window_events(bool force);
// The waiting loops' pump: test hooks, then, when forced or when no frame
// was shown for 20 ms, window events and the gamepad.
void service_platform_events(uint8_t force);

void grab_pointer(bool on);
// Safe at process exit: does nothing while the state is in use.
void release_pointer();
bool apply_fullscreen(bool on);
void set_fullscreen_from_game(uint8_t on);
// Sets the frame size (each side at least 1) with a zeroed frame.
bool resize_frame_buffer(int32_t width, int32_t height);
void platform_set_video_mode(int32_t width, int32_t height);
void request_quit();
int32_t quit_requested();
// What closing the window does before the program ends: the program installs
// the network layer's farewell. Empty: nothing.
using CloseHook = void (*)();
void set_close_hook(CloseHook hook);
void set_pointer_grab_allowed(uint8_t allowed);

// Left, top, client width, client height and fullscreen flag of the window,
// joined by commas, for TOLMAR_WINDOW of the next run; none without a window
// or while the state is in use.
std::optional<std::string> window_rect_text();

}  // namespace tolmar
