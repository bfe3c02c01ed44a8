#pragma once
// Small questions that several parts of the presentation ask of the game's
// state: how many players take part and how, which indices name real
// records. Main thread only.
#include <cstdint>

namespace tolmar {

// Players connected in the game (the chain's count).
int32_t players_connected();
// A game of two or more players.
bool multiplayer();
// A game of two or more players that is not cooperative: frags count.
bool multiplayer_match();
// The highest player number in the chain; 0 for an empty chain.
int32_t highest_connected_player();

bool valid_sector(int32_t sector);
bool valid_wall(int32_t wall);
// A sprite slot in use.
bool live_sprite(int32_t sprite);
bool valid_tile(int32_t tile);

// The shade that shows a picture at full brightness.
inline constexpr int8_t FULL_BRIGHT = -127;

}  // namespace tolmar
