#include "game/prediction.h"

#include "game/game_session.h"

namespace tolmar {

uint8_t sync_ring[MAX_PLAYERS][SYNC_RING_SIZE] = {};
int32_t sync_ring_head[MAX_PLAYERS] = {};

void predict_local_player() { predicted_tics += 1; }

void verify_prediction() {}

void compare_sync_bytes() {}

}  // namespace tolmar
