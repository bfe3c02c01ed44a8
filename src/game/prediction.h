#pragma once
// Local prediction and the sync check of a network game. The tick appends a
// sync byte to the local row of the sync ring every 8th tick. Until the
// prediction comes, a prediction tick only counts itself, the tick's check
// and the frame's comparison find nothing. Main thread only.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

inline constexpr int32_t SYNC_RING_SIZE = 256;
// Per player a ring of sync bytes, and where his next one goes.
extern uint8_t sync_ring[MAX_PLAYERS][SYNC_RING_SIZE];
extern int32_t sync_ring_head[MAX_PLAYERS];

// One prediction tick of the local player (predicted_tics + 1).
void predict_local_player();
// At the end of every tick.
void verify_prediction();
// Once per drawn frame, before it is finished.
void compare_sync_bytes();

}  // namespace tolmar
