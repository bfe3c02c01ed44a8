// Walks the sample maps with the movement and probe routines and prints the
// hash of every result; builds made with other optimisation levels or
// sanitizers must print the same line.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "engine/tables.h"
#include "engine/tiles.h"
#include "runtime/grp.h"
#include "walk.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <group archive> [steps per map]\n", argv[0]);
    return 2;
  }
  int32_t steps = argc == 3 ? std::atoi(argv[2]) : 4000;
  if (tolmar::group_add_archive(argv[1]) < 0) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  tolmar::load_tables_file();
  if (tolmar::load_art_files("tiles000.art") != 0) {
    std::fprintf(stderr, "cannot load the art files of %s\n", argv[1]);
    return 1;
  }
  collisionwalk::WalkResult r = collisionwalk::walk_sample_maps(steps);
  std::printf("collision walk %016" PRIx64 " maps %d steps %d\n", r.hash, r.maps_walked, r.tally.steps);
  tolmar::release_art_files();
  tolmar::group_close_archives();
  return r.maps_walked == static_cast<int32_t>(std::size(collisionwalk::WALK_MAPS)) ? 0 : 1;
}
