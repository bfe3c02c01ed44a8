#pragma once
// The sector module's part of the game tick: the use action of every player
// after his update, the sector animations after the movers, and the animated
// walls on every second tick. Until the sector module comes, nothing in a
// level is used or animated this way. Main thread only.
#include <cstdint>

#include "engine/world.h"

namespace tolmar {

void player_use(int16_t player);
void run_sector_animations();
void flicker_animated_walls();

// Once per drawn frame from the view: the viewscreen that shows a camera
// draws the camera's picture again now and then.
void animate_camera_view();
// A fast estimate of the distance in plan between two sprites.
int32_t point_distance_estimate(const SpriteRecord& a, const SpriteRecord& b);

}  // namespace tolmar
