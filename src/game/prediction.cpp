/*
 * Runs the local player's movement ahead of the finished ticks and checks that the machines still
 * compute the same game. predict_local_player steps the copy and moves predicted_tics on;
 * verify_prediction has to follow a finished tick, because it tests tick tics_run - 1 and on a
 * mismatch sets predicted_tics back to tics_run. compare_sync_bytes works separately on the sync
 * ring, whose shared tail is a running position masked down to a slot on access.
 */
#include "game/prediction.h"

#include <string>

#include "actors/game_settings.h"
#include "actors/input_record.h"
#include "engine/engine_text.h"
#include "game/game_session.h"
#include "game/state_log.h"
#include "player/player_prediction.h"
#include "view/screen_calls.h"

namespace tolmar {

uint8_t sync_ring[MAX_PLAYERS][SYNC_RING_SIZE] = {};
int32_t sync_ring_head[MAX_PLAYERS] = {};
int32_t sync_ring_tail = 0;
uint8_t out_of_sync = 0;
int32_t prediction_replays = 0;

namespace {

constexpr int32_t WARNING_X = 4;
constexpr int32_t WARNING_Y = 130;
constexpr int32_t WARNING_LINE = 8;
constexpr int32_t WARNING_COLOUR = 31;

bool one_machine() { return connection_list[0] < 2; }

void show_sync_warning() {
  if (!out_of_sync) return;
  const ScreenCalls& draw = screen_calls();
  draw.draw_engine_text(WARNING_X, WARNING_Y, WARNING_COLOUR, -1, "Out Of Sync - Please restart game",
                        EngineFont::eight_by_eight);
  draw.draw_engine_text(WARNING_X, WARNING_Y + WARNING_LINE, WARNING_COLOUR, -1, "RUN TLMRHELP.EXE for information.",
                        EngineFont::eight_by_eight);
}

// A head is the next free position, so head 5 means bytes 0 to 4 have arrived and position 5 is
// still missing.
bool some_player_has_no_byte_at(int32_t position) {
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (sync_ring_head[p] <= position) return true;
  }
  return false;
}

}  // namespace

void predict_local_player() {
  if (valid_player(local_player)) {
    predict_player_movement(local_player, input_ring[input_ring_row(predicted_tics)][local_player], predicted_tics);
  }
  predicted_tics += 1;
}

// A tick the copy got wrong starts it again from the real player, caught up
// at once to the end of the local input.
void verify_prediction() {
  if (one_machine() || !valid_player(local_player) || prediction_matches(local_player, tics_run - 1)) return;
  copy_real_into_prediction(local_player);
  prediction_replays += 1;
  // With tics_run 100 and local input up to 104, ticks 100 to 103 are predicted again and
  // predicted_tics ends at 104.
  predicted_tics = tics_run;
  while (predicted_tics < input_ring_end[local_player]) predict_local_player();
}

void carry_predicted_player(int32_t step, int32_t new_z) {
  predicted_state.z += step;
  predicted_state.vel_z = 0;
  // The same tick number that verify_prediction hands to prediction_matches.
  predicted_z_history[(tics_run - 1) & (PREDICTION_HISTORY - 1)] = new_z;
}

// The first player's byte against every other's, position by position, as
// far as every player has sent; a new difference goes into the state log.
void compare_sync_bytes() {
  if (one_machine()) {
    out_of_sync = 0;
    return;
  }
  int32_t j = sync_ring_tail;
  if (some_player_has_no_byte_at(j)) {
    show_sync_warning();
    return;
  }
  uint8_t was = out_of_sync;
  // Cleared before each batch of new positions, so a batch in which the bytes agree again takes
  // the warning away; `was` limits the log to the change from in sync to out of sync.
  out_of_sync = 0;
  int32_t first_difference = -1;
  for (; !some_player_has_no_byte_at(j); ++j) {
    uint8_t reference = sync_ring[first_player][j & (SYNC_RING_SIZE - 1)];
    for (int16_t p = next_player_in_chain(first_player); valid_player(p); p = next_player_in_chain(p)) {
      if (sync_ring[p][j & (SYNC_RING_SIZE - 1)] == reference) continue;
      out_of_sync = 1;
      if (first_difference < 0) first_difference = j;
    }
  }
  sync_ring_tail = j;
  if (out_of_sync && !was) log_state_event("out of sync at sync byte " + std::to_string(first_difference));
  show_sync_warning();
}

}  // namespace tolmar
