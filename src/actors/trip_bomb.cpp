// The trip bomb on its wall: it arms, lays its beam up to the first
// obstacle, and goes off a little after the beam's length changes or a shot
// hits it. Its beam segments go with it.
#include "actors/actor_services.h"
#include "actors/damage.h"
#include "actors/debris.h"
#include "actors/gamedef_tables.h"
#include "actors/movers_internal.h"
#include "actors/pictures.h"
#include "actors/sound_voices.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "actors/standing_families.h"

namespace tolmar {

namespace {

constexpr int32_t ARMING = 0;     // script_temps: 0..32 while arming, 33 with the beam
constexpr int32_t BEAM_AGE = 1;   // ticks since the beam was laid
constexpr int32_t COUNTDOWN = 2;  // 0 when none
constexpr int32_t SAVED_X = 3;
constexpr int32_t SAVED_Y = 4;
constexpr int32_t BEAM_ANGLE = 5;
constexpr int64_t LAYS_BEAM = 32;
constexpr int64_t BEAM_STANDS = 33;
constexpr int64_t HELD_BACK_UNTIL = 16;
constexpr int32_t KEEP_AWAY = 769;
constexpr int64_t GOES_OFF_AT = 8;
constexpr int64_t AFTER_BREAK = 13;
constexpr int64_t AFTER_HIT = 16;
constexpr int32_t PROBE_RISE = 768;
constexpr int32_t SEGMENT_LENGTH = 1024;
// A probe that meets nothing measures an endless beam: laid whole it would
// fill the sprite table and end the game. Beyond this many segments (farther
// than any map reaches) the beam is not drawn; its measured length stays.
constexpr int32_t MOST_SEGMENTS = 128;
constexpr int16_t EXPLOSION_SPEED = 348;
constexpr int16_t ALARM_SOUND = 16;
constexpr int16_t EXPLOSION_SOUND = 17;
constexpr int32_t SCRAP_PIECES = 5;

int32_t beam_angle(int16_t b) { return static_cast<int32_t>(temp(b, BEAM_ANGLE)); }

// The free distance along the bomb's angle from a point just off its wall,
// and the sprite in the way (or -1); the bomb is put back afterwards.
int32_t probe(int16_t b, int16_t* hit_sprite) {
  SpriteRecord& s = sprites[b];
  temp(b, SAVED_X) = s.x;
  temp(b, SAVED_Y) = s.y;
  set_sprite_position(b, s.x + (cosine_of(beam_angle(b)) >> 9), s.y + (sine_of(beam_angle(b)) >> 9),
                      s.z - PROBE_RISE);
  *hit_sprite = -1;
  int32_t distance = actor_services().hitscan_distance_ahead(b, hit_sprite);
  set_sprite_position(b, static_cast<int32_t>(temp(b, SAVED_X)), static_cast<int32_t>(temp(b, SAVED_Y)),
                      s.z + PROBE_RISE);
  return distance;
}

void start_countdown(int16_t b, int64_t ticks) {
  temp(b, COUNTDOWN) = ticks;
  play_sprite_sound(ALARM_SOUND, b);
}

void throw_explosion(int16_t b) {
  int16_t j = spawn_by_picture(b, EXPLOSION_PICTURE);
  if (!live_sprite(j)) return;
  SpriteRecord& e = sprites[j];
  e.ang = sprites[b].ang;
  e.vel_x = EXPLOSION_SPEED;
  move_by_velocity(j);
}

void explode(int16_t b) {
  int16_t hitag = sprites[b].hitag;
  play_sprite_sound(EXPLOSION_SOUND, b);
  for (int32_t n = 0; n < SCRAP_PIECES; ++n) throw_scrap_piece(b);
  int32_t e = sprites[b].extra;
  radius_damage(b, blast_radii[3], e >> 2, e >> 1, e - (e >> 2), e);
  if (live_sprite(b)) throw_explosion(b);
  for_each_on_status(STATUS_EFFECTS, [&](int16_t j) {
    SpriteRecord& o = sprites[j];
    if (o.picnum == TRIPBOMB_BEAM_PICTURE && o.hitag == hitag) o.xrepeat = o.yrepeat = 0;
  });
  delete_sprite(b);
}

// A hit starts the countdown; the blast's damage is not the bomb's to keep.
void take_hit(int16_t b) {
  SpriteRecord& s = sprites[b];
  int16_t extra = s.extra;
  int16_t ang = s.ang;
  s.extra = 1;
  if (apply_pending_hit(b) >= 0) temp(b, COUNTDOWN) = AFTER_HIT;
  s.extra = extra;
  s.ang = ang;
}

// False while a player near a freshly placed bomb holds it back.
bool arm(int16_t b) {
  int64_t& count = temp(b, ARMING);
  if (count <= HELD_BACK_UNTIL) {
    int32_t distance = 0;
    find_nearest_player(b, &distance);
    if (distance < KEEP_AWAY) return false;
  }
  count += 1;
  return true;
}

// One segment per 1024 of the beam, the last one cut to what is left;
// false when the sprite table is full.
bool lay_segment(int16_t b, int32_t* left) {
  SpriteRecord& s = sprites[b];
  int16_t j = spawn_by_picture(b, TRIPBOMB_BEAM_PICTURE);
  if (!live_sprite(j)) return false;
  SpriteRecord& segment = sprites[j];
  set_sprite_position(j, segment.x, segment.y, segment.z);
  segment.hitag = s.hitag;
  actor_states[j].script_temps[1] = segment.z;
  s.x += cosine_of(beam_angle(b)) >> 4;
  s.y += sine_of(beam_angle(b)) >> 4;
  if (*left < SEGMENT_LENGTH) {
    segment.xrepeat = static_cast<uint8_t>(*left >> 5);
    return false;
  }
  *left -= SEGMENT_LENGTH;
  return true;
}

void lay_beam(int16_t b) {
  SpriteRecord& s = sprites[b];
  int16_t ang = s.ang;
  s.ang = static_cast<int16_t>(beam_angle(b));
  int16_t in_the_way = -1;
  int32_t length = probe(b, &in_the_way);
  actor_states[b].target_x = length;
  s.ang = ang;
  int32_t laid = 0;
  for (int32_t left = length; left > 0 && laid < MOST_SEGMENTS && lay_segment(b, &left);) ++laid;
  temp(b, ARMING) = BEAM_STANDS;
  set_sprite_position(b, static_cast<int32_t>(temp(b, SAVED_X)), static_cast<int32_t>(temp(b, SAVED_Y)), s.z);
  temp(b, SAVED_X) = 0;
  if (in_the_way >= 0) {
    start_countdown(b, AFTER_BREAK);  // something already stands in the beam
  } else {
    temp(b, COUNTDOWN) = 0;
  }
}

void watch_beam(int16_t b) {
  temp(b, BEAM_AGE) += 1;
  int16_t in_the_way = -1;
  if (probe(b, &in_the_way) != actor_states[b].target_x) start_countdown(b, AFTER_BREAK);
}

}  // namespace

void move_trip_bomb(int16_t b) {
  int64_t& countdown = temp(b, COUNTDOWN);
  if (countdown > 0) {
    if (--countdown == GOES_OFF_AT) explode(b);
    return;
  }
  take_hit(b);
  if (temp(b, ARMING) < LAYS_BEAM && !arm(b)) return;
  if (temp(b, ARMING) == LAYS_BEAM) {
    lay_beam(b);
  } else if (temp(b, ARMING) == BEAM_STANDS) {
    watch_beam(b);
  }
}

}  // namespace tolmar
