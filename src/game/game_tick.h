#pragma once
// The game tick: one 30th of a second of the whole simulation, run for every
// player in one fixed order on every machine of a game, so that the same
// inputs give the same state everywhere. Main thread only.
#include <cstdint>

#include "actors/tick_state.h"  // tick_parity

namespace tolmar {

// A save or load that a player asked for through his input.
struct SaveRequest {
  uint8_t state;   // 1 asked for by the menus, 2 while it runs, else 0
  uint8_t slot;
  uint8_t save;    // 1 save, 0 load
  uint8_t player;  // who asked
};
static_assert(sizeof(SaveRequest) == 4);

extern SaveRequest save_request;
// 7 after a remote sound played; no new one plays while it runs.
extern uint8_t taunt_timer;
// Ticks of the new-game message on screen, 884 at a new game.
extern int32_t game_start_timer;

// One tick. 1 when a multiplayer saved game was just loaded (the caller runs
// no more ticks in this frame), else 0.
uint8_t run_game_tic();

}  // namespace tolmar
