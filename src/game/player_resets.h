#pragma once
// Every level starts each player from a known record on a start spot: the
// weapon and inventory resets, the reset of the players' and the game's
// level values before the map is scanned, the per-level reset of a player's
// counters, the player sprites made from the map's start sprites, and the
// spot a respawning player takes. Main thread only.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

// The next colour a player sprite without one gets: 9..16, then 9 again.
inline constexpr int16_t FIRST_PLAYER_COLOR = 9;
inline constexpr int16_t LAST_PLAYER_COLOR = 16;
extern int16_t next_player_color;

// The kick, the pistol with 48 rounds and the remote; nothing else.
void reset_player_weapons(int16_t player);
// No item charged or in use, the armour the script starts with.
void reset_player_inventory(int16_t player);
// Before the level's map is scanned: the corpse queue, the player's level
// counters, the tables of the level's objects, the random state 17 that
// every machine starts the level from, and the weapons of a new game (kept
// into the next level of a game on one machine or of a cooperative one).
void reset_pre_level_state(int16_t player, uint8_t entry_flags);
// The player's counters, timers and view values of a fresh level.
void clear_player_level_stats(int16_t player);
// The screen palette for the player's sector: night vision or a slime
// ceiling, under water, else the base palette.
const uint8_t* level_screen_palette(const PlayerState& player);
// The player sprite at the map's start point, then a sprite for each player
// of the chain from the status list of player starts (those left over are
// removed); every start becomes a start spot. Ends the game with "\nToo many
// player sprites (max 16.)" when the map holds more than 16.
void place_player_sprites(uint8_t entry_flags);
// Moves the player to a start spot: in a match a random one of the farther
// half from the other living players, else the player's own spot.
void choose_spawn_spot(int16_t player);

// Puts the resets and the spawn spot into the actors' service slots.
void install_player_resets();

}  // namespace tolmar
