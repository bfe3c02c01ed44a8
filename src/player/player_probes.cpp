// The automatic aim, the hit-ray distance probes and the screen palette:
// small operations of the player that the actors use too.
#include <cstdlib>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/movement.h"
#include "actors/pictures.h"
#include "actors/player_screen.h"
#include "engine/clip_move.h"
#include "engine/engine_math.h"
#include "engine/palette.h"
#include "engine/probes.h"
#include "engine/sprite_shape.h"
#include "player/aiming.h"
#include "player/local_input.h"
#include "player/palettes.h"
#include "player/player_internal.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

// Searched in this order. A target in an earlier list wins over a nearer one in a later list.
constexpr int16_t AIM_LISTS[] = {STATUS_PLAYERS, 13, STATUS_ACTORS, STATUS_DORMANT};
constexpr int16_t FLAT_TARGET_PICTURES[] = {FLOATING_EYE_PICTURE, ROBOT_PICTURE};
constexpr uint8_t SMALL_TARGET = 29;
constexpr uint8_t FROZEN_PALETTE = 1;
constexpr uint16_t AIMABLE = 0x101;
constexpr int32_t AIM_NEAREST = 512;
constexpr int32_t AIM_HEAD = 8192;
constexpr int32_t AIM_PITCH_SPREAD = 100;
constexpr int32_t PLAYER_SHOT_HEIGHT = 10240;
constexpr int32_t ENEMY_EYE_HEIGHT = 10752;
constexpr int32_t PLAYER_LOOK_HEIGHT = 9984;
constexpr int32_t BLIND_WALL = 0x40000000;
constexpr uint16_t WALL_BLOCKS_SIGHT = 0x10;
constexpr int16_t SLIME_CEILINGS_FIRST = 200;
constexpr int16_t SLIME_CEILINGS_LAST = 202;

// What the shooter's aim looks for.
struct Aim {
  int16_t shooter;
  int32_t angle;
  int32_t half;
  bool from_player;
  bool shrinker;
  bool freezer;
};

// The tests that need no geometry. Among actors and dormant sprites just enemies pass; in the
// other two lists, things that are neither enemies, players nor the brute picture pass without the
// weapon tests below.
bool candidate(const Aim& aim, int16_t list, int16_t i) {
  const SpriteRecord& t = sprites[i];
  if (i == aim.shooter || t.xrepeat == 0 || t.extra < 0 || (t.cstat & AIMABLE) != AIMABLE ||
      (t.cstat & SPRITE_INVISIBLE)) {
    return false;
  }
  bool enemy = sprite_is_enemy(t);
  if ((list == STATUS_ACTORS || list == STATUS_DORMANT) && !enemy) return false;
  if (!enemy && t.picnum != PLAYER_PICTURE && t.picnum != BRUTE_PICTURE) return true;
  if (aim.from_player && t.picnum == PLAYER_PICTURE && game_settings.game_mode == GAME_MODE_COOPERATIVE) return false;
  // Pictures in this range stay targets for the shrinker however small they are; others at xrepeat
  // 29 or less are passed over.
  bool grown = t.picnum >= CRAWLER_PICTURE && t.picnum <= CRAWLER_LAST_PICTURE;
  if (aim.shrinker && t.xrepeat <= SMALL_TARGET && !grown) return false;
  if (aim.freezer && t.remap == FROZEN_PALETTE) return false;
  return true;
}

// Two cross products place the target between the cone's left and right edges without working out
// its angle. With angle 0 a target at dx 1000, dy 0 passes both, and one at dx -1000 fails. This
// holds for half angles up to a quarter turn. The products are 64 bits wide because map distances
// times the sine scale outgrow 32.
bool inside_cone(const Aim& aim, const SpriteRecord& s, const SpriteRecord& t) {
  int64_t dx = t.x - s.x;
  int64_t dy = t.y - s.y;
  int32_t left = aim.angle - aim.half;
  int32_t right = aim.angle + aim.half;
  return cosine_at(left) * dy >= sine_at(left) * dx && sine_at(right) * dx >= cosine_at(right) * dy;
}

// Along the aim, how far ahead of the shooter the target stands.
int32_t forward_distance(const Aim& aim, const SpriteRecord& s, const SpriteRecord& t) {
  int64_t dx = t.x - s.x;
  int64_t dy = t.y - s.y;
  // The offset projected on the aim direction; the shift by 14 takes out the sine table's scale. A
  // target behind the shooter gives a negative number, which the AIM_NEAREST test refuses.
  return static_cast<int32_t>(((sine_at(aim.angle) * dy) >> 14) + ((cosine_at(aim.angle) * dx) >> 14));
}

// Tells whether a target is near enough to the player's pitch, where 100 is level. A target 10240
// lower at a forward distance of 2048 gives slope 50 and passes for a level view; at 1024 it gives
// 100 and fails. The caller must have refused distances of 0 or less, since forward divides. On a
// player's sprite vel_y holds his player index.
bool within_pitch(const SpriteRecord& s, const SpriteRecord& t, int32_t forward) {
  const PlayerState& p = players[s.vel_y & (MAX_PLAYERS - 1)];
  int64_t slope = static_cast<int64_t>(t.z - s.z) * 10 / forward;
  return std::llabs(slope - (p.pitch + p.slope_pitch - 100)) < AIM_PITCH_SPREAD;
}

