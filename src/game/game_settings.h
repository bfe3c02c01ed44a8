#pragma once
// The game's settings and session state that the whole game reads, the
// player set, and the configured names, video mode and controller. Fixed
// storage for the whole run, main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t CHAT_MACRO_COUNT = 10;
inline constexpr int32_t CHAT_MACRO_SIZE = 40;
inline constexpr int32_t PLAYER_NAME_SIZE = 32;
inline constexpr int32_t SETTINGS_TEXT_SIZE = 128;  // password, taunt file, user map
inline constexpr int32_t WEAPON_ORDER_ROW = 12;     // ten entries used
inline constexpr int32_t WEAPON_CHOICE_COUNT = 10;

// Fields in their fixed order: saved games and messages copy parts of the
// record's bytes.
struct GameSettings {
  uint8_t invulnerable;
  uint8_t start_mode;  // 0 title, 1 a new game at once, n + 2 load save slot n
  uint8_t money_cheat;
  uint8_t return_to_title;
  uint8_t show_full_map;
  uint8_t help_page;
  uint8_t map_scroll;
  uint8_t no_clip;
  char player_names[16][PLAYER_NAME_SIZE];
  char chat_macros[CHAT_MACRO_COUNT][CHAT_MACRO_SIZE];
  char save_slot_names[10][22];
  // The parental-lock password as the setup module keeps it: salted and
  // hashed once read (see setup.h), empty for none.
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
  int32_t game_mode;
  int32_t view_size;
  int32_t adult_lock;
  int32_t show_crosshair;
  int32_t weapon_order[16][WEAPON_ORDER_ROW];
  int32_t computer_opponents;
  int32_t enemy_respawn;
  int32_t item_respawn;
  int32_t inventory_respawn;
  int32_t demo_state;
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

extern GameSettings game_settings;

// The player set: entry 0 of connection_list is the number of connected
// players, entry 1 + i the player after player i (-1 at the end).
extern int16_t connection_list[17];
extern int16_t first_player;
extern int16_t local_player;
extern int16_t viewed_player;
extern int32_t players_at_start;

// The local player's configured name, and the user map file ("" for none).
extern char player_name_setting[PLAYER_NAME_SIZE];
extern char user_map_name[SETTINGS_TEXT_SIZE];

// The configured video option and frame size.
extern int32_t screen_mode;
extern int32_t screen_width;
extern int32_t screen_height;

// 1 keyboard and mouse; 2, 5, 6 joystick; 4 gamepad; 3 and others mouse
// and joystick.
extern int32_t controller_type;

}  // namespace tolmar
