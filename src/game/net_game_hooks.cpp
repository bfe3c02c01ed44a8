/*
 * Copies a network game's player set into the game's globals and hands the network layer the
 * callbacks that do it.
 */
#include "game/net_game_hooks.h"

#include <algorithm>
#include <iterator>

#include "actors/game_settings.h"
#include "game/game_loop.h"
#include "game/game_session.h"
#include "net/net_hooks.h"

namespace tolmar {

// The copy below takes its end from the set's array, so the lengths must agree.
static_assert(std::size(NetPlayerSet{}.connection_list) == CONNECTION_LIST_SIZE);

void take_net_players(const NetPlayerSet& players) {
  std::copy(std::begin(players.connection_list), std::end(players.connection_list), connection_list);
  first_player = players.first_player;
  local_player = players.local_player;
}

void take_net_quick_exit() { quick_exit = 1; }

void install_net_game_slots() {
  NetGameHooks hooks;
  hooks.set_players = &take_net_players;
  hooks.set_quick_exit = &take_net_quick_exit;
  // An address, so the current wait can be read at any time.
  hooks.tick_wait_ms = &ms_waiting_for_tick;
  install_net_game_hooks(hooks);
}

}  // namespace tolmar
