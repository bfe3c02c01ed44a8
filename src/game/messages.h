#pragma once
// The in-game messages between the players of a network game. Until they
// come, a receive only keeps the platform serviced (window events, finished
// sounds handed back) and watches for the quick exit, and the start-of-game
// exchange sends nothing. Main thread only.
#include <cstdint>

namespace tolmar {

// The one-byte message of a player who leaves.
inline constexpr uint8_t MSG_LEAVING = 127;

void receive_game_packets();
void exchange_player_info();

}  // namespace tolmar
