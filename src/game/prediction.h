#pragma once
// Local prediction and the sync check of a network game. The tick appends a
// sync byte to the local row of the sync ring every 8th tick; the input
// messages carry each machine's bytes to the others. Until the prediction
// comes, a prediction tick only counts itself and the tick's check finds
// nothing; the frame's comparison of the sync bytes reports a difference in
// the state log. Main thread only.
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

// One prediction tick of the local player (predicted_tics + 1).
void predict_local_player();
// At the end of every tick.
void verify_prediction();
// Once per drawn frame, before it is finished.
void compare_sync_bytes();

}  // namespace tolmar
