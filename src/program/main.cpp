// Interim entry until start-up lands: checks the data folder's archive and
// says what this build holds.
#include <cstdio>
#include <string>

#include "runtime/grp.h"

int main(int argc, char** argv) {
  std::string data = argc > 1 ? argv[1] : ".";
  auto archive = tolmar::open_group_archive(data + "/TOLMAR.GRP");
  if (!archive) {
    std::fprintf(stderr, "tolmar: %s/TOLMAR.GRP: %s\n", data.c_str(), archive.error().text.c_str());
    return 1;
  }
  std::printf("tolmar: %s/TOLMAR.GRP holds %zu members\n", data.c_str(), archive.value().names.size());
  std::printf("tolmar: this build has the runtime layer only; the game is not built yet\n");
  return 0;
}
