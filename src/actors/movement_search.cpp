// What steering looks for: the target of a seeking actor, projectiles to
// dodge, a free direction, a point from which the target can be seen; and
// the wake-up of dormant actors when a player comes into view.
#include "actor_math.h"
#include "actors.h"
#include "game_settings.h"
#include "interpreter.h"
#include "movement.h"
#include "movement_internal.h"
#include "pictures.h"
#include "sprite_walk.h"
#include "engine/clip_move.h"
#include "engine/geometry.h"
#include "engine/probes.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

// Chooses where a scripted actor should head and decides when a dormant one comes to life.
// Steering takes its headings from here: toward a target, away from an incoming shot, or along the
// longest open ray, while the search for a viewpoint returns a place instead of an angle. The two
// ray searches limit their own cost by the running actor's script counter. Waking passes each
// dormant sprite from its nearest player through a timer and a sight test to a new status list.
// Random draws come from a shared generator, so adding, dropping or reordering one changes later
// results.
struct RayHit {
  int16_t sector = -1;
  int32_t x = 0, y = 0, z = 0;
};

// A shot-like ray from a point along an angle and a vertical slope.
RayHit cast_ray(int32_t x, int32_t y, int32_t z, int16_t sector, int32_t angle, int32_t slope) {
  RayHit hit;
  hit.z = z;
  int16_t wall = -1, sprite = -1;
  cast_hit_ray(x, y, z, sector, cosine_of(angle), sine_of(angle), slope, &hit.sector, &wall, &sprite, &hit.x,
               &hit.y, &hit.z, SHOT_CLIP_MASK);
  return hit;
}

bool sprites_see_each_other(int16_t a, int16_t b) {
  const SpriteRecord& s = sprites[a];
  const SpriteRecord& t = sprites[b];
  return test_line_of_sight(s.x, s.y, s.z, s.sector_index, t.x, t.y, t.z, t.sector_index) == 1;
}

// Turns a seeking actor aside by an eighth of a turn, and back again when a
// wall stands close in that direction.
void sidestep(SpriteRecord& s) {
  // One random bit makes this 128 or -128, a turn of 22.5 degrees to either side.
  int32_t t = 128 - ((draw_random() >> 16) & 256);
  s.ang = static_cast<int16_t>(s.ang + t);
  int32_t z = s.z - (s.picnum == PLAYER_PICTURE ? 10240 : 0);
  RayHit hit = cast_ray(s.x, s.y, z, s.sector_index, s.ang, 0);
  // With 843 units or less of open space ahead, the same amount is taken off again, which restores
  // the old heading.
  if (approx_distance_2d(hit.x - s.x, hit.y - s.y) <= 843) s.ang = static_cast<int16_t>(s.ang - t);
}

int64_t running_counter(int16_t sprite) {
  // The counter belongs to the actor whose script is running, even if another sprite was passed
  // in; the argument serves only when there is no such actor.
  int16_t owner = sprite_slot(interp_actor) ? interp_actor : sprite;
  return actor_states[owner].script_temps[TEMP_COUNTER];
}

}  // namespace

bool seek_target(int16_t i, int32_t count) {
  SpriteRecord& s = sprites[i];
  const PlayerState* p = script_player();
  if (!p) return true;
  int16_t target = -1;
  // A hologram that can see the actor draws it away from the player; otherwise the player's sprite
  // is taken without a sight test.
  if (sprite_slot(p->holo_sprite) && sprites_see_each_other(p->holo_sprite, i)) {
    target = p->holo_sprite;
  } else if (sprite_slot(p->sprite)) {
    target = p->sprite;
  }
  if (target < 0) return true;
  // The chosen target stays in owner_sprite after the call, replacing what was there.
  s.owner_sprite = target;
  const SpriteRecord& t = sprites[target];
  bool player_target = t.picnum == PLAYER_PICTURE;
  // For a player the aim is the point stored in the actor's state, which may differ from where he
  // stands now; other targets are aimed at directly.
  int32_t aim_x = player_target ? actor_states[i].target_x : t.x;
  int32_t aim_y = player_target ? actor_states[i].target_y : t.y;
  int32_t toward = angle_of_vector(aim_x - s.x, aim_y - s.y);
  int32_t d = angle_difference(s.ang, toward);
  // A standing actor or a sentry faces the aim at once, with no gradual turn.
  if (s.vel_x == 0 || s.picnum == SENTRY_PICTURE) {
    s.ang = static_cast<int16_t>(toward);
    return true;
  }
  if (count < 2) {
    // The sidestep happens only if the actor already roughly faces its aim, within 255 of 2048
    // either way.
    if (d >= -255 && d <= 255) sidestep(s);
    return true;
  }
  if (count >= 19 && count <= 25) {
    // Turns by a quarter of the difference until that quarter is small, then snaps: 800 off turns
    // by 200, while 400 off gives 100 and goes straight to the aim. Counts 2 to 18 and above 25
    // keep the heading.
    int32_t e = d >> 2;
    s.ang = static_cast<int16_t>((e < -127 || e > 127) ? s.ang + e : toward);
  }
  return false;
}

