#pragma once
// The simulation's half of a new game and of a level's entry: what every
// machine must set alike before the first tick (the level's world, the
// players' flow, weapons and predicted copies, the tick counters, the input
// rows, the frags). The game's level set-up runs these steps between its
// screens, sounds and network waits; a headless run (the simulation driver,
// the benchmarks) runs them in the same order through enter_level_state.
// Main thread only.
#include <cstdint>
#include <string>

namespace tolmar {

// A new game's state: episode, level and skill in effect, the new-game
// message's timer, the return and secret levels cleared, player 0's
// starting weapons, and the chain of a game of several players on this one
// machine (a game of one: player 0 alone).
void start_game_state(uint8_t episode, uint8_t level, uint8_t skill);

// The level's map loaded and scanned and the players placed, with a
// "level" line in the state log; false, with the reason in `*message`, when
// the map cannot be loaded.
bool load_level_world(uint8_t entry_flags, std::string* message);
// The local player's flow at entry; true when the entry starts a demo's
// recording, which the game then opens.
bool set_level_entry_flow(uint8_t entry_flags);
// After the flow: players on hurting floors disarmed, the predicted copy
// loaded, the tick parity and draw reset, the return level set, the input
// rows emptied and the sprites' interpolation taken.
void reset_level_state();
// The last step, after the machines are ready: the local view in front, the
// frags cleared.
void finish_level_state();

// The named map as the user map of a new game (level 7 of episode 0), as
// the "-map" switch chooses it; a longer name is cut to the field.
void choose_user_map(const char* map);

// Every step above in order, for a run without screens, sounds or network:
// false, with the reason, when the map cannot be loaded.
bool enter_level_state(uint8_t entry_flags, std::string* message);

// Parts of the entry that are operations of their own: the local player's
// predicted copy loaded from his record; the input rows, their positions and
// the sync ring emptied; the frags cleared.
void reset_player_prediction();
void clear_input_rows();
void zero_frag_counts();

}  // namespace tolmar
