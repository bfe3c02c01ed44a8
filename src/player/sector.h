#pragma once
// The sector module's part of the game tick: the use action of every player
// after his update, the sector animations after the movers, and the animated
// walls on every second tick; and the switches, sector activation and force
// fields that the player's own tick reaches. Main thread only.
#include <cstdint>

#include "actors/player_record.h"

namespace tolmar {

void player_use(int16_t player);
void run_sector_animations();
void flicker_animated_walls();

// Presses the wall or sprite switch `index`; true when the press took effect.
bool press_switch(int16_t player, int16_t index, uint8_t is_sprite);
// Fires the activators standing in the sector, or operates the sector
// itself when it has none.
void activate_sector(int16_t sector, int16_t actor);
// The player's move touched something: the clip result of the move
// (0x8000 + wall, 0xC000 + sprite).
void touch_force_field(PlayerState& player, uint16_t hit);

}  // namespace tolmar
