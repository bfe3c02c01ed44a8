#pragma once
// Sprite animation of the visible list that the engine's opaque pass fills:
// each visible sprite gets the picture it shows this frame (by the viewing
// direction and its script action), its shade, its place between the last
// two ticks, and is hidden where it must not be seen; shadows and the
// weapons in other players' hands are appended. Only the per-frame copies
// change (and the picture each actor was last shown with). Its one random
// effect draws from a generator of its own, never the simulation's. Main
// thread only.
#include <cstdint>

namespace tolmar {

// Entries appended here carry this status; the second pass skips them.
inline constexpr int16_t APPENDED_ENTRY_STATUS = 99;
// No entry is appended once this many are listed.
inline constexpr int32_t APPEND_LIMIT = 1022;

// The whole visible list in place, seen from (view_x, view_y) looking along
// view_angle; fraction 0..65536 places the frame between the last two ticks.
void choose_sprite_frames(int32_t view_x, int32_t view_y, int16_t view_angle, int32_t fraction);

// The presentation's own random numbers, 0..65535.
uint16_t presentation_random();

}  // namespace tolmar
