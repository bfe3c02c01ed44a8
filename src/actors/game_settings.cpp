/*
 * Stores the session's settings and keeps the players as a linked list indexed by player number.
 * start_player_chain builds the list, next_player_in_chain steps along it, and unlink_player joins
 * the neighbours of the one taken out and lowers the count in entry 0.
 */
#include "game_settings.h"

#include "player_record.h"

namespace tolmar {

GameSettings game_settings;
int32_t level_slot = 0;
int16_t pending_start_sound = -1;

int16_t connection_list[CONNECTION_LIST_SIZE];
int16_t first_player = 0;
int16_t local_player = 0;
int16_t viewed_player = 0;
int32_t players_at_start = 0;
uint8_t uart_8250 = 0;

void take_chosen_options() {
  GameSettings& g = game_settings;
  g.enemy_respawn = g.enemy_respawn_choice;
  g.item_respawn = g.item_respawn_choice;
  g.inventory_respawn = g.inventory_respawn_choice;
  g.no_enemies = g.no_enemies_choice;
  g.game_mode = g.game_mode_choice;
  g.show_markers = g.show_markers_choice;
  g.friendly_fire = g.friendly_fire_choice;
}

void start_player_chain(int32_t count) {
  if (count < 1) count = 1;
  if (count > MAX_PLAYERS) count = MAX_PLAYERS;
  connection_list[0] = static_cast<int16_t>(count);
  for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
    // For a count of 3, players 0, 1 and 2 get 1, 2 and -1; the unused entries get -1 too.
    connection_list[1 + i] = static_cast<int16_t>(i + 1 < count ? i + 1 : -1);
  }
  first_player = 0;
}

int16_t next_player_in_chain(int16_t player) {
  return valid_player(player) ? connection_list[1 + player] : static_cast<int16_t>(-1);
}

bool unlink_player(int16_t player) {
  if (!valid_player(player)) return false;
  if (first_player == player) {
    first_player = connection_list[1 + player];
  } else {
    // At most one step per player: a damaged chain cannot loop forever.
    int16_t p = first_player;
    for (int32_t steps = 0; valid_player(p) && connection_list[1 + p] != player; ++steps) {
      if (steps == MAX_PLAYERS) return false;
      p = connection_list[1 + p];
    }
    if (!valid_player(p)) return false;
    // Taking 1 out of 0, 1, 2 makes player 0's entry 2. The removed player's link must be read
    // before it is cleared below.
    connection_list[1 + p] = connection_list[1 + player];
  }
  connection_list[1 + player] = -1;
  connection_list[0] = static_cast<int16_t>(connection_list[0] - 1);
  return true;
}

}  // namespace tolmar
