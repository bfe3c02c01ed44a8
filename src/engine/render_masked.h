#pragma once
// The masked pass: after render_view, the visible sprites and the
// see-through walls are drawn back to front over the opaque picture, each
// clipped against the nearer walls through the occluders, a sprite behind a
// masked wall before the wall and one in front of it after. Also the column
// drawers of masked and translucent pictures that walls and sprites share.
// Main thread only; the per-view tables are those render_view left.
#include <cstdint>

#include "render_view.h"

namespace tolmar {

// The drawing order of the visible sprites and what the projection gave
// each position; position count - 1 is drawn first. The depth has one entry
// more, for the sentinel that ends the last run of equal depths.
extern VisibleSprite* sprite_draw_order[MAX_VISIBLE_SPRITES];
extern int32_t sprite_screen_x[MAX_VISIBLE_SPRITES];  // view column << 8
extern int32_t sprite_depth[MAX_VISIBLE_SPRITES + 1];
extern int32_t sprite_height_key[MAX_VISIBLE_SPRITES];

// Draws every visible sprite and masked wall of the view just rendered;
// leaves visible_sprite_count and masked_wall_count at 0.
void draw_masked_pass();
// The masked wall at position k of masked_walls.
void draw_masked_wall(int16_t k);
// 1 when the sprite stands on the side of the wall's line that the wall
// faces (or on the line), else 0.
int32_t sprite_in_front_of_wall(const SpriteRecord& sprite, int32_t wall);
// The sprite at position p of the drawing order.
void draw_one_sprite(int32_t p);

// The surface's tile over view columns x1..x2 with colour 255 transparent,
// each column from max(top, window top) to min(bottom, window bottom) - 1.
void draw_masked_columns(int32_t x1, int32_t x2, const int16_t* top, const int16_t* bottom, const int32_t* scale,
                         const int32_t* texture_column);
// The same from the work arrays wall_top_row, wall_bottom_row,
// wall_column_scale and wall_texture_column, every texel mixed with the
// frame through the translucency table in the order translucency_reversed
// gives. Without a translucency table the columns are drawn masked.
void draw_translucent_columns(int32_t x1, int32_t x2);
void draw_translucent_column(int32_t x);
// Columns x and x + 1, the same pixels as two single columns.
void draw_translucent_column_pair(int32_t x);

}  // namespace tolmar
