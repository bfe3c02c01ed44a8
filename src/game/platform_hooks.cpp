/*
 * Gives the platform layer a source for the local player's flow flags and a table of test actions,
 * all as function pointers. The kill and frag actions write straight into the game's sprite and
 * player records.
 */
#include "game/platform_hooks.h"

#include "engine/world.h"
#include "game/diagnostic_probes.h"
#include "game/game_settings.h"
#include "platform/pad.h"
#include "platform/test_hooks.h"
#include "player/player.h"

namespace tolmar {

uint8_t local_flow_flags() {
  int32_t player = local_player <= 0 ? 0 : local_player % MAX_PLAYERS;
  return players[player].flow_flags;
}

// The mask keeps the index in 0..15: 17 writes player 1.
void set_player_kills_for_test(int32_t player, int16_t kills) { players[player & 15].player_kills = kills; }

bool kill_player_zero_for_test() {
  int16_t sprite = players[0].sprite;
  if (sector_count <= 0 || sprite < 0) return false;
  SpriteRecord& record = sprites[sprite & (MAX_SPRITES - 1)];
  // A statnum outside 0..MAX_STATUS - 1 means the slot holds no live sprite, so its record is left
  // alone.
  if (record.statnum < 0 || record.statnum >= MAX_STATUS) return false;
  record.extra = 0;
  return true;
}

void install_platform_game_hooks() {
  set_local_flow_flags_source(&local_flow_flags);
  TestHookActions actions;
  actions.set_player_kills = &set_player_kills_for_test;
  actions.kill_player_zero = &kill_player_zero_for_test;
  actions.probe_hittest = &probe_hittest;
  actions.probe_near = &probe_near;
  actions.probe_shoottest = &probe_shoottest;
  actions.probe_shoottest_report = &probe_shoottest_report;
  set_test_hook_actions(actions);
}

}  // namespace tolmar
