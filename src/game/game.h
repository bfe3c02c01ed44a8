#pragma once
// The game's main routine.
#include <cstdint>

namespace tolmar {

// Runs the whole game on the calling thread from its argument vector
// (program name first, a null pointer last). Never returns.
[[noreturn]] void run_game(int32_t argc, char** argv);

// What the game asks of the network layer at start; the program installs
// it. An empty slot does nothing.
struct GameNetworkHooks {
  // Takes the player count and own index of a network game the launcher
  // started (a single-player game without one).
  void (*game_started)() = nullptr;
};
void install_game_network_hooks(const GameNetworkHooks& hooks);

}  // namespace tolmar
