#pragma once
// A new game and the entry into each of its levels: the map loaded and
// scanned, the players placed, the level's tiles and sounds loaded while a
// front screen shows, the level's song, and the input ring, prediction,
// clocks and frag tables reset, so that every machine of a network game
// starts the level from the same state and waits for the others before the
// first tick. Main thread only.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

// Entry flags of begin_level, in the bit values of the flow byte.
inline constexpr uint8_t ENTRY_DEMO_PLAYBACK = 2;

// The one-byte message a machine sends when it has entered the level.
inline constexpr uint8_t READY_MESSAGE_TYPE = 250;

// Per player, the ready messages counted; never reset between levels.
extern uint8_t ready_count[MAX_PLAYERS];
// The count a player's ready messages must have reached before his input
// messages fill rows: the count of the ready message that follows the last
// emptying of the ring for a level or a load (0 before any).
extern uint8_t input_ready_mark;

// Prepares a new game: episode, level and skill (0..4) in effect, player
// 0's starting weapons, the player chain of a game on one machine; the
// totals of a match just ended, and the opening of the fourth episode.
void start_new_game(uint8_t episode, uint8_t level, uint8_t skill);
// Enters the level of `level` and `episode` (or the user map) with the
// entry flags: FLOW_IN_GAME a new game, FLOW_LEVEL_DONE the next level,
// FLOW_RESTART the same level again, ENTRY_DEMO_PLAYBACK for a demo. Ends
// the game with "Map %s not found!" when the map cannot be loaded.
void begin_level(uint8_t entry_flags);
// Waits until every player of a network game is ready (each machine's count
// of ready messages has caught up with this one's); at once alone.
void wait_until_all_ready();
// The same wait with a note in the ready message (a load's outcome), which
// every machine reads back with ready_note_of after the wait.
inline constexpr uint8_t READY_NOTE_NONE = 0;
inline constexpr uint8_t READY_NOTE_LOADED = 1;
inline constexpr uint8_t READY_NOTE_LOAD_FAILED = 2;
void wait_until_all_ready_noting(uint8_t note);
// A ready message arrived from the player (with its note when it had one).
void count_ready_message(int16_t player, const uint8_t* message, int32_t length);
// The note the player sent with his latest ready message, when that was
// the one of the wait this machine is in or has just finished; else none.
uint8_t ready_note_of(int16_t player);
// "ENTERING" and the level's title (the user map's name) over the loading
// picture, faded in from black; "LOADING..." for a demo.
void show_level_front_screen();
// The screen cleared, the base palette at the configured brightness, the
// loading picture and the text under its middle, presented.
void show_loading_screen(const char* text);

// Parts of the entry that are operations of their own: the local player's
// predicted copy loaded from his record; the input ring, its positions and
// the sync ring emptied; the frags cleared; the clocks back to 0 with input
// sampling on.
void reset_player_prediction();
void clear_input_ring();
// After the ring was emptied for a level or a load, and before the wait
// that follows: the other machines' input counts again from each one's next
// ready message on. What they sent before it was meant for the rows just
// emptied, and must not fill the new ones.
void take_input_from_next_ready();
// Whether the player's input messages fill rows: his ready message after
// the last emptying has come.
bool input_of_this_ring(int16_t player);
void zero_frag_counts();
void reset_level_timers();

}  // namespace tolmar
