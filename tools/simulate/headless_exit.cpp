// The driver has no game to leave in order: a tick that ends the game (the
// local player leaving) prints its message and exits with its code, as the
// actors' own exit does while no game fills its slot.
#include <cstdlib>

#include "actors/actor_seams.h"
#include "game/game_exit.h"

namespace tolmar {

void exit_game_with_message(const char* text) {
  bool error = text && text[0] != '\0' && text[0] != ' ';
  exit_game_seam(text, error ? GameExitCode::Failure : GameExitCode::Normal);
  std::exit(error ? 1 : 0);
}

}  // namespace tolmar
