/*
 * Draws the overhead map as straight lines and arrow tiles. draw_automap builds one MapTurn from
 * centre, zoom and angle, and the passes it runs share that turn, so their points line up.
 * Unexplored boundaries come first, then sprite outlines, then solid walls, then the player
 * arrows, so a later pass covers an earlier one where they cross. The wall and sprite passes visit
 * only sectors whose bit is set in automap_sectors_seen. Walls split into two passes by whether
 * they have a sector behind them.
 */
#include "view/automap.h"

#include <algorithm>
#include <cstdlib>

#include "actors/game_settings.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "engine/automap_bits.h"
#include "engine/game_clock.h"
#include "engine/sprite_shape.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "engine/world.h"
#include "view/screen_calls.h"
#include "view/view_common.h"

namespace tolmar {

namespace {

constexpr uint16_t WALL_MAP_MARK_BITS = 0x30;
// Compared with the whole cstat word in sprite_on_map, not tested as bits: 257 is skipped, while
// 257 with one more bit set goes on to the next test.
constexpr uint16_t PLAIN_PLAYER_CSTAT = 257;
constexpr int32_t ARROW_SMALLEST_ZOOM = 22000;
constexpr int32_t ARROW_LARGEST_ZOOM = 131072;
constexpr int32_t WALKING_SPEED = 16;

// Multiplies in 128 bits, so the product of two 64-bit values cannot overflow before the shift.
// Negative results round down, not towards zero.
int64_t mul_shift16(int64_t a, int64_t b) { return static_cast<int64_t>((static_cast<__int128>(a) * b) >> 16); }

// One bit per sector, eight to a byte: sector 13 is bit 5 of byte 1. The range check runs first,
// so a bad number reads no memory and counts as unseen.
bool sector_seen(int32_t sector) {
  return valid_sector(sector) && (automap_sectors_seen[sector >> 3] >> (sector & 7) & 1);
}

// The map's turn and zoom: world points to frame points in 1/4096 pixel.
struct MapTurn {
  int64_t f, h, e, g;
  int32_t cx, cy;

  MapTurn(int32_t centre_x, int32_t centre_y, int32_t zoom, int16_t angle) : cx(centre_x), cy(centre_y) {
    // At angle 0, f is zero and h is negative. A point ahead on +x then gets a negative down() and
    // lands above the centre, which is what puts the viewed direction at the top.
    const int64_t s = sine_at(-angle), c = sine_at(-angle - 512);
    f = int64_t{zoom} * s;
    h = int64_t{zoom} * c;
    // Only the vertical factors take the pixel aspect; across() uses f and h as they are.
    g = mul_shift16(aspect_yx, f);
    e = mul_shift16(aspect_yx, h);
  }
  int64_t across(int32_t x, int32_t y) const {
    return mul_shift16(int64_t{x} - cx, f) - mul_shift16(int64_t{y} - cy, h);
  }
  int64_t down(int32_t x, int32_t y) const { return mul_shift16(int64_t{x} - cx, e) + mul_shift16(int64_t{y} - cy, g); }
  // Half the frame in 1/4096 pixel: a width of 320 gives 320 * 2048 = 655360, which is 160 * 4096.
  int32_t sx(int32_t x, int32_t y) const { return static_cast<int32_t>(int64_t{frame_width} * 2048 + across(x, y)); }
  int32_t sy(int32_t x, int32_t y) const { return static_cast<int32_t>(int64_t{frame_height} * 2048 + down(x, y)); }
  void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) const {
    screen_calls().draw_frame_line(sx(x1, y1), sy(x1, y1), sx(x2, y2), sy(x2, y2), colour);
  }
};

template <typename F>
void for_each_seen_sector(F&& f) {
  for (int32_t s = 0; s < sector_count; ++s) {
    if (sector_seen(s)) f(s);
  }
}

template <typename F>
void for_each_wall(int32_t sector, F&& f) {
  const Sector& sec = sectors[sector];
  for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
    // Both ends are checked here, so the callbacks may index walls[wall.next_point] without a test
    // of their own.
    if (valid_wall(w) && valid_wall(walls[w].next_point)) f(w);
  }
}

// Walls between sectors: where the height changes or the wall is marked,
// as long as the far side is still unexplored.
void draw_boundary_walls(const MapTurn& t) {
  for_each_seen_sector([&](int32_t s) {
    for_each_wall(s, [&](int32_t w) {
      const Wall& wall = walls[w];
      if (!valid_wall(wall.other_wall) || !valid_sector(wall.other_sector)) return;
      const Sector &near = sectors[s], &far = sectors[wall.other_sector];
      // A mark on either side of the boundary is enough, since the two walls' bits are joined
      // before the test.
      const bool marked = (wall.cstat | walls[wall.other_wall].cstat) & WALL_MAP_MARK_BITS;
      if (near.ceiling_height == far.ceiling_height && near.floor_height == far.floor_height && !marked) return;
      if (sector_seen(wall.other_sector)) return;
      const Wall& next = walls[wall.next_point];
      t.line(wall.x, wall.y, next.x, next.y, MAP_WALL_COLOUR);
    });
  });
}

// Tells which sprites get an outline. The viewed player's own sprite is left out because
// draw_player_arrow stands for him; of the rest, only visible sprites that block or can be hit
// pass.
bool sprite_on_map(int32_t i) {
  const SpriteRecord& sp = sprites[i];
  if (valid_player(viewed_player) && i == players[viewed_player].sprite) return false;
  if ((sp.cstat & SPRITE_INVISIBLE) || sp.cstat == PLAIN_PLAYER_CSTAT || sp.xrepeat == 0) return false;
  return (sp.cstat & (SPRITE_BLOCKS_MOVEMENT | SPRITE_HITTABLE)) != 0;
}

