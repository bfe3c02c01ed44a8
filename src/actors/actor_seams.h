#pragma once
// Calls from the actors into the game flow, which lives in a folder above
// this one. Each is a slot that the higher module fills at start-up; tests
// fill them with recording fakes. Until a slot is filled the call does what
// is said beside it.
#include <cstdint>

namespace tolmar {

// How the program ends: a normal quit, or a failure (a script that does not
// compile, a table that overflows, a missing file).
enum class GameExitCode : int32_t { Normal = 0, Failure = 1 };

// The game's orderly exit with a message (`exit_game_with_message`). It does
// not return in the game; a test's handler may return, and the caller then
// gives up what it was doing. Unfilled: prints the message as the exit
// routine does (after a line feed, nothing for "" or " ") and exits with the
// code.
using GameExitHandler = void (*)(const char* text, GameExitCode code);
void set_game_exit_handler(GameExitHandler handler);
void exit_game_seam(const char* text, GameExitCode code);

}  // namespace tolmar
