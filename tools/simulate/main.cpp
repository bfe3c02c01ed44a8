// Runs the actors of one map under a compiled script for a number of ticks,
// with no window and no sound, and prints what the scripts' 'debug' says,
// a hash of the simulated state after every tick and, at the end, a hash of
// the sectors and walls. Builds made with other optimisation levels or
// sanitizers must print the same lines: the first piece of the lockstep
// checks.
//
//   tolmar_simulate ARCHIVE MAP SCRIPT [TICKS]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "actors/gamedef.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "platform/input.h"
#include "runtime/grp.h"
#include "simulation.h"

namespace {

int usage(const char* program) {
  std::fprintf(stderr, "usage: %s ARCHIVE MAP SCRIPT [TICKS]\n", program);
  return 2;
}

// The compiler asks before it falls back to the archive's script; no.
void answer_no(uint8_t) {
  if (tolmar::input_state().key_chars.empty()) tolmar::push_key_char('n');
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return usage(argv[0]);
  int32_t ticks = argc == 5 ? std::atoi(argv[4]) : 300;
  if (ticks < 0) return usage(argv[0]);
  if (tolmar::group_add_archive(argv[1]) < 0) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  tolmar::load_tables_file();
  if (tolmar::load_art_files("tiles000.art") != 0) {
    std::fprintf(stderr, "cannot load the art files of %s\n", argv[1]);
    return 1;
  }
  tolmar::script_from_group_only = 1;
  tolmar::set_platform_service_hook(answer_no);
  tolmar::compile_startup_script(argv[3]);
  if (tolmar::script_errors != 0) return 1;
  if (!simulate::load_stage(argv[2])) {
    std::fprintf(stderr, "cannot load the map %s\n", argv[2]);
    return 1;
  }
  for (int32_t tick = 1; tick <= ticks; ++tick) {
    simulate::run_tick();
    std::printf("tick %d %016" PRIx64 "\n", tick, simulate::state_hash());
  }
  std::printf("world %016" PRIx64 "\n", simulate::world_hash());
  std::fflush(stdout);
  tolmar::release_art_files();
  tolmar::group_close_archives();
  return 0;
}
