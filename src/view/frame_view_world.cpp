// The frame view's edits of the world for one render: the camera behind the
// player, the rooms over rooms and the mirrors.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "actors/game_settings.h"
#include "actors/pictures.h"
#include "engine/engine_math.h"
#include "engine/game_clock.h"
#include "engine/geometry.h"
#include "engine/probes.h"
#include "engine/render_masked.h"
#include "engine/render_settings.h"
#include "engine/render_targets.h"
#include "engine/render_view.h"
#include "engine/sprite_shape.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "view/sprite_frames.h"
#include "view/view_common.h"
#include "view/view_internal.h"

namespace tolmar {

namespace {

// Edits shared world and engine state for the length of one render, then puts it back. The camera
// code clears bits on the player's own sprite around a ray cast, then slides the eye back by a
// distance remembered between frames. The two extra passes each depend on a tile's drawn bit,
// which tells that an opening or a mirror came into view, and they clear that bit. Each then
// renders from a moved eye, picks sprite frames and draws the masked pass, in that order, before
// undoing its changes.
constexpr uint16_t CAMERA_PASSES_OWN_SPRITE = SPRITE_BLOCKS_MOVEMENT | SPRITE_HITTABLE;
constexpr uint32_t CAMERA_RAY_CLIP = 0x1000040;
constexpr int32_t CAMERA_PITCH_SLOPE = 128;
constexpr int32_t CAMERA_PITCH_LEVEL = 12800;
constexpr int32_t FRACTION_ONE = 65536;
constexpr int32_t CAMERA_REGROW_PER_CLOCK = 1024;
constexpr int16_t CEILING_OPENING = 40;  // effector kinds of a room over a room
constexpr int16_t FLOOR_OPENING = 41;
constexpr int32_t ROOM_STEP = 32768;
constexpr int16_t OPENING_MARKER_ANGLE = 512;

int32_t clock_now() { return game_clock.load(std::memory_order_relaxed); }

// Both bounds count as inside, and z grows downward, so the ceiling is the smaller number. The
// index is tested first because a wall's other_sector is passed in as it stands.
bool qualifies(int32_t sector, int32_t x, int32_t y, int32_t z) {
  if (!valid_sector(sector)) return false;
  int32_t c = 0, f = 0;
  ceiling_and_floor_z_at(static_cast<int16_t>(sector), x, y, &c, &f);
  return c <= z && z <= f && point_in_sector(x, y, static_cast<int16_t>(sector));
}

// The camera stops short of what the ray meets, backed off from it a little.
int32_t allowed_distance(int32_t x, int32_t y, int32_t vx, int32_t vy, int16_t hit_wall, int16_t hit_sprite, int32_t hx,
                         int32_t hy) {
  const bool along_x = std::abs(vx) > std::abs(vy);
  // Neither a wall nor a sprite means a ceiling or floor was hit: back off by 1/32 of the vector.
  // A hit sprite takes neither branch and gets no back-off.
  if (hit_wall < 0 && hit_sprite < 0) {
    if (along_x)
      hx -= vx >> 5;
    else
      hy -= vy >> 5;
  } else if (valid_wall(hit_wall)) {
    const Wall& w = walls[hit_wall];
    const Wall& next = walls[w.next_point];
    const int32_t a = angle_of_vector(next.x - w.x, next.y - w.y);
    // The view vector measured across the wall: facing the wall head-on gives the largest back-off
    // below, looking along it almost none.
    const int64_t d = int64_t{vx} * sine_at(a) + int64_t{vy} * sine_at(a + 1536);
    if (along_x)
      hx -= static_cast<int32_t>((d * vx) >> 28);
    else
      hy -= static_cast<int32_t>((d * vy) >> 28);
  }
  const int32_t v = along_x ? vx : vy;
  // No movement in plan at all: the huge value makes the caller's min keep its current distance.
  if (v == 0) return 0x7FFFFFFF;
  // The result is in 65536ths of the full vector. With vx 1024 and a ceiling met 512 along, hx
  // falls back by 32 and 480 * 65536 / 1024 gives 30720.
  const int64_t span = along_x ? int64_t{hx} - x : int64_t{hy} - y;
  return static_cast<int32_t>(std::clamp<int64_t>(span * 65536 / v, INT32_MIN, INT32_MAX));
}

// The sectors whose ceiling or floor one opening replaced, with what was there.
struct OpenedSurfaces {
  std::vector<int16_t> list;
  bool ceiling = true;

