#pragma once
// The local player's movement run ahead of the game's ticks in a network
// game, on a copy of its own, so that his view answers his controls before
// every machine's input for the tick has come. The copy goes through the
// very movement code of the player tick, with the world, the sounds and the
// simulation's generator left as they were, so the two agree whenever
// nothing but the player's own input moved him. Main thread only.
#include <cstdint>

#include "actors/input_record.h"

namespace tolmar {

// The predicted copy of the movement fields of the player's record.
struct PredictedState {
  int32_t prev_x, prev_y, x, y;
  int32_t prev_z, z;  // z: the predicted eye height
  int32_t vel_x, vel_y, vel_z;
  int16_t prev_yaw, yaw;
  int16_t prev_pitch, pitch;
  int16_t prev_slope_pitch, slope_pitch;
  int16_t sector;
  int16_t jump_count;
  uint8_t jump_held, feet_on_floor, hard_landing, recenter_count;
};

inline constexpr int32_t PREDICTION_HISTORY = 256;

extern PredictedState predicted_state;
// Where each prediction tick left the player, by tick mod 256.
extern int32_t predicted_x_history[PREDICTION_HISTORY];
extern int32_t predicted_y_history[PREDICTION_HISTORY];
extern int32_t predicted_z_history[PREDICTION_HISTORY];
extern int32_t predicted_pitch_history[PREDICTION_HISTORY];
extern int16_t predicted_yaw_history[PREDICTION_HISTORY];

// The copy taken from the player's record as a level or a saved game
// starts: velocities 0.
void load_predicted_state(int16_t player);
// The copy taken from the player's record with his velocities, after a
// tick that the prediction got wrong.
void copy_real_into_prediction(int16_t player);
// One tick of the copy's movement on the given input record, written into
// the history at `tick` mod 256. Changes nothing but the copy and the history.
void predict_player_movement(int16_t player, const InputRecord& input, int32_t tick);
// Whether the record stands where the history says the tick left him.
bool prediction_matches(int16_t player, int32_t tick);

}  // namespace tolmar
