#pragma once
// The lockstep harness: a hash over everything the simulation keeps, and the
// state log that writes it after every tick. Two runs, two builds or two
// machines that ran the same ticks on the same inputs write the same log;
// the first line that differs shows where they parted.
//
// TOLMAR_STATELOG=FILE writes one line per tick, "TICK HASH" (the tick number
// in decimal, the hash in 16 lower-case hexadecimal digits), and event lines
// that begin with "#" (level entries, out-of-sync reports, kills, the players'
// health when it changes and on a level's first tick), flushed line by line.
// TOLMAR_TICK_LIMIT=N ends the game with the ordinary quit after tick N, so
// that runs of the same key script end on the same tick.
// TOLMAR_FORCE_DIFFERENCE=N changes this machine's random state after tick
// N, so that a test can see a difference between machines reported.
// TOLMAR_TEST_EXIT=T0,T1,.. makes the sector under the first player of the
// chain a level-end place after tick Tk of level k (the level number in the
// episode), so that every machine of a game ends that level where it would
// through the map's own exit, on the same tick. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

namespace tolmar {

// The simulated state: the random state and the tick's shared values and
// counters, the player chain and the tick's inputs, the sectors and walls in
// use, the sprite lists, every sprite in use with its actor record, the
// effectors' wall offsets, and the player records without the bytes that
// mean nothing to another run or machine (the screen palette, the flow
// byte, the quote on screen, the scream's voice, and what the machine's own
// keys and statistics write into its own player's record).
uint64_t simulation_state_hash();
// The sectors and walls alone: what moving sectors change.
uint64_t world_hash();

// Opens the log when TOLMAR_STATELOG names a file (once; later calls do
// nothing) and reads TOLMAR_TICK_LIMIT.
void open_state_log();
// The line of the tick just run.
void log_tick_state();
// "# " and the text.
void log_state_event(const std::string& text);
// The tick after which the game ends, none without the switch.
std::optional<int32_t> tick_limit();
// After each tick: the forced difference when its tick has come.
void apply_forced_difference();
// After each tick: the test exit when its tick of this level has come.
void apply_test_exit();
// Reads TOLMAR_TEST_EXIT again (open_state_log reads it first); a list
// with anything but ticks in it sets no exit.
void read_test_exit_switch();

}  // namespace tolmar
