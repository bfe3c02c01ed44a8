#pragma once
// The local player's controls made into his input record of a tick: the
// buttons from the game functions held, turning, looking and moving from the
// mouse, the gamepad and the keys, the move turned into world axes by his
// facing. Beside it the small operations the player and the actors share:
// the automatic aim, the hit-ray distance probes and the screen palette (the
// view shake is actors/player_screen.h). Main thread only.
#include <cstdint>

#include "actors/input_record.h"

namespace tolmar {

// The record being built, and the amounts of the sample that built it.
extern InputRecord local_input;
extern int32_t local_forward;
extern int32_t local_strafe;
extern int32_t local_turn;
extern int32_t local_look;
// Clock counts a turn key has been held; 0 while neither is.
extern int32_t turn_held_time;
// game_clock at the previous sample.
extern int32_t last_sample_clock;
// 1 once the player asked to quit a network game; his next records carry it.
extern uint8_t quit_request;

// Fills local_input from the controls for the local player.
void read_local_input(int16_t player);
// Clears the record and its amounts, as every level starts.
void reset_local_input();

// The sprite to aim at within +-half_angle of the shooter's angle, or -1.
int16_t find_aim_target(int16_t shooter, int32_t half_angle);
// The distance probes from the player's eye and from a sprite: aiming.h.
// From a sprite's head along its angle, with the sprite hit (or -1);
// 0x40000000 when an enemy's ray meets a wall it may not see through.
int32_t hitscan_distance_ahead(int16_t sprite, int16_t* hit_sprite);
// The player's screen palette by what he sees through: night vision, slime
// or water.
void choose_player_palette(int16_t player);

// Display-only randomness (a sound's choice, the weapon's jitter): never
// the simulation's generator.
uint32_t display_random();

// Puts the probes and the palette choice into the actors' slots.
void install_player_routines();

}  // namespace tolmar
