#pragma once
// The overhead map's lines over the view or the textured map: the outline of
// the explored part of the level, turned so that the viewed player looks up
// the screen, and the players as arrows; and the scrolling of cloud
// ceilings, which the overlay pass runs once per frame before the map.
// Main thread only.
#include <cstdint>

#include "engine/render_settings.h"

namespace tolmar {

// The pan sums of the sectors with a cloud ceiling (the level set-up lists
// them in cloud_sectors), and the clock of the next pan step.
extern int16_t cloud_pan_x[MAX_CLOUD_SECTORS];
extern int16_t cloud_pan_y[MAX_CLOUD_SECTORS];
extern int32_t cloud_clock;

inline constexpr int32_t MAP_WALL_COLOUR = 24;
inline constexpr int32_t MAP_BLOCKING_SPRITE_COLOUR = 234;
inline constexpr int32_t MAP_SPRITE_COLOUR = 71;
inline constexpr int16_t MAP_ARROW_PICTURE = 1400;  // four frames while walking

// The map around world point (centre_x, centre_y); `angle` points up.
void draw_automap(int32_t centre_x, int32_t centre_y, int32_t zoom, int16_t angle);
// Pans every cloud ceiling along the viewed player's yaw, at most once per
// six clock counts.
void scroll_cloud_ceilings();

}  // namespace tolmar
