/*
 * Defines the session state with its start values and decides, from player count and demo state,
 * whether menus hold the game still.
 */
#include "game/game_session.h"

#include "actors/game_settings.h"

namespace tolmar {

int32_t lockstep_clock = 0;
int32_t tics_run = 0;
int32_t predicted_tics = 0;
int32_t jitter_allowance = 0;
uint8_t tics_per_packet = 1;
uint8_t net_topology = NET_TOPOLOGY_UNSET;
uint8_t input_enabled = 0;
uint8_t quick_exit = 0;

bool stands_still_for_menus() {
  return game_settings.player_count < 2 && game_settings.demo_state != DEMO_PLAYING;
}

}  // namespace tolmar