  // A sector named twice is edited once, so that it is put back as it was.
  void open(int16_t s, int32_t z) {
    if (std::find(list.begin(), list.end(), s) != list.end()) return;
    list.push_back(s);
    Sector& sec = sectors_of(s);
    int32_t& height = ceiling ? sec.ceiling_height : sec.floor_height;
    int16_t& tile = ceiling ? sec.ceiling_tile : sec.floor_tile;
    linked_room_saved_heights[s] = height;
    linked_room_saved_tiles[s] = tile;
    // Whole steps bring the surface to within one step of the eye's z, and one more puts it clear
    // beyond. For a ceiling at -10000 and z 60000, two steps give 55536 and the last one 22768,
    // above the eye.
    const int32_t steps = (z - height) / ROOM_STEP * ROOM_STEP;
    height = height + steps + (ceiling ? -ROOM_STEP : ROOM_STEP);
    tile = LINKED_ROOM_PICTURE;
  }
  void restore() {
    // The saved values are indexed by sector, so nothing else may use those two arrays between
    // open and restore.
    for (int16_t s : list) {
      Sector& sec = sectors_of(s);
      (ceiling ? sec.ceiling_height : sec.floor_height) = linked_room_saved_heights[s];
      (ceiling ? sec.ceiling_tile : sec.floor_tile) = static_cast<int16_t>(linked_room_saved_tiles[s]);
    }
  }
  static Sector& sectors_of(int16_t s) { return tolmar::sectors[s]; }
};

// The first effector of the kind and tag, in sprite order; -1 for none.
int16_t find_effector(int16_t kind, int16_t tag) {
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    if (!live_sprite(i)) continue;
    const SpriteRecord& s = sprites[i];
    if (s.picnum == EFFECTOR_PICTURE && s.lotag == kind && s.hitag == tag) return i;
  }
  return -1;
}

}  // namespace

bool tile_was_drawn(int16_t tile) { return (tiles_drawn_bits[tile >> 3] >> (tile & 7)) & 1; }

void forget_tile_drawn(int16_t tile) { tiles_drawn_bits[tile >> 3] &= static_cast<uint8_t>(~(1 << (tile & 7))); }

void find_sector_with_z(int32_t x, int32_t y, int32_t z, int16_t* sector) {
  const int16_t start = *sector;
  if (valid_sector(start)) {
    if (qualifies(start, x, y, z)) return;
    const Sector& sec = sectors[start];
    // Neighbours come before the full search, so that where rooms overlap in plan a point stays
    // with the room next door.
    for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
      if (!valid_wall(w)) continue;
      const int16_t other = walls[w].other_sector;
      if (qualifies(other, x, y, z)) {
        *sector = other;
        return;
      }
    }
  }
  for (int32_t s = sector_count - 1; s >= 0; --s) {
    if (qualifies(s, x, y, z)) {
      *sector = static_cast<int16_t>(s);
      return;
    }
  }
  *sector = -1;
}

void place_third_person_camera(PlayerState& p, int32_t* x, int32_t* y, int32_t* z, int16_t* sector, int16_t angle,
                               int32_t horizon) {
  // The vector points backwards: with 2048 angle units to a turn, these are minus the cosine and
  // minus the sine.
  const int32_t vx = sine_at(angle - 512) >> 4, vy = sine_at(angle + 1024) >> 4;
  // A horizon of 100 is level and gives 0; 110 gives 1280, which lowers the camera.
  const int32_t vz = horizon * CAMERA_PITCH_SLOPE - CAMERA_PITCH_LEVEL;
  const bool own = live_sprite(p.sprite);
  const uint16_t saved_cstat = own ? sprites[p.sprite].cstat : 0;
  // The ray starts at the player, so with these bits set it could stop at once on the player's own
  // sprite. They are put back at the end whether or not a sector was found.
  if (own) sprites[p.sprite].cstat &= static_cast<uint16_t>(~CAMERA_PASSES_OWN_SPRITE);
  find_sector_with_z(*x, *y, *z, sector);
  if (*sector >= 0) {
    int16_t hit_sector = -1, hit_wall = -1, hit_sprite = -1;
    int32_t hx = 0, hy = 0, hz = *z;
    cast_hit_ray(*x, *y, *z, *sector, vx, vy, vz, &hit_sector, &hit_wall, &hit_sprite, &hx, &hy, &hz, CAMERA_RAY_CLIP);
    const int64_t reach = int64_t{std::abs(vx)} + std::abs(vy);
    if (std::abs(int64_t{hx} - *x) + std::abs(int64_t{hy} - *y) < reach) {
      *sector = hit_sector;
      third_person_distance =
          std::min(third_person_distance, allowed_distance(*x, *y, vx, vy, hit_wall, hit_sprite, hx, hy));
    }
    // This frame uses the distance from before the regrowth; the next call gets the grown one.
    // From 32768, ten clock counts give 43008.
    const int32_t dist = third_person_distance;
    *x += static_cast<int32_t>((int64_t{vx} * dist) >> 16);
    *y += static_cast<int32_t>((int64_t{vy} * dist) >> 16);
    *z += static_cast<int32_t>((int64_t{vz} * dist) >> 16);
    // The camera slides back out over 64 clock counts.
    const int64_t regrown = int64_t{dist} + int64_t{clock_now() - third_person_clock} * CAMERA_REGROW_PER_CLOCK;
    third_person_distance = static_cast<int32_t>(std::min<int64_t>(FRACTION_ONE, regrown));
    third_person_clock = clock_now();
    find_sector_with_z(*x, *y, *z, sector);
  }
  if (own) sprites[p.sprite].cstat = saved_cstat;
}

