#pragma once
// What the menus need of the game flow above them: starting and leaving
// games, saving and loading, the line editor, the parental-lock password and
// a few of the flow's settings. The game installs them at start-up; an empty
// slot does what is said beside it, which is also what the tests start
// from. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace tolmar {

struct MenuServices {
  // Dispatches the in-game messages waiting. Empty: nothing.
  void (*receive_game_packets)();
  // Empty: nothing.
  void (*start_new_game)(uint8_t episode, uint8_t level, uint8_t skill);
  void (*begin_level)(uint8_t entry_flags);
  // Ends the program with the text. Empty: nothing (the tests watch it).
  void (*exit_game_with_message)(const char* text);
  void (*close_demo_recording)();
  // One frame of the one-line editor; 1 Enter, -1 Escape, 0 still typing.
  // Empty: the editor of text_entry.h.
  int16_t (*edit_text_line)(int16_t x, int16_t y, char* text, int16_t max_length, int16_t mode);
  // The editor's position (its length). Empty: typing_message.
  void (*set_typing_position)(int16_t position);
  // 0 on success. Empty: -1.
  int32_t (*save_game)(uint8_t slot);
  int32_t (*load_saved_game)(uint8_t slot);
  // The header of a slot's file and its picture into the preview tile; 0 on
  // success. Empty: -1.
  int32_t (*read_save_header)(int32_t slot, int32_t* episode, int32_t* level, int32_t* skill, int32_t* players);
  // Empty: a slot of the menus' own, -1 at start.
  int32_t (*last_save_slot)();
  void (*set_last_save_slot)(int32_t slot);
  // Empties a network game's save or load request. Empty: nothing.
  void (*clear_save_request)();
  // Empty: 1 (keyboard and mouse), 1 tick a packet, no user map.
  int32_t (*controller_type)();
  int32_t (*tics_per_packet)();
  const char* (*user_map_name)();
  // Whether the typed text is the parental-lock password; and the typed
  // text made the password. Empty: never, and nothing.
  bool (*lock_password_matches)(const char* typed);
  void (*set_lock_password)(const char* typed);
  // An in-game message to another player. Empty: nothing.
  void (*send_packet)(int32_t dest, const uint8_t* bytes, int32_t length);
  // Creates or replaces the file with the block; 0, or -1 when it could not
  // be written whole. Empty: nothing written (-1).
  int32_t (*write_file_block)(const char* name, const void* block, int32_t length);
};

// Installs the slots; an entry left null keeps doing what an empty slot does.
void set_menu_services(const MenuServices& services);
const MenuServices& menu_services();
// The slots that hold their stand-ins, as "MenuServices.name".
std::vector<std::string> unfilled_menu_services();

}  // namespace tolmar