bool visible(const SpriteRecord& s, const SpriteRecord& t) {
  // Z grows downward, so subtracting lifts both ends of the sight line; the listed pictures are
  // tested at their own z.
  int32_t head = picture_listed(FLAT_TARGET_PICTURES, t.picnum) ? 0 : AIM_HEAD;
  return test_line_of_sight(s.x, s.y, s.z - AIM_HEAD, s.sector_index, t.x, t.y, t.z - head, t.sector_index) != 0;
}

// A level ray along the angle; the distance to its hit.
int32_t level_ray(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t angle, uint32_t mask, int16_t* wall,
                  int16_t* sprite) {
  int16_t hit_sector = -1;
  int16_t hit_wall = -1;
  int16_t hit_sprite = -1;
  int32_t hx = 0;
  int32_t hy = 0;
  int32_t hz = z;
  (void)cast_hit_ray(x, y, z, sector, cosine_at(angle), sine_at(angle), 0, &hit_sector, &hit_wall, &hit_sprite, &hx,
                     &hy, &hz, mask);
  if (wall) *wall = hit_wall;
  if (sprite) *sprite = hit_sprite;
  return approx_distance_2d(hx - x, hy - y);
}

}  // namespace

// Returns the sprite nearest along the aim in the first list that has a fitting one, or -1. The
// line of sight is tested last, so it runs just for targets that would beat the best so far.
int16_t find_aim_target(int16_t shooter, int32_t half_angle) {
  if (!sprite_in_use(shooter)) return -1;
  const SpriteRecord& s = sprites[shooter];
  Aim aim{shooter, s.ang, half_angle, s.picnum == PLAYER_PICTURE, false, false};
  if (aim.from_player && valid_player(s.vel_y)) {
    aim.shrinker = players[s.vel_y].weapon == WEAPON_SHRINKER;
    aim.freezer = players[s.vel_y].weapon == WEAPON_FREEZER;
  }
  for (int16_t list : AIM_LISTS) {
    int16_t best = -1;
    int32_t nearest = INT32_MAX;
    // Bounds the walk, so that a list linked into a ring cannot hang the tick.
    int32_t guard = 0;
    for (int16_t i = status_list_head[list]; i >= 0 && i < MAX_SPRITES && guard <= MAX_SPRITES;
         i = status_list_next[i], ++guard) {
      if (!candidate(aim, list, i)) continue;
      const SpriteRecord& t = sprites[i];
      if (!inside_cone(aim, s, t)) continue;
      int32_t forward = forward_distance(aim, s, t);
      if (forward <= AIM_NEAREST || forward >= nearest) continue;
      if (aim.from_player && valid_player(s.vel_y) && !within_pitch(s, t, forward)) continue;
      if (!visible(s, t)) continue;
      best = i;
      nearest = forward;
    }
    if (best >= 0) return best;
  }
  return -1;
}

int32_t hitscan_from_player(const PlayerState& p, int16_t* hit_wall) {
  // Uses the movement mask, while the sprite versions below use the one for shots.
  return level_ray(p.x, p.y, p.z, p.current_sector, p.yaw, CLIP_MASK_MOVEMENT, hit_wall, nullptr);
}

int32_t hitscan_from_sprite(int16_t sprite) {
  // A bad index reads as nothing within reach.
  if (sprite < 0 || sprite >= MAX_SPRITES) return INT32_MAX;
  const SpriteRecord& s = sprites[sprite];
  int32_t z = s.picnum == PLAYER_PICTURE ? s.z - PLAYER_SHOT_HEIGHT : s.z;
  return level_ray(s.x, s.y, z, s.sector_index, s.ang, CLIP_MASK_SHOTS, nullptr, nullptr);
}

// The sprite index must be valid, as it is not tested here. Enemies and players look from above
// their sprite's z.
int32_t hitscan_distance_ahead(int16_t sprite, int16_t* hit_sprite) {
  const SpriteRecord& s = sprites[sprite];
  bool enemy = sprite_is_enemy(s);
  int32_t z = s.z;
  if (enemy) z -= ENEMY_EYE_HEIGHT;
  else if (s.picnum == PLAYER_PICTURE) z -= PLAYER_LOOK_HEIGHT;
  int16_t wall = -1;
  int32_t distance = level_ray(s.x, s.y, z, s.sector_index, s.ang, CLIP_MASK_SHOTS, &wall, hit_sprite);
  // An enemy facing such a wall gets a huge distance instead of the real one, so the wall does not
  // read as an obstacle close ahead.
  if (enemy && wall >= 0 && wall < wall_count_total && (walls[wall].cstat & WALL_BLOCKS_SIGHT)) return BLIND_WALL;
  return distance;
}

void choose_player_palette(int16_t player) {
  PlayerState& p = players[player];
  const uint8_t* palette = base_palette;
  bool slime = false;
  bool water = false;
  // Outside the level the base palette stays, unless night vision is on.
  if (sector_in_level(p.current_sector)) {
    const Sector& s = sectors[p.current_sector];
    slime = s.ceiling_tile >= SLIME_CEILINGS_FIRST && s.ceiling_tile <= SLIME_CEILINGS_LAST;
    water = s.lotag == 2;
  }
  // Night vision and slime ceilings take precedence over water.
  if (p.night_vision_on || slime) palette = alt_palettes[NIGHT_VISION_PALETTE];
  else if (water) palette = alt_palettes[UNDERWATER_PALETTE];
  p.screen_palette = palette;
  palette_changed = 1;
}

void install_player_routines() {
  // The installed table is read first, so that the other slots keep what they hold.
  ActorServices s = actor_services();
  s.hitscan_distance_ahead = hitscan_distance_ahead;
  s.choose_player_palette = choose_player_palette;
  set_actor_services(s);
}

}  // namespace tolmar
