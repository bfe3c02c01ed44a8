#pragma once
// The session globals of the game flow: its clocks and tick counts, the
// packet rate and topology of a network game, and a few switches. Fixed
// storage for the whole run, main thread only. The game settings and the
// player set that the actors read too are in actors/game_settings.h.
#include <cstdint>

namespace tolmar {

// Game time in clock counts, +4 a tick; saved with the game.
extern int32_t lockstep_clock;
// Ticks executed, and ticks run ahead for the local player's prediction.
extern int32_t tics_run;
extern int32_t predicted_tics;
extern int32_t jitter_allowance;
// Input records travel once per 1, 2 or 4 ticks.
extern uint8_t tics_per_packet;
// 0 relay, 1 peer; NET_TOPOLOGY_UNSET until the command line or the
// start-up sets it (peer by default).
inline constexpr uint8_t NET_TOPOLOGY_RELAY = 0;
inline constexpr uint8_t NET_TOPOLOGY_PEER = 1;
inline constexpr uint8_t NET_TOPOLOGY_UNSET = 0xFF;
extern uint8_t net_topology;
extern uint8_t input_enabled;
extern uint8_t quick_exit;
// A game of one player that plays no demo back: the one kind of game that
// stands still, its clock held and no tick run, while a menu or a help page
// is open. A game of several players, on one machine or many, and a demo
// go on behind the menus.
bool stands_still_for_menus();

// The serial-line switch "-8" is `uart_8250` of actors/game_settings.h: the
// sound module below reads it too.

}  // namespace tolmar
