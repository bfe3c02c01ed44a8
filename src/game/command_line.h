#pragma once
// The game's command line: the "/" switches that choose the level, episode
// and skill, monsters and respawning, sound and music, the multiplayer mode,
// the network scheme and packet rate, extra group files, the script file,
// the weapon order, demos and a saved game to load at start, and the help
// text. The main routine reads it once, before anything else is set up; the
// program's own options are already gone. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/util.h"

namespace tolmar {

inline constexpr int32_t DEMO_FILE_NAME_SIZE = 80;
inline constexpr int32_t SCRIPT_FILE_NAME_SIZE = 128;

// "/z": the heap size is reported at start.
extern uint8_t show_heap_size;
// "/nm" sets music_off; "/ns" sets sound_off to 2.
extern uint8_t music_off;
extern uint8_t sound_off;
// "/dFILE": the demo to play ("" for none).
extern char demo_file_name[DEMO_FILE_NAME_SIZE];
// "/xFILE": the main script file, "GAME.CON" unless given.
extern char main_script_name[SCRIPT_FILE_NAME_SIZE];
// "/gFILE": the extra group archive that opened, -1 for none.
extern int32_t extra_group_handle;

// Exit codes of the switches that end the program.
inline constexpr int32_t SWITCH_REFUSED_EXIT = -1;  // "?", a bad "/n" or a value out of range, a missing script
inline constexpr int32_t SWITCH_UNKNOWN_EXIT = 0;   // an unknown "/" switch
inline constexpr int32_t SWITCH_VERSION_EXIT = 0;   // "/j"

// How a switch ends the program: its exit code, and the text it printed last
// (the help, the version line or the missing script's line) for a user who
// does not see the log.
struct CommandLineEnd {
  int32_t code = 0;
  ProcessEnd kind = ProcessEnd::Information;
  std::string text;
};

// Reads every argument after the program name (argv[argc] is null), writing
// the game settings and the globals above and printing what the switches
// print. The answer is the exit code when a switch ends the program (the
// help or the version line printed), none when the game goes on.
std::optional<int32_t> read_command_line(int32_t argc, char** argv);
// The same, with the end's text.
std::optional<CommandLineEnd> read_command_line_end(int32_t argc, char** argv);
// read_command_line, ending the program with its code when it asks (with no
// relaunch: the switches only inform, or were refused before the game ran).
void parse_command_line(int32_t argc, char** argv);
// The help text; its first line names the program (argv[0]). No line feed
// after the last line.
std::string command_line_help_text(char** argv);
void print_command_line_help(char** argv);

}  // namespace tolmar
