#pragma once
// The game's two view operations: the view window from the view-size
// setting (shrinking in steps, room for the status bar and, in a match, for
// the rows of the frag bar), and a camera's view rendered into a picture
// tile so that a viewscreen in the level shows it live. Main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAX_VIEW_SIZE = 64;

// The window in frame pixels, inclusive.
struct ViewWindow {
  int32_t x1, y1, x2, y2;
};
// The window for a view size (taken as it is, 0..64) in a frame of the
// size, with the frag bar's rows of the game in effect.
ViewWindow view_window_for(int32_t view_size, int32_t width, int32_t height);

// Clamps view_size to 0..64, sets the engine's view window from it and asks
// for a border and a status-bar redraw.
void update_view_window();

// Renders what the camera sprite sees into the tile's pixels (loaded first
// when they are not); a square tile is then turned the right way.
void render_viewscreen_into_tile(int16_t camera, int16_t tile);

}  // namespace tolmar
