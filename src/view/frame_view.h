#pragma once
// The 3D view of a frame. Until the presentation comes, the viewed player's
// eye is drawn straight through the engine: the opaque pass and the masked
// pass of the sprites and see-through walls, with the moving geometry shown
// at the frame's place between two ticks (16.16, 65536 = the last tick).
// Main thread only.
#include <cstdint>

namespace tolmar {

void draw_view(int16_t player, int32_t fraction);

// 1 while a view other than the player's own (a mirror's reflection, a
// viewscreen's camera) is being drawn; the sprite frames read it.
extern uint8_t drawing_reflection;
// Turns the sprites the last view collected into what this frame shows,
// seen from (x, y) along the angle at the fraction between two ticks.
void choose_sprite_frames(int32_t x, int32_t y, int16_t angle, int32_t fraction);
// Redraws the background around a reduced view window; the view fills the
// frame for now, so there is none.
void draw_view_border();

}  // namespace tolmar
