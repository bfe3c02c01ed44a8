#pragma once
// What the game hands the network layer below it: where a network game's
// player set and the departure's quick exit land in the game's globals, and
// how long the frame loop has waited for a tick.
namespace tolmar {

struct NetPlayerSet;

// connection_list, first_player and local_player from the set.
void take_net_players(const NetPlayerSet& players);
// Sets quick_exit: the game's exit is under way and it sends nothing more.
void take_net_quick_exit();

// Installs the above into the network layer's game slots.
void install_net_game_slots();

}  // namespace tolmar
