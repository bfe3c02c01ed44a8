#pragma once
// Inside the platform folder only: the main thread's platform state and the
// rule that its operations never nest.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "overlay/picture.h"

struct SDL_Window;

namespace tolmar {

using PlatformClock = std::chrono::steady_clock;

struct PlatformState {
  std::optional<std::pair<double, double>> last_cursor;  // client pixels, while grabbed
  std::vector<uint8_t> frame = std::vector<uint8_t>(320 * 200);
  PlatformClock::time_point last_raw_motion;
  SDL_Window* window = nullptr;
  std::vector<uint32_t> surface;  // 0x00RRGGBB, surface_width x surface_height, when not drawn in place
  // The window surface the picture was last drawn into and where; its bars
  // need clearing again when an overlay may have drawn over them.
  const uint32_t* shown_pixels = nullptr;
  size_t shown_width = 0;
  size_t shown_height = 0;
  PictureArea shown_area;
  bool bars_dirty = true;
  size_t surface_width = 0;
  size_t surface_height = 0;
  size_t width = 320;
  size_t height = 200;
  std::array<uint32_t, 256> palette{};
  uint32_t cursor_moves_ungrabbed = 0;
  bool pointer_grabbed = false;
  bool focused = true;
  bool raw_motion_seen = false;
  PlatformClock::time_point last_pump;
  // SDL reports the text a key typed as an event of its own after the key:
  // set when a key press was swallowed, so its text is swallowed too.
  bool swallow_text = false;
  bool in_use = false;
};

// The state of this thread, or null before init_platform.
PlatformState* platform_state_pointer();
void set_platform_state(PlatformState* state);

// Takes the state for the lease's lifetime. Empty when there is no state;
// ends the program when another operation holds it.
class PlatformLease {
 public:
  PlatformLease();
  ~PlatformLease();
  PlatformLease(const PlatformLease&) = delete;
  PlatformLease& operator=(const PlatformLease&) = delete;
  explicit operator bool() const { return state_ != nullptr; }
  PlatformState& operator*() const { return *state_; }
  PlatformState* operator->() const { return state_; }

 private:
  PlatformState* state_;
};

// The state when it exists and no operation holds it; for the calls that
// must stay safe at process exit.
PlatformState* platform_state_if_free();

// Converts, scales and overlays the frame into the window and presents it.
void present_frame(PlatformState& state);
// Writes a screenshot when TOLMAR_SHOTS asks for one.
void capture_screenshots(const PlatformState& state);
// Window creation, the first thing a pump delivers.
void on_resumed();
// Hands every pending SDL event to the handlers.
void dispatch_pending_events();
// Sets the grab mode to none, shows the cursor and clears pointer_grabbed.
void ungrab_pointer(PlatformState& state);
// Lets the input module pump through us and the key sheet list the controls.
void install_platform_hooks();

}  // namespace tolmar
