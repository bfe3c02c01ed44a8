#pragma once
// The 3D view of a frame for one player: the eye (between the last two ticks,
// the predicted local player, a viewscreen camera or a camera behind the
// player), the earthquake and the clamps, the rooms stacked over rooms and
// the mirror, drawn around the engine's passes with sprite animation after
// each; the save-game picture and the tilted or half-resolution view through
// a scratch tile; and the border around a reduced view window. Every world
// value edited for one render is put back before draw_view returns. Main
// thread only.
#include <cstdint>

#include "actors/pictures.h"
#include "actors/player_record.h"
#include "engine/render_targets.h"  // the level's mirrors

namespace tolmar {

// Scratch tiles the view renders into.
inline constexpr int16_t SAVE_PICTURE_TILE = 6143;  // 160 x 100 view, stored transposed
inline constexpr int16_t TURNED_VIEW_TILE = 6142;   // the tilted or low-detail view
inline constexpr int32_t SAVE_PICTURE_BYTES = 16000;
inline constexpr int32_t TURNED_VIEW_BYTES = 102400;
inline constexpr int16_t LINKED_ROOM_PICTURE = 13;

// Set before a draw_view that is to render the save-game picture.
extern uint8_t capture_save_screen;
// Set while a mirror's reflection is drawn (sprite animation reads it).
extern uint8_t drawing_reflection;
// The last view range made from the player sprite's size, -1 before any.
extern int32_t cached_view_range;
extern int32_t linked_room_saved_heights[1024];
extern int32_t linked_room_saved_tiles[1024];
// How far the camera behind the player stands back (65536 all the way),
// and the clock when it last moved.
extern int32_t third_person_distance;
extern int32_t third_person_clock;

// The eye between the last two ticks.
struct ViewEye {
  int32_t x, y, z;
  int16_t angle;
  int32_t pitch;
  int16_t sector;
};
// Step c of the player view: from the predicted copy for the local player in
// a game of several, else from the player record; fraction 0..65536.
ViewEye interpolated_eye(int16_t player, int32_t fraction);

// Draws the 3D view of the player; fraction 0..65536 places the frame
// between the last two ticks.
void draw_view(int16_t player, int32_t fraction);
// Empties the screen-tile queue and draws the background and border around
// the view window.
void draw_view_border();
// Moves the eye back from the player along the view direction, stopping
// short of what is in the way.
void place_third_person_camera(PlayerState& player, int32_t* x, int32_t* y, int32_t* z, int16_t* sector, int16_t angle,
                               int32_t horizon);
// Sets *sector to a sector that holds the point in plan and between its
// ceiling and floor, trying *sector and its neighbours first; -1 for none.
void find_sector_with_z(int32_t x, int32_t y, int32_t z, int16_t* sector);
// The room seen through one room-over-room opening.
void draw_linked_room_pass(int16_t marker, int32_t x, int32_t y, int32_t z, int16_t angle, int32_t horizon,
                           int32_t fraction);
// The camera behind the player starts again from close up.
void reset_third_person_view();

}  // namespace tolmar
