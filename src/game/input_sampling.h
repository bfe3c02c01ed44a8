#pragma once
// The input sampler that the engine runs from its long loops, its tile reads
// and every frame end: every 4 clock counts it samples the local controls
// into the input ring and sends the record to the other players of a
// network game (in the peer mode to each of them, in the relay mode through
// the first player, who sends every player's records on). With a packet rate
// of 2 or 4 a record goes out once per period, averaged over it. It also
// keeps the ticks of the machines together: the first player reports how
// far behind each player is, and the others slow or hurry their clocks.
// Main thread only.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

// game_clock at the last sample; the next is due 4 counts later.
extern int32_t last_tic_clock;
// Per player, still sending; all set at every level start.
extern uint8_t player_present[MAX_PLAYERS];
// The local samples of the current packet period: turn, buttons (or-ed),
// move_x, look, move_y.
inline constexpr int32_t INPUT_SUM_COUNT = 5;
extern int32_t input_sums[INPUT_SUM_COUNT];
// Relay mode: ticks the first player relayed (on the first player) or
// received relayed (elsewhere).
extern int32_t relayed_tics;
// Per player the smallest, and over all players the largest, of the local
// ring end minus that player's since the last 32-tick boundary.
extern int32_t lag_min[MAX_PLAYERS];
extern int32_t lag_max;
// The timing byte the first player last sent for this machine.
extern int32_t reported_lag;
// How many of the local sync bytes were sent.
extern int32_t sync_sent;

// Watches for the quick exit first; returns at once while no sample is due
// or sampling is off (input_enabled clear).
void sample_and_send_input();

// The sums, the relay's count, the lags and the sync position back to a
// level's start; the local record cleared.
void reset_input_exchange();

// Appends the unsent local sync bytes to a message of `length` bytes in
// `buffer` (room for `capacity`); returns the new length.
int32_t append_unsent_sync_bytes(uint8_t* buffer, int32_t length, int32_t capacity);

// Test switch TOLMAR_RANDOM_INPUT=seed: the local records come from a
// generator of the sampler's own with that seed (mixed with the local
// player's number) instead of the controls. Read once; none when unset.
bool random_input_switch_on();

}  // namespace tolmar
