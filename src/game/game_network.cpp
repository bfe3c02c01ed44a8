/*
 * Holds one copy of the network hooks, which an install replaces as a whole.
 */
#include "game/game.h"

namespace tolmar {

namespace {

GameNetworkHooks NETWORK_HOOKS;

}  // namespace

void install_game_network_hooks(const GameNetworkHooks& hooks) { NETWORK_HOOKS = hooks; }

const GameNetworkHooks& game_network_hooks() { return NETWORK_HOOKS; }

}  // namespace tolmar