void draw_linked_room_pass(int16_t marker, int32_t x, int32_t y, int32_t z, int16_t angle, int32_t horizon,
                           int32_t fraction) {
  if (!live_sprite(marker)) return;
  const SpriteRecord& m = sprites[marker];
  if (m.ang != OPENING_MARKER_ANGLE || !tile_was_drawn(LINKED_ROOM_PICTURE)) return;
  forget_tile_drawn(LINKED_ROOM_PICTURE);
  const bool ceiling = m.lotag == 42 || m.lotag == 44;
  const int16_t kind = ceiling ? CEILING_OPENING : FLOOR_OPENING;
  int16_t found = find_effector(kind, m.hitag);
  if (found < 0) found = marker;
  int16_t partner = find_effector(ceiling ? FLOOR_OPENING : CEILING_OPENING, m.hitag);
  if (partner < 0) partner = 0;
  OpenedSurfaces opened;
  opened.ceiling = ceiling;
  const int16_t opened_kind = ceiling ? 43 : 42;
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    if (!live_sprite(i)) continue;
    const SpriteRecord& s = sprites[i];
    if (s.picnum == EFFECTOR_PICTURE && s.lotag == opened_kind && s.hitag == m.hitag &&
        valid_sector(s.sector_index)) {
      opened.open(s.sector_index, z);
    }
  }
  const SpriteRecord &f = sprites[found], &q = sprites[partner];
  if (valid_sector(q.sector_index)) {
    // The eye keeps its offset from one opening to the other: at x 1200 by an effector at 1000,
    // with the partner at 9000, the view is drawn from 9200.
    render_view(x - f.x + q.x, y - f.y + q.y, z, angle, horizon, q.sector_index);
    choose_sprite_frames(x, y, angle, fraction);
    draw_masked_pass();
  }
  opened.restore();
}

void draw_mirror(const ViewEye& eye, int32_t fraction) {
  if (!tile_was_drawn(MIRROR_PICTURE)) return;
  int32_t nearest = -1;
  int64_t best = 0;
  const int32_t count = std::clamp<int32_t>(mirrors_in_level, 0, MAX_MIRRORS);
  for (int32_t i = 0; i < count; ++i) {
    const int16_t w = mirror_wall_of[i];
    if (!valid_wall(w) || !valid_sector(mirror_sector_of[i])) continue;
    const int64_t d = std::abs(int64_t{walls[w].x} - eye.x) + std::abs(int64_t{walls[w].y} - eye.y);
    // Measured to the wall's first point, not to its nearest part; on a tie the lower index stays.
    if (nearest < 0 || d < best) {
      nearest = i;
      best = d;
    }
  }
  if (nearest >= 0 && walls[mirror_wall_of[nearest]].mask_tile == MIRROR_PICTURE) {
    const int16_t wall = mirror_wall_of[nearest], room = mirror_sector_of[nearest];
    int32_t rx = 0, ry = 0;
    int16_t ra = 0;
    reflect_view_in_wall(eye.x, eye.y, eye.z, eye.angle, eye.pitch, wall, room, &rx, &ry, &ra);
    const int32_t shading = distance_shading;
    // Three quarters of the shading for the reflection, 32 becoming 24.
    distance_shading = shading / 2 + shading / 4;
    render_view(rx, ry, eye.z, ra, eye.pitch, static_cast<int16_t>(room + VIEW_SECTOR_GIVEN));
    drawing_reflection = 1;
    choose_sprite_frames(rx, ry, ra, fraction);
    drawing_reflection = 0;
    draw_masked_pass();
    finish_mirror();
    distance_shading = shading;
  }
  // Cleared after the reflection, so that a mark made while drawing it goes too.
  forget_tile_drawn(MIRROR_PICTURE);
}

}  // namespace tolmar
