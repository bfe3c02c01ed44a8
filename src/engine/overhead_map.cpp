// The textured overhead map: seen sectors filled with their floors, then the
// floor-aligned sprites over them, lowest first, all turned so that the
// heading points up the screen.
#include "overhead_map.h"

#include <algorithm>
#include <cstring>

#include "automap_bits.h"
#include "engine_math.h"
#include "palette.h"
#include "render_internal.h"
#include "render_view.h"
#include "tables.h"
#include "tiles.h"
#include "video.h"
#include "view_window.h"
#include "world.h"

namespace tolmar {

namespace {

using render::mul_shr;
using render::shift_either;
using render::shl32;
using render::wrap_add;

// World to frame: the rotation and zoom of one map drawing.
struct MapView {
  // The world point that lands on the middle of the frame.
  int32_t cx, cy;
  int32_t zoom;
  int32_t a, b;    // zoom times cosine and sine
  int32_t ah, bh;  // the same through the aspect, for rows
  int32_t v, e;    // the inverse steps: cosine and sine * 2^20 / zoom
};

struct ScreenPoint {
  int32_t x, y;
};

// A zero divisor gives the largest magnitude with the numerator's sign, so a zoom of 0 does not
// trap in map_view.
int32_t divide_keep_sign(int64_t numerator, int64_t divisor) {
  if (divisor == 0) return numerator < 0 ? -INT32_MAX : INT32_MAX;
  return static_cast<int32_t>(numerator / divisor);
}

MapView map_view(int32_t cx, int32_t cy, int32_t zoom, int32_t angle) {
  MapView m;
  m.cx = cx;
  m.cy = cy;
  // Shifting up and back keeps the low 24 bits and extends bit 23 as the sign: 0x00FFFFFF becomes
  // -1.
  m.zoom = static_cast<int32_t>(static_cast<uint32_t>(zoom) << 8) >> 8;
  // A turn has 2048 steps and the mask wraps negative angles: heading 0 reads entry 1536 for c and
  // entry 0 for s.
  const int32_t c = sine_by_angle[(-angle - 512) & 2047], s = sine_by_angle[(-angle) & 2047];
  m.a = render::wrap_mul(m.zoom, c);
  m.b = render::wrap_mul(m.zoom, s);
  m.ah = mul_shr(m.a, aspect_yx, 16);
  m.bh = mul_shr(m.b, aspect_yx, 16);
  m.v = divide_keep_sign(int64_t{c} << 20, m.zoom);
  m.e = divide_keep_sign(int64_t{s} << 20, m.zoom);
  return m;
}

// Takes the point relative to the map centre, turns and scales it in 64 bits, then adds half the
// frame in 20.12: a frame 320 wide adds 320 << 11 = 655360, which is 160 * 4096.
ScreenPoint to_screen(const MapView& m, int32_t wx, int32_t wy) {
  const int64_t dx = wrap_add(wx, -m.cx), dy = wrap_add(wy, -m.cy);
  return {wrap_add(frame_width << 11, static_cast<int32_t>((m.b * dx - m.a * dy) >> 16)),
          wrap_add(frame_height << 11, static_cast<int32_t>((m.bh * dy + m.ah * dx) >> 16))};
}

// The right and bottom limits include the whole last pixel: with view_x2 = 319, x = 1310719 is
// inside and 1310720 sets bit 4.
int32_t outcode(const ScreenPoint& p) {
  int32_t code = 0;
  if (p.x < view_x1 * 4096) code |= 8;
  if (p.x > view_x2 * 4096 + 4095) code |= 4;
  if (p.y < view_y1 * 4096) code |= 2;
  if (p.y > view_y2 * 4096 + 4095) code |= 1;
  return code;
}

// A polygon's outcodes: every point's together, and those all points share.
struct Outcodes {
  int32_t any = 0;
  // Starts with all four bits set because set_point narrows it by AND, while any grows by OR from
  // 0.
  int32_t all = 15;
};

// Fills one slot of the shared work arrays and folds its outcode into the totals that
// clip_to_window needs, so every point must pass through here.
void set_point(int32_t i, const ScreenPoint& p, int32_t next, Outcodes& codes) {
  map_point_x[i] = p.x;
  map_point_y[i] = p.y;
  map_point_next[i] = static_cast<int16_t>(next);
  const int32_t c = outcode(p);
  codes.any |= c;
  codes.all &= c;
}

// The polygon in the work arrays, clipped when it crosses the window; its
// points, or 0 when nothing of it is inside.
int32_t clip_to_window(int32_t n, const Outcodes& codes) {
  // A bit shared by all points means the whole polygon lies beyond that one edge.
  if (codes.all != 0) return 0;
  return codes.any != 0 ? clip_polygon_to_view(n, codes.any) : n;
}

// The sector's wall loops on the frame; 0 for a sector with a bad wall list.
int32_t load_sector_outline(const MapView& m, const Sector& sec, ScreenPoint& first_point) {
  const int32_t n = sec.wall_count, w0 = sec.first_wall;
  if (n < 3 || n > MAX_MAP_POINTS || w0 < 0 || w0 + n > wall_count_total) return 0;
  Outcodes codes;
  for (int32_t i = 0; i < n; ++i) {
    const Wall& w = walls[w0 + i];
    // next_point counts over the whole wall table and the work arrays start at 0: in a sector
    // whose walls begin at 100, a link to 103 becomes 3. A link out of the sector's run rejects
    // the outline.
    const int32_t next = w.next_point - w0;
    if (next < 0 || next >= n) return 0;
    set_point(i, to_screen(m, w.x, w.y), next, codes);
  }
  // Saved before clipping, which works on these same arrays; the texture origin must stay tied to
  // the sector's real first wall.
  first_point = {map_point_x[0], map_point_y[0]};
  return clip_to_window(n, codes);
}

// The drawn picture of a tile number, pinned, animated and read in; -1 when
// it has no pixels.
int32_t ready_map_tile(int32_t picnum) {
  int32_t tile = render::picture_tile(picnum);
  render::pin_tile(tile);
  if (!render::tile_has_pixels(tile)) return -1;
  tile = render::animated_tile(tile);
  return render::loaded_tile_pixels(tile) ? tile : -1;
}

// Sets the picture, shading and mode only. The origins and steps are left to floor_texture and
// sprite_texture, which run afterwards and read xs and ys from here.
void set_texture_tile(int32_t tile, int32_t remap, int32_t shade, MapFillMode mode) {
  MapTexture& t = map_texture;
  const uint8_t* set = render::shade_set(remap);
  t.pixels = tile_pixels[tile];
  t.texel_count = tile_width[tile] * tile_height[tile];
  t.xs = render::width_class(tile);
  t.ys = render::height_class(tile);
  t.shade_row = set ? set + render::shade_row_in_set(shade) * SHADE_ROW_BYTES : nullptr;
  t.mode = mode;
}

// The frame-centred position of a screen point in 1/256 pixel, rows taken
// back through the aspect.
struct CentredPoint {
  int64_t x, y;
};
// Undoes the row aspect about the middle row, then subtracts half the frame in 1/256 pixel: on a
// frame 320 wide, x = 655360 gives 40960 - 320 * 128 = 0.
CentredPoint centred(const ScreenPoint& p) {
  const int32_t middle = frame_height << 11;
  const int32_t unaspected = wrap_add(middle, mul_shr(aspect_inverse, wrap_add(p.y, -middle), 16));
  return {int64_t{p.x >> 4} - frame_width * 128, int64_t{unaspected >> 4} - frame_height * 128};
}

// The floor's texture axes: origin (l, h), column steps (g, o), row steps (m, t).
struct FloorAxes {
  int32_t l, h, g, o, m, t;
};

// Derives the axes from the direction of the sector's first wall, with the origin at that wall's
// start point p0. False when the wall has no length, since the scale divides by it.
bool wall_aligned_axes(const MapView& mv, const Sector& sec, const ScreenPoint& p0, FloorAxes& ax) {
  const Wall& w1 = walls[sec.first_wall];
  const Wall& w2 = walls[w1.next_point];
  const int32_t dx = wrap_add(w2.x, -w1.x), dy = wrap_add(w2.y, -w1.y);
  const int32_t len = static_cast<int32_t>(
      table_sqrt(static_cast<uint32_t>(wrap_add(render::wrap_mul(dx, dx), render::wrap_mul(dy, dy)))));
  if (len == 0) return false;
  const int64_t r = 0x100000 / len;
  // The shift by 20 is split in two so that the intermediate product stays smaller.
  ax.m = static_cast<int32_t>((r * ((int64_t{mv.v} * dx + int64_t{mv.e} * dy) >> 10)) >> 10);
  ax.g = static_cast<int32_t>((r * ((int64_t{mv.e} * dx - int64_t{mv.v} * dy) >> 10)) >> 10);
  const CentredPoint c = centred(p0);
  const int64_t px = -c.x, py = c.y;
  // The length factor of a sloped floor, with 4096 as one: slope 0 gives about 4096, slope 4096
  // about 5792, so the row values grow by about 1.41.
  const int64_t k = table_sqrt(static_cast<uint32_t>(sec.floor_slope * sec.floor_slope + (1 << 24)));
  ax.l = static_cast<int32_t>((-py * ax.m + px * ax.g) >> 28);
  ax.h = static_cast<int32_t>((k * ((ax.g * py + ax.m * px) >> 28)) >> 12);
  ax.o = static_cast<int32_t>((k * -int64_t{ax.m}) >> 12);
  ax.t = static_cast<int32_t>((k * -int64_t{ax.g}) >> 12);
  return true;
}

// Completes map_texture for one floor; false means that the fill must be skipped.
bool floor_texture(const MapView& mv, const Sector& sec, const ScreenPoint& p0) {
  const int32_t tile = ready_map_tile(sec.floor_tile);
  if (tile < 0) return false;
  set_texture_tile(tile, sec.floor_remap, sec.floor_shade, MapFillMode::opaque);
  // Without wall alignment the texture is fixed to the world: its origin comes from the map centre
  // and its steps from the inverse rotation.
  FloorAxes ax{mv.cx, mv.cy, mv.e, mv.v, mv.v, mv.e};
  if ((sec.floor_flags & SURFACE_ALIGN_FIRST_WALL) && !wall_aligned_axes(mv, sec, p0, ax)) return false;
  // Exchanges columns and rows. The right side is built in full before the assignment, so each
  // value read is still the old one; the flips below then act on the exchanged axes.
  if (sec.floor_flags & 0x04) ax = {-ax.h, -ax.l, ax.o, ax.g, -ax.t, -ax.m};
  if (sec.floor_flags & 0x10) ax.g = -ax.g, ax.l = -ax.l, ax.m = -ax.m;
  if (sec.floor_flags & 0x20) ax.o = -ax.o, ax.t = -ax.t, ax.h = -ax.h;
  MapTexture& t = map_texture;
  // One more shift doubles every step, so the picture repeats at half the size.
  const int32_t extra = (sec.floor_flags & 0x08) ? 9 : 8;
  // The filler takes the column from the top xs bits of U, so wider pictures need smaller steps:
  // xs = 6 gives kx = 2, xs = 9 gives -1, a shift the other way.
  const int32_t kx = extra - t.xs, ky = extra - t.ys;
  t.du_x = shift_either(ax.g, kx);
  t.dv_x = shift_either(ax.o, ky);
  t.du_y = shift_either(ax.m, kx);
  t.dv_y = shift_either(ax.t, ky);
  // Panning sits in the top 8 bits, so 128 moves by half a picture whatever its size. The filler
  // subtracts v_origin, hence the opposite sign for rows.
  t.u_origin = static_cast<uint32_t>(wrap_add(shl32(ax.l, kx + 20), shl32(sec.floor_pan_x, 24)));
  t.v_origin = static_cast<uint32_t>(wrap_add(shl32(ax.h, ky + 20), -shl32(sec.floor_pan_y, 24)));
  return true;
}

// Only the two bits together rule a sprite out; either one alone still leaves it on the map.
bool is_map_floor_sprite(const SpriteRecord& s) {
  return (s.cstat & SPRITE_ALIGN_MASK) == SPRITE_ALIGN_FLOOR &&
         (s.cstat & (SPRITE_FLIP_Y | SPRITE_ONE_SIDED)) != (SPRITE_FLIP_Y | SPRITE_ONE_SIDED);
}

int16_t floor_sprite_list[MAX_MAP_FLOOR_SPRITES];
int32_t floor_sprite_count;

void collect_floor_sprites(int32_t sector) {
  int32_t i = sector_list_head[sector];
  // The guard ends the walk after MAX_SPRITES steps even if the list loops back on itself.
  for (int32_t guard = 0; i >= 0 && i < MAX_SPRITES && guard < MAX_SPRITES; ++guard, i = sector_list_next[i]) {
    if (floor_sprite_count >= MAX_MAP_FLOOR_SPRITES) return;
    if (is_map_floor_sprite(sprites[i])) floor_sprite_list[floor_sprite_count++] = static_cast<int16_t>(i);
  }
}

// A sector outside the window adds neither its sprites nor its reached bit. One with a parallax
// floor adds both but gets no fill.
void draw_sector_floor(const MapView& mv, int32_t sector) {
  const Sector& sec = sectors[sector];
  ScreenPoint p0{};
  const int32_t n = load_sector_outline(mv, sec, p0);
  if (n == 0) return;
  collect_floor_sprites(sector);
  sector_reached_bits[sector >> 3] |= static_cast<uint8_t>(1 << (sector & 7));
  if (sec.floor_flags & SURFACE_PARALLAX) return;
  if (floor_texture(mv, sec, p0)) fill_textured_polygon(n);
}

// Ascending z with gaps 2^k - 1.
void sort_floor_sprites_by_height() {
  // The gaps are 1, 3, 7 and so on below n: ten sprites are sorted with 7, 3 and 1, each halving
  // of the gap giving the next.
  const int32_t n = floor_sprite_count;
  int32_t gap = 1;
  while (2 * gap + 1 < n) gap = 2 * gap + 1;
  for (; gap > 0; gap >>= 1) {
    for (int32_t i = 0; i + gap < n; ++i) {
      for (int32_t l = i; l >= 0 && sprites[floor_sprite_list[l]].z > sprites[floor_sprite_list[l + gap]].z; l -= gap)
        std::swap(floor_sprite_list[l], floor_sprite_list[l + gap]);
    }
  }
}

// The sprite's picture as a rectangle in the world: corner 0, and the width
// and height sides.
struct SpriteQuad {
  int32_t x0, y0;
  int32_t L1, A1, P1, Q1;  // width side (-L1, A1), height side (-P1, -Q1)
};

SpriteQuad sprite_quad(const SpriteRecord& s, int32_t tile) {
  const int64_t w = tile_width[tile], h = tile_height[tile];
  const int32_t sn = sine_by_angle[s.ang & 2047], cs = sine_by_angle[(s.ang + 512) & 2047];
  int32_t ox = anim_offset_x(tile_anim[tile]) + s.offset_x;
  int32_t oy = anim_offset_y(tile_anim[tile]) + s.offset_y;
  if (s.cstat & SPRITE_FLIP_X) ox = -ox;
  if (s.cstat & SPRITE_FLIP_Y) oy = -oy;
  // Distances from the sprite's own point to corner 0, in scaled picture units; the offsets shift
  // the picture off its centre.
  const int64_t p = s.xrepeat * (ox + w / 2), q = s.yrepeat * (oy + h / 2);
  SpriteQuad r;
  r.x0 = wrap_add(s.x, static_cast<int32_t>(((p * sn) >> 16) + ((q * cs) >> 16)));
  r.y0 = wrap_add(s.y, static_cast<int32_t>(((q * sn) >> 16) - ((p * cs) >> 16)));
  r.L1 = static_cast<int32_t>((sn * w * s.xrepeat) >> 16);
  r.A1 = static_cast<int32_t>((cs * w * s.xrepeat) >> 16);
  r.P1 = static_cast<int32_t>((cs * h * s.yrepeat) >> 16);
  r.Q1 = static_cast<int32_t>((sn * h * s.yrepeat) >> 16);
  return r;
}

// The texture of a floor sprite from its sides on the map: W, X step the
// picture's columns per row and per column, Y, Z its rows.
bool sprite_texture(const MapView& mv, const SpriteRecord& s, const SpriteQuad& q, const ScreenPoint& p0,
                    int32_t tile) {
  const int64_t width_sq = int64_t{q.L1} * q.L1 + int64_t{q.A1} * q.A1;
  const int64_t height_sq = int64_t{q.P1} * q.P1 + int64_t{q.Q1} * q.Q1;
  // A sprite with a repeat of 0 has a side of no length, which would divide by zero below.
  if (width_sq == 0 || height_sq == 0) return false;
  const int64_t v = mv.v, e = mv.e;
  const int64_t n1 = (int64_t{1} << 30) / width_sq, n2 = (int64_t{1} << 30) / height_sq;
  int32_t W = static_cast<int32_t>((n1 * ((-v * q.L1 + e * q.A1) >> 10)) >> 10);
  int32_t X = static_cast<int32_t>((n1 * ((-e * q.L1 - v * q.A1) >> 10)) >> 10);
  const int32_t Y = static_cast<int32_t>((n2 * ((v * q.Q1 - e * q.P1) >> 10)) >> 10);
  const int32_t Z = static_cast<int32_t>((n2 * ((e * q.Q1 + v * q.P1) >> 10)) >> 10);
  MapTexture& t = map_texture;
  const int32_t w = tile_width[tile];
  if (w != (1 << t.xs)) {
    // Columns span exactly 0..w-1 of a picture whose width is no power of two.
    W = static_cast<int32_t>((int64_t{w} * W) >> (t.xs + 1));
    X = static_cast<int32_t>((int64_t{w} * X) >> (t.xs + 1));
    // Must follow both scalings, which shift by the old xs. With w = 48 and xs = 5 the steps
    // shrink to 48/64 and xs becomes 6.
    ++t.xs;
  }
  const CentredPoint c = centred(p0);
  const int64_t dx = c.x, dy = -c.y;
  int16_t ku = static_cast<int16_t>((-dx * X + dy * W) >> 28);
  // Mirroring reverses the column steps and the origin together, so the picture turns over in
  // place.
  if (s.cstat & SPRITE_FLIP_X) X = -X, W = -W, ku = static_cast<int16_t>(-ku);
  t.du_x = shl32(X, 2);
  t.du_y = shl32(W, 2);
  t.u_origin = static_cast<uint32_t>(shl32(ku, 22));
  t.dv_x = shl32(Y, 2);
  t.dv_y = shl32(Z, 2);
  // Clearing the low 22 bits gives the row origin the same granularity as ku << 22 gives the
  // column origin.
  t.v_origin = static_cast<uint32_t>((dx * Y + dy * Z) >> 6) & ~uint32_t{0x3FFFFF};
  return true;
}

// Under a parallax ceiling the sprite takes the ceiling's shade, otherwise the floor's; a sector
// index out of range counts as 0.
int32_t sprite_sector_shade(const SpriteRecord& s) {
  if (s.sector_index < 0 || s.sector_index >= sector_count) return 0;
  const Sector& sec = sectors[s.sector_index];
  return (sec.ceiling_flags & SURFACE_PARALLAX) ? sec.ceiling_shade : sec.floor_shade;
}

void draw_map_floor_sprite(const MapView& mv, const SpriteRecord& s) {
  const SpriteQuad q = sprite_quad(s, render::picture_tile(s.picnum));
  const ScreenPoint p0 = to_screen(mv, q.x0, q.y0);
  const ScreenPoint p1 = to_screen(mv, wrap_add(q.x0, -q.L1), wrap_add(q.y0, q.A1));
  const ScreenPoint p2 = to_screen(mv, wrap_add(q.x0, -q.L1 - q.P1), wrap_add(q.y0, q.A1 - q.Q1));
  // The sides are parallel, so the fourth corner is p0 plus the step from p1 to p2.
  const ScreenPoint p3{wrap_add(p0.x, p2.x - p1.x), wrap_add(p0.y, p2.y - p1.y)};
  Outcodes codes;
  const ScreenPoint corners[4] = {p0, p1, p2, p3};
  for (int32_t i = 0; i < 4; ++i) set_point(i, corners[i], (i + 1) & 3, codes);
  // Clipping comes before ready_map_tile, so sprites outside the window do not cause their
  // pictures to be loaded.
  const int32_t n = clip_to_window(4, codes);
  if (n == 0) return;
  const int32_t tile = ready_map_tile(s.picnum);
  if (tile < 0) return;
  const MapFillMode mode = (s.cstat & SPRITE_TRANSLUCENT) ? MapFillMode::translucent : MapFillMode::masked;
  set_texture_tile(tile, s.remap, sprite_sector_shade(s) + s.shade + 6, mode);
  // The order is set for each translucent sprite because the one before may have chosen the other.
  if (mode == MapFillMode::translucent) {
    if (s.cstat & SPRITE_TRANSLUCENT_REVERSED) {
      set_translucency_reversed();
    } else {
      set_translucency_order();
    }
  }
  if (sprite_texture(mv, s, q, p0, tile)) fill_textured_polygon(n);
}

}  // namespace

void draw_textured_map(int32_t cx, int32_t cy, int32_t zoom, int32_t angle) {
  const int32_t used = std::clamp<int32_t>(sector_count, 0, MAX_SECTORS);
  // Rounds up to whole bytes, so 9 sectors clear 2. It runs before the frame test, so old marks go
  // even when nothing can be drawn.
  std::memset(sector_reached_bits, 0, static_cast<size_t>((used + 7) / 8));
  if (!frame_pixels) return;
  const MapView mv = map_view(cx, cy, zoom, angle);
  // The list is shared by the collecting, sorting and drawing steps and must start empty for each
  // map.
  floor_sprite_count = 0;
  for (int32_t s = 0; s < used; ++s) {
    if ((automap_sectors_seen[s >> 3] >> (s & 7)) & 1) draw_sector_floor(mv, s);
  }
  sort_floor_sprites_by_height();
  // Walks from the largest z back to the smallest, so higher sprites cover lower ones. This pass
  // needs all floors filled first.
  for (int32_t i = floor_sprite_count - 1; i >= 0; --i) draw_map_floor_sprite(mv, sprites[floor_sprite_list[i]]);
}

}  // namespace tolmar
