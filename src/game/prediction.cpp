#include "game/prediction.h"

#include <string>

#include "actors/game_settings.h"
#include "game/game_session.h"
#include "game/state_log.h"

namespace tolmar {

uint8_t sync_ring[MAX_PLAYERS][SYNC_RING_SIZE] = {};
int32_t sync_ring_head[MAX_PLAYERS] = {};
int32_t sync_ring_tail = 0;
uint8_t out_of_sync = 0;

namespace {

bool some_player_has_no_byte_at(int32_t position) {
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (sync_ring_head[p] <= position) return true;
  }
  return false;
}

}  // namespace

void predict_local_player() { predicted_tics += 1; }

void verify_prediction() {}

// The first player's byte against every other's, position by position, as
// far as every player has sent; a new difference goes into the state log.
void compare_sync_bytes() {
  if (connection_list[0] < 2) {
    out_of_sync = 0;
    return;
  }
  int32_t j = sync_ring_tail;
  if (some_player_has_no_byte_at(j)) return;
  uint8_t was = out_of_sync;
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
}

}  // namespace tolmar
