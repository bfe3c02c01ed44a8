// The program: start-up with the modules it hands over to.
#include "frontend/launcher.h"
#include "frontend/viewer.h"
#include "game/game.h"
#include "game/net_game_hooks.h"
#include "game/platform_hooks.h"
#include "gamesound/gamesound.h"
#include "net/session.h"
#include "platform/platform.h"
#include "platform/startup.h"
#include "sound/render_music.h"

// Hooks, sound services and net slots are installed before run_program, because it takes over from
// there and its result becomes the exit code. It receives the viewer, song renderer, launcher and
// game as function pointers in entries.
int main(int argc, char** argv) {
  tolmar::ProgramEntries entries;
  entries.run_tile_viewer = &tolmar::run_tile_viewer;
  entries.render_song_to_wav = &tolmar::render_song_to_wav;
  entries.run_launcher = &tolmar::run_launcher;
  entries.run_game = &tolmar::run_game;
  tolmar::set_close_hook(&tolmar::announce_leave);
  tolmar::install_platform_game_hooks();
  tolmar::install_gamesound_services();
  tolmar::install_net_game_slots();
  return tolmar::run_program(argc, argv, entries);
}
