#pragma once
// The textured overhead map: every sector the player has seen filled with
// its floor, and the floor-aligned sprites on top, turned and zoomed around
// a point; and the lines the map draws over it. Coordinates on the frame are
// 20.12 fixed point (pixels * 4096). Main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAX_MAP_POINTS = 2048;
// Crossings one frame row keeps per direction; further ones are dropped.
inline constexpr int32_t MAX_ROW_CROSSINGS = 21;
inline constexpr int32_t MAX_MAP_FLOOR_SPRITES = 1024;

// The polygon being clipped and filled: closed loops of points, each point
// with the index of the next point of its loop.
extern int32_t map_point_x[MAX_MAP_POINTS];
extern int32_t map_point_y[MAX_MAP_POINTS];
extern int16_t map_point_next[MAX_MAP_POINTS];

enum class MapFillMode : uint8_t { opaque = 0, masked = 1, translucent = 2 };

// The texture the filler lays over a polygon: texel
// ((U >> (32 - xs)) << ys) | (V >> (32 - ys)) of a pixel, with
// U = u_origin + k * du_x and V = k * dv_x - v_origin, k the pixel's column
// from the frame's centre plus one; the origin moves by the row steps per row.
struct MapTexture {
  const uint8_t* pixels = nullptr;
  int32_t texel_count = 0;  // reads past the tile's last texel take the last one
  int32_t xs = 0;
  int32_t ys = 0;
  const uint8_t* shade_row = nullptr;
  uint32_t u_origin = 0;
  uint32_t v_origin = 0;
  int32_t du_x = 0;
  int32_t dv_x = 0;
  int32_t du_y = 0;
  int32_t dv_y = 0;
  MapFillMode mode = MapFillMode::opaque;
};
extern MapTexture map_texture;

// The map around world point (cx, cy), drawn at the frame's centre; the
// heading `angle` points up the screen. Only the low 24 bits of the zoom
// count (signed). Marks in sector_reached_bits every sector it fills.
void draw_textured_map(int32_t cx, int32_t cy, int32_t zoom, int32_t angle);
// Clips the polygon's n points to the view window on the sides the outcode
// bits name (8 left, 4 right, 2 top, 1 bottom); the points left, or 0 when
// fewer than 3 remain.
int32_t clip_polygon_to_view(int32_t n, int32_t outcode_bits);
// Fills the polygon's n points with map_texture, then runs the game pump.
void fill_textured_polygon(int32_t n);
// A line of one colour (row 0 of the base shade set) inside the view window
// and the per-column limits.
void draw_frame_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);

}  // namespace tolmar
