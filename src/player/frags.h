#pragma once
// The score of a multiplayer game: who killed whom, and the player who
// reached the score limit. The player code counts the kills, the game tick
// finds the winner, the totals screens show both; every level start clears
// them. Main thread only.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

// Kills by the row's player of the column's player.
extern int16_t frag_table[MAX_PLAYERS][MAX_PLAYERS];
// The player who reached the score limit, -1 for none.
extern int16_t frag_limit_winner;

}  // namespace tolmar
