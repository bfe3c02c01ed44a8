#pragma once
// The program's start-up: its own "--" options, the two side tools, the data
// folder, the log file, the launcher decision and the hand-over of the
// remaining arguments to the game's main routine.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/grp.h"
#include "runtime/result.h"

namespace tolmar {

inline constexpr uint16_t DEFAULT_HOST_PORT = 23513;

enum class NetPage : uint8_t { None, Host, Join };

// What start-up lends the launcher for the length of its run.
struct LaunchOptions {
  std::optional<std::string> join_code;
  std::optional<std::string> player_name;
  std::optional<std::string> net_message;
  std::optional<uint16_t> host_port;  // present when "--host" was given
  bool open_setup_pages = false;
  bool plain_start = false;  // nothing asked for the launcher: it shows its title card
  NetPage net_page = NetPage::None;
};

inline constexpr uint8_t LAUNCHER_START_GAME = 0;
inline constexpr uint8_t LAUNCHER_START_GAME_AS = 1;  // under the returned name

// What the launcher hands back: an action (any other value quits) and a name.
struct LauncherChoice {
  uint8_t action = LAUNCHER_START_GAME;
  std::string player_name;
};

// The modules above the platform that start-up hands over to. The program
// installs them; the platform cannot include their folders.
struct ProgramEntries {
  void (*run_tile_viewer)() = nullptr;
  // Takes the archive over; success or the error text.
  Status (*render_song_to_wav)(GroupArchive archive, const std::string& song, const std::string& output,
                               double seconds) = nullptr;
  LauncherChoice (*run_launcher)(const LaunchOptions& options) = nullptr;
  // Runs the whole game and never returns.
  void (*run_game)(int32_t argc, char** argv) = nullptr;
};

// What an option search found: nothing, the option alone, or it and a value.
struct TakenOption {
  bool present = false;
  std::optional<std::string> value;
};

// The program's options, taken out of the argument list in their order.
struct ProgramOptions {
  std::vector<std::string> args;  // what is left: program name, then game arguments
  std::optional<std::string> data_folder;
  LaunchOptions launch;
  bool launcher = false;  // "--launcher"
};

// The process arguments, without those that begin "-psn_".
std::vector<std::string> collect_program_args(int argc, char** argv);
// The arguments start-up collected, program name first; for the side tools,
// which read their own options. Empty before run_program.
const std::vector<std::string>& program_arguments();
// Removes the first argument equal to `name` (and its value, when it takes
// one and the next argument is not an option).
TakenOption take_option(std::vector<std::string>& args, const std::string& name, bool takes_value);
ProgramOptions take_program_options(std::vector<std::string> args);
// Whether the launcher runs; sets launch.plain_start when it runs only
// because nothing was asked for.
bool launcher_wanted(ProgramOptions& options, bool autokeys_set);
// The game's arguments after the launcher's choice (none: it chose to quit).
std::optional<std::vector<std::string>> game_args_after_launcher(std::vector<std::string> args,
                                                                 const LauncherChoice& choice);
// The game's arguments when the launcher does not run.
std::vector<std::string> game_args_without_launcher(const ProgramOptions& options);

// "render-music: " and the outcome: a success mark, or the error quoted.
std::string render_music_line(const Status& outcome);

// Runs start-up. Returns the exit code of a side tool; otherwise ends in the
// game (or ends the process).
int run_program(int argc, char** argv, const ProgramEntries& entries);

}  // namespace tolmar
