/*
 * Keeps one copy of each hook table; no lock guards them, so installation must precede reads from
 * other threads.
 */
#include "net/net_hooks.h"

namespace tolmar {

namespace {

NetPlatformHooks PLATFORM_HOOKS;
NetGameHooks GAME_HOOKS;

}  // namespace

void install_net_platform_hooks(const NetPlatformHooks& hooks) { PLATFORM_HOOKS = hooks; }
void install_net_game_hooks(const NetGameHooks& hooks) { GAME_HOOKS = hooks; }
const NetPlatformHooks& net_platform_hooks() { return PLATFORM_HOOKS; }
const NetGameHooks& net_game_hooks() { return GAME_HOOKS; }

}  // namespace tolmar
