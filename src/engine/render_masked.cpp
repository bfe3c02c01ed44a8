// The masked pass: projecting and ordering the visible sprites, interleaving
// them with the masked walls from back to front, and drawing one masked wall.
#include "render_masked.h"

#include <algorithm>
#include <utility>

#include "render_internal.h"
#include "render_walls.h"
#include "tiles.h"
#include "view_window.h"

namespace tolmar {

VisibleSprite* sprite_draw_order[MAX_VISIBLE_SPRITES];
int32_t sprite_screen_x[MAX_VISIBLE_SPRITES];
int32_t sprite_depth[MAX_VISIBLE_SPRITES + 1];
int32_t sprite_height_key[MAX_VISIBLE_SPRITES];

namespace {

using render::wrap_add;
using render::wrap_mul;

// The column a wall- or floor-aligned sprite at or inside that depth is taken
// to stand in: left of every wall, so that it keeps its place in the order.
constexpr int32_t OUTSIDE_EVERY_WALL = -256;
constexpr uint16_t WALL_MASK_FROM_FLOOR = 0x4;
constexpr uint16_t WALL_TRANSLUCENT = 0x80;
constexpr uint16_t WALL_MASK_FLIP_Y = 0x100;
constexpr uint16_t WALL_TRANSLUCENT_REVERSED = 0x200;

int32_t wrap_abs(int32_t v) { return v < 0 ? wrap_mul(v, -1) : v; }

void exchange(int32_t a, int32_t b) {
  std::swap(sprite_draw_order[a], sprite_draw_order[b]);
  std::swap(sprite_screen_x[a], sprite_screen_x[b]);
  std::swap(sprite_depth[a], sprite_depth[b]);
}

void move_position(int32_t from, int32_t to) {
  sprite_draw_order[to] = sprite_draw_order[from];
  sprite_screen_x[to] = sprite_screen_x[from];
  sprite_depth[to] = sprite_depth[from];
}

// Depth along the view (scaled by the viewing range) and screen column of
// every sprite; face sprites too near are taken out, the last position
// filling the gap.
void project_sprites() {
  for (int32_t i = visible_sprite_count - 1; i >= 0; --i) {
    const SpriteRecord& s = *sprite_draw_order[i];
    const int32_t dx = wrap_add(s.x, -eye_x), dy = wrap_add(s.y, -eye_y);
    const int32_t depth = static_cast<int32_t>((int64_t{view_cos_ranged} * dx + int64_t{view_sin_ranged} * dy) >> 6);
    if (depth > render::NEAREST_FACE_DEPTH) {
      const int32_t lateral = static_cast<int32_t>((int64_t{view_cos} * dy - int64_t{view_sin} * dx) >> 6);
      sprite_screen_x[i] = static_cast<int32_t>(int64_t{wrap_add(lateral, depth)} * (view_width * 128) / depth);
      sprite_depth[i] = depth;
    } else if (s.cstat & SPRITE_ALIGN_MASK) {
      sprite_screen_x[i] = OUTSIDE_EVERY_WALL;
      sprite_depth[i] = depth;
    } else {
      --visible_sprite_count;
      if (i != visible_sprite_count) move_position(visible_sprite_count, i);
    }
  }
}

// Nearest first, by a shell sort with gaps 2^k - 1 halved down to 1.
void sort_by_depth() {
  const int32_t n = visible_sprite_count;
  if (n < 2) return;
  int32_t gap = 1;
  while (2 * gap + 1 < n) gap = 2 * gap + 1;
  for (; gap > 0; gap >>= 1) {
    for (int32_t i = 0; i < n - gap; ++i) {
      for (int32_t l = i; l >= 0 && sprite_depth[l] > sprite_depth[l + gap]; l -= gap) exchange(l, l + gap);
    }
  }
}

// The height by which sprites of equal depth are ordered: a standing
// picture's middle, or the eye's own height when the picture spans it.
int32_t height_key(const SpriteRecord& s) {
  int32_t key = s.z;
  if ((s.cstat & SPRITE_ALIGN_MASK) == SPRITE_ALIGN_FLOOR) return key;
  const int32_t tile = render::picture_tile(s.picnum);
  key = wrap_add(key, -wrap_mul(wrap_mul(anim_offset_y(tile_anim[tile]) + s.offset_y, s.yrepeat), 4));
  const int32_t half = tile_height[tile] * s.yrepeat * 2;
  if (!(s.cstat & SPRITE_CENTRED)) key = wrap_add(key, -half);
  if (wrap_abs(wrap_add(key, -eye_z)) < half) key = eye_z;
  return key;
}

// The exchange sort of one run i..j-1 by a value per position; equal values
// are not kept in order, which decides how coincident sprites cover each other.
template <class Value, class Swap>
void exchange_sort(int32_t i, int32_t j, Value value, Swap swap) {
  for (int32_t k = i + 1; k < j; ++k)
    for (int32_t l = i; l < k; ++l)
      if (value(k) < value(l)) swap(k, l);
}

void order_run(int32_t i, int32_t j) {
  for (int32_t k = i; k < j; ++k) sprite_height_key[k] = height_key(*sprite_draw_order[k]);
  exchange_sort(
      i, j, [](int32_t k) { return wrap_abs(wrap_add(sprite_height_key[k], -eye_z)); },
      [](int32_t a, int32_t b) {
        exchange(a, b);
        std::swap(sprite_height_key[a], sprite_height_key[b]);
      });
  exchange_sort(i, j, [](int32_t k) { return sprite_draw_order[k]->statnum; }, exchange);
}

void order_equal_depths() {
  const int32_t n = visible_sprite_count;
  if (n < 1) return;
  sprite_depth[n] = sprite_depth[n - 1] ^ 1;
  int32_t i = 0;
  for (int32_t j = 1; j <= n; ++j) {
    if (sprite_depth[j] == sprite_depth[i]) continue;
    if (j - i >= 2) order_run(i, j);
    i = j;
  }
}

void draw_next_sprite() {
  --visible_sprite_count;
  draw_one_sprite(visible_sprite_count);
}

// Before the farthest masked wall left: the sprites behind it in its columns,
// wherever the depth order put them; their copies are marked drawn (owner
// -1) and the others close up in order. The gaps are found by position, so a
// copy that came with a negative owner keeps its place.
void draw_sprites_behind_wall(int32_t m, int32_t w) {
  static bool drawn_at[MAX_VISIBLE_SPRITES];
  int32_t lowest = visible_sprite_count, drawn = 0;
  for (int32_t i = visible_sprite_count - 2; i >= 0; --i) {
    drawn_at[i] = false;
    const int32_t column = sprite_screen_x[i] >> 8;
    if (column < view_wall_x1[m] || column > view_wall_x2[m]) continue;
    if (sprite_in_front_of_wall(*sprite_draw_order[i], w)) continue;
    draw_one_sprite(i);
    sprite_draw_order[i]->owner_sprite = -1;
    drawn_at[i] = true;
    lowest = i;
    ++drawn;
  }
  if (drawn == 0) return;
  drawn_at[visible_sprite_count - 1] = false;
  int32_t free = lowest;
  for (int32_t i = lowest; i < visible_sprite_count; ++i) {
    if (!drawn_at[i]) move_position(i, free++);
  }
  visible_sprite_count -= drawn;
}

void interleave_with_masked_walls() {
  while (visible_sprite_count > 0 && masked_wall_count > 0) {
    const int32_t m = masked_walls[masked_wall_count - 1];
    const int32_t w = view_wall_index[m];
    if (!sprite_in_front_of_wall(*sprite_draw_order[visible_sprite_count - 1], w)) {
      draw_next_sprite();
      continue;
    }
    draw_sprites_behind_wall(m, w);
    --masked_wall_count;
    draw_masked_wall(masked_wall_count);
  }
}

}  // namespace

int32_t sprite_in_front_of_wall(const SpriteRecord& sprite, int32_t wall) {
  const Wall& a = walls[wall];
  const Wall& b = walls[a.next_point];
  const int64_t cross = int64_t{wrap_add(b.x, -a.x)} * wrap_add(sprite.y, -a.y) -
                        int64_t{wrap_add(sprite.x, -a.x)} * wrap_add(b.y, -a.y);
  return cross >= 0 ? 1 : 0;
}

void draw_masked_pass() {
  for (int32_t i = 0; i < visible_sprite_count; ++i) sprite_draw_order[i] = &visible_sprites[i];
  project_sprites();
  sort_by_depth();
  order_equal_depths();
  interleave_with_masked_walls();
  while (visible_sprite_count > 0) draw_next_sprite();
  while (masked_wall_count > 0) {
    --masked_wall_count;
    draw_masked_wall(masked_wall_count);
  }
}

namespace {

// The opening between the lower of the two ceilings and the higher of the
// two floors, over the masked wall's columns.
void fill_opening_rows(int32_t m, int32_t near, int32_t far) {
  const int32_t x1 = view_wall_x1[m], x2 = view_wall_x2[m];
  wall_column_limits_sloped(wall_top_row, m, near, PlaneSide::ceiling);
  wall_column_limits_sloped(ceiling_rows, m, far, PlaneSide::ceiling);
  for (int32_t x = x1; x <= x2; ++x) wall_top_row[x] = std::max(wall_top_row[x], ceiling_rows[x]);
  wall_column_limits_sloped(wall_bottom_row, m, near, PlaneSide::floor);
  wall_column_limits_sloped(floor_rows, m, far, PlaneSide::floor);
  for (int32_t x = x1; x <= x2; ++x) wall_bottom_row[x] = std::min(wall_bottom_row[x], floor_rows[x]);
}

// The surface state of the wall's masked picture; false when its animation
// leaves the tile table.
bool set_masked_wall_surface(const Wall& wall, const Sector& near, const Sector& far) {
  int32_t tile = render::picture_tile(wall.mask_tile);
  if (anim_kind(tile_anim[tile]) != TileAnimKind::none) tile += tile_animation_offset(tile);
  if (tile < 0 || tile >= MAX_TILES) return false;
  surface_cstat = wall.cstat;
  surface_tile = static_cast<int16_t>(tile);
  surface_pan_x = wall.pan_x;
  surface_pan_y = wall.pan_y;
  surface_shade = wall.shade;
  surface_visibility = render::with_falloff(view_visibility, near.shade_falloff);
  surface_remap = wall.remap;
  const int32_t h = render::height_bits_rounded_up(tile);
  surface_row_shift = static_cast<int16_t>(32 - h);
  surface_v_step = render::shl32(wall.yrepeat, 13 - h);
  const int32_t anchor = (wall.cstat & WALL_MASK_FROM_FLOOR) ? std::min(near.floor_height, far.floor_height)
                                                             : std::max(near.ceiling_height, far.ceiling_height);
  surface_v_origin = wrap_add(wrap_mul(wrap_mul(wrap_add(eye_z, -anchor), surface_v_step), 256),
                              render::shl32(wall.pan_y, 24));
  if (wall.cstat & WALL_MASK_FLIP_Y) {
    surface_v_step = wrap_mul(surface_v_step, -1);
    surface_v_origin = wrap_mul(surface_v_origin, -1);
  }
  return true;
}

// Cuts the wall's rows at the nearer walls' occluders; false when one of
// them hides the whole wall.
bool clip_masked_wall(int32_t m) {
  const int32_t x1 = view_wall_x1[m], x2 = view_wall_x2[m];
  for (int32_t i = occluder_count - 1; i >= 0; --i) {
    const int32_t j = occluder_walls[i];
    if (view_wall_x1[j] > x2 || view_wall_x2[j] < x1) continue;
    if (wall_in_front(j, m) != 0) continue;
    const int32_t lx = std::max(view_wall_x1[j], x1), rx = std::min(view_wall_x2[j], x2);
    if (occluder_kinds[i] == OCCLUDER_WHOLE && lx == x1 && rx == x2) return false;
    render::apply_occluder(i, lx, rx, wall_top_row, wall_bottom_row);
  }
  return true;
}

}  // namespace

void draw_masked_wall(int16_t k) {
  if (k < 0 || k >= MAX_MASKED_WALLS) return;
  const int32_t m = masked_walls[k];
  const Wall& wall = walls[view_wall_index[m]];
  const int32_t near = view_wall_sector[m], far = wall.other_sector;
  if (far < 0 || far >= sector_count) return;
  fill_opening_rows(m, near, far);
  setup_wall_texturing(m, wall);
  if (!set_masked_wall_surface(wall, sectors[near], sectors[far])) return;
  if (!clip_masked_wall(m)) return;
  if (wall.cstat & WALL_TRANSLUCENT) {
    translucency_reversed = (wall.cstat & WALL_TRANSLUCENT_REVERSED) ? 1 : 0;
    draw_translucent_columns(view_wall_x1[m], view_wall_x2[m]);
  } else {
    draw_masked_columns(view_wall_x1[m], view_wall_x2[m], wall_top_row, wall_bottom_row, wall_column_scale,
                        wall_texture_column);
  }
}

}  // namespace tolmar
