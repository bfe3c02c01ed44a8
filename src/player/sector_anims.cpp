/*
 * Moves sector heights step by step and runs the level's sector sounds, flickering screens and
 * force fields, viewscreen picture and warp elevators. start_sector_anim enters a move in the
 * shared sector_anim lists; run_sector_animations then steps each entry, carries what stands on a
 * moving floor, and after arrival drops the entry and may call trigger_sector_sounds, which
 * switches between the start and stop sounds. What the display needs goes out through the hooks,
 * which may be empty.
 */
#include "player/sector_anims.h"

#include "actors/actor_seams.h"
#include "actors/actor_services.h"
#include "actors/sound_voices.h"
#include "actors/damage.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/interpolation.h"
#include "actors/player_record.h"
#include "engine/engine_math.h"
#include "player/sector.h"
#include "player/sector_internal.h"

namespace tolmar {

AnimatedWall animated_walls[MAX_ANIMATED_WALLS] = {};
int16_t animated_wall_count = 0;

namespace {

constexpr int32_t FULL_ANIM_LIST = MAX_SECTOR_ANIMS - 1;
constexpr int32_t STEP_PER_SPEED = 4;
constexpr int32_t CARRY_REACH = 16384;  // a floor this far below the eye no longer carries him
constexpr int32_t LAST_COUNTED_AMBIENT = 999;
constexpr int16_t ELEVATOR_KINDS[] = {18, 19};
constexpr int16_t SPLITTING_DOOR_KIND = 22;

constexpr int16_t WORKING_SCREENS[] = {263, 264, 265, 266, 267, 271, 272, 273, 274, 275,
                                       4120, 4123, 4125, 4127, 4128, 4129};
constexpr int16_t STATIC_KEEPING_EXTRAS[] = {1298, 1289};
constexpr int16_t FORCE_FIELD_LIT = FORCE_FIELD_WALL_PICTURE + 1;
constexpr uint16_t MASKED_WALL = 0x10;
constexpr int32_t FIELD_PHASE_STEP = 128;
constexpr int32_t FIELD_PHASE_END = 2048;

constexpr int32_t CAMERA_REFRESH_FRAMES = 10;
constexpr int32_t CAMERA_REFRESH_REACH = 2047;
constexpr int32_t WARP_START_SOUND = 71;
constexpr int32_t WARP_STOP_SOUND = 73;
constexpr int8_t ALIGNING_SHADE = 16;

SectorHooks hooks = {};

int32_t clamp_step(int32_t value, int32_t step, int32_t goal) {
  int32_t next = value + step;
  if (step > 0) return next > goal ? goal : next;
  return next < goal ? goal : next;
}

// The last entry fills the gap, so the lists stay dense but change order. This is why
// run_sector_animations must go from the end down: the entry moved in has already had its step.
void remove_anim(int32_t i) {
  sector_anim_count -= 1;
  sector_anim_targets[i] = sector_anim_targets[sector_anim_count];
  sector_anim_sectors[i] = sector_anim_sectors[sector_anim_count];
  sector_anim_goals[i] = sector_anim_goals[sector_anim_count];
  sector_anim_speeds[i] = sector_anim_speeds[sector_anim_count];
}

// The stop sound of a finished entry: an elevator's ceiling and a splitting
// door stay quiet, so that each move sounds once.
void stop_sound(AnimTarget target, int16_t sector) {
  if (target.field == AnimField::ceiling_height && sector_ok(target.index)) {
    int16_t whole = sectors[target.index].lotag;
    if (whole == ELEVATOR_KINDS[0] || whole == ELEVATOR_KINDS[1]) return;
  }
  if (!sector_ok(sector) || low_byte(sectors[sector].lotag) == SPLITTING_DOOR_KIND) return;
  trigger_sector_sounds(sector, -1);
}

// What stands on a floor moves with it, by the whole step.
void carry_riders(int16_t sector, int32_t floor_before, int32_t step) {
  for (int16_t p = first_player, n = 0; valid_player(p) && n < MAX_PLAYERS; p = next_player_in_chain(p), ++n) {
    PlayerState& pl = players[p];
    // Heights grow downwards, so the difference is how far his eye is above the floor: at 10000 he
    // is carried, at 20000 he is left where he is.
    if (pl.current_sector != sector || floor_before - pl.z >= CARRY_REACH) continue;
    if (!sprite_ok(pl.sprite) || sprites[pl.sprite].owner_sprite < 0) continue;
    pl.z += step;
    pl.vel_z = 0;
    if (p == local_player && hooks.local_player_carried) hooks.local_player_carried(step, pl.z);
  }
  for_each_sprite_in_sector(sector, [&](int16_t i) {
    if (sprites[i].statnum == STATUS_SECTOR_EFFECTORS) return;
    actor_states[i].prev_z = sprites[i].z;
    sprites[i].z += step;
    actor_states[i].floor_under = floor_before + step;
  });
}

void run_sector_anim(int32_t i) {
  AnimTarget target = sector_anim_targets[i];
  int16_t sector = sector_anim_sectors[i];
  int32_t* value = anim_target_value(target);
  if (value == nullptr) {
    remove_anim(i);
    return;
  }
  int32_t goal = sector_anim_goals[i];
  // The end is noticed one run after the goal is reached, so the value stays registered for
  // interpolation through its last step. From 0 to 20 at speed 2 it goes 8, 16, 20, and the fourth
  // run removes the entry.
  if (*value == goal) {
    interp_unregister(value);
    remove_anim(i);
    stop_sound(target, sector);
    return;
  }
  int32_t step = STEP_PER_SPEED * sector_anim_speeds[i];
  int32_t next = clamp_step(*value, step, goal);
  if (target == floor_of(sector) && sector_ok(sector)) carry_riders(sector, *value, step);
  *value = next;
}

int16_t first_ambient_sprite(int16_t sector) {
  return first_in_sector(sector, [](int16_t i) {
    return sprites[i].picnum == AMBIENT_SOUND_PICTURE && sprites[i].lotag <= LAST_COUNTED_AMBIENT;
  });
}

uint8_t flags_of(int32_t sound) { return sound_ok(sound) ? sound_flags[sound] : 0; }

void play_at(int32_t sound, int16_t sprite) {
  if (sound_ok(sound)) play_sprite_sound(sound, sprite);
}

void stop_latest(int32_t sound) {
  if (sound_ok(sound)) stop_latest_voice_of_sound(sound);
}

bool working_screen(int16_t picture) { return picture_listed(WORKING_SCREENS, picture); }

// A working screen turns to static when four random bits are all clear, about one run in 16, and
// its picture is kept in the tag. The next run puts it back, unless the tag is negative or the
// wall's extra is a listed one; then the static pictures go round.
void flicker_screen(AnimatedWall& entry, Wall& w) {
  if (working_screen(w.picnum)) {
    if ((engine_random() & 0xF0) == 0) {
      entry.tag = w.picnum;
      w.picnum = STATIC_SCREEN_PICTURE;
    }
    return;
  }
  if (entry.tag < 0 || picture_listed(STATIC_KEEPING_EXTRAS, w.extra)) {
    w.picnum = w.picnum == STATIC_SCREEN_LAST_PICTURE ? STATIC_SCREEN_PICTURE : static_cast<int16_t>(w.picnum + 1);
  } else {
    w.picnum = static_cast<int16_t>(entry.tag);
  }
}

// A force field drifts its pattern and flickers; a hit lights it at once,
// and at the end of its phase it either stays lit or starts a new phase.
void flicker_force_field(AnimatedWall& entry, Wall& w) {
  // The drift is the number of whole 1024s in the phase: none below 1024, 1 up to 2047, and more
  // while the field stays lit past its end, since the tag goes on growing.
  uint8_t drift = static_cast<uint8_t>(static_cast<uint32_t>(entry.tag) >> 10);
  w.pan_x = static_cast<uint8_t>(w.pan_x - drift);
  w.pan_y = static_cast<uint8_t>(w.pan_y - drift);
  if (w.extra == 1) {
    w.extra = 0;
    entry.tag = 0;
    w.mask_tile = FORCE_FIELD_LIT;
    return;
  }
  int32_t before = entry.tag;
  entry.tag += FIELD_PHASE_STEP;
  // Past the end the field stays lit until three random bits are all clear, about one run in 8.
  // The new phase then starts at 128, 256, 512 or 1024, so phases differ in length.
  if (entry.tag >= FIELD_PHASE_END) {
    if ((engine_random() & 0xE0) != 0) {
      w.mask_tile = FORCE_FIELD_LIT;
    } else {
      entry.tag = FIELD_PHASE_STEP << (engine_random() & 3);
    }
    return;
  }
  w.mask_tile = (before & FIELD_PHASE_STEP) ? FORCE_FIELD_LIT : FORCE_FIELD_WALL_PICTURE;
}

bool is_force_field(const Wall& w) {
  return (w.cstat & MASKED_WALL) && w.mask_tile >= FORCE_FIELD_WALL_PICTURE && w.mask_tile <= FORCE_FIELD_WALL_LAST_PICTURE;
}

bool is_static_screen(int16_t picture) {
  return picture >= STATIC_SCREEN_PICTURE && picture <= STATIC_SCREEN_LAST_PICTURE;
}

// The viewscreen refresh counts frames on its own: the frame rate differs
// between machines and must never reach the synchronised state.
struct CameraViewState {
  int16_t screen = -1;
  int16_t source = -1;  // the camera the viewed player looked through, -1: the screen's own
  int32_t frames = 0;
};
CameraViewState camera_view;

// Within the link, a partner qualifies if e's floor is farther from the height in its T2 than the
// partner's vel_y, or if the partner's sector is the next by hitag: from 3 with direction 1 that
// is 2. With direction 0, e can match itself. The caller must have checked e's sector.
bool warp_partner_qualifies(int16_t e, int16_t j, int16_t direction) {
  const SpriteRecord& es = sprites[e];
  const SpriteRecord& js = sprites[j];
  if (js.lotag != KIND_WARP_ELEVATOR || js.hitag != es.hitag || !sector_ok(js.sector_index)) return false;
  const Sector& home = sectors[es.sector_index];
  int64_t drift = static_cast<int64_t>(home.floor_height) - temp_of(e, T2);
  if (drift < 0) drift = -drift;
  return drift > js.vel_y || home.hitag - direction == sectors[js.sector_index].hitag;
}

}  // namespace

void set_sector_hooks(const SectorHooks& h) { hooks = h; }

const SectorHooks& sector_hooks() { return hooks; }

// A target already in the lists gets its new goal in place, so no value has two entries moving it.
// The speed is a magnitude; its sign comes from where the goal lies. -1 means nothing was started,
// and full lists refuse even a known target.
int32_t start_sector_anim(int16_t sector, AnimTarget target, int32_t goal, int32_t speed) {
  if (sector_anim_count >= FULL_ANIM_LIST) return -1;
  int32_t* value = anim_target_value(target);
  if (value == nullptr) return -1;
  int32_t i = find_sector_anim(target);
  if (i < 0) i = sector_anim_count++;
  sector_anim_sectors[i] = sector;
  sector_anim_targets[i] = target;
  sector_anim_goals[i] = goal;
  sector_anim_speeds[i] = goal >= *value ? speed : -speed;
  interp_register(value);
  return i;
}

void run_sector_animations() {
  if (sector_anim_count > FULL_ANIM_LIST) sector_anim_count = FULL_ANIM_LIST;
  for (int32_t i = sector_anim_count - 1; i >= 0; --i) run_sector_anim(i);
}

// Works as a switch, with T0 of the ambient sprite as its state. One call plays the lotag sound;
// the next plays the hitag sound and stops the first if it loops or the hitag names another sound.
int16_t trigger_sector_sounds(int16_t sector, int16_t actor) {
  if (mute_next_sector_sound) {
    mute_next_sector_sound = 0;
    return -1;
  }
  int16_t a = first_ambient_sprite(sector);
  if (a < 0) return -1;
  int16_t at = sprite_ok(actor) ? actor : a;
  const SpriteRecord& s = sprites[a];
  int64_t& playing = temp_of(a, T0);
  if (playing != 0) {
    if (s.hitag > MAX_SOUND) return s.lotag;
    if (s.hitag != 0) play_at(s.hitag, at);
    if ((flags_of(s.lotag) & SOUND_LOOPS) || (s.hitag != 0 && s.hitag != s.lotag)) stop_latest(s.lotag);
    playing = 0;
  } else {
    if (flags_of(s.lotag) & SOUND_EVERYWHERE) return s.lotag;
    if (s.lotag != 0) play_at(s.lotag, at);
    if (s.hitag >= 1 && s.hitag <= MAX_SOUND && s.hitag != s.lotag) stop_latest(s.hitag);
    // A splitting door stays marked as not playing, so each call plays its start sound. That is
    // why stop_sound must leave it out: the call would start the sound again.
    playing = low_byte(sectors[sector].lotag) == SPLITTING_DOOR_KIND ? 0 : 1;
  }
  return s.lotag;
}

void flicker_animated_walls() {
  int32_t count = animated_wall_count < MAX_ANIMATED_WALLS ? animated_wall_count : MAX_ANIMATED_WALLS;
  for (int32_t i = 0; i < count; ++i) {
    AnimatedWall& entry = animated_walls[i];
    if (!wall_ok(entry.wall)) continue;
    Wall& w = walls[entry.wall];
    if (working_screen(w.picnum) || is_static_screen(w.picnum)) {
      flicker_screen(entry, w);
    } else if (is_force_field(w)) {
      flicker_force_field(entry, w);
    }
  }
}

void animate_camera_view() {
  int16_t c = current_camera_sprite;
  if (!sprite_in_use(c)) return;
  if (c != camera_view.screen) camera_view = {c, -1, 0};
  // Eleven calls only count and the twelfth does the work. The count restarts before the checks
  // below, so a screen out of reach also waits another twelve.
  if (camera_view.frames <= CAMERA_REFRESH_FRAMES) {
    camera_view.frames += 1;
    return;
  }
  camera_view.frames = 0;
  if (!valid_player(viewed_player)) return;
  const PlayerState& viewer = players[viewed_player];
  // While he looks through a camera nothing is drawn, but that camera is remembered and becomes
  // the screen's source afterwards.
  if (viewer.camera_sprite >= 0) {
    camera_view.source = viewer.camera_sprite;
    return;
  }
  int16_t source = camera_view.source >= 0 ? camera_view.source : sprites[c].owner_sprite;
  if (!sprite_in_use(source) || !sprite_ok(viewer.sprite)) return;
  if (sprite_distance_estimate(sprites[viewer.sprite], sprites[c]) > CAMERA_REFRESH_REACH) return;
  if (hooks.render_viewscreen_into_tile) hooks.render_viewscreen_into_tile(source, sprites[c].picnum);
}

// True means nothing was started. False means a partner was found and the direction was written to
// every warp elevator of the link, e included, not just to the partner.
bool operate_warp_elevator(int16_t e, int16_t direction) {
  if (!sprite_in_use(e) || !sector_ok(sprites[e].sector_index)) return true;
  int16_t partner = first_in_status(STATUS_SECTOR_EFFECTORS, [&](int16_t j) {
    return warp_partner_qualifies(e, j, direction);
  });
  if (partner < 0) return true;
  play_at(direction != 0 ? WARP_START_SOUND : WARP_STOP_SOUND, e);
  int16_t link = sprites[e].hitag;
  for_each_on_status(STATUS_SECTOR_EFFECTORS, [&](int16_t j) {
    if (sprites[j].lotag != KIND_WARP_ELEVATOR || sprites[j].hitag != link) return;
    temp_of(j, T0) = direction;
    temp_of(j, T1) = direction;
  });
  return false;
}

// An elevator with a shade above 16 is the model for the rest of its link. If two qualify, the
// first on the list decides, because the second then hands back the heights it was given.
void align_warp_elevators() {
  for_each_on_status(STATUS_SECTOR_EFFECTORS, [](int16_t a) {
    const SpriteRecord& first = sprites[a];
    if (first.lotag != KIND_WARP_ELEVATOR || first.shade <= ALIGNING_SHADE || !sector_ok(first.sector_index)) return;
    const Sector& from = sectors[first.sector_index];
    for_each_on_status(STATUS_SECTOR_EFFECTORS, [&](int16_t b) {
      const SpriteRecord& other = sprites[b];
      if (b == a || other.lotag != KIND_WARP_ELEVATOR || other.hitag != first.hitag) return;
      if (!sector_ok(other.sector_index)) return;
      sectors[other.sector_index].ceiling_height = from.ceiling_height;
      sectors[other.sector_index].floor_height = from.floor_height;
    });
  });
}

}  // namespace tolmar
