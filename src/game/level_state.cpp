/*
 * Puts the simulation's globals into their starting state for a new game and for a level's entry,
 * so that the first tick finds known weapons, counters and input rows. start_game_state prepares
 * game_settings, player 0 and the player chain; enter_level_state then loads the map, sets the
 * local flow and runs the two reset steps. The order matters because the steps share globals: the
 * sprites and sectors of the loaded map decide who is disarmed, and the predicted copy is taken
 * from the player records after that. A failed load ends the entry before the later steps.
 */
#include "game/level_state.h"

#include <cstdio>
#include <cstring>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/input_record.h"
#include "actors/interpolation.h"
#include "actors/player_record.h"
#include "actors/tick_state.h"
#include "engine/render_settings.h"
#include "engine/world.h"
#include "game/game_session.h"
#include "game/game_settings.h"
#include "game/game_tick.h"
#include "game/level_entry.h"
#include "game/player_resets.h"
#include "game/prediction.h"
#include "game/state_log.h"
#include "player/frags.h"
#include "player/player_prediction.h"

namespace tolmar {

namespace {

constexpr int32_t NEW_GAME_MESSAGE_TICKS = 884;
constexpr int16_t START_AMMO = 48;
constexpr int32_t START_MAP_ZOOM = 768;
constexpr int16_t HURT_FLOORS[] = {200, 859, 1082};

bool network_game() { return connection_list[0] >= 2; }

// The chain of a game of several players on one machine; the connected
// count stays as it is.
void chain_local_players(int32_t count) {
  first_player = 0;
  // Entry 1 + i names the player after i, and -1 ends the chain: a count of 3 writes 1, 2, -1.
  // Entry 0 is not touched, so network_game() still answers false.
  for (int32_t i = 0; i < count; ++i) connection_list[1 + i] = static_cast<int16_t>(i + 1 < count ? i + 1 : -1);
}

void arm_first_player() {
  PlayerState& p = players[0];
  p.map_zoom = START_MAP_ZOOM;
  p.flow_flags = 0;
  // Cooperative play leaves here with the zoom and flow reset, and player 0 keeps the weapons he
  // has.
  if (game_settings.game_mode_choice == GAME_MODE_COOPERATIVE) return;
  p.weapon = WEAPON_PISTOL;
  p.prev_weapon = -1;
  p.has_weapon[WEAPON_KICK] = p.has_weapon[WEAPON_PISTOL] = 1;
  p.ammo[WEAPON_PISTOL] = START_AMMO;
  p.has_weapon[WEAPON_REMOTE] = 1;
}

// A player whose start lies on a hurting floor begins with the kick alone.
void disarm_players_on_hurt_floors() {
  for (int16_t g = first_player; valid_player(g); g = next_player_in_chain(g)) {
    int16_t own = players[g].sprite;
    if (own < 0 || own >= MAX_SPRITES) continue;
    int16_t sector = sprites[own].sector_index;
    // The floor is found through the player's sprite, so the map must be loaded and the players
    // placed first. An index out of range skips the player.
    if (sector < 0 || sector >= sector_count || !picture_listed(HURT_FLOORS, sectors[sector].floor_tile)) continue;
    reset_player_weapons(g);
    reset_player_inventory(g);
    PlayerState& p = players[g];
    // Cleared after the two resets, so that no pistol or ammunition they may hand out is left.
    p.has_weapon[WEAPON_PISTOL] = 0;
    p.ammo[WEAPON_PISTOL] = 0;
    p.weapon = WEAPON_KICK;
    p.prev_weapon = -1;
    p.weapon_frame = 0;
  }
}

}  // namespace

void start_game_state(uint8_t episode, uint8_t level, uint8_t skill) {
  GameSettings& g = game_settings;
  game_start_timer = NEW_GAME_MESSAGE_TICKS;
  g.level = level;
  g.episode = episode;
  g.skill = skill;
  g.secret_exit_taken = 0;
  sky_y_scale = 0;
  g.return_level = -1;
  g.secret_level = 0;
  arm_first_player();
  if (g.player_count > 1 && !network_game()) {
    chain_local_players(g.player_count);
  } else if (g.player_count <= 1) {
    first_player = 0;
    connection_list[1] = -1;
  }
}

bool load_level_world(uint8_t entry_flags, std::string* message) {
  const GameSettings& g = game_settings;
  std::string name = level_map_name();
  if (enter_level_map(name.c_str(), entry_flags)) {
    log_state_event("level " + std::to_string(g.episode) + " " + std::to_string(g.level) + " " + name);
    return true;
  }
  // A level the script names no map for is told by its numbers, as the
  // switches count them.
  std::string map = name.empty() ? "of episode " + std::to_string(g.episode + 1) + " level " +
                                       std::to_string(g.level + 1)
                                 : name;
  *message = "Map " + map + " not found!";
  return false;
}

bool set_level_entry_flow(uint8_t entry_flags) {
  uint8_t& flow = players[local_player].flow_flags;
  bool recording = game_settings.demo_state == DEMO_RECORDING;
  // A new game or next level wins over a restart flag set beside it, though that flag still keeps
  // a recording from starting. With none of the three flags the flow keeps its value.
  if (entry_flags & (FLOW_IN_GAME | FLOW_LEVEL_DONE)) {
    flow = FLOW_IN_GAME;
    return !(entry_flags & FLOW_RESTART) && recording;
  }
  if (entry_flags & FLOW_RESTART) {
    flow = game_settings.demo_state == DEMO_PLAYING ? FLOW_TO_TITLE : FLOW_IN_GAME;
    return false;
  }
  return recording;
}

void reset_level_state() {
  // Disarming comes before the prediction reset, so that the predicted copy is loaded from the
  // record with its final weapons.
  disarm_players_on_hurt_floors();
  reset_player_prediction();
  tick_parity = 0;
  tic_random = 0;
  game_settings.return_level = static_cast<int16_t>(game_settings.level + 1);
  clear_input_rows();
  interp_save_all();
}

void finish_level_state() {
  players[local_player].behind_view = 0;
  zero_frag_counts();
}

void choose_user_map(const char* map) {
  std::snprintf(user_map_name, sizeof user_map_name, "%s", map);
  game_settings.level_choice = USER_MAP_LEVEL;
  game_settings.episode_choice = 0;
}

bool enter_level_state(uint8_t entry_flags, std::string* message) {
  take_chosen_options();
  if (!load_level_world(entry_flags, message)) return false;
  (void)set_level_entry_flow(entry_flags);
  reset_level_state();
  finish_level_state();
  return true;
}

// The counters the copy runs on start again with the input ring.
void reset_player_prediction() { load_predicted_state(local_player); }

void clear_input_rows() {
  // Rows count from 0 again. The ring ends and tics_run must go back together, because the space
  // left in the ring is measured as the difference between a row and tics_run.
  predicted_tics = 0;
  tics_run = 0;
  jitter_allowance = 1;
  std::memset(current_inputs, 0, sizeof current_inputs);
  std::memset(input_ring, 0, sizeof input_ring);
  std::memset(input_ring_end, 0, sizeof input_ring_end);
  std::memset(sync_ring_head, 0, sizeof sync_ring_head);
  sync_ring_tail = 0;
  out_of_sync = 0;
}

void zero_frag_counts() {
  frag_limit_winner = -1;
  for (PlayerState& p : players) p.player_kills = p.self_kills = 0;
  std::memset(frag_table, 0, sizeof frag_table);
}

}  // namespace tolmar
