#pragma once
// The game's main routine, and what it asks of the network layer.
#include <cstdint>

namespace tolmar {

// Runs the whole game on the calling thread from its argument vector
// (program name first, a null pointer last). Never returns: the program ends
// through the game's exit, the runtime's fatal path or the window's close.
[[noreturn]] void run_game(int32_t argc, char** argv);

// What the game asks of the network layer; the program installs it. An
// empty slot does what is said beside it.
struct GameNetworkHooks {
  // Takes the player count and own index of a network game the launcher
  // started (a single-player game without one). Empty: a game of one.
  void (*game_started)() = nullptr;
  // Sends a message to a player. Empty: nothing is sent.
  void (*send_packet)(int32_t player, const uint8_t* bytes, int32_t length) = nullptr;
  // The score limit in force: the larger of its override and the session's.
  // Empty: none (0).
  int32_t (*score_limit)() = nullptr;
  // The next received message: its length (0 when none waits), the sender
  // and at most 576 bytes. Empty: none ever waits.
  int32_t (*receive_packet)(int16_t* sender, uint8_t* buffer) = nullptr;
  // The most messages still unacknowledged by any peer. Empty: 0.
  int32_t (*unacked_messages)() = nullptr;
};
void install_game_network_hooks(const GameNetworkHooks& hooks);
const GameNetworkHooks& game_network_hooks();

}  // namespace tolmar
