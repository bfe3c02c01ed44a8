#include "game/level_setup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/input_record.h"
#include "actors/interpolation.h"
#include "actors/player_screen.h"
#include "actors/tick_state.h"
#include "engine/game_clock.h"
#include "engine/palette.h"
#include "engine/render_settings.h"
#include "engine/screen_tiles.h"
#include "engine/view_window.h"
#include "game/demos.h"
#include "game/game_exit.h"
#include "game/game_session.h"
#include "game/game_tick.h"
#include "game/game_view.h"
#include "game/input_sampling.h"
#include "game/level_entry.h"
#include "game/prediction.h"
#include "game/saves.h"
#include "game/state_log.h"
#include "gamesound/sound_startup.h"
#include "gamesound/sounds.h"
#include "player/frags.h"
#include "view/frame_view.h"
#include "view/screens.h"

namespace tolmar {

uint8_t ready_count[MAX_PLAYERS] = {};

namespace {

constexpr int32_t NEW_GAME_MESSAGE_TICKS = 884;
constexpr int16_t START_AMMO = 48;
constexpr int32_t START_MAP_ZOOM = 768;

bool network_game() { return connection_list[0] >= 2; }

// The chain of a game of several players on one machine; the connected
// count stays as it is.
void chain_local_players(int32_t count) {
  first_player = 0;
  for (int32_t i = 0; i < count; ++i) connection_list[1 + i] = static_cast<int16_t>(i + 1 < count ? i + 1 : -1);
}

void arm_first_player() {
  PlayerState& p = players[0];
  p.map_zoom = START_MAP_ZOOM;
  p.flow_flags = 0;
  if (game_settings.game_mode_choice == GAME_MODE_COOPERATIVE) return;
  p.weapon = WEAPON_PISTOL;
  p.prev_weapon = -1;
  p.has_weapon[WEAPON_KICK] = p.has_weapon[WEAPON_PISTOL] = 1;
  p.ammo[WEAPON_PISTOL] = START_AMMO;
  p.has_weapon[WEAPON_REMOTE] = 1;
}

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

void load_level_map() {
  std::string name = level_map_name();
  if (enter_level_map(name.c_str())) {
    log_state_event("level " + std::to_string(game_settings.episode) + " " + std::to_string(game_settings.level) +
                    " " + name);
    return;
  }
  std::string message = "Map " + name + " not found!";
  exit_game_with_message(message.c_str());
}

void set_entry_flow(uint8_t entry_flags) {
  uint8_t& flow = players[local_player].flow_flags;
  bool recording = game_settings.demo_state == DEMO_RECORDING;
  if (entry_flags & (FLOW_IN_GAME | FLOW_LEVEL_DONE)) {
    flow = FLOW_IN_GAME;
    if (!(entry_flags & FLOW_RESTART) && recording) open_demo_for_recording();
  } else if (entry_flags & FLOW_RESTART) {
    flow = game_settings.demo_state == DEMO_PLAYING ? FLOW_TO_TITLE : FLOW_IN_GAME;
  } else if (recording) {
    open_demo_for_recording();
  }
}

void show_base_palette() {
  players[local_player].screen_palette = base_palette;
  apply_brightness(game_settings.gamma_level >> 2, base_palette);
  palette_changed = 1;
}

}  // namespace

void start_new_game(uint8_t episode, uint8_t level, uint8_t skill) {
  wait_until_all_ready();
  input_enabled = 0;
  GameSettings& g = game_settings;
  // The totals of the game just ended, unless a demo is being played.
  bool previous_match = g.return_level >= 0 && g.player_count >= 2 && g.game_mode != GAME_MODE_COOPERATIVE;
  if (g.record_demo_requested != DEMO_PLAYING && previous_match) show_level_end_screens(1);
  game_start_timer = NEW_GAME_MESSAGE_TICKS;
  g.level = level;
  g.episode = episode;
  g.skill = skill;
  g.secret_exit_taken = 0;
  sky_y_scale = 0;
  g.return_level = -1;
  g.secret_level = 0;
  last_save_slot = -1;
  arm_first_player();
  if (g.player_count > 1 && !network_game()) {
    chain_local_players(g.player_count);
  } else if (g.player_count <= 1) {
    first_player = 0;
    connection_list[1] = -1;
  }
}

// Long: the entry's steps in their fixed order.
void begin_level(uint8_t entry_flags) {
  GameSettings& g = game_settings;
  bool demo_entry = (entry_flags & ENTRY_DEMO_PLAYBACK) != 0;
  if (!demo_entry) g.demo_state = g.record_demo_requested;
  take_chosen_options();
  if (!demo_entry && g.demo_state == DEMO_PLAYING) g.demo_state = 0;
  close_effects_output();
  clamp_sound_locks();
  load_level_map();
  // A demo being played back keeps the song that runs under it.
  if (g.demo_state != DEMO_PLAYING) {
    stop_song();
    play_level_song(g.episode * LEVELS_PER_VOLUME + g.level);
  }
  set_entry_flow(entry_flags);
  show_base_palette();
  screen_tile_queue_head = screen_tile_queue_tail = 0;
  tick_parity = 0;
  tic_random = 0;
  g.return_level = static_cast<int16_t>(g.level + 1);
  clear_input_ring();
  interp_save_all();
  palette_changed = 1;
  if (network_game()) wait_until_all_ready();
  apply_brightness(g.gamma_level >> 2, players[local_player].screen_palette);
  update_view_window();
  clear_view_window(0);
  draw_view_border();
  for (uint8_t& present : player_present) present = 1;
  players[local_player].behind_view = 0;
  zero_frag_counts();
  reset_level_timers();
}

void wait_until_all_ready() {}

void clear_input_ring() {
  predicted_tics = 0;
  tics_run = 0;
  jitter_allowance = 1;
  std::memset(current_inputs, 0, sizeof current_inputs);
  std::memset(input_ring, 0, sizeof input_ring);
  std::memset(input_ring_end, 0, sizeof input_ring_end);
  std::memset(sync_ring_head, 0, sizeof sync_ring_head);
}

void zero_frag_counts() {
  frag_limit_winner = -1;
  for (PlayerState& p : players) p.player_kills = p.self_kills = 0;
  std::memset(frag_table, 0, sizeof frag_table);
}

void reset_level_timers() {
  game_clock = 0;
  last_tic_clock = 0;
  lockstep_clock = 0;
  input_enabled = 1;
}

}  // namespace tolmar
