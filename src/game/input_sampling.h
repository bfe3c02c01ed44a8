#pragma once
// The input sampler that the engine runs from its long loops, its tile reads
// and every frame end: every 4 clock counts one record per player goes into
// the input ring, so the game's ticks run at 30 a second. Until the local
// input and the network exchange come, the local record is empty and every
// other player of the chain gets his next row as it stands. Main thread
// only.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

// game_clock at the last sample; the next is due 4 counts later.
extern int32_t last_tic_clock;
// Per player, still sending; all set at every level start.
extern uint8_t player_present[MAX_PLAYERS];

// Watches for the quick exit first; returns at once while no sample is due
// or sampling is off (input_enabled clear).
void sample_and_send_input();

}  // namespace tolmar
