// Compiles the game script of a data folder or of a group archive, as the
// game does at start-up, and prints the compiler's messages followed by what
// it compiled to. Every question of the compiler is answered no.
//
//   tolmar_scripttool [--main NAME] FOLDER | ARCHIVE
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "actors/gamedef.h"
#include "platform/input.h"
#include "runtime/grp.h"
#include "runtime/rt.h"
#include "script_dump.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: tolmar_scripttool [--main NAME] FOLDER|ARCHIVE\n");
  return 2;
}

// The compiler's prompts read typed characters; an 'n' is always typed.
void answer_no(uint8_t) {
  if (tolmar::input_state().key_chars.empty()) tolmar::push_key_char('n');
}

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder: its loose script files first, then its TOLMAR.GRP when it has
// one. An archive: its members only.
bool open_source(const std::string& path) {
  if (is_folder(path)) {
    if (::chdir(path.c_str()) != 0) return false;
    if (tolmar::runtime_file_exists("TOLMAR.GRP")) {
      if (tolmar::group_add_archive("TOLMAR.GRP") < 0) std::fprintf(stderr, "tolmar_scripttool: TOLMAR.GRP refused\n");
    }
    return true;
  }
  if (tolmar::group_add_archive(path.c_str()) < 0) return false;
  tolmar::script_from_group_only = 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string main_name = "GAME.CON";
  std::string source;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--main") == 0 && i + 1 < argc) main_name = argv[++i];
    else if (source.empty()) source = argv[i];
    else return usage();
  }
  if (source.empty()) return usage();
  if (!open_source(source)) {
    std::fprintf(stderr, "tolmar_scripttool: cannot open %s\n", source.c_str());
    return 1;
  }
  tolmar::set_platform_service_hook(answer_no);
  tolmar::compile_startup_script(main_name.c_str());
  scripttool::print_cells(stdout);
  scripttool::print_labels(stdout);
  scripttool::print_pictures(stdout);
  scripttool::print_tables(stdout);
  tolmar::group_close_archives();
  return 0;
}
