#pragma once
// The 3D view: `render_view` draws every wall, ceiling, floor and sky seen
// from an eye, front to back with exact per-column occlusion, and on its way
// collects what the masked pass draws afterwards: the visible sprites, the
// see-through walls and the occluder records that clip them. Every table
// below is rebuilt by each view; the masked pass of one view must run before
// the next view starts. Main thread only.
#include <cstdint>

#include "world.h"

namespace tolmar {

inline constexpr int32_t MAX_VIEW_COLUMNS = 1600;
inline constexpr int32_t MAX_VIEW_ROWS = 1200;
inline constexpr int32_t MAX_VIEW_WALLS = 2048;
// The last view-wall record is never a wall of the opaque pass: the masked
// pass projects each wall-aligned sprite into it.
inline constexpr int32_t SPRITE_VIEW_WALL = MAX_VIEW_WALLS - 1;
inline constexpr int32_t MAX_BUNCHES = 2048;
inline constexpr int32_t MAX_VISIBLE_SPRITES = 1024;
inline constexpr int32_t MAX_MASKED_WALLS = 2048;
inline constexpr int32_t MAX_OCCLUDERS = 2048;
inline constexpr int32_t MAX_OCCLUDER_ROWS = 51200;
inline constexpr int32_t SECTOR_SCAN_STACK_SIZE = 256;
inline constexpr int32_t VOXEL_DISTANCE_ENTRIES = 16384;
// A sector number of at least this picks the eye's sector without a search.
inline constexpr int32_t VIEW_SECTOR_GIVEN = 1024;
// Eye offset of each half of a grey stereo pair.
inline constexpr int32_t STEREO_EYE_OFFSET = 23040;
// Depth in view units below which a wall end is too near to be drawn.
inline constexpr int32_t NEAR_DEPTH = 256;

// Per-view state, set at the start of render_view.
extern int32_t eye_x;
extern int32_t eye_y;
extern int32_t eye_z;  // z grows downward
extern int16_t view_angle;
extern int16_t view_sector;
extern int32_t view_cos;  // 16384 = 1.0
extern int32_t view_sin;
extern int32_t view_cos_ranged;  // times view_range_factor >> 16
extern int32_t view_sin_ranged;
extern int32_t horizon_row;
extern int32_t view_top_edge_factor;
extern int32_t view_bottom_edge_factor;
extern int32_t view_visibility;
extern int32_t sky_view_visibility;
extern int32_t sprite_view_visibility;
extern int32_t flat_view_visibility;
// The frame byte of the view window's top-left pixel.
extern uint8_t* view_origin;
extern uint8_t eye_below_ceiling;
extern uint8_t eye_above_floor;

// Per view column (column 0 = view_x1): the first row still free to draw and
// the row below the last one. A column is open while top <= bottom; closing
// it sets top 1 and bottom 0.
extern int16_t column_top[MAX_VIEW_COLUMNS];
extern int16_t column_bottom[MAX_VIEW_COLUMNS];
extern int16_t open_column_count;

// View walls: the walls of the map that face the eye inside the view, with
// their view-space end points (x sideways, y depth) and clipped columns.
extern int16_t view_wall_index[MAX_VIEW_WALLS];
extern int16_t view_wall_sector[MAX_VIEW_WALLS];
extern int32_t view_wall_px1[MAX_VIEW_WALLS];
extern int32_t view_wall_py1[MAX_VIEW_WALLS];
extern int32_t view_wall_px2[MAX_VIEW_WALLS];
extern int32_t view_wall_py2[MAX_VIEW_WALLS];
extern int32_t view_wall_x1[MAX_VIEW_WALLS];
extern int32_t view_wall_x2[MAX_VIEW_WALLS];
extern int32_t view_wall_depth1[MAX_VIEW_WALLS];
extern int32_t view_wall_depth2[MAX_VIEW_WALLS];
extern int16_t view_wall_next[MAX_VIEW_WALLS];
extern int16_t view_wall_count;

// Bunches: runs of adjacent view walls of one loop, left to right, that do
// not overlap themselves; the waiting ones.
extern int16_t bunch_first[MAX_BUNCHES];
extern int16_t bunch_last[MAX_BUNCHES];
extern uint8_t bunch_checked[MAX_BUNCHES];
extern int16_t bunch_count;

extern int16_t sector_scan_stack[SECTOR_SCAN_STACK_SIZE];
extern uint8_t sector_reached_bits[MAX_SECTORS / 8];

// Copies of the sprites of every scanned sector, in scan order; the copy's
// owner_sprite holds the index of the sprite it was taken from.
using VisibleSprite = SpriteRecord;
extern VisibleSprite visible_sprites[MAX_VISIBLE_SPRITES];
extern int32_t visible_sprite_count;

// View walls of portals with a see-through layer, nearest first.
extern int16_t masked_walls[MAX_MASKED_WALLS];
extern int16_t masked_wall_count;

// How each drawn wall clips what lies behind it.
enum OccluderKind : uint8_t {
  OCCLUDER_WHOLE = 0,  // every row of the wall's columns
  OCCLUDER_ABOVE = 1,  // the rows above the saved row
  OCCLUDER_BELOW = 2,  // the saved row and the rows below it
};
extern int32_t occluder_walls[MAX_OCCLUDERS];
extern uint8_t occluder_kinds[MAX_OCCLUDERS];
extern int32_t occluder_starts[MAX_OCCLUDERS];
extern int32_t occluder_count;
extern int16_t occluder_rows[MAX_OCCLUDER_ROWS];
extern int32_t occluder_rows_used;

// Column tables, rebuilt only when the aspect, width or range change.
extern int16_t column_angle[MAX_VIEW_COLUMNS];
extern int32_t voxel_distance_table[VOXEL_DISTANCE_ENTRIES];
extern int32_t voxel_distance_limit;
extern uint8_t voxel_tables_ready;

// Set by the mirror's reflection and used up by the next view, which leaves
// the mirror's extent (view columns and rows) for the flip.
extern uint8_t mirror_pending;
extern int32_t mirror_x1;
extern int32_t mirror_x2;
extern int32_t mirror_y1;
extern int32_t mirror_y2;

// Draws the opaque view from the eye. Only the low 11 bits of the angle
// count; horizon 100 puts the horizon on the view's middle row. A sector of
// VIEW_SECTOR_GIVEN or more is taken (less VIEW_SECTOR_GIVEN) as it is; a
// smaller one is corrected to the sector that holds the eye.
void render_view(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t horizon, int16_t sector);
// Scans the sector and every sector it pushes: view walls, bunches and
// visible sprites. A negative sector does nothing.
void collect_sector_bunches(int16_t sector);
// 0 when bunch b1 is nearer, 1 when b2 is, negative when they cannot be
// ordered (no shared column, or their walls are collinear or cross).
int32_t bunch_in_front(int32_t b1, int32_t b2);
// 0 w1 nearer, 1 w2 nearer, -1 collinear, -2 crossing.
int32_t wall_in_front(int32_t w1, int32_t w2);
void update_column_tables();

}  // namespace tolmar
