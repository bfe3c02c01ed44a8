#pragma once
// Inside the platform folder only: a 32-bit picture shown in an SDL window.
#include <cstddef>
#include <cstdint>

struct SDL_Window;

namespace tolmar {

// Presents pixels (0x00RRGGBB, width x height) through the window's own
// surface, converting and scaling when that differs in format or size.
bool blit_to_window(SDL_Window* window, const uint32_t* pixels, size_t width, size_t height);

}  // namespace tolmar