bool dodge_projectiles(SpriteRecord& s) {
  int32_t c = cosine_of(s.ang);
  int32_t n = sine_of(s.ang);
  StatusListWalk walk(STATUS_PROJECTILES);
  for (int16_t j = walk.next(); j >= 0; j = walk.next()) {
    const SpriteRecord& shot = sprites[j];
    // Only shots in the actor's own sector are weighed, so one coming from a neighbouring sector
    // is not dodged until it crosses over.
    if (shot.owner_sprite == j || shot.sector_index != s.sector_index) continue;
    int32_t px = shot.x - s.x;
    int32_t py = shot.y - s.y;
    int32_t sc = cosine_of(shot.ang);
    int32_t sn = sine_of(shot.ang);
    // Dot products of the offset to the shot: with the actor's heading it must not be negative,
    // and with the shot's heading it must be negative, meaning the shot flies toward the actor.
    bool in_front = px * c + py * n >= 0;
    bool closing = px * sc + py * sn < 0;
    // The cross product is the sideways miss distance scaled by the sine table's 16384, so the
    // limit is just under 256 units.
    bool on_path = wrap_abs32(py * sc - px * sn) <= 0x3FFFFF;
    if (in_front && closing && on_path) {
      // Subtracts 512 or 1536, which is a quarter turn to one side or the other. The first
      // matching shot decides and the rest are not looked at.
      s.ang = static_cast<int16_t>(s.ang - ((draw_random() >> 16) & 1024) - 512);
      return true;
    }
  }
  return false;
}

int32_t find_free_angle(int16_t sprite, int32_t directions) {
  const SpriteRecord& s = sprites[sprite];
  if (directions <= 0) return s.ang;
  int32_t step = FULL_TURN / directions;
  // Rays are cast on only 3 of every 64 counts; on the others a sprite that is not a player simply
  // gets the reverse of its heading.
  if (s.picnum != PLAYER_PICTURE && (running_counter(sprite) & 63) > 2) return s.ang + 1024;
  int32_t best_angle = s.ang;
  int32_t best = -1;
  for (int32_t a = s.ang; a < s.ang + FULL_TURN; a += step) {
    RayHit hit = cast_ray(s.x, s.y, s.z - 2048, s.sector_index, a, 0);
    int32_t measure = wrap_abs32(hit.x - s.x) + wrap_abs32(hit.y - s.y);
    // The strict comparison keeps the first of equal directions, so the current heading wins a
    // tie.
    if (measure > best) best = measure, best_angle = a;
  }
  // The loop runs past a full turn: from heading 1900 with 8 directions the second ray is at 2156,
  // returned as 108.
  return best_angle & (FULL_TURN - 1);
}

int32_t find_visible_point(int16_t actor, const SpriteRecord& target, int32_t* x, int32_t* y) {
  // One search per 64 counts. On every -1 result x and y are left untouched.
  if ((running_counter(actor) & 63) != 0) return -1;
  const SpriteRecord& s = sprites[actor];
  int32_t step = 1024;
  // The wider step, drawn half the time, allows one or two rays around the target instead of two
  // to four, so the search fails more readily.
  if (game_settings.player_count >= 2 || game_settings.skill >= 3) step = (draw_random() & 0x10000) ? 1024 : 2048;
  for (int32_t a = target.ang; a < target.ang + FULL_TURN;) {
    int32_t slope = 0x4000 - static_cast<int32_t>((draw_random() >> 16) & 0x7FFF);
    RayHit hit = cast_ray(target.x, target.y, target.z - 4096, target.sector_index, a, slope);
    int32_t to_target = wrap_abs32(hit.x - target.x) + wrap_abs32(hit.y - target.y);
    int32_t to_actor = wrap_abs32(hit.x - s.x) + wrap_abs32(hit.y - s.y);
    // The point must lie nearer to the target than to the actor, and be visible from 4096 above
    // the actor.
    if (hit.sector >= 0 && to_target < to_actor &&
        test_line_of_sight(hit.x, hit.y, hit.z, hit.sector, s.x, s.y, s.z - 4096, s.sector_index) == 1) {
      *x = hit.x;
      *y = hit.y;
      return hit.sector;
    }
    a += step - static_cast<int32_t>((draw_random() >> 16) & 0x1FF);
  }
  return -1;
}

