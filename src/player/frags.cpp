/*
 * Defines the kill table, zeroed at start, and the unset winner.
 */
#include "player/frags.h"

namespace tolmar {

int16_t frag_table[MAX_PLAYERS][MAX_PLAYERS] = {};
int16_t frag_limit_winner = -1;

}  // namespace tolmar
