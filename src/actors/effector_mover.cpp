// The mover of the sector effectors: the walk over status list 3, the kind
// dispatch, the wall mover and the helpers every kind shares.
#include "effector_internal.h"
#include "engine/engine_math.h"
#include "sprite_walk.h"

namespace tolmar {

// The push on the local player, gathered over one walk of the effectors; conveyors and escalators
// add to it.
int32_t push_vel_x = 0;
int32_t push_vel_y = 0;

namespace {

// One case per kind with behaviour; every other kind does nothing.
void run_kind(Effector& e) {
  // Kinds that share a function are told apart again inside it by the low tag.
  switch (e.sprite.lotag) {
    case 0: move_turning_sector(e); break;
    case 1: move_pivot(e); break;
    case 2: move_earthquake(e); break;
    case 3: move_flicker_while_on(e); break;
    case 4: move_flicker_until_off(e); break;
    case 5: move_turret(e); break;
    case 6: move_subway_engine(e); break;
    case 8: case 9: move_door_lights(e); break;
    case 10: move_door_timer(e); break;
    case 11: move_swinging_door(e); break;
    case 12: move_fading_light(e); break;
    case 13: move_blown_open(e); break;
    case 14: move_subway_car(e); break;
    case 15: move_sliding_door(e); break;
    case 16: move_spinning_ceiling(e); break;
    case 17: move_warp_elevator(e); break;
    case 18: move_stepping_lift(e); break;
    case 19: move_shot_down_ceiling(e); break;
    case 20: move_extending_bridge(e); break;
    case 21: move_delayed_height(e); break;
    case 22: move_piston_follower(e); break;
    case 24: case 34: move_conveyor(e); break;
    case 25: move_piston_ceiling(e); break;
    case 26: move_escalator(e); break;
    case 27: move_demo_camera(e); break;
    case 28: move_lightning(e); break;
    case 29: move_wave_floor(e); break;
    case 30: move_shuttle(e); break;
    case 31: move_two_height_floor(e); break;
    case 32: move_two_height_ceiling(e); break;
    case 33: move_debris_rain(e); break;
    case 35: move_bursting_ceiling(e); break;
    case 36: move_shooter(e); break;
    case 128: move_breaking_glass(e); break;
    case 130: case 131: move_explosion_rain(e); break;
    default: break;
  }
}

}  // namespace

void move_sector_effectors() {
  // Cleared before the walk, so the push holds this tick's contributions alone and ends when the
  // player steps off.
  push_vel_x = 0;
  push_vel_y = 0;
  StatusListWalk walk(STATUS_EFFECTORS);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) {
    SpriteRecord& s = sprites[i];
    // Negative low tags pass this test and fall through to the default case. The sector check must
    // precede the references built below.
    if (s.lotag > LAST_EFFECTOR_KIND || !sector_index_ok(s.sector_index)) continue;
    Effector e{i, s, actor_states[i], s.sector_index, sectors[s.sector_index]};
    // The kind may delete its own sprite, so the effector is not used again after this call.
    run_kind(e);
  }
  slope_wave_floors();
}

void move_effector_walls(int16_t i) {
  if (!sprite_slot(i) || !sector_index_ok(sprites[i].sector_index)) return;
  SpriteRecord& s = sprites[i];
  MovingSectorRegisters r(actor_states[i]);
  // The pivot moves first, because the walls are placed around its new position.
  s.x += (s.vel_x * cosine_of(s.ang)) >> 14;
  s.y += (s.vel_x * sine_of(s.ang)) >> 14;
  // A full circle is 2048 units, so the mask wraps any turn into range: -1 becomes 2047.
  int32_t turn = static_cast<int32_t>(r.turn() & 2047);
  int64_t c = cosine_of(turn), sn = sine_of(turn);
  int64_t k = r.wall_offsets();
  WallRange walls = walls_of(sectors[s.sector_index]);
  // Offsets are read in step with the walls, so they must be stored in the sector's wall order.
  for (int32_t w = walls.first; w < walls.end; ++w, ++k) {
    if (k < 0 || k >= EFFECTOR_OFFSET_COUNT) return;  // a run that never fitted the tables
    int64_t dx = effector_wall_dx[k], dy = effector_wall_dy[k];
    // Rotates the stored offset, not the wall's last position, so rounding does not build up from
    // tick to tick. A quarter turn takes an offset of (100, 0) to about (0, 100).
    int32_t x = s.x + static_cast<int32_t>((dx * c - dy * sn) >> 14);
    int32_t y = s.y + static_cast<int32_t>((dy * c + dx * sn) >> 14);
    move_wall_point(static_cast<int16_t>(w), x, y);
  }
}

void effector_moves_walls(Effector& e) {
  move_effector_walls(e.index);
  // The wall mover writes the sprite's coordinates directly; this passes the result through the
  // regular position call.
  set_sprite_position(e.index, e.sprite.x, e.sprite.y, e.sprite.z);
}

void sound_cue(Effector& e) { effector_services().trigger_sector_sounds(e.sector, e.index); }

void remove_effector(Effector& e) { delete_sprite(e.index); }

bool picture_in_sector(int16_t sector, int16_t picture) {
  bool found = false;
  // The walk has no early exit; once found, the remaining sprites leave the result true.
  for_each_sprite_in_sector(sector, [&](int16_t j) { found = found || sprites[j].picnum == picture; });
  return found;
}

int32_t angle_to(const SpriteRecord& from, int32_t x, int32_t y) { return angle_of_vector(x - from.x, y - from.y); }

}  // namespace tolmar
