/*
 * Probes the loaded level and prints the findings as text lines, flushed at the end of each probe.
 * The hit test and the shoot test both rely on find_viewpoint for a spot with a clear line to a
 * sprite and the angle back to it: one casts a ray from there, the other moves the local player
 * there. The shoot test leaves its sprite index in probe_target, which the later report reads, so
 * the report has to run second and prints nothing while the index is negative.
 */
#include "game/diagnostic_probes.h"

#include <cstdio>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "engine/engine_math.h"
#include "engine/geometry.h"
#include "engine/probes.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "player/player_prediction.h"
#include "runtime/util.h"

namespace tolmar {

int16_t probe_target = -1;

namespace {

constexpr int32_t HIT_TEST_OFFSET = 400;
constexpr int32_t SHOOT_TEST_OFFSET = 600;
constexpr uint32_t HIT_TEST_CLIP = 0x1000040;
constexpr int32_t LISTED_HITS = 8;
constexpr uint32_t NEAR_DISTANCE = 9000;
constexpr int32_t STANDING_EYE = 9728;  // the eye above the feet
constexpr int16_t EXPLOSIVE_DEAD_PICTURE = 1248;

// The loops walk the whole sprite array, so a slot whose status number lies outside 0 to
// MAX_STATUS - 1 has to be skipped.
bool in_use(const SpriteRecord& s) { return s.statnum >= 0 && s.statnum < MAX_STATUS; }

struct Viewpoint {
  bool found = false;
  int32_t x = 0, y = 0, z = 0;
  int16_t sector = -1;
  int16_t angle = 0;
};

// The first of four points beside the sprite, on its face's middle height,
// from which it can be seen.
Viewpoint find_viewpoint(const SpriteRecord& t, int32_t offset) {
  // Smaller z is higher. Tile height times yrepeat times 4 would be the full height of the sprite,
  // so times 2 reaches its middle: 64 pixels at yrepeat 40 give 5120 above t.z.
  const int32_t h = t.z - tile_height[t.picnum & (MAX_TILES - 1)] * t.yrepeat * 2;
  const int32_t points[4][2] = {{t.x - offset, t.y}, {t.x + offset, t.y}, {t.x, t.y - offset}, {t.x, t.y + offset}};
  for (const auto& point : points) {
    // The search starts from the sprite's own sector, set afresh for each point because the call
    // overwrites it; a negative result means the point lies in no sector.
    int16_t sector = t.sector_index;
    find_sector_of_point(point[0], point[1], &sector);
    if (sector < 0) continue;
    // Both ends are at height h, so the line tested is level, like the ray the hit test sends
    // along it.
    if (!test_line_of_sight(point[0], point[1], h, sector, t.x, t.y, h, t.sector_index)) continue;
    auto angle = static_cast<int16_t>(angle_of_vector(t.x - point[0], t.y - point[1]));
    return {true, point[0], point[1], h, sector, angle};
  }
  return {};
}

void no_explosive() {
  std::printf("shoottest: no reachable EXPLOSIVE found\n");
  std::fflush(stdout);
}

// Returns -1 when there is none, and then leaves *distance unwritten. The distance ignores height,
// and of two equally near barrels the lower index wins because the comparison is strict.
int16_t nearest_explosive(const PlayerState& p, int32_t* distance) {
  int16_t best = -1;
  for (int32_t i = 0; i < MAX_SPRITES; ++i) {
    const SpriteRecord& s = sprites[i];
    if (!in_use(s) || s.picnum != EXPLOSIVE_BARREL_PICTURE || s.xrepeat == 0) continue;
    int32_t d = approx_distance_2d(s.x - p.x, s.y - p.y);
    if (best < 0 || d < *distance) {
      best = static_cast<int16_t>(i);
      *distance = d;
    }
  }
  return best;
}

// Current and previous values are set alike throughout, so that a view drawn between two ticks
// does not slide from the old place to the new one.
void place_local_player(const Viewpoint& v) {
  PlayerState& p = players[local_player & (MAX_PLAYERS - 1)];
  p.x = p.prev_x = v.x;
  p.y = p.prev_y = v.y;
  p.z = p.prev_z = v.z;
  p.current_sector = v.sector;
  (void)set_sprite_position(p.sprite, v.x, v.y, v.z + STANDING_EYE);
  p.yaw = v.angle;
  p.pitch = 100;
  p.slope_pitch = 0;
  // The height from the viewpoint gives way to a standing one: with the floor at z 0 the eye goes
  // to -9728, and the sprite is set on the floor itself.
  int32_t floor = floor_z_at(v.sector, v.x, v.y);
  p.z = p.prev_z = floor - STANDING_EYE;
  (void)set_sprite_position(p.sprite, v.x, v.y, floor);
  // The local view is drawn from the prediction: it moves with him.
  PredictedState& s = predicted_state;
  s.x = s.prev_x = p.x;
  s.y = s.prev_y = p.y;
  s.z = s.prev_z = p.z;
  s.yaw = s.prev_yaw = p.yaw;
  s.pitch = s.prev_pitch = 100;
  s.slope_pitch = s.prev_slope_pitch = 0;
  s.sector = p.current_sector;
}

}  // namespace

// Takes sprites whose cstat has 0x100 set and both 0x30 bits clear: 0x0101 passes, 0x0110 does
// not. A sprite with no viewpoint counts neither as tested nor as hit.
void probe_hittest() {
  if (sector_count <= 0) return;
  int32_t tested = 0;
  int32_t hits = 0;
  for (int32_t i = 0; i < MAX_SPRITES; ++i) {
    const SpriteRecord& s = sprites[i];
    if (!in_use(s) || (s.cstat & 0x130) != 0x100) continue;
    Viewpoint v = find_viewpoint(s, HIT_TEST_OFFSET);
    if (!v.found) continue;
    int16_t hit_sector = -1, hit_wall = -1, hit_sprite = -1;
    // The x direction is the cosine, read from the sine table a quarter turn (512 of 2048) further
    // on, so angle 0 points straight along x. The vertical part is 0, which keeps the ray at the
    // height of the sight test.
    int32_t hx = 0, hy = 0, hz = 0;
    (void)cast_hit_ray(v.x, v.y, v.z, v.sector, sine_by_angle[(v.angle + 512) & 2047], sine_by_angle[v.angle & 2047], 0,
                       &hit_sector, &hit_wall, &hit_sprite, &hx, &hy, &hz, HIT_TEST_CLIP);
    bool hit = hit_sprite == i;
    // The first eight tested sprites are listed whatever the result, and after those just the
    // misses.
    if (tested < LISTED_HITS || !hit) {
      std::printf("hittest: sprite %4d pic %4d cstat %04x xr %3d -> hitspr %4d hitwall %4d\n", i, s.picnum,
                  static_cast<unsigned>(s.cstat), s.xrepeat, hit_sprite, hit_wall);
    }
    ++tested;
    if (hit) ++hits;
  }
  std::printf("hittest: %d/%d hitscan-able face sprites hit\n", hits, tested);
  std::fflush(stdout);
}

void probe_near() {
  const PlayerState& p = players[local_player & (MAX_PLAYERS - 1)];
  for (int32_t i = 0; i < MAX_SPRITES; ++i) {
    const SpriteRecord& s = sprites[i];
    if (!in_use(s) || (s.cstat & 0x8000)) continue;
    // Unsigned, so that squaring a negative difference is well defined: -300 wraps, and its square
    // modulo 2^32 is still 90000.
    auto dx = static_cast<uint32_t>(s.x - p.x);
    auto dy = static_cast<uint32_t>(s.y - p.y);
    uint32_t d = table_sqrt(dx * dx + dy * dy);
    if (d > NEAR_DISTANCE) continue;
    std::printf("near: spr %4d pic %4d stat %2d cstat %04x lo %d hi %d extra %d dist %u\n", i, s.picnum, s.statnum,
                static_cast<unsigned>(s.cstat), s.lotag, s.hitag, s.extra, d);
  }
  std::fflush(stdout);
}

// Sets up the shot but fires nothing itself. probe_target is written once a viewpoint is found and
// the player has been moved.
void probe_shoottest() {
  const PlayerState& p = players[local_player & (MAX_PLAYERS - 1)];
  int32_t distance = 0;
  int16_t target = nearest_explosive(p, &distance);
  if (target < 0) return no_explosive();
  const SpriteRecord& t = sprites[target];
  std::printf("shoottest: nearest EXPLOSIVE %d at distance %d lotag %d hitag %d\n", target, distance, t.lotag, t.hitag);
  Viewpoint v = find_viewpoint(t, SHOOT_TEST_OFFSET);
  if (!v.found) return no_explosive();
  place_local_player(v);
  probe_target = target;
  // p refers to the player just moved, so this prints his new position and angle.
  std::printf("shoottest: target %d EXPLOSIVE at %d,%d shade %d extra %d; firing from %d,%d ang %d\n", target, t.x,
              t.y, t.shade, actor_states[target].hit_damage, p.x, p.y, p.yaw);
  std::fflush(stdout);
}

// The two seconds are the caller's to keep; nothing here measures them. It prints whatever the
// sprite slot holds by then.
void probe_shoottest_report() {
  if (probe_target < 0) return;
  const SpriteRecord& t = sprites[probe_target];
  std::printf("shoottest: 2s later: sprite %d picnum %d (EXPLOSIVE=%d, EXPLOSIVEDEAD=%d) shade %d statnum %d xrepeat %d\n",
              probe_target, t.picnum, EXPLOSIVE_BARREL_PICTURE, EXPLOSIVE_DEAD_PICTURE, t.shade, t.statnum, t.xrepeat);
  std::fflush(stdout);
}

}  // namespace tolmar
