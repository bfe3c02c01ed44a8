#pragma once
// The simulation driver's level and tick: a map with player 0 standing at
// its start, the scripted sprites of the map awake, and a tick that runs the
// movers built so far in the game tick's order. The per-tick hash covers
// everything the simulation keeps, so two runs that differ anywhere differ
// in their hashes.
#include <cstdint>

namespace simulate {

// Loads the map, places player 0 and wakes the map's scripted sprites;
// random_state starts at 17 as every level does. False when the map cannot
// be loaded.
bool load_stage(const char* map_name);

// One game tick of the movers that exist: the tick's random draw, the
// dormant actors, the active actors and the standing objects.
void run_tick();

// FNV-1a over the random state, every sprite in use with its actor record,
// and the player records (without the bytes that mean nothing to another
// run).
uint64_t state_hash();

}  // namespace simulate
