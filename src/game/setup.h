#pragma once
// The game's configuration module: chooses the setup file at game start
// (normally "TOLMAR.CFG" in the data folder), fills the game, player, sound
// and input settings from it through the configuration script library, and
// writes a fixed subset back at game exit. Main thread only.
//
// Every key that is missing or does not read leaves its setting as it was;
// texts are cut to their fields and always terminated.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t SETUP_FILE_NAME_SIZE = 128;
inline constexpr char DEFAULT_SETUP_FILE[] = "TOLMAR.CFG";

extern char setup_file_name[SETUP_FILE_NAME_SIZE];
// The open setup file in the script library, -1 when it could not be read.
extern int32_t setup_script_handle;
// 1 once load_setup_settings has finished; save_setup_settings needs it.
extern uint8_t setup_loaded;
extern uint8_t joystick_port;
extern int32_t enable_rudder;

// Sets setup_file_name: the "SETUPFILE" switch's value, else the one ".cfg"
// file of the folder, else the user's typed choice among several (10 s, then
// the default). Prints the name it uses and waits 750 ms.
void select_setup_file();
// Ends the program when the file does not exist; otherwise fills every
// setting from it and keeps it open until save_setup_settings.
void load_setup_settings();
// The values that hold when the file lacks their keys.
void set_setup_defaults();
void load_key_bindings_from_setup();
void load_mouse_mappings(int32_t handle);
void load_joystick_mappings(int32_t handle);
void load_gamepad_mappings(int32_t handle);
// Writes the settings the game changes back, stores the file and closes it;
// nothing before a load or after the first save.
void save_setup_settings();

// Whether the typed text is the parental-lock password kept in
// game_settings (stored hashed or, from an older file, plain; empty matches
// only the empty text).
bool lock_password_matches(const char* typed);

}  // namespace tolmar
