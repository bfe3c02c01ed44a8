// Drawing one sprite of the masked pass: the steps every kind shares, the
// face sprite (always turned toward the viewer, scaled by its depth), and
// what standing pictures share with the wall-aligned ones.
#include <algorithm>

#include "automap_bits.h"
#include "render_internal.h"
#include "render_masked.h"
#include "render_walls.h"
#include "view_window.h"
#include "world.h"

namespace tolmar {

namespace render {

namespace {

// Flat, not parallax: the planes a face sprite is cut at.
constexpr uint16_t PLANE_NOT_FLAT = SURFACE_PARALLAX | SURFACE_SLOPED;

bool sector_valid(int32_t s) { return s >= 0 && s < sector_count; }

// Keeps one bit per owner sprite, eight to a byte: sprite 13 sets bit 5 of byte 1. draw_one_sprite
// calls it only after a draw reports success.
void mark_seen_on_map(const VisibleSprite& s) {
  if (map_seen_marking != 1 || s.owner_sprite < 0 || s.owner_sprite >= MAX_SPRITES) return;
  automap_sprites_seen[s.owner_sprite >> 3] |= static_cast<uint8_t>(1 << (s.owner_sprite & 7));
}

// The face sprite's place on screen, in 1/256 of a column and of a row.
struct FaceExtent {
  int32_t scale;
  int32_t xsize;
  int32_t x1, x2;
  int32_t y1, y2;
};

// Scales the picture by 1/depth, so draw_face_sprite compares the depth with its near limit first.
// The sprite's z is the picture's foot, or its middle when centred. Both x2 and y2 are inclusive.
bool face_extent(const SpriteJob& job, FaceExtent& e) {
  const VisibleSprite& s = job.sprite;
  const int32_t w = tile_width[job.tile], h = tile_height[job.tile];
  e.scale = static_cast<int32_t>((int64_t{width_scale} << 19) / job.depth);
  const int32_t xstep = mul_shr(aspect_inverse, int64_t{s.xrepeat} << 16, 16);
  e.xsize = mul_shr(e.scale, wrap_mul(xstep, w), 30);
  // Leaves xsize at least 1, which draw_face_sprite relies on when it divides by it.
  if ((w >> 11) >= e.xsize) return false;
  const int32_t ysize = mul_shr(e.scale, s.yrepeat * h, 14);
  // Drops pictures too low to show: a 64-row tile needs a ysize of at least 130, about half a
  // screen row.
  if (h >= (ysize >> 1)) return false;
  e.x1 = wrap_add(job.screen_x, -(e.xsize >> 1));
  // An odd width has its middle inside a texel. Moving half a texel right puts a texel edge on
  // screen_x: a width of 5 gets two texels to the left and three to the right.
  if (w & 1) e.x1 = wrap_add(e.x1, mul_shr(e.scale, xstep, 31));
  const int32_t shift = mul_shr(e.scale, wrap_mul(job.xoff, xstep), 30);
  e.x1 = wrap_add(e.x1, (s.cstat & SPRITE_FLIP_X) ? shift : -shift);
  e.x2 = wrap_add(e.x1, e.xsize - 1);
  e.y1 = wrap_add(mul_shr(wrap_add(s.z, -eye_z), e.scale, 16), -mul_shr(e.scale, job.yoff * s.yrepeat, 14));
  e.y1 = wrap_add(e.y1, wrap_add(wrap_mul(horizon_row, 256), -ysize));
  if (s.cstat & SPRITE_CENTRED) {
    e.y1 = wrap_add(e.y1, ysize >> 1);
    if (h & 1) e.y1 = wrap_add(e.y1, mul_shr(e.scale, s.yrepeat, 15));
  }
  e.y2 = wrap_add(e.y1, ysize - 1);
  // Filling the low eight bits compares whole rows only: 300 and 500 both lie in row 1 and fail,
  // while 300 and 520 reach rows 1 and 2 and pass.
  return (e.y1 | 255) < (e.y2 | 255);
}

// Rows a face sprite may cover: its picture's, cut at its sector's flat
// ceiling and floor; false when none are left.
bool face_rows(const SpriteJob& job, const FaceExtent& e, int32_t& top, int32_t& bottom) {
  const Sector& sec = sectors[job.sprite.sector_index];
  int64_t first = 0, end = INT32_MAX;
  if ((sec.ceiling_flags & PLANE_NOT_FLAT) == 0) {
    // The shift of 24, against 16 in face_extent, gives whole rows instead of 1/256 rows. The
    // ceiling cut is loosened by one row upward, the floor cut by one row downward.
    first = int64_t{horizon_row} + mul_shr(wrap_add(sec.ceiling_height, -eye_z), e.scale, 24) - 1;
  }
  if ((sec.floor_flags & PLANE_NOT_FLAT) == 0) {
    end = int64_t{horizon_row} + mul_shr(wrap_add(sec.floor_height, -eye_z), e.scale, 24) + 1;
  }
  // Limited to 16 bits because fill_window_rows stores the rows as int16_t.
  top = static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(first, e.y1 >> 8), INT16_MIN, INT16_MAX));
  bottom = static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(end, e.y2 >> 8), INT16_MIN, INT16_MAX));
  return top < bottom;
}

