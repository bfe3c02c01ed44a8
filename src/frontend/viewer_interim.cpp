// Stands in for the tile browser until it is built.
#include <cstdio>
#include <cstdlib>

#include "frontend/viewer.h"

namespace tolmar {

void run_tile_viewer() {
  std::fputs("tolmar: the tile browser is not built yet\n", stderr);
  std::exit(2);
}

}  // namespace tolmar
