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

// The value at `fraction` (0..65536) of the way from `from` to `to`.
inline int32_t lerp(int32_t from, int32_t to, int32_t fraction) {
  return static_cast<int32_t>(from + ((int64_t{to} - from) * fraction >> 16));
}
// The angle at `fraction` of the shorter turn from `from` to `to`.
inline int32_t turn_between(int32_t from, int32_t to, int32_t fraction) {
  return from + (((((to ^ 1024) - from) & 2047) - 1024) * fraction >> 16);
}

// A slot takes the function given, or its stand-in when none is.
template <typename F>
void fill_slot(F& slot, F given, F stand_in) {
  slot = given ? given : stand_in;
}

// The shade of the turning cursor of the menus and the line editor at the
// clock: a pulse over 128 clock counts, from -4 to 12 about 4.
int8_t spinning_cursor_shade(int32_t clock);

// The shade that shows a picture at full brightness.
inline constexpr int8_t FULL_BRIGHT = -127;

}  // namespace tolmar
