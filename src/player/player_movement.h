#pragma once
// The movement steps of a living player's tick: walking speed and bob,
// swimming, the jetpack, gravity, jumping, crouching and landing, turning,
// damage from floors, friction, the clipped move with the crusher and stuck
// tests, and the view pitch. Exact integers; the only random source is the
// simulation's generator. Main thread only.
#include <cstdint>

namespace tolmar {

// What the player tick found out before the movement runs.
struct PlayerTickView {
  uint32_t buttons;         // the tick's buttons, none while the input is locked
  int32_t floor;            // probed floor height around the eye
  int32_t ceiling;          // probed ceiling height
  int32_t floor_distance;   // |floor_z - z|
  int32_t sector_kind;      // the sector's lotag; 0 on a floor sprite or high over shallow water
};

// The steps skipped while a crane holds the player.
void move_player_by_input(int16_t player, PlayerTickView& view);
// The clipped move, the sprite following, the crusher and the stuck tests;
// false when the player was killed there and his tick ends.
bool move_player_horizontally(int16_t player, PlayerTickView& view);
// Looking and aiming up and down, the pitch's return to level.
void update_player_pitch(int16_t player, const PlayerTickView& view);

// Set while the prediction runs these steps on its copy of the player's
// movement: they then change nothing but the player's record (no sounds,
// damage, spawns, sprite moves or draws of the generator), and looking up
// or down takes the aiming step.
extern bool predicting_movement;
// The movement steps of a tick alone, from the probe of floor and ceiling
// to the pitch, for the prediction (which sets predicting_movement).
void run_predicted_movement(int16_t player);

// Sector kinds the movement knows.
inline constexpr int32_t SHALLOW_WATER = 1;
inline constexpr int32_t UNDER_WATER = 2;

}  // namespace tolmar
