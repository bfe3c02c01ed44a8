#pragma once
// The simulation driver's level and tick: a map with player 0 standing at
// its start and its sprites set up as a level's are, and a tick that runs
// the movers built so far in the game tick's order. The per-tick hash covers
// everything the simulation keeps, so two runs that differ anywhere differ
// in their hashes.
#include <cstdint>

namespace simulate {

// Loads the map, sets up its sprites by their pictures (the scripted ones
// awake or, for enemies, asleep until player 0 comes near, the sector
// effectors by their kinds, train cars last) and places player 0;
// random_state starts at 17 as every level does. False when the map cannot
// be loaded.
bool load_stage(const char* map_name);

// One game tick of the movers that exist: the screen shake's countdown, the
// tick's random draw, the dormant actors, the active actors, the sector
// effectors and the standing objects.
void run_tick();

// FNV-1a over the random state and the tick's shared values, the sectors and
// walls, every sprite in use with its actor record, and the player records
// (without the bytes that mean nothing to another run).
uint64_t state_hash();

// FNV-1a over the sectors and walls alone: what the moving sectors change.
uint64_t world_hash();

}  // namespace simulate
