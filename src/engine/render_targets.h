#pragma once
// Views drawn somewhere other than straight into the view window: a mirror,
// whose reflected view is rendered into its columns and then flipped, and a
// picture rendered into a tile (a camera screen) through a redirected frame.
// Main thread only.
#include <cstdint>

namespace tolmar {

// The level's mirrors: each a wall and the sector behind it, which the
// reflected view is drawn from. The level set-up fills them.
inline constexpr int32_t MAX_MIRRORS = 64;
extern int16_t mirror_wall_of[MAX_MIRRORS];
extern int16_t mirror_sector_of[MAX_MIRRORS];
extern int32_t mirrors_in_level;

// Tile redirections that may be open at once.
inline constexpr int32_t MAX_TILE_VIEW_DEPTH = 4;
// Open redirections; 0 while views go to the frame.
extern int32_t tile_view_depth;

// Reflects the eye (x, y, angle) in the wall's line and arms the next
// render_view to draw only through the mirror's sector's portals. z, horizon
// and sector are not used. A wall of length 0 writes nothing and arms nothing.
void reflect_view_in_wall(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int16_t wall,
                          int16_t sector, int32_t* out_x, int32_t* out_y, int16_t* out_angle);
// Flips the rectangle the mirrored view drew, left to right, in place; after
// that view's masked pass.
void finish_mirror();

// Points the frame at the tile's pixels: the following views are h columns
// wide and w rows high and land transposed in the tile, ready to be shown as
// a w x h tile, whatever the frame's size: the view window is clamped to the
// tile's view until the restore. The tile's size becomes w x h for good. -1,
// changing nothing, for a tile without pixels, a size its pixels cannot
// hold (a cache block's size, else the tile's recorded size), a view beyond the renderer's tables (1600 columns, 1200 rows), or a
// fifth open redirection.
int32_t redirect_view_to_tile(int16_t tile, int32_t width, int32_t height);
// Undoes the last redirect_view_to_tile (nothing for one that was refused, or
// without one open).
void restore_view_from_tile();

}  // namespace tolmar
