/*
 * Turns a sprite record and its tile's size and offsets into integer collision shapes, with
 * sprite_tile first bounding the tile number. Wall and floor shapes multiply table sines by
 * repeats in 64 bits, then shift down by 16. The inside test is around (0, 0), so corners must
 * first be made relative to the tested point.
 */
#include "sprite_shape.h"

#include "tiles.h"

namespace tolmar {

namespace {

int32_t shifted(int64_t product, int32_t shift) { return static_cast<int32_t>(product >> shift); }

// The picture's own horizontal offset plus the sprite's, mirrored with the picture.
int32_t horizontal_offset(const SpriteRecord& sp, int32_t tile) {
  int32_t xo = anim_offset_x(tile_anim[tile]) + sp.offset_x;
  return (sp.cstat & SPRITE_FLIP_X) ? -xo : xo;
}

}  // namespace

int32_t sprite_tile(const SpriteRecord& sp) {
  return sp.picnum >= 0 && sp.picnum < MAX_TILES ? sp.picnum : 0;
}

SpriteExtent sprite_vertical_extent(const SpriteRecord& sp) {
  int32_t tile = sprite_tile(sp);
  int32_t h = tile_height[tile] * sp.yrepeat * 4;
  int32_t bottom = sp.z - anim_offset_y(tile_anim[tile]) * sp.yrepeat * 4;
  // z grows downward, so this lowers the picture by half its height; h is a multiple of 4, so the
  // half is exact.
  if (sp.cstat & SPRITE_CENTRED) bottom += h / 2;
  return {bottom, bottom - h};
}

Segment wall_sprite_segment(const SpriteRecord& sp) {
  int32_t tile = sprite_tile(sp);
  int32_t width = tile_width[tile];
  // With sine 16384 and xrepeat 64 this is 2^20, so 64 texels span 2^20 * 64 >> 16 = 1024 units.
  int64_t dax = int64_t{sine_at(sp.ang)} * sp.xrepeat;
  int64_t day = int64_t{sine_at(sp.ang + 1536)} * sp.xrepeat;
  int32_t k = (width >> 1) + horizontal_offset(sp, tile);
  Segment s;
  s.x1 = sp.x - shifted(dax * k, 16);
  s.y1 = sp.y - shifted(day * k, 16);
  s.x2 = s.x1 + shifted(dax * width, 16);
  s.y2 = s.y1 + shifted(day * width, 16);
  return s;
}

Quad floor_sprite_corners(const SpriteRecord& sp) {
  int32_t tile = sprite_tile(sp);
  int32_t width = tile_width[tile], height = tile_height[tile];
  int32_t yo = anim_offset_y(tile_anim[tile]) + sp.offset_y;
  if (sp.cstat & SPRITE_FLIP_Y) yo = -yo;
  int64_t c = cosine_at(sp.ang), s = sine_at(sp.ang);
  int64_t dax = int64_t{(width >> 1) + horizontal_offset(sp, tile)} * sp.xrepeat;
  int64_t day = int64_t{(height >> 1) + yo} * sp.yrepeat;
  int64_t lw = int64_t{width} * sp.xrepeat;
  int64_t lh = int64_t{height} * sp.yrepeat;
  Quad q;
  q.x[0] = sp.x + shifted(s * dax + c * day, 16);
  q.y[0] = sp.y + shifted(s * day - c * dax, 16);
  q.x[1] = q.x[0] - shifted(s * lw, 16);
  q.y[1] = q.y[0] + shifted(c * lw, 16);
  // Corners 2 and 3 subtract the same rounded side, keeping opposite edges equal.
  q.x[2] = q.x[1] - shifted(c * lh, 16);
  q.y[2] = q.y[1] - shifted(s * lh, 16);
  q.x[3] = q.x[0] - shifted(c * lh, 16);
  q.y[3] = q.y[0] - shifted(s * lh, 16);
  return q;
}

bool origin_inside_quad(const Quad& q) {
  bool inside = false;
  for (int32_t a = 0; a < 4; ++a) {
    int32_t b = (a + 1) & 3;
    int32_t xa = q.x[a], ya = q.y[a], xb = q.x[b], yb = q.y[b];
    // Zero counts as positive, so a corner on the axis is not counted twice.
    if ((ya ^ yb) >= 0) continue;
    if ((xa ^ xb) < 0) {
      // The edge from (-2, -1) to (4, 1) crosses at x = (-2 + 4) / 2 = 1, so it toggles.
      inside ^= (xa * yb < xb * ya) != (ya < yb);
    } else if (xa >= 0) {
      inside = !inside;
    }
  }
  return inside;
}

bool floor_sprite_faces(const SpriteRecord& sp, int32_t z) {
  if (!(sp.cstat & SPRITE_ONE_SIDED)) return true;
  // Unflipped sprites count for z <= sp.z, flipped ones only from strictly below.
  return ((sp.cstat & SPRITE_FLIP_Y) != 0) == (sp.z < z);
}

}  // namespace tolmar
