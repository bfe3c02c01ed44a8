/*
 * Reads player counts off the connection chain and checks indices against the bounds of the record
 * tables.
 */
#include "view/view_common.h"

#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "engine/world.h"

namespace tolmar {

int32_t players_connected() { return connection_list[0]; }

// The masked clock times 16 runs from 0 to 2032, one turn of 2048 angle units, so the pulse
// repeats every 128 counts without a jump.
int8_t spinning_cursor_shade(int32_t clock) {
  return static_cast<int8_t>(4 - (sine_by_angle[(clock & 127) * 16] >> 11));
}

bool multiplayer() { return players_connected() > 1; }

bool multiplayer_match() { return multiplayer() && game_settings.game_mode != GAME_MODE_COOPERATIVE; }

int32_t highest_connected_player() {
  int32_t highest = 0;
  int32_t guard = 0;
  // The guard ends the walk after MAX_PLAYERS steps, even if the chain loops back on itself.
  for (int16_t p = first_player; valid_player(p) && guard < MAX_PLAYERS; p = next_player_in_chain(p), ++guard) {
    if (p > highest) highest = p;
  }
  return highest;
}

bool valid_sector(int32_t sector) { return sector >= 0 && sector < sector_count; }

bool valid_wall(int32_t wall) { return wall >= 0 && wall < wall_count_total; }

bool live_sprite(int32_t sprite) {
  return sprite >= 0 && sprite < MAX_SPRITES && sprites[sprite].statnum >= 0 && sprites[sprite].statnum < MAX_STATUS;
}

bool valid_tile(int32_t tile) { return tile >= 0 && tile < MAX_TILES; }

}  // namespace tolmar
