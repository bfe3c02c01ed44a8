#pragma once
// The configured names, video mode and controller. The game's settings
// record and the player set sit in actors/game_settings.h, below this folder,
// because the actors read them on every tick; this header brings them along.
// Fixed storage for the whole run, main thread only.
#include <cstdint>

#include "actors/game_settings.h"

namespace tolmar {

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
