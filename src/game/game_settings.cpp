/*
 * Stores the configured values and writes three play defaults straight into the live records, so a
 * later call overwrites choices already loaded.
 */
#include "game/game_settings.h"

#include "actors/player_record.h"

namespace tolmar {

char player_name_setting[PLAYER_NAME_SIZE];
char user_map_name[SETTINGS_TEXT_SIZE];

int32_t screen_mode = 0;
int32_t screen_width = 0;
int32_t screen_height = 0;
int32_t controller_type = 0;

void set_play_setting_defaults() {
  players[0].aiming_setting = 0;
  game_settings.friendly_fire_choice = 1;
  game_settings.show_markers_choice = 1;
}

}  // namespace tolmar