// The column limits are indexed by frame column and hold frame rows, hence the added view_x1 and
// subtracted view_y1. This must run before clip_face_sprite, which narrows these same arrays.
void fill_window_rows(int32_t lx, int32_t rx, int32_t top, int32_t bottom) {
  for (int32_t x = lx; x <= rx; ++x) {
    wall_top_row[x] = static_cast<int16_t>(std::max(column_top_start[view_x1 + x] - view_y1, top));
    wall_bottom_row[x] = static_cast<int16_t>(std::min(column_bottom_start[view_x1 + x] - view_y1, bottom));
  }
}

// Cuts the rows at every nearer wall; once a kind 1 or kind 2 occluder has
// covered all the columns, later ones of that kind are passed over. False
// when a wall hides the sprite whole.
bool clip_face_sprite(const SpriteJob& job, int32_t lx, int32_t rx) {
  const int32_t d = job.depth;
  int32_t covered = 0;
  for (int32_t i = occluder_count - 1; i >= 0; --i) {
    const int32_t j = occluder_walls[i];
    if (occluder_kinds[i] & covered) continue;
    if (view_wall_x1[j] > rx || view_wall_x2[j] < lx) continue;
    const bool beyond1 = d > view_wall_depth1[j], beyond2 = d > view_wall_depth2[j];
    if (!beyond1 && !beyond2) continue;
    // Depth settles the clear cases; the wall-side test decides only between the ends. With end
    // depths 100 and 300, a sprite at 80 was skipped above, one at 350 is cut regardless, and one
    // at 200 depends on the test.
    if (sprite_in_front_of_wall(job.sprite, view_wall_index[j]) && (!beyond1 || !beyond2)) continue;
    const int32_t a = std::max(view_wall_x1[j], lx), b = std::min(view_wall_x2[j], rx);
    const bool whole = a == lx && b == rx;
    if (occluder_kinds[i] == OCCLUDER_WHOLE && whole) return false;
    apply_occluder(i, a, b, wall_top_row, wall_bottom_row);
    if (whole) covered |= occluder_kinds[i] & (OCCLUDER_ABOVE | OCCLUDER_BELOW);
  }
  return any_rows_between(lx, rx, wall_top_row, wall_bottom_row);
}

bool draw_face_sprite(const SpriteJob& job) {
  const VisibleSprite& s = job.sprite;
  if (job.depth <= NEAREST_FACE_DEPTH) return false;
  FaceExtent e;
  if (!face_extent(job, e)) return false;
  // A partly covered first column is left out: x1 = 300 and x2 = 1100 give columns 2 to 4.
  const int32_t lx = e.x1 < 0 ? 0 : (e.x1 >> 8) + 1;
  const int32_t rx = std::min(e.x2 >> 8, view_width - 1);
  if (lx > rx) return false;
  int32_t top = 0, bottom = 0;
  if (!face_rows(job, e, top, bottom)) return false;
  const bool flipped = s.cstat & SPRITE_FLIP_X;
  // Texture columns per screen column in 16.16: a 64-wide tile shown 128 columns wide has xsize
  // 32768 and a step of 32768, half a texel.
  int32_t u_step = static_cast<int32_t>((int64_t{tile_width[job.tile]} << 24) / e.xsize);
  if (flipped) u_step = wrap_mul(u_step, -1);
  // A flipped picture is measured from its right edge with a negative step, so the product is
  // still positive and texture column 0 lands at x2.
  const int32_t u = static_cast<int32_t>((int64_t{u_step} * wrap_add(lx * 256, -(flipped ? e.x2 : e.x1))) >> 8);
  fill_window_rows(lx, rx, top, bottom);
  if (!clip_face_sprite(job, lx, rx)) return false;
  const PictureHeights z = upright_picture_heights(job, -wrap_mul(job.yoff * s.yrepeat, 4));
  set_upright_sprite_surface(job, z.top, z.bottom);
  // A face sprite has one depth throughout, so every column shares this scale.
  const int32_t scale = mul_shr(job.depth, width_scale_inverse, 19);
  int32_t column = u;
  for (int32_t x = lx; x <= rx; ++x, column = wrap_add(column, u_step)) {
    wall_texture_column[x] = column >> 16;
    wall_column_scale[x] = scale;
  }
  draw_sprite_columns(job, lx, rx);
  return true;
}

}  // namespace

