#pragma once
// The launcher: main menu, hosting, joining, local games and settings.
#include "platform/startup.h"

namespace tolmar {

// Runs the launcher's window loop and answers what the player chose.
LauncherChoice run_launcher(const LaunchOptions& options);

}  // namespace tolmar
