#pragma once
// The multiplayer set-up page's choices and the new-game message it sends.
// Main thread only.
#include <array>
#include <cstdint>

namespace tolmar {

inline constexpr int32_t NET_SETUP_ROWS = 8;
inline constexpr uint8_t NEW_GAME_MESSAGE_TYPE = 5;
inline constexpr int32_t NEW_GAME_MESSAGE_BYTES = 11;

// The monsters row: skill 0, 1, 2, 3, then none, then skill 0 again.
void next_net_monsters();
// The episode row (wrapping after the fourth), and the level row (seven
// levels in the first episode, eleven in the others).
void next_net_episode();
void next_net_level();
// The message that starts the chosen game on the other machines.
std::array<uint8_t, NEW_GAME_MESSAGE_BYTES> new_game_message(bool user_map);
// Sends it to every other player, resets every player's weapons and
// inventory, and starts the level here.
void start_net_game(bool user_map);

}  // namespace tolmar
