#pragma once
// A window that a side tool runs by itself, apart from the game's window and
// platform state: its own event loop, plain key events, and a 32-bit picture
// presented as it is. One window per loop.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "runtime/result.h"

namespace tolmar {

// The keys a tool names; every other key is Other (and may carry a character).
enum class ToolKey : uint8_t { Other, Left, Right, Up, Down, Home, Escape };

enum class ToolEventKind : uint8_t { Resumed, Resized, CloseRequested, RedrawRequested, KeyPressed, KeyReleased };

struct ToolEvent {
  ToolEventKind kind = ToolEventKind::Resumed;
  ToolKey key = ToolKey::Other;
  // The character of the key in the keyboard's layout, lower case for letters; 0 for none.
  char32_t character = 0;
};

struct ToolWindowSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// SDL's key codes (SDL_Keysym sym) in a tool's terms.
ToolKey tool_key_from_sdl(int32_t sdl_keycode);
char32_t tool_character_from_sdl(int32_t sdl_keycode);

class ToolWindowLoop {
 public:
  using Handler = std::function<void(ToolWindowLoop& loop, const ToolEvent& event)>;

  ToolWindowLoop() = default;
  ~ToolWindowLoop();
  ToolWindowLoop(const ToolWindowLoop&) = delete;
  ToolWindowLoop& operator=(const ToolWindowLoop&) = delete;

  // Delivers Resumed first, then the window's events, until exit() is
  // called. Fails when the video system cannot start.
  [[nodiscard]] Status run(const Handler& handler);
  void exit() { running_ = false; }

  // Creates the window (resizable, centred) with that inner size.
  [[nodiscard]] Status create_window(const std::string& title, uint32_t width, uint32_t height);
  bool has_window() const { return window_id_ != 0; }
  ToolWindowSize inner_size() const;
  void set_title(const std::string& title);
  // A RedrawRequested event follows once the pending events are handled.
  void request_redraw() { redraw_requested_ = true; }
  // Shows the pixels (0x00RRGGBB, row after row, width x height) in the window.
  [[nodiscard]] Status present(std::span<const uint32_t> pixels, uint32_t width, uint32_t height);

 private:
  uint32_t window_id_ = 0;  // the window library's number for it; 0 for none
  bool running_ = false;
  bool redraw_requested_ = false;
  bool video_started_ = false;
};

}  // namespace tolmar
