// Stands in for the launcher until it is built: the player is sent straight
// into the game, as if "start the game" had been chosen.
#include "frontend/launcher.h"
#include "platform/test_hooks.h"

namespace tolmar {

LauncherChoice run_launcher(const LaunchOptions&) {
  run_test_hooks();
  return {LAUNCHER_START_GAME, ""};
}

}  // namespace tolmar
