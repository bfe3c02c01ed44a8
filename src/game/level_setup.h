#pragma once
// A new game and the entry into each of its levels. Until the level set-up
// comes whole, an entry loads the level's map through level_entry.h and
// starts its simulation from the same state on every machine (clocks,
// ticks, input ring, frags); there is no front screen, precaching, level
// song or palette choice yet. Main thread only.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

// Entry flags of begin_level, in the bit values of the flow byte.
inline constexpr uint8_t ENTRY_DEMO_PLAYBACK = 2;

// Per player, the ready messages counted; never reset between levels.
extern uint8_t ready_count[MAX_PLAYERS];

// Prepares a new game: episode, level and skill (0..4) in effect, player
// 0's starting weapons, the player chain of a game on one machine.
void start_new_game(uint8_t episode, uint8_t level, uint8_t skill);
// Enters the level of `level` and `episode` (or the user map) with the
// entry flags: FLOW_IN_GAME a new game, FLOW_LEVEL_DONE the next level,
// FLOW_RESTART the same level again, ENTRY_DEMO_PLAYBACK for a demo. Ends
// the game with "Map %s not found!" when the map cannot be loaded.
void begin_level(uint8_t entry_flags);
// Waits until every player of a network game is ready (each machine's count
// of ready messages has caught up with this one's); at once alone.
void wait_until_all_ready();

// Parts of the entry that are operations of their own: the input ring, its
// positions and the sync ring emptied; the frags cleared; the clocks back to
// 0 with input sampling on.
void clear_input_ring();
void zero_frag_counts();
void reset_level_timers();

}  // namespace tolmar
