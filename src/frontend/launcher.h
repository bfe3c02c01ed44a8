#pragma once
// The launcher: main menu, hosting, joining, local games and settings.
#include <memory>
#include <string>

#include "frontend/launcher_state.h"
#include "platform/startup.h"

namespace tolmar {

// Runs the launcher's window loop and answers what the player chose. A
// session it started lives on for the game.
LauncherChoice run_launcher(const LaunchOptions& options);

// The steps of run_launcher, for those who test them.
// The launcher's state, loaded from the current folder; none when there is
// no archive or no palette to draw with (the game then starts at once).
std::unique_ptr<LauncherState> load_launcher_state(const LaunchOptions& options);
void apply_command_line_pages(LauncherState& state, const LaunchOptions& options);
// The "PlayerName" of "TOLMAR.CFG", else USER, else USERNAME, cleaned.
std::string default_player_name();

}  // namespace tolmar