void draw_sprite_outline(const MapTurn& t, const SpriteRecord& sp) {
  const int32_t colour = (sp.cstat & SPRITE_BLOCKS_MOVEMENT) ? MAP_BLOCKING_SPRITE_COLOUR : MAP_SPRITE_COLOUR;
  const uint16_t align = sp.cstat & SPRITE_ALIGN_MASK;
  if (align == SPRITE_ALIGN_FLOOR) {
    const Quad q = floor_sprite_corners(sp);
    // The & 3 takes corner 3 back to corner 0, which closes the outline.
    for (int32_t k = 0; k < 4; ++k) t.line(q.x[k], q.y[k], q.x[(k + 1) & 3], q.y[(k + 1) & 3], colour);
  } else if (align == SPRITE_ALIGN_WALL && sp.picnum == TRIPBOMB_BEAM_PICTURE) {  // the one wall sprite outlined
    const Segment seg = wall_sprite_segment(sp);
    t.line(seg.x1, seg.y1, seg.x2, seg.y2, colour);
  }
}

void draw_sprite_outlines(const MapTurn& t) {
  for_each_seen_sector([&](int32_t s) {
    // The guard ends the walk after MAX_SPRITES steps even if the list loops back on itself.
    int32_t guard = 0;
    for (int16_t i = sector_list_head[s]; i >= 0 && i < MAX_SPRITES && guard < MAX_SPRITES;
         i = sector_list_next[i], ++guard) {
      if (sprite_on_map(i)) draw_sprite_outline(t, sprites[i]);
    }
  });
}

void draw_solid_walls(const MapTurn& t) {
  for_each_seen_sector([&](int32_t s) {
    for_each_wall(s, [&](int32_t w) {
      const Wall& wall = walls[w];
      // A wall with a partner belongs to draw_boundary_walls. One-sided walls are drawn only when
      // their picture exists and has a size.
      if (wall.other_wall >= 0 || !valid_tile(wall.picnum)) return;
      if (tile_width[wall.picnum] <= 0 || tile_height[wall.picnum] <= 0) return;
      const Wall& next = walls[wall.next_point];
      t.line(wall.x, wall.y, next.x, next.y, MAP_WALL_COLOUR);
    });
  });
}

bool arrow_shown(int16_t r) {
  // The viewed player's arrow sits at the frame's centre, which is his place only while the map
  // follows him, so it is hidden when the map scrolls freely.
  if (r == viewed_player) return !game_settings.map_scroll;
  return game_settings.game_mode == GAME_MODE_COOPERATIVE;
}

void draw_player_arrow(const MapTurn& t, int16_t r, int32_t zoom, int16_t angle) {
  const PlayerState& p = players[r];
  if (!live_sprite(p.sprite)) return;
  const SpriteRecord& sp = sprites[p.sprite];
  int16_t tile = MAP_ARROW_PICTURE;
  if (sp.vel_x > WALKING_SPEED && p.feet_on_floor) {
    // The picture changes every 16 clock counts and repeats after 64: at count 40, 40 >> 4 is 2,
    // giving tile 1402.
    tile = static_cast<int16_t>(MAP_ARROW_PICTURE + ((game_clock.load(std::memory_order_relaxed) >> 4) & 3));
  }
  // The arrow is placed in 1/65536 pixel, so half the frame is width * 32768, and the 1/4096
  // offsets from MapTurn are multiplied by 16 below.
  int64_t x = int64_t{frame_width} * 32768, y = int64_t{frame_height} * 32768;
  int16_t turn = 0;
  if (r != viewed_player) {
    x += t.across(sp.x, sp.y) * 16;
    y += t.down(sp.x, sp.y) * 16;
    // Turned relative to the map and wrapped into 0..2047: a heading of 100 on a map at 300 gives
    // 1848. The viewed player keeps turn 0 and points up.
    turn = static_cast<int16_t>((sp.ang - angle) & 2047);
  }
  // The arrow grows with the player's height over his floor.
  const int64_t height = std::abs(int64_t{sp.z} - p.floor_z) >> 8;
  int64_t z = mul_shift16(aspect_yx, int64_t{zoom} * (height + sp.yrepeat));
  z = std::min<int64_t>(std::max<int64_t>(z, ARROW_SMALLEST_ZOOM), ARROW_LARGEST_ZOOM);
  const uint8_t flags = (sp.cstat & SPRITE_TRANSLUCENT) ? 1 : 0;
  const ClipBox clip = view_window_box();
  screen_calls().draw_screen_tile(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z), turn, tile,
                                  sp.shade, sp.remap, flags, clip.x1, clip.y1, clip.x2, clip.y2);
}

}  // namespace

void draw_automap(int32_t centre_x, int32_t centre_y, int32_t zoom, int16_t angle) {
  const MapTurn t(centre_x, centre_y, zoom, angle);
  draw_boundary_walls(t);
  draw_sprite_outlines(t);
  draw_solid_walls(t);
  int32_t guard = 0;
  // The chain ends at the first invalid number; the guard also stops it after MAX_PLAYERS steps
  // should it loop.
  for (int16_t r = first_player; valid_player(r) && guard < MAX_PLAYERS; r = next_player_in_chain(r), ++guard) {
    if (arrow_shown(r)) draw_player_arrow(t, r, zoom, angle);
  }
}

}  // namespace tolmar
