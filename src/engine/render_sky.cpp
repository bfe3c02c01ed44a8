// The parallax sky: wall-like columns whose texture column follows the view
// angle, so that the sky turns with the view but never comes nearer.
#include <algorithm>

#include "render_floors.h"
#include "render_internal.h"
#include "render_settings.h"
#include "render_walls.h"
#include "tables.h"
#include "view_window.h"

namespace tolmar {

int32_t sky_columns[MAX_VIEW_COLUMNS];
int32_t sky_column_scale[MAX_VIEW_COLUMNS];

namespace {

using render::mul_shr;
using render::shl32;

constexpr int32_t NORMAL_SKY_SCALE = 65536;

// The sky of one plane of one bunch's sector.
struct Sky {
  bool floor;
  int32_t tile;
  int32_t width_bits;
  int32_t turn_bits;  // texture columns around a full turn, as a power of two
};

int32_t column_view_angle(int32_t x) {
  if (sky_kind == 0) {
    const int32_t per_column = mul_shr(view_range_factor, view_width_inverse, 16);
    return (view_angle + mul_shr(per_column, x - view_half_width, 23)) & (FULL_TURN - 1);
  }
  return (view_angle + column_angle[x]) & (FULL_TURN - 1);
}

void set_sky_columns(const Sky& sky, int32_t x1, int32_t x2) {
  const int32_t base_scale = mul_shr(width_scale_inverse, view_range_factor, 16);
  const int32_t shift = 11 - sky.turn_bits;
  for (int32_t x = x1; x <= x2; ++x) {
    const int32_t angle = column_view_angle(x);
    sky_columns[x] = shift >= 0 ? angle >> std::min(shift, 31) : shl32(angle, -shift);
    sky_column_scale[x] = sky_kind == 2
                              ? mul_shr(base_scale, sine_by_angle[(column_angle[x] + 512) & (FULL_TURN - 1)], 14)
                              : base_scale;
  }
}

// The tile that shows a texture column: the plane's tile plus the offset of
// its position around the turn.
int32_t sky_tile_at(const Sky& sky, int32_t x) {
  const int32_t position = std::clamp(sky_columns[x] >> std::min(sky.width_bits, 31), 0, SKY_POSITIONS - 1);
  const int32_t tile = sky.tile + sky_tile_offsets[position];
  return tile >= 0 && tile < MAX_TILES ? tile : sky.tile;
}

// Columns x1..x2 of the sky, split where the tile changes.
void draw_sky_run(const Sky& sky, int32_t x1, int32_t x2) {
  const int16_t* top = sky.floor ? floor_rows : column_top;
  const int16_t* bottom = sky.floor ? column_bottom : ceiling_rows;
  int32_t start = x1;
  while (start <= x2) {
    const int32_t tile = sky_tile_at(sky, start);
    int32_t end = start;
    while (end < x2 && sky_tile_at(sky, end + 1) == tile) ++end;
    surface_tile = static_cast<int16_t>(tile);
    draw_wall_columns(start, end, top, bottom, sky_column_scale, sky_columns);
    start = end + 1;
  }
}

// Sets the surface state from the plane; the sky tile's middle row sits on
// the horizon, moved by sky_y_offset.
Sky set_sky_surface(const Sector& sec, bool floor) {
  Sky sky;
  sky.floor = floor;
  surface_visibility = render::with_falloff(sky_view_visibility, sec.shade_falloff);
  surface_remap = floor ? sec.floor_remap : sec.ceiling_remap;
  sky.tile = render::animated_tile(render::picture_tile(floor ? sec.floor_tile : sec.ceiling_tile));
  surface_tile = static_cast<int16_t>(sky.tile);
  surface_shade = floor ? sec.floor_shade : sec.ceiling_shade;
  surface_pan_x = floor ? sec.floor_pan_x : sec.ceiling_pan_x;
  surface_pan_y = floor ? sec.floor_pan_y : sec.ceiling_pan_y;
  const int32_t k = render::height_bits_rounded_up(sky.tile);
  surface_row_shift = static_cast<int16_t>(32 - k);
  surface_v_origin = render::wrap_add(shl32((tile_height[sky.tile] >> 1) + sky_y_offset, 32 - k), shl32(surface_pan_y, 24));
  surface_v_step = shl32(8, 13 - k);
  sky.width_bits = render::span_bits(tile_width[sky.tile], render::width_class(sky.tile));
  sky.turn_bits = sky.width_bits + sky_tiles_log2;
  return sky;
}

// Whether a wall of the bunch shows this sky; a portal into another sky of
// the same plane leaves it to the bunch behind.
bool wall_shows_sky(const Wall& w, bool floor) {
  if (w.other_sector < 0 || w.other_sector >= sector_count || (w.cstat & WALL_ONE_WAY)) return true;
  const Sector& n = sectors[w.other_sector];
  return !((floor ? n.floor_flags : n.ceiling_flags) & SURFACE_PARALLAX);
}

}  // namespace

void draw_parallax_sky(bool floor, int32_t bunch) {
  const int32_t first = bunch_first[bunch];
  const Sector& sec = sectors[view_wall_sector[first]];
  const int32_t saved_horizon = horizon_row;
  const int32_t middle = view_height >> 1;
  if (sky_y_scale != NORMAL_SKY_SCALE) horizon_row = middle + mul_shr(sky_y_scale, horizon_row - middle, 16);
  const Sky sky = set_sky_surface(sec, floor);
  int32_t run_start = -1, last = -1;
  for (int32_t z = first, guard = 0; z >= 0 && guard < MAX_VIEW_WALLS; z = view_wall_next[z], ++guard) {
    last = z;
    if (wall_shows_sky(walls[view_wall_index[z]], floor)) {
      if (run_start < 0) run_start = view_wall_x1[z];
      set_sky_columns(sky, view_wall_x1[z], view_wall_x2[z]);
    } else if (run_start >= 0) {
      draw_sky_run(sky, run_start, view_wall_x1[z] - 1);
      run_start = -1;
    }
  }
  if (run_start >= 0) draw_sky_run(sky, run_start, view_wall_x2[last]);
  horizon_row = saved_horizon;
}

}  // namespace tolmar
