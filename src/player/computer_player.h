#pragma once
// Computer-controlled players: the record of every player the computer
// drives is built from what that player sees, and then goes through the same
// player tick as anyone's. Everything a computer player decides depends only
// on the world after the last tick and on its own generator, so two runs of
// the same game give the same ticks. Main thread only.
#include <cstdint>

#include "actors/input_record.h"
#include "actors/player_record.h"

namespace tolmar {

// Per computer player; 0 when the program starts and kept between levels.
extern int32_t bot_goal_player[MAX_PLAYERS];  // the target player
extern int32_t bot_goal_sprite[MAX_PLAYERS];  // the pick-up it heads for, -1 none
extern int32_t bot_stuck_count[MAX_PLAYERS];  // samples in a row whose trial move hit something
extern int32_t bot_goal_x[MAX_PLAYERS];       // the point it heads for
extern int32_t bot_goal_y[MAX_PLAYERS];
extern int32_t bot_goal_sector[MAX_PLAYERS];  // first sector of the path to the target, -1 none
extern int32_t bot_goal_wall[MAX_PLAYERS];    // own sector's wall leading there, -1 none

// The computer players' own generator: never the simulation's shared one,
// so a demo of their game (which carries only their records) plays back.
// Stepped only while the records of a tick are built.
extern uint32_t bot_random_state;
// 0..32767.
int32_t bot_random();

// The tick whose records are being built: the clock of the target recheck
// and of the sideways wobble.
extern int32_t bot_tick;

// Fills the player's input record of the next tick.
void bot_build_input(int16_t player, InputRecord& record);
// Builds the records of every chain player but the local one into the row
// of the tick about to run.
void build_computer_inputs(int32_t tick, InputRecord* row);

// What a pick-up of the picture is worth to the player now (0: nothing).
int32_t bot_item_value(int16_t player, int16_t picture);
// The distance the player keeps from the target by their two weapons; -1 for
// none (and for weapon numbers out of range).
int32_t bot_fight_distance(int32_t own_weapon, int32_t target_weapon);
// The sideways wobble of the player at a clock count (120 a second).
int32_t bot_wobble(int16_t player, int32_t clock);

}  // namespace tolmar
