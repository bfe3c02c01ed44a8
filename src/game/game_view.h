#pragma once
// The view window of the game: its size from view_size. Until the view
// window sizes and the viewscreens come, the view fills the frame whatever
// the size. Main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAX_VIEW_SIZE = 64;

// Clamps view_size to 0..64, sets the engine's view window from it and asks
// for a border and a status-bar redraw.
void update_view_window();

// Draws what the camera sprite sees into the tile of a viewscreen's picture.
void render_viewscreen_into_tile(int16_t camera, int16_t tile);

}  // namespace tolmar
