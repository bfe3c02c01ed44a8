#pragma once
// What the effector kinds share: the effector and its sector as one handle,
// the distance and turn terms, the walks over players and sector sprites,
// and one entry per kind. This folder's own header.
#include <cstdint>

#include "actor_math.h"
#include "actor_seams.h"
#include "actor_services.h"
#include "actors.h"
#include "effector_registers.h"
#include "effector_services.h"
#include "effectors.h"
#include "engine/world.h"
#include "game_settings.h"
#include "movement.h"
#include "movement_internal.h"
#include "movers_internal.h"
#include "player_record.h"
#include "runtime/util.h"
#include "spawn.h"
#include "sprite_walk.h"
#include "tick_state.h"

namespace tolmar {

// The effector being moved (E) with its sector (S); its registers are read
// through the view of its kind (effector_registers.h).
struct Effector {
  int16_t index;
  SpriteRecord& sprite;
  ActorState& state;
  int16_t sector;
  Sector& sec;
};

inline bool sector_index_ok(int32_t s) { return s >= 0 && s < MAX_SECTORS; }
inline bool wall_index_ok(int32_t w) { return w >= 0 && w < MAX_WALLS; }

// The walls of a sector in order, cut to the wall table.
struct WallRange {
  int32_t first;
  int32_t end;
};
inline WallRange walls_of(const Sector& sec) {
  int32_t first = sec.first_wall < 0 ? 0 : sec.first_wall;
  int32_t end = sec.first_wall + (sec.wall_count < 0 ? 0 : sec.wall_count);
  return {first, end > MAX_WALLS ? MAX_WALLS : end};
}

inline int32_t sign_of(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
inline int32_t abs32(int32_t v) { return v < 0 ? -v : v; }

// The 2D distance estimate between two points, and between two sprites
// (one more, as the movers measure it).
inline int32_t distance_estimate(int32_t dx, int32_t dy) { return approx_distance_2d(dx, dy); }
inline int32_t sprite_distance(const SpriteRecord& a, const SpriteRecord& b) {
  return distance_estimate(b.x - a.x, b.y - a.y) + 1;
}

// The signed turn from angle a to angle b (0..2047) as the effectors take it.
inline int32_t turn_toward(int32_t a, int32_t b) {
  a &= 2047;
  int32_t d = b - a;
  if (d > -1024 && d < 1024) return d;
  if (b > 1024) d -= 2048;
  if (a > 1024) d += 2048;
  return d;
}

// One draw of the shared generator, 0..65535.
inline int32_t effector_draw() { return static_cast<int32_t>(draw_random() >> 16); }

inline int32_t connected_players() { return connection_list[0]; }

// The player's own sprite, or null.
inline SpriteRecord* player_sprite(const PlayerState& p) {
  return sprite_slot(p.sprite) ? &sprites[p.sprite] : nullptr;
}
inline bool player_sprite_in(const PlayerState& p, int16_t sector) {
  const SpriteRecord* s = player_sprite(p);
  return s && s->sector_index == sector;
}
// A player stands on the sector when he is in it with his feet down.
inline bool stands_on(const PlayerState& p, int16_t sector) {
  return p.current_sector == sector && p.feet_on_floor != 0;
}
// Carried motion: his last position moves along, so it is not walking.
inline void carry_player(PlayerState& p, int32_t dx, int32_t dy) {
  p.x += dx;
  p.y += dy;
  p.last_x += dx;
  p.last_y += dy;
}

// The sector sounds as the effector starts or stops.
void sound_cue(Effector& e);
// The effector leaves the level; the mover goes on with the next one.
void remove_effector(Effector& e);
// move_effector_walls, then the effector's sector list follows its point.
void effector_moves_walls(Effector& e);
// Whether a sprite of the picture stands in the sector.
bool picture_in_sector(int16_t sector, int16_t picture);
// The angle from the effector's point to a point.
int32_t angle_to(const SpriteRecord& from, int32_t x, int32_t y);

// Turning and sliding sectors.
void move_turning_sector(Effector& e);
void move_pivot(Effector& e);
void move_earthquake(Effector& e);
void move_swinging_door(Effector& e);
void move_sliding_door(Effector& e);
void move_spinning_ceiling(Effector& e);
void move_extending_bridge(Effector& e);

// Trains and the turret.
void move_turret(Effector& e);
void move_subway_engine(Effector& e);
void move_subway_car(Effector& e);
void move_shuttle(Effector& e);

// Lifts, elevators and heights.
void move_door_timer(Effector& e);
void move_blown_open(Effector& e);
void move_warp_elevator(Effector& e);
void move_stepping_lift(Effector& e);
void move_shot_down_ceiling(Effector& e);
void move_delayed_height(Effector& e);
void move_piston_follower(Effector& e);
void move_piston_ceiling(Effector& e);
void move_wave_floor(Effector& e);
void slope_wave_floors();
void move_two_height_floor(Effector& e);
void move_two_height_ceiling(Effector& e);
void move_bursting_ceiling(Effector& e);
// One piece of a blown-open ceiling, thrown around the effector's point.
void throw_ceiling_piece(Effector& e);

// Lights, conveyors and the rest.
void move_flicker_while_on(Effector& e);
void move_flicker_until_off(Effector& e);
void move_door_lights(Effector& e);
void move_fading_light(Effector& e);
void move_conveyor(Effector& e);
void move_escalator(Effector& e);
void move_demo_camera(Effector& e);
void move_lightning(Effector& e);
void move_debris_rain(Effector& e);
void move_shooter(Effector& e);
void move_breaking_glass(Effector& e);
void move_explosion_rain(Effector& e);

}  // namespace tolmar
