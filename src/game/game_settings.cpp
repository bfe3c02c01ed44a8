#include "game/game_settings.h"

namespace tolmar {

char player_name_setting[PLAYER_NAME_SIZE];
char user_map_name[SETTINGS_TEXT_SIZE];

int32_t screen_mode = 0;
int32_t screen_width = 0;
int32_t screen_height = 0;
int32_t controller_type = 0;

}  // namespace tolmar
