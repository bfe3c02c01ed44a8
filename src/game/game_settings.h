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

// The weapon order of a fresh setup file, best first: value v names weapon
// v - 1, 0 names weapon 9, 1 stops at the kick.
inline constexpr int32_t WEAPON_CHOICE_DEFAULTS[WEAPON_CHOICE_COUNT] = {3, 4, 5, 7, 8, 6, 0, 2, 9, 1};

// The settings of a fresh setup file that the tick reads: the first
// player's aiming, friendly fire and the co-op markers chosen. The game
// reads the setup file over them; a run without one keeps them, with
// WEAPON_CHOICE_DEFAULTS as the first player's weapon order.
void set_play_setting_defaults();

// 1 keyboard and mouse; 2, 5, 6 joystick; 4 gamepad; 3 and others mouse
// and joystick.
extern int32_t controller_type;

}  // namespace tolmar
