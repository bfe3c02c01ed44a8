#pragma once
// The game's settings and session state that the whole game reads, and the
// player set: which players take part, in which order, which one is this
// machine's and whose view is drawn. They sit here, below the player and the
// game flow that own them, because the script interpreter and the movers
// read them on every tick. Fixed storage for the whole run, main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t CHAT_MACRO_COUNT = 10;
inline constexpr int32_t CHAT_MACRO_SIZE = 40;
inline constexpr int32_t PLAYER_NAME_SIZE = 32;
inline constexpr int32_t SAVE_SLOT_COUNT = 10;
inline constexpr int32_t SAVE_SLOT_NAME_SIZE = 22;
inline constexpr int32_t SETTINGS_TEXT_SIZE = 128;  // password, taunt file, user map
inline constexpr int32_t WEAPON_ORDER_ROW = 12;     // ten entries used
inline constexpr int32_t WEAPON_CHOICE_COUNT = 10;
inline constexpr int32_t SETTINGS_PLAYER_ROWS = 16;

// Fields in their fixed order: saved games and messages copy parts of the
// record's bytes. "Choice" fields are what the user chose; the new-game
// set-up copies them into the fields in effect.
struct GameSettings {
  uint8_t invulnerable;
  uint8_t start_mode;  // 0 title, 1 a new game at once, n + 2 load save slot n
  uint8_t money_cheat;
  uint8_t return_to_title;
  uint8_t show_full_map;
  uint8_t help_page;
  uint8_t map_scroll;
  uint8_t no_clip;
  char player_names[SETTINGS_PLAYER_ROWS][PLAYER_NAME_SIZE];
  char chat_macros[CHAT_MACRO_COUNT][CHAT_MACRO_SIZE];
  char save_slot_names[SAVE_SLOT_COUNT][SAVE_SLOT_NAME_SIZE];
  char lock_password[SETTINGS_TEXT_SIZE];
  char taunt_file_name[SETTINGS_TEXT_SIZE];
  uint8_t map_mode;
  uint8_t map_mode_before;
  uint8_t draw_player_weapons;
  int16_t paused;
  int16_t secret_exit_taken;
  int16_t active_camera;
  int16_t last_active_camera;
  int16_t return_level;
  int16_t secret_level;
  int32_t default_visibility;
  int32_t camera_hold_clock;
  int32_t map_follow[5];
  int32_t demo_buffer_count;
  int32_t tilt_view;
  int32_t shadows_on;
  int32_t show_messages;
  int32_t run_count;
  int32_t always_run;
  int32_t show_coordinates;
  int32_t show_frame_rate;
  int32_t game_mode_choice;
  int32_t game_mode;  // 0 match with spawn, 1 cooperative, 2 match without spawn
  int32_t view_size;
  int32_t adult_lock;
  int32_t show_crosshair;
  int32_t weapon_order[SETTINGS_PLAYER_ROWS][WEAPON_ORDER_ROW];
  int32_t computer_opponents;
  int32_t enemy_respawn;
  int32_t item_respawn;
  int32_t inventory_respawn;
  int32_t demo_state;  // 0 none, 1 recording, 2 playing back
  int32_t no_enemies;
  int32_t gamma_level;
  int32_t item_respawn_choice;
  int32_t enemy_respawn_choice;
  int32_t inventory_respawn_choice;
  int32_t record_demo_requested;
  int32_t no_enemies_choice;
  int32_t detail_level;
  int32_t friendly_fire_choice;
  int32_t friendly_fire;
  int32_t skill_choice;
  int32_t level_choice;
  int32_t episode_choice;
  int32_t player_count;
  int32_t skill;
  int32_t level;
  int32_t episode;
  int32_t show_markers_choice;
  int32_t show_markers;
  int32_t mouse_aim_flipped;
};
static_assert(sizeof(GameSettings) == 2360);

// demo_state values, and the cooperative game_mode.
inline constexpr int32_t DEMO_RECORDING = 1;
inline constexpr int32_t DEMO_PLAYING = 2;
inline constexpr int32_t GAME_MODE_COOPERATIVE = 1;

extern GameSettings game_settings;

// Episode x 11 + level of the level being played; its song and statistics.
extern int32_t level_slot;
// A sound the menus started that a new game waits for; -1 for none.
extern int16_t pending_start_sound;

// The player set. Entry 0 of connection_list is the number of connected
// players; entry 1 + i is the player after player i in the chain, -1 at the
// end. Every walk over the players of the game goes along this chain from
// first_player.
inline constexpr int32_t CONNECTION_LIST_SIZE = 17;
extern int16_t connection_list[CONNECTION_LIST_SIZE];
extern int16_t first_player;
extern int16_t local_player;
extern int16_t viewed_player;
extern int32_t players_at_start;
// The serial-line switch "-8": a game of two over a serial line, where the
// sound makes do with less.
extern uint8_t uart_8250;

// The options chosen for the next level (respawning, no enemies, the game
// mode, markers, friendly fire) become the options in effect, as every
// level's entry does.
void take_chosen_options();

// The chain 0, 1, .., count - 1 with `first_player` 0 and `count` connected
// (count is clamped to 1..16).
void start_player_chain(int32_t count);
// The player after `player` in the chain, or -1 (also for a number that is
// not a player).
int16_t next_player_in_chain(int16_t player);
// Takes a player out of the chain, keeping the order of the rest, and lowers
// the connected count; false when the player is not in the chain.
bool unlink_player(int16_t player);

}  // namespace tolmar