namespace {

// Pictures that wake onto the standing objects' list rather than the actors'.
bool wakes_standing(int16_t picture) {
  switch (picture) {
    case DANCING_ROBOT_PICTURE: case POT_PLANT_PICTURE: case SLEEPER_PICTURE: case SPECIMEN_JAR_PICTURE:
    case SECOND_SPECIMEN_JAR_PICTURE: case THIRD_SPECIMEN_JAR_PICTURE: case FALLING_BREAKABLE_PICTURE:
    case GENERATOR_PICTURE: case SECOND_GENERATOR_PICTURE:
    case STONE_FIGURE_PICTURE: case TRIPBOMB_PICTURE: case HANGING_FALLER_FIRST_PICTURE:
    case HANGING_FALLER_FIRST_PICTURE + 1: case HANGING_FALLER_LAST_PICTURE:
      return true;
    default:
      return false;
  }
}

// Step 4 of the wake-up for an enemy: a jittered look from near the actor at
// a jittered point near the player. -1 when that point is in no sector.
int32_t enemy_looks(const SpriteRecord& s, const PlayerState& p) {
  // Shifts the point by -63 to 64 units, so repeated looks do not all follow one line past an
  // edge.
  int32_t px = p.x + 64 - static_cast<int32_t>((draw_random() >> 16) & 0x7F);
  int32_t py = p.y + 64 - static_cast<int32_t>((draw_random() >> 16) & 0x7F);
  int16_t sector = s.sector_index;
  find_sector_of_point(px, py, &sector);
  // Leaves before the remaining four draws are made, so a failed look uses up only two.
  if (sector < 0) return -1;
  int32_t sx = s.x + 64 - static_cast<int32_t>((draw_random() >> 16) & 0x7F);
  int32_t sy = s.y + 64 - static_cast<int32_t>((draw_random() >> 16) & 0x7F);
  int32_t sz = s.z - static_cast<int32_t>((draw_random() >> 16) % 13312);
  int32_t pz = p.z - static_cast<int32_t>((draw_random() >> 16) & 0x1FFF);
  return test_line_of_sight(sx, sy, sz, s.sector_index, px, py, pz, p.current_sector);
}

int32_t thing_looks(const SpriteRecord& s, const PlayerState& p) {
  // Raises the eye by 0 to 7936 in steps of 256. Unlike an enemy's look, x and y are not varied.
  int32_t sz = s.z - static_cast<int32_t>((draw_random() >> 8) & 0x1F00);
  int32_t pz = p.z - static_cast<int32_t>((draw_random() >> 8) & 0x1F00);
  return test_line_of_sight(s.x, s.y, sz, s.sector_index, p.x, p.y, pz, p.current_sector);
}

// Steps 3 and 4 for one dormant sprite; false when the sprite is skipped
// without the light of step 5.
bool try_waking(int16_t i, const PlayerState& p, int32_t distance) {
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  if (distance > 29999) return true;
  a.sleep_timer = static_cast<int16_t>(a.sleep_timer + 1);
  // The wait grows with distance: a player 10000 away gives 39, so the first look comes on the
  // 39th tick from zero, and a blocked look starts the wait again.
  if ((distance >> 8) > a.sleep_timer) return true;
  int32_t seen = sprite_is_enemy(s) ? enemy_looks(s, p) : thing_looks(s, p);
  // The timer is not reset here, so the sprite can look again on the next tick.
  if (seen < 0) return false;
  a.sleep_timer = 0;
  if (seen == 0) return true;
  if (wakes_standing(s.picnum)) {
    // Set here because the caller refreshes the shade of enemies only.
    s.shade = sector_light_shade(s.sector_index);
    move_sprite_to_status(i, STATUS_STANDING);
  } else {
    play_first_sight_sound(i);
    move_sprite_to_status(i, STATUS_ACTORS);
  }
  return true;
}

}  // namespace

void wake_dormant_actors() {
  // The walk takes a sprite's successor before handling it, which lets try_waking move the sprite
  // to another list.
  StatusListWalk walk(STATUS_DORMANT);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    SpriteRecord& s = sprites[i];
    if (!sector_in_world(s.sector_index)) continue;
    int32_t distance = 0;
    int16_t nearest = find_nearest_player(i, &distance);
    if (!valid_player(nearest)) continue;
    const PlayerState& p = players[nearest];
    // A player whose sprite has no health left wakes nothing.
    if (!sprite_slot(p.sprite) || sprites[p.sprite].extra <= 0) continue;
    if (!try_waking(i, p, distance)) continue;
    // Also reached by enemies that stay asleep, so their shade keeps following the sector's light.
    if (sprite_is_enemy(s)) s.shade = sector_light_shade(s.sector_index);
  }
}

}  // namespace tolmar
