#include "game/input_sampling.h"

#include "actors/game_settings.h"
#include "actors/input_record.h"
#include "engine/game_clock.h"
#include "game/game_clock_task.h"
#include "game/game_exit.h"
#include "game/game_session.h"
#include "game/messages.h"

namespace tolmar {

int32_t last_tic_clock = 0;
uint8_t player_present[MAX_PLAYERS] = {};

void sample_and_send_input() {
  check_quick_exit();
  if (game_clock.load(std::memory_order_relaxed) < last_tic_clock + CLOCKS_PER_TIC || !input_enabled) return;
  // One sample per call: a late clock is caught up over the calls that follow.
  last_tic_clock += CLOCKS_PER_TIC;
  receive_game_packets();
  if (!valid_player(local_player)) return;
  int32_t n = input_ring_end[local_player];
  input_ring[input_ring_row(n)][local_player] = InputRecord{};
  input_ring_end[local_player] = n + 1;
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p)) {
    if (p != local_player) input_ring_end[p] += 1;
  }
}

}  // namespace tolmar
