#pragma once
// Moving scripted actors: the move that follows each actor's script, the
// steering toward a player, dodging, the searches for a free direction and
// for a point the actor can see, the floor and ceiling under an actor,
// gravity, the wake-up of dormant actors, and the movement with collision
// that every mover of the game uses. Main thread only, integer-exact.
#include <cstdint>

#include "engine/world.h"

namespace tolmar {

// Move flags: the low 16 bits of a scripted actor's hitag.
inline constexpr uint32_t MOVE_FACE_PLAYER = 1;
inline constexpr uint32_t MOVE_SPEED = 2;
inline constexpr uint32_t MOVE_HEIGHT = 4;
inline constexpr uint32_t MOVE_RANDOM_ANGLE = 8;
inline constexpr uint32_t MOVE_TURN_TO_PLAYER = 16;
inline constexpr uint32_t MOVE_SPIN = 32;
inline constexpr uint32_t MOVE_FACE_PREDICTED = 64;
inline constexpr uint32_t MOVE_FREE_ANGLE = 128;
inline constexpr uint32_t MOVE_JUMP = 256;
inline constexpr uint32_t MOVE_SEEK = 512;
inline constexpr uint32_t MOVE_FREE_ANGLE_OWNED = 1024;
inline constexpr uint32_t MOVE_DODGE = 4096;

// Status lists the movers give meaning to.
inline constexpr int16_t STATUS_ACTORS = 1;
inline constexpr int16_t STATUS_DORMANT = 2;
inline constexpr int16_t STATUS_PROJECTILES = 4;
inline constexpr int16_t STATUS_EFFECTS = 5;
inline constexpr int16_t STATUS_STANDING = 6;
inline constexpr int16_t STATUS_PLAYERS = 10;

// Clip results beside the engine's hit words.
inline constexpr int32_t CLIP_SECTOR = 0x4000;
inline constexpr int32_t MOVER_CLIP_MASK = 0x10001;
inline constexpr int32_t SHOT_CLIP_MASK = 0x1000040;

// The signed shortest turn from angle a to angle b, -1024..1023; a half
// turn gives -1024.
int32_t angle_difference(int32_t a, int32_t b);

// The nearest player of a sprite and the distance |dx| + |dy| +
// (|dz + 7168| >> 4) from that player's start-of-tick position: the local
// player with fewer than two players, else the nearest living player of the
// chain (player 0 at 0x7FFFFFFF when none lives).
int16_t find_nearest_player(int16_t sprite, int32_t* distance);
// The nearest other living player of the chain by |dx| + |dy| + (|dz| >> 4)
// from his start-of-tick position to the player's position now; the player
// himself at 0x7FFFFFFF when no other lives.
int16_t nearest_other_player(int16_t player, int32_t* distance);
// The first player of the chain whose sprite stands in the sector, or -1.
int16_t first_player_in_sector(int16_t sector);
// The 2D distance estimate between two points as the movers take it
// between sprites: one more than approx_distance_2d.
int32_t point_distance_estimate(int32_t ax, int32_t ay, int32_t bx, int32_t by);

// Moves interp_actor by its current move and move flags.
void apply_script_move();
void steer_actor(uint32_t flags);
bool dodge_projectiles(SpriteRecord& sprite);
int32_t find_free_angle(int16_t sprite, int32_t directions);
int32_t find_visible_point(int16_t actor, const SpriteRecord& target, int32_t* x, int32_t* y);
void get_floor_ceiling_under(int16_t sprite);
void actor_fall(int16_t sprite);
// The mover of the dormant actors, once per tick.
void wake_dormant_actors();

// Moves with collision: 0 for a free move, the engine's hit word (0x8000 +
// wall, 0xC000 + sprite) when blocked, 0x4000 + sector when the vertical
// move or the new sector was refused.
int32_t move_sprite_clipped(int16_t sprite, int32_t dx, int32_t dy, int32_t dz, uint32_t cliptype);
// Along the sprite's angle by its own velocities; true when nothing stopped it.
bool move_sprite_forward(int16_t sprite, uint32_t cliptype);

// The sector shade an enemy takes on: the ceiling's under a sky, else the floor's.
int8_t sector_light_shade(int16_t sector);

}  // namespace tolmar
