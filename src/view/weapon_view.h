#pragma once
// What a player holds in front of his view: the weapon of the moment in its
// frame, the hands of the special animations, a shrunk player's fists, the
// splats on the view, and the scuba mask over it, drawn by the overlay pass
// each frame in the 320 x 200 screen space. Drawing changes nothing of the
// simulation: the jitter comes from the presentation's own random numbers.
// Main thread only.
#include <cstdint>

namespace tolmar {

// The weapon layer of the player's view (nothing while he looks through a
// camera or from behind, or lies dead); the splats at its end.
void draw_weapon_view(int16_t player);
// The scuba mask while it is worn.
void draw_screen_mask(int16_t player);
// The splats on the view while they last.
void draw_screen_splats(int16_t player);

// The shrunk player's fists swing with this display counter.
extern int32_t fist_phase;

}  // namespace tolmar
