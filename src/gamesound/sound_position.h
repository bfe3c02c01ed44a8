#pragma once
// Where a sound is heard from and how far away it is: the listener, the
// distance estimate with its ambient scaling, offset and occlusion, the pan
// angle and the pan distance the mixer's gain rule takes. This folder's own.
#include <cstdint>

namespace tolmar {

struct SoundListener {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int16_t sector = -1;
  int32_t angle = 0;
};

// Explosions are heard farther, never stopped for distance, and deeper under water.
inline constexpr int32_t EXPLOSION_DISTANCE_CAP = 6144;
// Nearer than this every sound has the same level (pan distance 105).
inline constexpr int32_t NEAREST_PAN_DISTANCE = 6720;
inline constexpr int32_t PAN_DISTANCE_UNIT = 64;

bool is_sprite_slot(int32_t sprite);
bool is_ambient_sprite(int16_t sprite);
// The viewed player's own sprite: its sounds are centred.
bool is_viewed_players_sprite(int16_t sprite);
bool is_explosion_sound(int32_t sound);
// The viewed player stands in a sector of lotag 2.
bool listener_under_water();

// The viewed player at the start of the tick, looking along yaw + look_offset.
SoundListener viewed_player_listener();
// The active camera sprite when a camera view is on, else the viewed player.
SoundListener update_listener();

// D from the listener to the point, for the sound owned by the sprite: the
// estimate, the ambient scaling, the sound's offset and the occlusion.
int32_t sound_distance(const SoundListener& listener, int32_t x, int32_t y, int32_t z, int16_t sprite,
                       int32_t sound);
// The last two steps alone: the sound's offset added to d, then the
// occlusion test from the listener to the sprite.
int32_t offset_and_occlude(const SoundListener& listener, int32_t d, int16_t sprite, int32_t sound);
// 0..31: where the point lies around the listener, in 1/32 turns.
int32_t pan_angle_step(const SoundListener& listener, int32_t x, int32_t y);
// What the mixer takes as distance: D / 64, at least 105; always 105 for a
// sound heard everywhere.
int32_t pan_distance(int32_t d, int32_t sound);

}  // namespace tolmar