// Each texel row is yrepeat * 4 height units, and heights grow downward. With 32 rows, yrepeat 64,
// z 0 and no lift, a centred picture runs from -4096 to 4096, an uncentred one from -8192 to 0.
PictureHeights upright_picture_heights(const SpriteJob& job, int32_t lift) {
  const VisibleSprite& s = job.sprite;
  const int32_t h = tile_height[job.tile];
  int32_t bottom = wrap_add(s.z, lift);
  if (s.cstat & SPRITE_CENTRED) {
    bottom = wrap_add(bottom, h * s.yrepeat * 2);
    if (h & 1) bottom = wrap_add(bottom, s.yrepeat * 2);
  }
  return {wrap_add(bottom, -(h * s.yrepeat * 4)), bottom};
}

// Expects a valid sector index and a nonzero yrepeat, which it divides by; draw_one_sprite checks
// both.
void set_upright_sprite_surface(const SpriteJob& job, int32_t z1, int32_t z2) {
  const VisibleSprite& s = job.sprite;
  surface_cstat = 0;
  surface_tile = static_cast<int16_t>(job.tile);
  surface_pan_x = 0;
  surface_pan_y = 0;
  surface_visibility = with_falloff(view_visibility, sectors[s.sector_index].shade_falloff);
  const int32_t h = height_bits_rounded_up(job.tile);
  surface_row_shift = static_cast<int16_t>(32 - h);
  surface_v_step = static_cast<int32_t>((uint64_t{512} << ((13 - h) & 31)) / s.yrepeat);
  int32_t hang = z1;
  // Upside down, the texture hangs from the lower height and steps backward, so its first row
  // meets the bottom edge.
  if (s.cstat & SPRITE_FLIP_Y) {
    surface_v_step = wrap_mul(surface_v_step, -1);
    hang = z2;
  }
  // The texture position at eye level, from which the rows are stepped.
  surface_v_origin = wrap_mul(wrap_mul(wrap_add(eye_z, -hang), surface_v_step), 256);
}

void draw_sprite_columns(const SpriteJob& job, int32_t lx, int32_t rx) {
  if (job.sprite.cstat & SPRITE_TRANSLUCENT) {
    draw_translucent_columns(lx, rx);
  } else {
    draw_masked_columns(lx, rx, wall_top_row, wall_bottom_row, wall_column_scale, wall_texture_column);
  }
}

}  // namespace render

// Rejects what cannot be drawn, sets the shared surface state, then hands a job to the routine for
// the sprite's alignment. The order, screen column and depth arrays share the index p.
void draw_one_sprite(int32_t p) {
  if (p < 0 || p >= MAX_VISIBLE_SPRITES || !sprite_draw_order[p]) return;
  VisibleSprite& s = *sprite_draw_order[p];
  const uint16_t align = s.cstat & SPRITE_ALIGN_MASK;
  int32_t tile = render::picture_tile(s.picnum);
  if (align != SPRITE_ALIGN_VOXEL) {
    // A frame beyond the tile table is no picture at all.
    if (anim_kind(tile_anim[tile]) != TileAnimKind::none) tile += tile_animation_offset(tile);
    // Tested after the animation offset, which can move the tile out of range.
    if (tile < 0 || tile >= MAX_TILES) return;
    if (tile_width[tile] <= 0 || s.owner_sprite < 0 || tile_height[tile] <= 0) return;
  }
  if (s.xrepeat == 0 || s.yrepeat == 0 || !render::sector_valid(s.sector_index)) return;
  surface_remap = s.remap;
  surface_shade = s.shade;
  // Opaque sprites leave the previous setting untouched.
  if (s.cstat & SPRITE_TRANSLUCENT) translucency_reversed = (s.cstat & SPRITE_TRANSLUCENT_REVERSED) ? 1 : 0;
  const int32_t xoff = anim_offset_x(tile_anim[tile]) + s.offset_x;
  const int32_t yoff = anim_offset_y(tile_anim[tile]) + s.offset_y;
  const render::SpriteJob job{s, tile, sprite_screen_x[p], sprite_depth[p], xoff, yoff};
  bool reached = false;
  switch (align) {
    case SPRITE_ALIGN_FACE:
      reached = render::draw_face_sprite(job);
      break;
    case SPRITE_ALIGN_WALL:
      reached = render::draw_wall_sprite(job);
      break;
    case SPRITE_ALIGN_FLOOR:
      reached = render::draw_floor_sprite(job);
      break;
    default:
      reached = render::draw_voxel_sprite(job);
      break;
  }
  if (reached) render::mark_seen_on_map(s);
}

}  // namespace tolmar
