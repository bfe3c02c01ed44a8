#pragma once
// Walls of the opaque pass: one bunch at a time, its ceiling and floor, then
// its solid walls and the upper and lower walls of its portals. The routines
// that walls, flats, skies and the masked pass share live here too: the rows
// where a plane meets a wall, a wall's texture columns and depth scale, and
// the textured column drawer with its surface state.
#include <cstdint>

#include "render_view.h"
#include "world.h"

namespace tolmar {

// Per view column.
extern int16_t ceiling_rows[MAX_VIEW_COLUMNS];     // first row below the bunch sector's ceiling
extern int16_t floor_rows[MAX_VIEW_COLUMNS];       // first row of its floor
extern int16_t wall_bottom_row[MAX_VIEW_COLUMNS];  // end row of an upper wall (exclusive)
extern int16_t wall_top_row[MAX_VIEW_COLUMNS];     // first row of a lower wall
extern int32_t wall_column_scale[MAX_VIEW_COLUMNS];    // depth x width_scale_inverse >> 19
extern int32_t wall_texture_column[MAX_VIEW_COLUMNS];  // 0 .. xrepeat * 8 - 1, before panning

// The surface being drawn; the planes, the sky and the masked pass set the
// same values for theirs.
extern int32_t surface_cstat;
extern int16_t surface_tile;
extern int32_t surface_pan_x;
extern int32_t surface_pan_y;
extern int32_t surface_shade;
extern int32_t surface_remap;
extern int32_t surface_visibility;
// 32 - ceil(log2(tile height)): the top bits of the vertical coordinate pick the texel row.
extern int16_t surface_row_shift;
extern int32_t surface_v_step;    // per unit of column scale
extern int32_t surface_v_origin;  // the coordinate one row above horizon_row

// Returned by the limit routines: where the plane lies beyond the view's
// top or bottom edge at the wall's two ends.
enum PlaneEdgeBits : uint8_t {
  PLANE_ABOVE_LEFT = 1,
  PLANE_ABOVE_RIGHT = 2,
  PLANE_BELOW_LEFT = 4,
  PLANE_BELOW_RIGHT = 8,
};
enum class PlaneSide : int32_t { ceiling = 0, floor = 1 };

void draw_bunch_surfaces(int32_t bunch);
// Fills rows over the view wall's columns with the row where the sector's
// ceiling or floor meets the wall; flat planes and the sector's own first
// wall go to the flat routine.
uint8_t wall_column_limits_sloped(int16_t* rows, int32_t view_wall, int32_t sector, PlaneSide side);
// The same for a horizontal plane dz = plane height - eye_z away.
uint8_t wall_column_limits_flat(int16_t* rows, int32_t view_wall, int32_t dz);
// wall_column_scale and wall_texture_column over the view wall's columns;
// the wall gives the repeat and the x-flip.
void setup_wall_texturing(int32_t view_wall, const Wall& wall);
// The surface's tile over columns x1..x2, each from max(column_top, top row)
// to min(column_bottom, bottom row) - 1.
void draw_wall_columns(int32_t x1, int32_t x2, const int16_t* top, const int16_t* bottom, const int32_t* scale,
                       const int32_t* texture_column);

}  // namespace tolmar
