/*
 * Draws one frame of the 3D view, from the active camera or through the player's eyes. draw_view
 * checks that there is something to draw, puts interpolated positions into the world, draws, and
 * takes them out again. For a player, the eye is blended between two ticks, adjusted by place_eye,
 * and used for linked rooms, mirror and scene in that order. The picture may go to a tile instead
 * of the frame, for a save picture or for a rolled or low-detail view; open_target and
 * close_target must bracket the drawing.
 */
#include "view/frame_view.h"

#include <algorithm>
#include <cstdlib>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/interpolation.h"
#include "actors/player_screen.h"
#include "actors/tick_state.h"
#include "engine/game_clock.h"
#include "engine/geometry.h"
#include "engine/render_masked.h"
#include "engine/render_settings.h"
#include "engine/render_targets.h"
#include "engine/render_view.h"
#include "engine/screen_tiles.h"
#include "engine/sprite_shape.h"
#include "engine/tiles.h"
#include "engine/view_window.h"
#include "engine/world.h"
#include "player/player_prediction.h"
#include "player/sector_anims.h"
#include "runtime/cache.h"
#include "view/screen_calls.h"
#include "view/sprite_frames.h"
#include "view/view_common.h"
#include "view/view_internal.h"

namespace tolmar {

uint8_t capture_save_screen = 0;
uint8_t drawing_reflection = 0;
// -1 equals no range computed from a sprite, so the first player view sets the range.
int32_t cached_view_range = -1;
int32_t linked_room_saved_heights[1024] = {};
int32_t linked_room_saved_tiles[1024] = {};
int32_t third_person_distance = 65536;
int32_t third_person_clock = 0;

namespace {

constexpr int32_t FRACTION_ONE = 65536;
constexpr uint8_t SAVE_PICTURE_LOCK = 254;
constexpr uint8_t SAVE_PICTURE_DONE_LOCK = 1;
constexpr uint8_t TURNED_VIEW_LOCK = 255;
constexpr int32_t SAVE_PICTURE_ROWS = 100;
constexpr int32_t SAVE_PICTURE_COLUMNS = 160;
constexpr int32_t CAMERA_PITCH_LOW = -100;
constexpr int32_t CAMERA_PITCH_HIGH = 300;
constexpr int32_t CAMERA_EYE_RISE = 1024;
constexpr int32_t EYE_CLEARANCE = 1024;
constexpr int32_t FROZEN_EYE_DROP = 4608;
constexpr uint8_t FROZEN_REMAP = 1;
constexpr int32_t QUAKE_BOB = 256;
constexpr int32_t QUAKE_TURN = 8;
constexpr int32_t PITCH_HIGHEST = 299;
constexpr int32_t VISIBILITY_SETTLED = 8;
constexpr uint32_t TILE_OFFSET_BITS = 0x00FFFF00;
constexpr uint8_t TURNED_VIEW_FLAGS = 0x46;
constexpr int16_t LINKED_ROOM_STATUS = 15;
constexpr int16_t LINKED_ROOM_FIRST_KIND = 42;
constexpr int16_t LINKED_ROOM_LAST_KIND = 45;
constexpr int32_t VIEW_RANGE_SCALE = 0x400000;
constexpr int32_t VIEW_RANGE_SPRITE_PAD = 28;
constexpr int32_t HIDDEN_COLUMNS = 60;  // each side of a quarter-turned view
constexpr int32_t HIDDEN_COLUMNS_FROM = 260;

int32_t clock_now() { return game_clock.load(std::memory_order_relaxed); }

// The view range follows the player sprite's size: a smaller player sees wider.
void set_view_range_from_sprite(const PlayerState& p) {
  if (!live_sprite(p.sprite)) return;
  // A yrepeat of 36 gives 0x400000 / 64 = 65536; a smaller yrepeat gives a larger range.
  const int32_t r = VIEW_RANGE_SCALE / (sprites[p.sprite].yrepeat + VIEW_RANGE_SPRITE_PAD);
  // Setting the view window puts the engine's range back to 1:1, so the
  // cache holds only while the engine still has the range it was given.
  if (r == cached_view_range && view_range_factor == r) return;
  cached_view_range = r;
  set_view_aspect(r, aspect_yx);
}

void allocate_scratch(int16_t tile, int32_t bytes, uint8_t lock) {
  // The lock is set on every call, also when the tile already has its block, because it was
  // lowered after the last use. The cache is given the address of this same lock.
  tile_lock[tile] = lock;
  if (!tile_pixels[tile]) cache_allocate(&tile_pixels[tile], static_cast<uint32_t>(bytes), &tile_lock[tile]);
}

enum class Target : uint8_t { frame, save_picture, turned };

struct TurnedView {
  int32_t t = 0;  // the turn, 2048 a full turn
  int32_t k = 0;  // the turn folded into 0..256
  int32_t shift = 0;
};

TurnedView turned_view(const PlayerState& p) {
  TurnedView v;
  v.t = game_settings.tilt_view ? p.view_roll : 0;
  // Folds each quarter turn about its middle: 300 becomes 512 - 300 = 212, and 700 becomes 188
  // through the mask alone.
  const int32_t k = v.t & 511;
  v.k = k < 257 ? k : 512 - k;
  // 1 at detail level 0, which halves both sides of the buffer, and 0 from level 1 up.
  v.shift = std::clamp(1 - game_settings.detail_level, 0, 1);
  return v;
}

// Detail level 0 needs the tile even without a roll, because its half-size picture has to be
// enlarged onto the frame.
bool turned_view_wanted(const PlayerState& p) {
  return (game_settings.tilt_view && p.view_roll != 0) || game_settings.detail_level == 0;
}

// Points the following views at the turned-view tile; false when the engine refuses.
bool open_turned_view(const TurnedView& v) {
  allocate_scratch(TURNED_VIEW_TILE, TURNED_VIEW_BYTES, TURNED_VIEW_LOCK);
  const int32_t side = 320 >> v.shift;
  // Any roll other than none or a half turn needs a square buffer, 320 by 320 at full detail. The
  // other two fit in 200 by 320.
  if (v.t & 1023) {
    if (redirect_view_to_tile(TURNED_VIEW_TILE, side, side) != 0) return false;
    if ((v.t & 1023) == 512) {
      // A quarter turn shows none of these columns.
      const int32_t n = HIDDEN_COLUMNS >> v.shift, from = HIDDEN_COLUMNS_FROM >> v.shift;
      for (int32_t c = 0; c < n; ++c) {
        // A top below the bottom leaves a column with no rows to draw. At full detail this closes
        // columns 0..59 and 260..319; at half size, 0..29 and 130..159.
        column_top_start[c] = column_top_start[from + c] = 1;
        column_bottom_start[c] = column_bottom_start[from + c] = 0;
      }
    }
  } else if (redirect_view_to_tile(TURNED_VIEW_TILE, 200 >> v.shift, side) != 0) {
    return false;
  }
  // show_turned_view builds its zoom from the same 8 and 5 mix of cosine and sine, so the wider
  // range and the enlargement grow together with the roll. Change both or neither.
  set_view_aspect(((cosine_at(v.k) * 8) + (sine_at(v.k) * 5)) >> 1, aspect_yx);
  return true;
}

void show_turned_view(const TurnedView& v) {
  // Drawing must return to the frame first, or the tile would be drawn into itself.
  restore_view_from_tile();
  tile_anim[TURNED_VIEW_TILE] &= ~static_cast<int32_t>(TILE_OFFSET_BITS);
  int32_t zoom = sine_at(v.k) * 5 + cosine_at(v.k) * 8;
  // At level 1 the buffer has full size and needs half the zoom of the halved buffer used at level
  // 0.
  if (game_settings.detail_level == 1) zoom >>= 1;
  const ClipBox clip = view_window_box();
  screen_calls().draw_screen_tile(160 << 16, 100 << 16, zoom, static_cast<int16_t>(v.t + 512), TURNED_VIEW_TILE, 0, 0,
                                  TURNED_VIEW_FLAGS, clip.x1, clip.y1, clip.x2, clip.y2);
  tile_lock[TURNED_VIEW_TILE] = TILE_LOCK_ON_DEMAND;
}

// The save picture takes precedence, so it is never drawn rolled. When the engine refuses a tile
// the view goes straight to the frame, and close_target then has nothing to undo.
Target open_target(const PlayerState& p, TurnedView& turned) {
  if (capture_save_screen) {
    allocate_scratch(SAVE_PICTURE_TILE, SAVE_PICTURE_BYTES, SAVE_PICTURE_LOCK);
    if (redirect_view_to_tile(SAVE_PICTURE_TILE, SAVE_PICTURE_ROWS, SAVE_PICTURE_COLUMNS) == 0)
      return Target::save_picture;
    return Target::frame;
  }
  if (!turned_view_wanted(p)) return Target::frame;
  turned = turned_view(p);
  return open_turned_view(turned) ? Target::turned : Target::frame;
}

void close_target(Target target, const TurnedView& turned) {
  if (target == Target::save_picture) {
    restore_view_from_tile();
    tile_lock[SAVE_PICTURE_TILE] = SAVE_PICTURE_DONE_LOCK;
    // Cleared only once a picture was really taken; if the tile was refused, the request stays for
    // the next player view.
    capture_save_screen = 0;
  } else if (target == Target::turned) {
    show_turned_view(turned);
  }
}

// Steps d to i of the player view: whose eyes, the earthquake, the clamps.
void place_eye(PlayerState& p, ViewEye& eye, int32_t& fraction) {
  const bool camera = live_sprite(p.camera_sprite);
  if (camera) {
    // Position and yaw come from the player record, but the sector comes from the camera sprite.
    // The full fraction goes back to the caller, so the passes after this one do not blend either.
    eye.angle = static_cast<int16_t>(p.yaw + p.look_offset);
    eye.pitch = p.pitch + p.slope_pitch;
    eye.x = p.x;
    eye.y = p.y;
    eye.z = p.z;
    eye.sector = sprites[p.camera_sprite].sector_index;
    fraction = FRACTION_ONE;
  } else {
    // The look offset goes in before the third-person camera is placed, since that placement takes
    // the final angle.
    eye.angle = static_cast<int16_t>(eye.angle + p.look_offset);
    if (p.behind_view) {
      place_third_person_camera(p, &eye.x, &eye.y, &eye.z, &eye.sector, eye.angle, eye.pitch);
    } else {
      eye.z += lerp(p.prev_bob_offset, p.bob_offset, fraction);
    }
  }
  // Bit 0 of the timer picks up or down and bit 1 the turn: at 5 the eye moves by -256 and turns
  // by 8, at 6 it moves by +256 and does not turn.
  if (quake_timer != 0 && p.feet_on_floor == 1) {
    eye.z += (quake_timer & 1) ? -QUAKE_BOB : QUAKE_BOB;
    if (!(quake_timer & 2)) eye.angle = static_cast<int16_t>(eye.angle + QUAKE_TURN);
  }
  const bool sprite_ok = live_sprite(p.sprite);
  // Z grows towards the floor, so the subtraction raises the eye. It comes before the clamps,
  // which keep the result inside the room.
  if (sprite_ok && sprites[p.sprite].remap == FROZEN_REMAP) eye.z -= FROZEN_EYE_DROP;
  if (camera) {
    // Replaces the pitch taken from the player above: a camera sprite carries its own in the shade
    // field.
    eye.pitch = sprites[p.camera_sprite].shade + 100;
  } else if (!p.on_floor_sprite && sprite_ok) {
    const ActorState& a = actor_states[p.sprite];
    if (eye.z < p.ceiling_z + EYE_CLEARANCE)
      eye.z = a.ceiling_under + EYE_CLEARANCE;
    else if (eye.z > p.floor_z - EYE_CLEARANCE)
      eye.z = a.floor_under - EYE_CLEARANCE;
  }
  if (valid_sector(eye.sector)) {
    int32_t c = 0, f = 0;
    ceiling_and_floor_z_at(eye.sector, eye.x, eye.y, &c, &f);
    // The floor bound is applied last and wins where the room is too low for both: with ceiling 0
    // and floor 1500, the eye ends at 476.
    eye.z = std::min(std::max(eye.z, c + EYE_CLEARANCE), f - EYE_CLEARANCE);
  }
  // The bounds are not symmetric: a pitch below -98 becomes -99.
  if (eye.pitch > PITCH_HIGHEST)
    eye.pitch = PITCH_HIGHEST;
  else if (eye.pitch < -98)
    eye.pitch = -99;
}

// Draws the linked rooms whose sprite lies in the viewed player's own sector, also when the eye is
// a camera elsewhere. Callers run it before the main scene.
void draw_linked_rooms(const ViewEye& eye, int32_t fraction) {
  const int16_t viewed_sector = valid_player(viewed_player) ? players[viewed_player].current_sector : -1;
  int32_t guard = 0;
  for (int16_t i = status_list_head[LINKED_ROOM_STATUS]; i >= 0 && i < MAX_SPRITES && guard < MAX_SPRITES;
       i = status_list_next[i], ++guard) {
    const SpriteRecord& s = sprites[i];
    if (s.lotag >= LINKED_ROOM_FIRST_KIND && s.lotag <= LINKED_ROOM_LAST_KIND && s.sector_index == viewed_sector) {
      draw_linked_room_pass(i, eye.x, eye.y, eye.z, eye.angle, eye.pitch, fraction);
    }
  }
}

// The order is fixed: the world pass finds the sprites in sight, their pictures are chosen for
// this eye, and only then does the masked pass draw them.
void draw_scene(const ViewEye& eye, int32_t fraction) {
  render_view(eye.x, eye.y, eye.z, eye.angle, eye.pitch, eye.sector);
  choose_sprite_frames(eye.x, eye.y, eye.angle, fraction);
  draw_masked_pass();
}

// Step 7: the view of the level's active camera.
void draw_active_camera(int16_t camera, int32_t fraction) {
  if (!live_sprite(camera)) return;
  SpriteRecord& s = sprites[camera];
  // The pitch is written back to the sprite. Both replacement values fall in the range that
  // produced them, -100 below 0 and 300 from 200 up, so repeating this each frame changes nothing
  // more; 0..199 stay as they are.
  if (s.vel_y < 0)
    s.vel_y = CAMERA_PITCH_LOW;
  else if (s.vel_y >= 200)
    s.vel_y = CAMERA_PITCH_HIGH;
  // The camera's mover keeps its previous angle in the actor record.
  const int32_t previous = actor_states[camera].saved_palette;
  ViewEye eye{s.x, s.y, s.z, static_cast<int16_t>(turn_between(previous, s.ang, fraction)), s.vel_y, s.sector_index};
  draw_linked_rooms(eye, fraction);
  if (!valid_sector(eye.sector)) return;
  // The rise applies to the world pass only; linked rooms and sprite frames use the sprite's own
  // height.
  render_view(eye.x, eye.y, eye.z - CAMERA_EYE_RISE, eye.angle, eye.pitch, eye.sector);
  choose_sprite_frames(eye.x, eye.y, eye.angle, fraction);
  draw_masked_pass();
}

// Step 8: the player's own view (or the camera he looks through).
void draw_player_view(int16_t player, int32_t fraction) {
  PlayerState& p = players[player];
  // Must precede open_target: a turned view sets a range of its own, which this call would
  // overwrite.
  set_view_range_from_sprite(p);
  TurnedView turned;
  const Target target = open_target(p, turned);
  ViewEye eye = interpolated_eye(player, fraction);
  // fraction is passed by reference and may come back as FRACTION_ONE when a camera is looked
  // through.
  place_eye(p, eye, fraction);
  draw_linked_rooms(eye, fraction);
  draw_mirror(eye, fraction);
  draw_scene(eye, fraction);
  close_target(target, turned);
}

// A muzzle flash brightens the view for a moment and fades back.
void settle_visibility(PlayerState& p) {
  const int32_t goal = game_settings.default_visibility;
  if (clock_now() < flash_until_clock) {
    // Closes a quarter of the gap per drawn frame while the flash lasts: 400 away from the goal
    // moves by 100. Within 8 it rests, and when the flash time is over it jumps to the goal.
    if (std::abs(p.visibility - goal) > VISIBILITY_SETTLED) p.visibility += (goal - p.visibility) >> 2;
  } else {
    p.visibility = goal;
  }
}

}  // namespace

namespace {

// The predicted copy and the player record name their fields alike.
template <class Movement>
ViewEye eye_between(const Movement& v, int16_t sector, int32_t fraction) {
  // Slope pitch is added before blending, so both pitches move as one. The yaw has a blend of its
  // own because a plain lerp from 2040 to 8 would swing almost a full turn backwards.
  return {lerp(v.prev_x, v.x, fraction),
          lerp(v.prev_y, v.y, fraction),
          lerp(v.prev_z, v.z, fraction),
          static_cast<int16_t>(turn_between(v.prev_yaw, v.yaw, fraction)),
          lerp(v.prev_pitch + v.prev_slope_pitch, v.pitch + v.slope_pitch, fraction),
          sector};
}

}  // namespace

ViewEye interpolated_eye(int16_t player, int32_t fraction) {
  const PlayerState& p = players[player];
  // A network game runs the local player ahead on the predicted copy.
  if (player == local_player && multiplayer()) return eye_between(predicted_state, predicted_state.sector, fraction);
  return eye_between(p, p.current_sector, fraction);
}

void draw_view(int16_t player, int32_t fraction) {
  if (redraw_border) {
    if (game_settings.view_size > 8) draw_view_border();
    // The request is cleared even when the view is too large for a border, so it does not linger
    // until the size changes.
    redraw_border = 0;
  }
  if (game_settings.map_mode == 2 || game_settings.help_page) return;
  if (!valid_player(player) || !valid_sector(players[player].current_sector)) return;
  PlayerState& p = players[player];
  // Read before settle_visibility runs at the end, so a flash shows at full strength in its first
  // frame.
  distance_shading = p.visibility;
  // A paused game or a dead player is drawn at the newest tick, without blending.
  if (game_settings.paused)
    fraction = FRACTION_ONE;
  else
    fraction = player_is_dead(p) ? FRACTION_ONE : std::clamp(fraction, 0, FRACTION_ONE);
  // From here to interp_restore the world holds blended positions meant for drawing only. An early
  // return added in between would leave them in the game state; the returns inside
  // draw_active_camera come back here and do no harm.
  interp_apply(fraction);
  animate_camera_view();
  if (game_settings.active_camera >= 0)
    draw_active_camera(game_settings.active_camera, fraction);
  else
    draw_player_view(player, fraction);
  interp_restore();
  settle_visibility(p);
}

void reset_third_person_view() {
  third_person_distance = 0;
  third_person_clock = clock_now();
}

}  // namespace tolmar
