// Wall-aligned sprites: an upright picture through the sprite's position at
// its angle, projected like a wall into the view-wall record kept for it, its
// texture columns interpolated with perspective, and clipped against nearer
// walls by where it stands against each occluder's wall.
#include <algorithm>

#include "engine_math.h"
#include "render_internal.h"
#include "render_masked.h"
#include "render_walls.h"
#include "runtime/int128.h"
#include "tables.h"
#include "view_window.h"
#include "world.h"

namespace tolmar::render {

namespace {

constexpr int32_t S = SPRITE_VIEW_WALL;

// One end of the picture: relative to the eye, in view space (sideways and
// depth with the viewing range), and in the world.
struct End {
  int32_t ex, ey;
  int32_t xp, yp;
  int32_t wx, wy;
};

struct WallSprite {
  End e1, e2;
  bool exchanged = false;
};

End view_end(int32_t ex, int32_t ey) {
  End e;
  e.ex = ex;
  e.ey = ey;
  e.yp = static_cast<int32_t>((int64_t{view_cos_ranged} * ex + int64_t{view_sin_ranged} * ey) >> 6);
  e.xp = static_cast<int32_t>((int64_t{view_cos} * ey - int64_t{view_sin} * ex) >> 6);
  e.wx = wrap_add(ex, eye_x);
  e.wy = wrap_add(ey, eye_y);
  return e;
}

// The picture's two ends, the near-facing one first; false when it is not
// in front of the eye or shows its back while one-sided.
bool place_ends(const SpriteJob& job, WallSprite& w) {
  const VisibleSprite& s = job.sprite;
  const int32_t width = tile_width[job.tile];
  const int32_t xo = (s.cstat & SPRITE_FLIP_X) ? -job.xoff : job.xoff;
  const int32_t sa = sine_by_angle[s.ang & 2047] * s.xrepeat;
  const int32_t sb = sine_by_angle[(s.ang + 1536) & 2047] * s.xrepeat;
  const int32_t i = (width >> 1) + xo;
  const int32_t ex1 = wrap_add(s.x, -wrap_add(mul_shr(sa, i, 16), eye_x));
  const int32_t ey1 = wrap_add(s.y, -wrap_add(mul_shr(sb, i, 16), eye_y));
  w.e1 = view_end(ex1, ey1);
  w.e2 = view_end(wrap_add(ex1, mul_shr(sa, width, 16)), wrap_add(ey1, mul_shr(sb, width, 16)));
  if (w.e1.yp <= 0 && w.e2.yp <= 0) return false;
  if (int64_t{w.e1.xp} * w.e2.yp - int64_t{w.e2.xp} * w.e1.yp >= 0) {
    if (s.cstat & SPRITE_ONE_SIDED) return false;
    std::swap(w.e1, w.e2);
    w.exchanged = true;
  }
  return true;
}

// The picture's columns and their depths into the sprite's view-wall
// record, cut at the view's side edges; false when nothing is left or an
// end is too near.
bool project_ends(const WallSprite& w) {
  const int64_t xp1 = w.e1.xp, yp1 = w.e1.yp, xp2 = w.e2.xp, yp2 = w.e2.yp;
  const int64_t hw = view_half_width;
  int64_t c1 = 0, c2 = 0, depth1 = 0, depth2 = 0;
  if (xp1 >= -yp1) {
    if (xp1 > yp1 || yp1 == 0) return false;
    c1 = std::min<int64_t>(hw + xp1 * hw / yp1 + (xp1 >= 0 ? 1 : 0), view_width - 1);
    depth1 = yp1;
  } else {
    if (xp2 < -yp2) return false;
    const int64_t k = yp1 - yp2 + xp1 - xp2;
    if (k == 0) return false;
    depth1 = yp1 + (yp2 - yp1) * (xp1 + yp1) / k;
  }
  if (xp2 <= yp2) {
    if (xp2 < -yp2 || yp2 == 0) return false;
    c2 = std::min<int64_t>(hw + xp2 * hw / yp2 - 1 + (xp2 >= 0 ? 1 : 0), view_width - 1);
    depth2 = yp2;
  } else {
    if (xp1 > yp1) return false;
    c2 = view_width - 1;
    const int64_t k = xp2 - xp1 + yp1 - yp2;
    if (k == 0) return false;
    depth2 = yp1 + (yp2 - yp1) * (yp1 - xp1) / k;
  }
  view_wall_x1[S] = static_cast<int32_t>(c1);
  view_wall_x2[S] = static_cast<int32_t>(c2);
  view_wall_depth1[S] = static_cast<int32_t>(depth1);
  view_wall_depth2[S] = static_cast<int32_t>(depth2);
  return view_wall_depth1[S] >= NEAR_DEPTH && view_wall_depth2[S] >= NEAR_DEPTH && c1 <= c2;
}

// Texture columns, exact every fourth column and interpolated between,
// clamped at the ends and turned round for a mirrored picture.
void fill_texture_columns(const SpriteJob& job, const WallSprite& w) {
  const int32_t c1 = view_wall_x1[S], c2 = view_wall_x2[S], width = tile_width[job.tile];
  const int32_t hw = view_half_width;
  const int32_t xp1 = w.e1.xp, yp1 = w.e1.yp, xp2 = w.e2.xp, yp2 = w.e2.yp;
  auto put = [c2](int32_t x, int32_t v) {
    if (x <= c2) wall_texture_column[x] = v;
  };
  int32_t top = wrap_mul(wrap_add(mul_shr(xp1, view_width, 10), -mul_shr(yp1, c1 - hw, 9)), width) >> 3;
  const int32_t top_step = -mul_shr(yp1, width, 10);
  const int32_t bot_step = wrap_add(yp2, -yp1) >> 8;
  int32_t bot = wrap_add(mul_shr(view_width, wrap_add(xp1, -xp2), 11), mul_shr(c1 - hw, bot_step, 2));
  int32_t z = mul_shr(top, reciprocal_lookup(bot), 20);
  wall_texture_column[c1] = z >> 8;
  for (int32_t x = c1 + 4; x <= c2 + 3; x += 4) {
    top = wrap_add(top, top_step);
    bot = wrap_add(bot, bot_step);
    const int32_t previous = z;
    z = mul_shr(top, reciprocal_lookup(bot), 20);
    put(x, z >> 8);
    const int32_t m = wrap_add(z, previous) >> 1;
    put(x - 2, m >> 8);
    put(x - 3, wrap_add(m, previous) >> 9);
    put(x - 1, wrap_add(m, z) >> 9);
  }
  if (wall_texture_column[c1] < 0) wall_texture_column[c1] = 0;
  if (wall_texture_column[c2] >= width) wall_texture_column[c2] = width - 1;
  if (w.exchanged != ((job.sprite.cstat & SPRITE_FLIP_X) != 0)) {
    for (int32_t x = c1; x <= c2; ++x) wall_texture_column[x] = width - 1 - wall_texture_column[x];
  }
}

void fill_column_scales() {
  const int32_t c1 = view_wall_x1[S], c2 = view_wall_x2[S];
  int32_t s = static_cast<int32_t>((int64_t{width_scale} << 19) / view_wall_depth1[S]);
  const int32_t s2 = static_cast<int32_t>((int64_t{width_scale} << 19) / view_wall_depth2[S]);
  const int32_t s_step = wrap_add(s2, -s) / (c2 - c1 + 1);
  for (int32_t x = c1; x <= c2; ++x, s = wrap_add(s, s_step)) wall_column_scale[x] = wrap_mul(reciprocal_lookup(s), 4);
}

// The rows of the picture, cut (with the texture unmoved) at its sector's
// ceiling and floor unless they are parallax.
void fill_rows(const SpriteJob& job) {
  const VisibleSprite& s = job.sprite;
  const int32_t yo = (s.cstat & SPRITE_FLIP_Y) ? job.yoff : -job.yoff;
  const PictureHeights z = upright_picture_heights(job, wrap_mul(yo * s.yrepeat, 4));
  set_upright_sprite_surface(job, z.top, z.bottom);
  const Sector& sec = sectors[s.sector_index];
  int32_t z1 = z.top, z2 = z.bottom;
  if (!(sec.ceiling_flags & SURFACE_PARALLAX)) z1 = std::max(z1, sec.ceiling_height);
  if (!(sec.floor_flags & SURFACE_PARALLAX)) z2 = std::min(z2, sec.floor_height);
  wall_column_limits_flat(wall_top_row, S, wrap_add(z1, -eye_z));
  wall_column_limits_flat(wall_bottom_row, S, wrap_add(z2, -eye_z));
}

bool same_sign(int32_t a, int32_t b) { return (a ^ b) >= 0; }

// The side of a point against the line from (x1, y1) to (x2, y2), in
// wrapping 32-bit products.
int32_t side(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py) {
  return wrap_add(wrap_mul(wrap_add(x2, -x1), wrap_add(py, -y1)), -wrap_mul(wrap_add(y2, -y1), wrap_add(px, -x1)));
}

// Whether the occluder applies to the sprite, and over which of its
// columns (narrowed where the two cross), decided by the walls' geometry
// when their depths overlap.
bool occluder_applies(const SpriteJob& job, const WallSprite& w, int32_t j, int32_t& lx, int32_t& rx) {
  const int32_t d1 = view_wall_depth1[S], d2 = view_wall_depth2[S];
  const int32_t jd1 = view_wall_depth1[j], jd2 = view_wall_depth2[j];
  if (std::max(d1, d2) <= std::min(jd1, jd2)) return false;
  if (std::min(d1, d2) > std::max(jd1, jd2)) return true;
  const Wall& a = walls[view_wall_index[j]];
  const Wall& b = walls[a.next_point];
  const int32_t s1 = side(a.x, a.y, b.x, b.y, w.e1.wx, w.e1.wy), s2 = side(a.x, a.y, b.x, b.y, w.e2.wx, w.e2.wy);
  if (same_sign(s1, s2)) return wrap_add(s1, s2) < 0;
  const int32_t t1 = side(w.e1.wx, w.e1.wy, w.e2.wx, w.e2.wy, a.x, a.y);
  const int32_t t2 = side(w.e1.wx, w.e1.wy, w.e2.wx, w.e2.wy, b.x, b.y);
  if (same_sign(t1, t2)) return wrap_add(t1, t2) > 0;
  const VisibleSprite& s = job.sprite;
  if (wrap_mul(wrap_add(b.x, -a.x), wrap_add(s.y, -a.y)) == wrap_mul(wrap_add(s.x, -a.x), wrap_add(b.y, -a.y))) {
    return a.other_sector == s.sector_index;
  }
  // The two segments cross: the crossing's column bounds the columns hidden.
  const int64_t dt = int64_t{t1} - t2;
  const int64_t ix = wrap_add(a.x, -eye_x) + static_cast<int64_t>(Int128{wrap_add(b.x, -a.x)} * t1 / dt);
  const int64_t iy = wrap_add(a.y, -eye_y) + static_cast<int64_t>(Int128{wrap_add(b.y, -a.y)} * t1 / dt);
  const int64_t depth = static_cast<int64_t>((Int128{view_cos} * ix + Int128{view_sin} * iy) >> 14);
  if (depth < 1) return false;
  const int64_t lateral = static_cast<int64_t>((Int128{view_cos} * iy - Int128{view_sin} * ix) >> 14);
  const Int128 column = view_half_width + Int128{lateral} * view_half_width / depth + (lateral >= 0 ? 1 : 0);
  const int32_t c = static_cast<int32_t>(std::clamp<Int128>(column, -1, view_width));
  if (t1 < 0) {
    lx = std::max(lx, c);
  } else {
    rx = std::min(rx, c);
  }
  return true;
}

// False when a nearer wall hides the whole picture.
bool clip_wall_sprite(const SpriteJob& job, const WallSprite& w) {
  const int32_t c1 = view_wall_x1[S], c2 = view_wall_x2[S];
  for (int32_t i = occluder_count - 1; i >= 0; --i) {
    const int32_t j = occluder_walls[i];
    if (view_wall_x1[j] > c2 || view_wall_x2[j] < c1) continue;
    int32_t lx = view_wall_x1[j], rx = view_wall_x2[j];
    if (!occluder_applies(job, w, j, lx, rx)) continue;
    lx = std::max(lx, c1);
    rx = std::min(rx, c2);
    if (lx > rx) continue;
    if (occluder_kinds[i] == OCCLUDER_WHOLE && lx == c1 && rx == c2) return false;
    apply_occluder(i, lx, rx, wall_top_row, wall_bottom_row);
  }
  return true;
}

}  // namespace

bool draw_wall_sprite(const SpriteJob& job) {
  WallSprite w;
  if (!place_ends(job, w) || !project_ends(w)) return false;
  fill_texture_columns(job, w);
  fill_column_scales();
  fill_rows(job);
  if (!clip_wall_sprite(job, w)) return false;
  draw_sprite_columns(job, view_wall_x1[S], view_wall_x2[S]);
  return true;
}

}  // namespace tolmar::render
