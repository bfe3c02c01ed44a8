// Compiling the game script at start-up: reading the main file, the summary
// and its prompts, and the archive's copies of the script files.
#include "gamedef.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "actor_seams.h"
#include "gamedef_lexer.h"
#include "gamedef_tables.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "runtime/file_io.h"
#include "runtime/grp.h"
#include "runtime/rt.h"

namespace tolmar {

ScriptCell script_cells[SCRIPT_CELL_COUNT] = {};
uint8_t script_reference_map[SCRIPT_CELL_COUNT] = {};
int32_t script_code_end = SCRIPT_CODE_START;
ScriptCell actor_code_by_picture[MAX_TILES] = {};
uint8_t actor_kind_by_picture[MAX_TILES] = {};
char script_label_names[MAX_SCRIPT_LABELS][SCRIPT_LABEL_BYTES] = {};
ScriptCell script_label_values[MAX_SCRIPT_LABELS] = {};
LabelKind script_label_kinds[MAX_SCRIPT_LABELS] = {};
int32_t script_label_count = 0;
char script_text[SCRIPT_TEXT_BYTES] = {};
int32_t script_text_start = 0;
int32_t script_text_length = 0;
int32_t script_line = 1;
int32_t script_total_lines = 0;
uint8_t script_warnings = 0;
uint8_t script_errors = 0;
int32_t script_current_actor_def = 0;
uint8_t script_in_state = 0;
int16_t script_brace_depth = 0;
uint8_t script_if_count = 0;
uint8_t script_from_group_only = 0;

const char* const script_file_names[SCRIPT_FILE_COUNT] = {"GAME.CON", "USER.CON", "DEFS.CON"};

namespace {

bool is_yes(uint8_t answer) { return answer == 'y' || answer == 'Y'; }

// Empties the typed characters, pumps the window's events twice and takes a
// character typed meanwhile; 0 (no) when none was.
uint8_t read_answer_now() {
  flush_key_chars();
  key_char_waiting();
  return key_char_waiting() ? get_key_char() : 0;
}

void reset_compiler() {
  std::memset(script_cells, 0, sizeof script_cells);
  std::memset(script_reference_map, 0, sizeof script_reference_map);
  std::memset(actor_code_by_picture, 0, sizeof actor_code_by_picture);
  std::memset(actor_kind_by_picture, 0, sizeof actor_kind_by_picture);
  script_label_count = 0;
  // The pending slot is checked for a keyword's name before it is filled:
  // names an earlier compile left there must not count.
  std::memset(script_label_names, 0, sizeof script_label_names);
  script_code_end = SCRIPT_CODE_START;
  script_warnings = 0;
  script_errors = 0;
  script_line = 1;
  script_total_lines = 0;
  script_current_actor_def = 0;
  script_in_state = 0;
  script_brace_depth = 0;
  script_if_count = 0;
  script_overflowed = false;
  clear_definition_tables();
}

// Reads the main file; its last two characters (normally the final line's
// carriage return and line feed) are left out. A file of 0 or 1 bytes is an
// empty text.
void load_main_text(int32_t handle) {
  int32_t length = group_file_length(handle);
  script_text[0] = '\0';
  script_text_start = 0;
  script_text_length = 0;
  script_source_text = 0;
  if (length >= SCRIPT_TEXT_BYTES) {
    script_overflow("Script text exceeds the limit of %d bytes.", SCRIPT_TEXT_BYTES);
    return;
  }
  int32_t got = length > 0 ? group_read(handle, script_text, length) : 0;
  if (got < 0) got = 0;
  script_text_length = got;
  script_text[got] = '\0';
  if (got >= 2) script_text[got - 2] = '\0';
  set_script_include_place(got > 0 ? got : 1);
}

void offer_defaults_for_warnings(const char* file_name) {
  std::printf("\nWarnings found in %s file.  You should backup the original copies before\n", file_name);
  std::printf("before attempting to modify them.  Do you want to use the\n");
  std::printf("INTERNAL DEFAULTS (y/N)?\n");
  std::fflush(stdout);
  if (!is_yes(read_answer_now())) return;
  script_from_group_only = 1;
  std::printf(" Yes\n");
}

void offer_defaults_for_errors(const char* file_name) {
  if (script_from_group_only == 1) {
    std::string message = std::string("\nError in ") + file_name + ".";
    exit_game_seam(message.c_str(), GameExitCode::Failure);
    return;
  }
  std::string question = "\nErrors found in " + std::string(file_name) +
                         " file.  You should backup the original copies\n"
                         "before attempting to modify them.  Do you want to use the\n"
                         "internal defaults (Y/N)?\n";
  std::fputs(question.c_str(), stdout);
  std::fflush(stdout);
  // Started from a desktop the printed question is in the log: it is asked
  // in a box instead of waiting for a key nobody knows to press.
  std::optional<bool> boxed = ask_in_message_box(question);
  bool yes = boxed ? *boxed : is_yes(wait_key_char());
  if (!yes) {
    exit_game_seam("", GameExitCode::Failure);
    return;
  }
  std::printf(" Yes\n");
  script_from_group_only = 1;
}

void finish_compile(const char* file_name) {
  if (script_warnings + script_errors >= SCRIPT_ERROR_LIMIT + 1)
    std::printf("  * ERROR! Too many warnings or errors.\n");
  script_cells[0] = script_code_end;
  script_reference_map[0] = 1;
  if (script_warnings || script_errors)
    std::printf("Found %d warning(s), %d error(s).\n", script_warnings, script_errors);
  if (script_warnings && !script_errors && script_from_group_only == 0) {
    offer_defaults_for_warnings(file_name);
    if (script_from_group_only) return;
  }
  if (script_errors) {
    offer_defaults_for_errors(file_name);
    return;
  }
  script_total_lines += script_line;
  std::printf("Code Size:%d bytes(%d labels).\n", 4 * (script_code_end - SCRIPT_CODE_START), script_label_count);
}

// The whole of an opened group file.
std::string read_group_file(int32_t handle) {
  std::string bytes;
  char block[4096];
  for (int32_t got; (got = group_read(handle, block, sizeof block)) > 0;) bytes.append(block, static_cast<size_t>(got));
  return bytes;
}

}  // namespace

void compile_game_script(const char* file_name) {
  if (!runtime_file_exists(file_name) && script_from_group_only == 0) {
    std::printf("Missing external con file(s).\n");
    std::printf("COPY INTERNAL DEFAULTS TO DIRECTORY(Y/n)?\n");
    std::fflush(stdout);
    if (is_yes(read_answer_now())) {
      std::printf(" Yes\n");
      copy_scripts_from_group();
    }
  }
  int32_t handle = group_open_file(file_name, script_from_group_only);
  if (handle < 0) {
    if (script_from_group_only == 1) exit_game_seam("\nMissing con file(s).", GameExitCode::Failure);
    else script_from_group_only = 1;
    return;
  }
  std::printf("Compiling: '%s'.\n", file_name);
  reset_compiler();
  load_main_text(handle);
  group_close_file(handle);
  while (!compile_next_keyword()) {
  }
  finish_compile(file_name);
  std::fflush(stdout);
}

void compile_startup_script(const char* file_name) {
  uint8_t before = script_from_group_only;
  compile_game_script(file_name);
  if (before || !script_from_group_only) return;
  std::printf("  * Writing defaults to current directory.\n");
  compile_game_script(file_name);
}

void copy_scripts_from_group() {
  for (const char* name : script_file_names) {
    // An existing script is never replaced: it may be the user's own.
    if (runtime_file_exists(name)) continue;
    int32_t handle = group_open_file(name, 1);
    if (handle < 0) continue;
    std::string bytes = read_group_file(handle);
    group_close_file(handle);
    Status written = replace_file_contents(name, bytes);
    if (!written) std::printf("Could not write %s: %s\n", name, written.error().text.c_str());
  }
}

}  // namespace tolmar
