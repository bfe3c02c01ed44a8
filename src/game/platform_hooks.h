#pragma once
// What the game hands the platform below it: the local player's game-flow
// flags for the gamepads, and the actions of the test switches.
#include <cstdint>

namespace tolmar {

// The flow flags of the local player (player 0 when `local_player` is 0 or
// less; the index taken modulo 16).
uint8_t local_flow_flags();
// TOLMAR_TEST_FRAG: player_kills of `player` (0..15) = kills.
void set_player_kills_for_test(int32_t player, int16_t kills);
// TOLMAR_TEST_KILL: the health of player 0's sprite = 0. Player 0 has a
// sprite once a map is loaded and his sprite slot is in use; until then
// nothing happens and the answer is false.
bool kill_player_zero_for_test();

// Installs the above into the platform's slots.
void install_platform_game_hooks();

}  // namespace tolmar
