#pragma once
// Local prediction and the sync check of a network game. The frame runs the
// local player's movement ahead on a copy of its own (player_prediction.h)
// as far as his own input goes; after each real tick the copy is checked
// against the real player and, when they differ, started again from him and
// run up to the input's end once more. The tick appends a sync byte to the
// local row of the sync ring every 8th tick; the input messages carry each
// machine's bytes to the others, and each frame compares them and shows a
// warning while they differ. Main thread only.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

inline constexpr int32_t SYNC_RING_SIZE = 256;
// Per player a ring of sync bytes, and where his next one goes.
extern uint8_t sync_ring[MAX_PLAYERS][SYNC_RING_SIZE];
extern int32_t sync_ring_head[MAX_PLAYERS];
// Positions compared so far, shared by all players.
extern int32_t sync_ring_tail;
// The last comparison found a difference.
extern uint8_t out_of_sync;
// How often the prediction was started again from the real player (for
// the tests and the diagnostics; no machine's state depends on it).
extern int32_t prediction_replays;

// One prediction tick of the local player on his record of ring row
// predicted_tics (predicted_tics + 1).
void predict_local_player();
// At the end of every tick.
void verify_prediction();
// Once per drawn frame, before it is finished.
void compare_sync_bytes();
// The sector animations carried the local player by `step` to eye height
// `new_z`: the copy follows, and the tick's history entry is the new height.
void carry_predicted_player(int32_t step, int32_t new_z);

}  // namespace tolmar
