#pragma once
// The window rectangle handed from one run to the next in TOLMAR_WINDOW:
// left, top, width, height and a fullscreen flag, joined by commas.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmar {

struct WindowRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool fullscreen = false;
};

// Pieces that do not read as signed decimal numbers are skipped; exactly five
// numbers must remain, and a width or height below 1 is refused.
std::optional<WindowRect> parse_window_rect(std::string_view text);
std::string format_window_rect(const WindowRect& rect);

}  // namespace tolmar
