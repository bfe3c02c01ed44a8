#include "game/game_settings.h"

namespace tolmar {

GameSettings game_settings;

int16_t connection_list[17];
int16_t first_player = 0;
int16_t local_player = 0;
int16_t viewed_player = 0;
int32_t players_at_start = 0;

char player_name_setting[PLAYER_NAME_SIZE];
char user_map_name[SETTINGS_TEXT_SIZE];

int32_t screen_mode = 0;
int32_t screen_width = 0;
int32_t screen_height = 0;
int32_t controller_type = 0;

}  // namespace tolmar
