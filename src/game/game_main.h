#pragma once
// The parts of the main routine that the exit and the frame loop share:
// the start-up of the game's modules, and the configured video mode.
// Main thread only.
#include <cstdint>

namespace tolmar {

// 1 once the title sequence has run.
extern uint8_t logo_shown;

// Fills the lower folders' slots with the game's routines; the program
// fills the sound module's before the game starts.
void install_game_slots();
// Compiles the script, reads the setup file, starts the engine, the clock,
// the art, the player set and sound; once, from run_game.
void initialise_game();
// The configured video mode; 320 x 200 (mode 2) when it cannot be set, with
// its message, and the setup values follow.
void set_configured_video_mode();

}  // namespace tolmar
