/*
 * Turns the engine's list of visible sprites into what is drawn. choose_sprite_frames first runs
 * the shade pass over the whole list, then animates the entries in turn: an entry is moved to its
 * place between two ticks, given a direction frame, perhaps a shadow and night vision, and last
 * the rules of its picture. Entries are edited in place, and copies for shadows and held weapons
 * are appended to the same list. The picture finally chosen is kept in the actor's shown_picture,
 * which afterimages read.
 */
#include "view/sprite_frames.h"

#include <algorithm>
#include <iterator>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/interpreter.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "engine/engine_math.h"
#include "engine/render_view.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "player/player_prediction.h"
#include "view/frame_view.h"
#include "view/sprite_frame_rules.h"
#include "view/view_common.h"

namespace tolmar {

namespace {

// Must not be zero: xorshift maps zero to zero and would return nothing else.
uint32_t random_seed = 0x2545F491u;

constexpr int16_t STATUS_ACTOR = 1;
constexpr int16_t STATUS_PROJECTILE = 4;
constexpr int16_t STATUS_EFFECT = 5;
constexpr int16_t STATUS_STANDING = 6;
constexpr int16_t STATUS_PLAYER = 10;
constexpr int16_t STATUS_DUMMY_PLAYER = 13;
constexpr int32_t PLAYER_SPRITE_BELOW_EYE = 10240;
constexpr int32_t FROZEN_DROP = 4608;
constexpr uint8_t FROZEN_REMAP = 1;
constexpr int16_t UNDER_WATER = 2;
constexpr int32_t UNDER_WATER_FRAMES = 390;  // the swimming player's frames
constexpr int32_t FALLING_FRAMES = 60;       // the player's frames in the air
constexpr int32_t IN_THE_AIR = 16384;
constexpr int32_t SHADOW_REACH = 2048;
constexpr uint8_t SHADOW_REMAP = 4;
constexpr int8_t SHADOW_SHADE = 127;
constexpr uint8_t NIGHT_VISION_REMAP = 6;
constexpr int32_t SMALL_SPRITE = 32;
constexpr int32_t STEP_UP_ROOM = 768;
constexpr int32_t STEP_UP_LEAST = 1024;
constexpr int32_t STANDING_HEIGHT = 32;
// Weapon-in-hand pictures by weapon 1..11.
constexpr int16_t WEAPON_IN_HAND[12] = {0, 21, 28, 22, 23, 26, 25, 29, 27, 24, 26, 32};
constexpr int32_t WEAPON_LOW_Z = 13056;
constexpr int32_t WEAPON_HAND_Z = 3072;
constexpr uint8_t SMALL_WEAPON_REPEAT = 10;
constexpr uint8_t WEAPON_REPEAT = 16;
constexpr int16_t NO_SHADOW[] = {BLOCKING_BREAKABLE_PICTURE, 979, EXPLOSION_PICTURE, 4427};

// Also false while the player looks through a camera sprite, since his body is then seen from
// outside.
bool first_person_of(int16_t q) {
  const PlayerState& p = players[q];
  return !p.behind_view && p.camera_sprite < 0 && game_settings.active_camera < 0 && !drawing_reflection;
}

// Where a sprite of the generic path stands between the last two ticks.
void interpolate(VisibleSprite& t, const SpriteRecord& s, const ActorState& a, int32_t fraction) {
  t.x = lerp(a.prev_x, s.x, fraction);
  t.y = lerp(a.prev_y, s.y, fraction);
  // Works back from the current height: from 1000 to 2000 at fraction 16384, a quarter of the way,
  // it takes off 1000 * 49152 >> 16 = 750 and gives 1250. The 64-bit product avoids overflow.
  t.z = static_cast<int32_t>(s.z - ((int64_t{s.z} - a.prev_z) * (65536 - fraction) >> 16));
}

bool takes_player_path(const SpriteRecord& s) {
  return s.picnum == PLAYER_PICTURE && s.statnum != STATUS_ACTOR && valid_player(s.vel_y) &&
         players[s.vel_y].camera_sprite < 0 && s.owner_sprite >= 0;
}

bool interpolated_status(const SpriteRecord& s) {
  switch (s.statnum) {
    case STATUS_ACTOR:
    case STATUS_PROJECTILE:
    case STATUS_EFFECT:
    case STATUS_STANDING:
    case STATUS_PLAYER:
      return true;
    case 0:
      return s.picnum != CRANE_HOOK_PICTURE;
    default:
      return false;
  }
}

// The player's sprite follows the player's own interpolated position.
void place_player_sprite(VisibleSprite& t, const SpriteRecord& s, int32_t fraction) {
  const int16_t q = s.vel_y;
  const PlayerState& p = players[q];
  t.x = lerp(p.prev_x, p.x, fraction);
  t.y = lerp(p.prev_y, p.y, fraction);
  t.z = lerp(p.prev_z, p.z, fraction) + PLAYER_SPRITE_BELOW_EYE;
  if (s.remap == FROZEN_REMAP) t.z -= FROZEN_DROP;
  if (!p.behind_view) return;
  t.cstat |= SPRITE_TRANSLUCENT;
  // Seen from behind in a network game, the local player is drawn where prediction has him, sector
  // included; the position set above can lag behind his input and would make his body trail.
  if (q == local_player && viewed_player == local_player && multiplayer()) {
    const PredictedState& predicted = predicted_state;
    t.x = lerp(predicted.prev_x, predicted.x, fraction);
    t.y = lerp(predicted.prev_y, predicted.y, fraction);
    t.z = lerp(predicted.prev_z, predicted.z, fraction) + PLAYER_SPRITE_BELOW_EYE;
    t.ang = static_cast<int16_t>(turn_between(predicted.prev_yaw, predicted.yaw, fraction));
    t.sector_index = predicted.sector;
  }
}

void place(VisibleSprite& t, const SpriteRecord& s, const ActorState& a, int32_t fraction) {
  if (takes_player_path(s))
    place_player_sprite(t, s, fraction);
  else if (interpolated_status(s))
    interpolate(t, s, a, fraction);
}

bool appendable() { return visible_sprite_count < APPEND_LIMIT; }

// Callers must check appendable first; nothing here bounds the index.
VisibleSprite& append_copy(const VisibleSprite& t) {
  VisibleSprite& c = visible_sprites[visible_sprite_count++];
  c = t;
  // The mark tells animate_entry to skip the copy. Without it the second loop, which also reaches
  // appended entries, would animate it again.
  c.statnum = APPENDED_ENTRY_STATUS;
  return c;
}

// Another player's weapon drawn in his hands.
void append_weapon(const VisibleSprite& t, const SpriteRecord& s, int16_t q) {
  const PlayerState& p = players[q];
  if (!game_settings.draw_player_weapons || !multiplayer()) return;
  if (q == viewed_player && !drawing_reflection && s.owner_sprite >= 0) return;
  if (!live_sprite(p.sprite) || sprites[p.sprite].extra <= 0 || p.weapon <= 0 || !appendable()) return;
  VisibleSprite& c = append_copy(t);
  if (p.weapon < static_cast<int16_t>(std::size(WEAPON_IN_HAND))) c.picnum = WEAPON_IN_HAND[p.weapon];
  c.cstat = 0;
  c.remap = 0;
  c.xrepeat = c.yrepeat = p.weapon == WEAPON_PIPEBOMB ? SMALL_WEAPON_REPEAT : WEAPON_REPEAT;
  c.z = s.owner_sprite < 0 ? s.z - WEAPON_LOW_Z : p.z - WEAPON_HAND_Z;
}

// The player path of the second pass; false when the entry is done.
bool player_rules(VisibleSprite& t, const SpriteRecord& s, const ActorState& a, ActionChoice& action, const View& v) {
  const int16_t q = s.vel_y;
  if (!valid_player(q)) return true;
  const PlayerState& p = players[q];
  // Comes before the returns below so that a body without an owner can still get its weapon.
  append_weapon(t, s, q);
  if (s.owner_sprite < 0) {
    int32_t k = five_view_frame(t, facing_index(t, v.angle));
    if (valid_sector(t.sector_index) && sectors[t.sector_index].lotag == UNDER_WATER)
      k += UNDER_WATER_FRAMES;
    else if (int64_t{a.floor_under} - t.z > IN_THE_AIR)
      k += FALLING_FRAMES;
    // k holds the direction plus 390 under water or 60 in the air, so direction 2 while falling
    // gives the base tile + 62.
    t.picnum = static_cast<int16_t>(t.picnum + k);
    t.remap = p.color_palette;
    apply_floor_remap(t);
    return false;
  }
  const bool in_water = valid_sector(t.sector_index) && (sectors[t.sector_index].lotag & 0x7FF) == 1;
  if (!player_is_dead(p) && !in_water) {
    // The body is drawn a step lower while the player climbs out of a drop.
    const int64_t d = int64_t{t.z} + STEP_UP_ROOM - (live_sprite(p.sprite) ? actor_states[p.sprite].floor_under : t.z);
    const bool healthy = live_sprite(p.sprite) && sprites[p.sprite].extra > 0;
    // The body shifts only when it is more than 256 below the floor, which is d > 1024 once the
    // 768 is added. With yrepeat 36, a d of 1440 gives 1440 / 144 = 10.
    t.offset_y =
        (d > STEP_UP_LEAST && t.yrepeat > STANDING_HEIGHT && healthy) ? static_cast<int8_t>(d / (t.yrepeat * 4)) : 0;
  }
  if (p.camera_sprite >= 0) action.from_player_start = true;
  if (first_person_of(q) && (q == viewed_player || !multiplayer())) {
    hide(t);
    t.owner_sprite = -1;
    // False skips the frame, shadow and night vision for a body hidden from its own eyes;
    // finish_entry still records its picture.
    return false;
  }
  apply_floor_remap(t);
  if (t.z > a.floor_under && t.xrepeat < SMALL_SPRITE) t.z = a.floor_under;
  return true;
}

bool casts_shadow(const SpriteRecord& s) {
  if (picture_listed(NO_SHADOW, s.picnum)) return false;
  return s.statnum == STATUS_DUMMY_PLAYER || sprite_is_enemy(s) || (s.picnum == PLAYER_PICTURE && s.owner_sprite >= 0);
}

bool shadow_set(const SpriteRecord& s) {
  return s.statnum == STATUS_DUMMY_PLAYER || sprite_is_enemy(s) || (s.picnum == PLAYER_PICTURE && s.owner_sprite >= 0);
}

// The floor a shadow lies on.
int32_t shadow_floor(const VisibleSprite& t, const SpriteRecord& s, const ActorState& a) {
  const bool own_floor = s.statnum == STATUS_PROJECTILE || s.statnum == STATUS_EFFECT || s.picnum == SENTRY_PICTURE ||
                         s.picnum == LAMP_HOUND_PICTURE ||
                         (valid_sector(t.sector_index) && (sectors[t.sector_index].lotag & 0xFF) > 2);
  if (own_floor && valid_sector(t.sector_index)) return sectors[t.sector_index].floor_height;
  return a.floor_under;
}

void add_shadow(VisibleSprite& t, const SpriteRecord& s, const ActorState& a) {
  if (!game_settings.shadows_on || !appendable() || !casts_shadow(s) || !valid_player(viewed_player)) return;
  const int32_t floor = shadow_floor(t, s, a);
  // z grows downward: no shadow for a sprite 2048 or more below the floor, nor when the viewer's
  // eye is level with or under it and would see the shadow from beneath.
  if (int64_t{t.z} - floor >= SHADOW_REACH || players[viewed_player].z >= floor) return;
  // The copy is taken after the action frame is chosen, so the shadow has the body's outline in
  // that frame, flattened to an eighth of its height: yrepeat 40 becomes 5.
  VisibleSprite& c = append_copy(t);
  c.yrepeat = static_cast<uint8_t>(t.yrepeat >> 3);
  if (t.yrepeat <= 3) t.yrepeat = 4;
  c.shade = SHADOW_SHADE;
  c.cstat |= SPRITE_TRANSLUCENT;
  c.z = floor;
  c.remap = SHADOW_REMAP;
}

void apply_night_vision(VisibleSprite& t, const SpriteRecord& s) {
  if (!valid_player(viewed_player) || !shadow_set(s)) return;
  const PlayerState& p = players[viewed_player];
  if (p.night_vision_charge <= 0 || !p.night_vision_on) return;
  if (!keeps_shade_in_night_vision(s.picnum)) t.shade = 0;
  t.remap = NIGHT_VISION_REMAP;
}

// The last step of every entry: nothing shows in a mirror's room, and the
// actor remembers what it was drawn as.
void finish_entry(VisibleSprite& t, ActorState& a) {
  if (valid_sector(t.sector_index) && sectors[t.sector_index].floor_tile == MIRROR_PICTURE) hide(t);
  a.shown_picture = t.picnum;
}

void animate_entry(int32_t j, const View& v) {
  VisibleSprite& t = visible_sprites[j];
  if (t.statnum == APPENDED_ENTRY_STATUS) return;
  const int16_t i = t.owner_sprite;
  if (i < 0 || i >= MAX_SPRITES) return;
  SpriteRecord& s = sprites[i];
  ActorState& a = actor_states[i];
  if (!valid_tile(s.picnum)) {
    hide(t);
    return;
  }
  // A negative picture count holds the entry as the engine listed it.
  if (a.shown_picture < 0) {
    // Counts up by one per drawn frame, so -3 holds the entry for three frames.
    ++a.shown_picture;
    return;
  }
  if (!early_rules(t, s)) return;
  // Placement comes before the frame because the direction frames and the shadow test read the
  // entry's position.
  place(t, s, a, v.fraction);
  if (!rules_before_frame(t, s)) {
    // finish_entry is bypassed on this path, so the picture is recorded here.
    a.shown_picture = t.picnum;
    return;
  }
  ActionChoice action;
  if (s.picnum == PLAYER_PICTURE) {
    if (!player_rules(t, s, a, action, v)) {
      finish_entry(t, a);
      return;
    }
  }
  choose_action_frame(t, s, a, action, v);
  apply_floor_remap(t);
  add_shadow(t, s, a);
  apply_night_vision(t, s);
  // Last of the rules, so a picture's own shade or remap overrides the floor remap and night
  // vision.
  picture_rules(t, s, a, v);
  finish_entry(t, a);
}

}  // namespace

uint16_t presentation_random() {
  // A small generator of the presentation's own (xorshift).
  random_seed ^= random_seed << 13;
  random_seed ^= random_seed >> 17;
  random_seed ^= random_seed << 5;
  return static_cast<uint16_t>(random_seed >> 16);
}

void choose_sprite_frames(int32_t view_x, int32_t view_y, int16_t view_angle, int32_t fraction) {
  // 65536 stands for the current tick; clamping keeps sprites from being drawn past it or before
  // the previous one.
  const View v{view_x, view_y, view_angle, std::clamp(fraction, 0, 65536)};
  visible_sprite_count = std::clamp(visible_sprite_count, 0, MAX_VISIBLE_SPRITES);
  const int32_t listed = visible_sprite_count;
  // The shade pass finishes before anything is appended, so copies inherit the shade already set.
  for (int32_t j = 0; j < listed; ++j) shade_entry(visible_sprites[j], v);
  // The count is read afresh each turn because animate_entry may append; the copies reached this
  // way are skipped.
  for (int32_t j = 0; j < visible_sprite_count; ++j) animate_entry(j, v);
}

}  // namespace tolmar
