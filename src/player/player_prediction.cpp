/*
 * Advances a private copy of the player's movement ahead of the real ticks. The copy is written
 * into the real player record, run_predicted_movement works on that record, and the result is read
 * back before the record and the world around it are restored. The resulting position, pitch and
 * yaw go into ring buffers, which prediction_matches compares with the real record. One of the two
 * loading functions has to seed the copy first, because a prediction tick starts from where the
 * one before it ended.
 */
#include "player/player_prediction.h"

#include "actors/actors.h"
#include "actors/player_record.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/world.h"
#include "player/player_internal.h"
#include "player/player_movement.h"

namespace tolmar {

PredictedState predicted_state = {};
int32_t predicted_x_history[PREDICTION_HISTORY] = {};
int32_t predicted_y_history[PREDICTION_HISTORY] = {};
int32_t predicted_z_history[PREDICTION_HISTORY] = {};
int32_t predicted_pitch_history[PREDICTION_HISTORY] = {};
int16_t predicted_yaw_history[PREDICTION_HISTORY] = {};

namespace {

// The player's own sprite must not block his predicted move: it stands
// where the last real tick left him.
constexpr uint16_t BLOCKING_BITS = 0x0101;

// The mask acts as a modulo because the history size, 256, is a power of two: tick 260 lands in
// slot 4 and overwrites what tick 4 left there.
int32_t history_slot(int32_t tick) { return tick & (PREDICTION_HISTORY - 1); }

// The fields both ways: the copy from the record and the record from the copy.
void take_from_record(PredictedState& s, const PlayerState& p) {
  // The velocities are not taken here; the callers set them, to 0 or from the record.
  s.prev_x = p.prev_x;
  s.prev_y = p.prev_y;
  s.x = p.x;
  s.y = p.y;
  s.prev_z = p.prev_z;
  s.z = p.z;
  s.prev_yaw = p.prev_yaw;
  s.yaw = p.yaw;
  s.prev_pitch = static_cast<int16_t>(p.prev_pitch);
  s.pitch = static_cast<int16_t>(p.pitch);
  s.prev_slope_pitch = static_cast<int16_t>(p.prev_slope_pitch);
  s.slope_pitch = p.slope_pitch;
  s.sector = p.current_sector;
  s.jump_count = p.jump_count;
  s.jump_held = p.jump_held;
  s.feet_on_floor = p.feet_on_floor;
  s.hard_landing = p.hard_landing;
  s.recenter_count = p.recenter_count;
}

// Unlike take_from_record this carries the velocities too. Fields the copy lacks keep their values
// from the last real tick.
void put_into_record(PlayerState& p, const PredictedState& s) {
  p.prev_x = s.prev_x;
  p.prev_y = s.prev_y;
  p.x = s.x;
  p.y = s.y;
  p.prev_z = s.prev_z;
  p.z = s.z;
  p.vel_x = s.vel_x;
  p.vel_y = s.vel_y;
  p.vel_z = s.vel_z;
  p.prev_yaw = s.prev_yaw;
  p.yaw = s.yaw;
  p.prev_pitch = s.prev_pitch;
  p.pitch = s.pitch;
  p.prev_slope_pitch = s.prev_slope_pitch;
  p.slope_pitch = s.slope_pitch;
  p.current_sector = s.sector;
  p.jump_count = s.jump_count;
  p.jump_held = s.jump_held;
  p.feet_on_floor = s.feet_on_floor;
  p.hard_landing = s.hard_landing;
  p.recenter_count = s.recenter_count;
}

// What the movement code may touch besides the record, put back after a
// prediction tick as it was.
struct WorldAround {
  // The whole record is kept, since the movement also changes fields the copy lacks, such as
  // look_offset and view_roll.
  PlayerState record;
  InputRecord input;
  SpriteRecord sprite;
  ActorState actor;
  uint32_t random;
  uint16_t tick_random;
};

}  // namespace

void load_predicted_state(int16_t player) {
  if (!valid_player(player)) return;
  take_from_record(predicted_state, players[player]);
  predicted_state.vel_x = predicted_state.vel_y = predicted_state.vel_z = 0;
}

void copy_real_into_prediction(int16_t player) {
  if (!valid_player(player)) return;
  const PlayerState& p = players[player];
  take_from_record(predicted_state, p);
  predicted_state.vel_x = p.vel_x;
  predicted_state.vel_y = p.vel_y;
  predicted_state.vel_z = p.vel_z;
}

// The record lends itself to the copy for one tick of the real movement
// code, and everything it may have touched goes back afterwards.
void predict_player_movement(int16_t player, const InputRecord& input, int32_t tick) {
  if (!valid_player(player) || sector_count <= 0) return;
  PlayerState& p = players[player];
  // Without a sprite the copy stays where it is, yet its place is still written into the history.
  if (sprite_in_use(p.sprite)) {
    const WorldAround kept = {p, current_inputs[player], sprites[p.sprite], actor_states[p.sprite], random_state,
                              tic_random};
    put_into_record(p, predicted_state);
    current_inputs[player] = input;
    sprites[p.sprite].cstat = static_cast<uint16_t>(sprites[p.sprite].cstat & ~BLOCKING_BITS);
    // The flag must be down again before a real tick, which would otherwise skip begin_death.
    predicting_movement = true;
    run_predicted_movement(player);
    predicting_movement = false;
    PredictedState moved = predicted_state;
    take_from_record(moved, p);
    moved.vel_x = p.vel_x;
    moved.vel_y = p.vel_y;
    moved.vel_z = p.vel_z;
    predicted_state = moved;
    // The record goes back first, so that p.sprite below is the index the sprite and actor were
    // saved under.
    p = kept.record;
    current_inputs[player] = kept.input;
    sprites[p.sprite] = kept.sprite;
    actor_states[p.sprite] = kept.actor;
    random_state = kept.random;
    tic_random = kept.tick_random;
  }
  const int32_t i = history_slot(tick);
  predicted_x_history[i] = predicted_state.x;
  predicted_y_history[i] = predicted_state.y;
  predicted_z_history[i] = predicted_state.z;
  predicted_pitch_history[i] = predicted_state.pitch;
  predicted_yaw_history[i] = predicted_state.yaw;
}

// An invalid player counts as a match. A wrong velocity or sector is not compared.
bool prediction_matches(int16_t player, int32_t tick) {
  if (!valid_player(player)) return true;
  const PlayerState& p = players[player];
  const int32_t i = history_slot(tick);
  return p.x == predicted_x_history[i] && p.y == predicted_y_history[i] && p.z == predicted_z_history[i] &&
         p.pitch == predicted_pitch_history[i] && p.yaw == predicted_yaw_history[i];
}

}  // namespace tolmar
