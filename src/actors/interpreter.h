#pragma once
// The script interpreter: runs an actor's compiled code once per tick, then
// its move and the rules that delete actors or send idle ones to sleep.
// Main thread only.
#include <cstdint>

#include "actors/gamedef.h"
#include "engine/world.h"

namespace tolmar {

// What stopped the running actor's code.
inline constexpr uint8_t INTERP_RUN = 0;
inline constexpr uint8_t INTERP_DELETE = 1;
inline constexpr uint8_t INTERP_STOP_TICK = 2;

// States and conditions nest by recursion; a state that calls itself without
// end is stopped at this depth for the tick.
inline constexpr int32_t MAX_SCRIPT_DEPTH = 256;

// Set by run_actor_script for the running actor.
extern int16_t interp_actor;
extern int16_t interp_player;
extern int32_t interp_player_dist;
extern SpriteRecord* interp_sprite;
extern int64_t* interp_temps;
extern int32_t interp_ip;
extern uint8_t interp_stop;

// The nearest other living player of the player sprite being moved, which
// the player-sprite mover sets before it runs that sprite's script; -1 none.
extern int16_t nearest_rival_player;

void run_actor_script(int16_t actor, int16_t player, int32_t distance);
// Executes the instruction at interp_ip with everything it governs and
// leaves interp_ip after it; true when the current code sequence ends.
bool execute_instruction();

// A reference to `cells` cells of definition (ActionDef, MoveDef, AiDef)
// that lie inside the compiled code.
bool valid_definition(int64_t reference, int32_t cells);

}  // namespace tolmar
