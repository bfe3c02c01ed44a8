/*
 * Hands a request to end the program to the installed handler, or prints the message and ends the
 * process itself when there is none.
 */
#include "actor_seams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tolmar {

namespace {

GameExitHandler EXIT_HANDLER = nullptr;

}  // namespace

void set_game_exit_handler(GameExitHandler handler) { EXIT_HANDLER = handler; }

void exit_game_seam(const char* text, GameExitCode code) {
  // From here on the text is not null, for the handler as well as for strcmp.
  const char* message = text ? text : "";
  if (EXIT_HANDLER) {
    EXIT_HANDLER(message, code);
    return;
  }
  if (message[0] != '\0' && std::strcmp(message, " ") != 0) std::printf("\n%s\n", message);
  std::fflush(stdout);
  std::exit(static_cast<int>(code));
}

}  // namespace tolmar
