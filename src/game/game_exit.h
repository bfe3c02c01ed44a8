#pragma once
// How the game ends: the orderly exit with its message, the quick exit of
// Ctrl+Alt+Delete, and the shutdown hook that the runtime's fatal path runs.
// Each exit stops sound and music, the clock and the engine and writes the
// setup file back; the relaunch handler then runs as at any process exit.
// Main thread only.
#include <cstdint>

namespace tolmar {

// The ordinary quit.
inline constexpr char ORDINARY_QUIT[] = " ";
// The save-screen file, deleted at exit.
inline constexpr char SAVE_SCREEN_FILE[] = "tolmar.tmp";

// The orderly exit. " " is the ordinary quit; a text beginning with a space
// is a message for the console (and allows the multiplayer totals); another
// non-empty text is an error; "" exits silently. Errors end with code 1,
// everything else (a quick exit included) with 0. An end with a code other
// than 0 is announced to the runtime as an error end (a message box for a
// desktop user; no relaunch when the game never played).
[[noreturn]] void exit_game_with_message(const char* text);
// The same with the exit code given (for the callers that say how they end).
[[noreturn]] void exit_game_with_code(const char* text, int32_t code);
// The exit code exit_game_with_message ends with for the text.
int32_t exit_code_for_message(const char* text);
// The ordinary quit at the test switch's tick limit: as the ordinary quit,
// but with no multiplayer totals waiting for a key, so that a run compared
// whole ends by itself.
[[noreturn]] void exit_game_at_tick_limit();

// The runtime's exit hook: stops sound and music, the clock and the engine
// and writes the setup file back; prints nothing and does not exit.
void game_shutdown_hook();

// Ctrl (29), Alt (56) and Delete (95) held together: sets quick_exit and
// leaves with "Quick Exit.". Nothing once a quick exit is under way. Run
// where input is sampled and messages are received.
void check_quick_exit();

}  // namespace tolmar
