// The game script compiled as the start-up compiles it: "GAME.CON" and the
// files it includes ("DEFS.CON", "USER.CON", "A.CON", "B.CON": the input's
// parts in that order), every question answered yes. An input of even
// length lies in loose files beside a game data archive holding the sample
// script; one of odd length is the game data archive's own copies.
//
// Whatever the text, the compiled cells, labels and tables stay in their
// bounds: references name cells of the code, actors' headers lie inside
// it, stored file names are plain names. A loose script given up for the
// archive's copies (for its errors or warnings) leaves exactly what the
// archive's script alone gives; archive copies with errors end the game as
// a failure. An accepted script compiles the same way twice.
#include <cstring>
#include <string>
#include <vector>

#include "actors/actor_seams.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "fuzz_support.h"
#include "platform/input.h"
#include "runtime/grp.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

const char* const PART_NAMES[] = {"GAME.CON", "DEFS.CON", "USER.CON", "A.CON", "B.CON"};
constexpr size_t PART_COUNT = std::size(PART_NAMES);

struct ExitCall {
  std::string text;
  GameExitCode code;
};
std::vector<ExitCall> EXITS;

void record_exit(const char* text, GameExitCode code) { EXITS.push_back({text, code}); }

// Every question the compiler asks gets a typed 'y'.
void type_yes(uint8_t) {
  if (input_state().key_chars.empty()) push_key_char('y');
}

template <class T>
void append(std::string& out, const T* items, size_t count) {
  out.append(reinterpret_cast<const char*>(items), sizeof(T) * count);
}

template <class T, size_t N>
void append(std::string& out, const T (&items)[N]) {
  append(out, items, N);
}

// What a compile leaves for the game, piece by piece so that a difference
// can be named.
using CompiledState = std::vector<std::pair<const char*, std::string>>;

template <class... Tables>
std::string bytes_of(const Tables&... tables) {
  std::string s;
  (append(s, tables), ...);
  return s;
}

CompiledState compiled_state() {
  std::string labels;
  append(labels, &script_label_count, 1);
  // A name is what comes before its NUL; the rest of the slot is not part of it.
  for (int32_t i = 0; i < script_label_count; ++i) labels.append(script_label_names[i]).push_back('\0');
  append(labels, script_label_values, static_cast<size_t>(script_label_count));
  append(labels, script_label_kinds, static_cast<size_t>(script_label_count));
  std::string rules;
  for (int32_t v : {startup_values, max_health, start_armor, respawn_delay, movement_friction, gravity_constant,
                    projectile_bounces, int32_t{dead_body_limit}, int32_t{breakable_props},
                    int32_t{own_shot_hurts_owner}, int32_t{display_mode_2567}, game_settings.default_visibility})
    append(rules, &v, 1);
  append(rules, blast_radii), append(rules, ammo_limit);
  std::string code;
  append(code, &script_code_end, 1);
  append(code, script_cells), append(code, script_reference_map);
  return {{"code", code},
          {"actors", bytes_of(actor_code_by_picture, actor_kind_by_picture)},
          {"labels", labels},
          {"levels", bytes_of(level_map_files, level_par_times, level_maker_times, level_titles)},
          {"names", bytes_of(episode_titles, skill_titles, quote_texts)},
          {"sounds", bytes_of(sound_file_names, sound_pitch_low, sound_pitch_high, sound_priorities, sound_flags,
                              sound_distance_offsets)},
          {"music", bytes_of(music_file_names)},
          {"rules", rules}};
}

void check_same(const CompiledState& got, const CompiledState& wanted) {
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i].second != wanted[i].second)
      broken((std::string("the compiled ") + got[i].first + " differ").c_str(), __FILE__, __LINE__);
}

bool in_code(ScriptCell reference) { return reference >= SCRIPT_CODE_START && reference <= script_code_end; }

void check_code() {
  FUZZ_CHECK(script_code_end >= SCRIPT_CODE_START && script_code_end <= SCRIPT_CELL_COUNT);
  FUZZ_CHECK(script_cells[0] == script_code_end && script_reference_map[0] == 1);
  for (int32_t i = SCRIPT_CODE_START; i < script_code_end; ++i) {
    FUZZ_CHECK(script_reference_map[i] <= 1);
    if (script_reference_map[i]) FUZZ_CHECK(in_code(script_cells[i]));
  }
  for (int32_t i = script_code_end; i < SCRIPT_CELL_COUNT; ++i)
    FUZZ_CHECK(script_cells[i] == 0 && script_reference_map[i] == 0);
  for (int32_t p = 0; p < MAX_TILES; ++p) {
    ScriptCell header = actor_code_by_picture[p];
    FUZZ_CHECK(header == 0 || (header >= SCRIPT_CODE_START && header + ACTOR_HEADER_CELLS <= script_code_end));
    FUZZ_CHECK(actor_kind_by_picture[p] == 0 || header != 0);
  }
}

void check_labels() {
  FUZZ_CHECK(script_label_count >= 0 && script_label_count <= MAX_SCRIPT_LABELS);
  for (int32_t i = 0; i < script_label_count; ++i) {
    FUZZ_CHECK(std::memchr(script_label_names[i], 0, SCRIPT_LABEL_BYTES) != nullptr);
    if (script_label_kinds[i] != LabelKind::Number) FUZZ_CHECK(in_code(script_label_values[i]));
  }
}

bool terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

// A stored file name is opened later as it stands: never a path.
bool plain_or_empty(const char* name) {
  return name[0] == '\0' || (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
                             std::strpbrk(name, "/\\:") == nullptr);
}

template <size_t N, size_t B>
void check_texts(const char (&fields)[N][B], bool file_names) {
  for (const char* field : fields) {
    FUZZ_CHECK(terminated(field, B));
    if (file_names) FUZZ_CHECK(plain_or_empty(field));
  }
}

void check_tables() {
  check_texts(level_map_files, true), check_texts(sound_file_names, true), check_texts(music_file_names, true);
  check_texts(level_titles, false), check_texts(episode_titles, false), check_texts(skill_titles, false);
  check_texts(quote_texts, false);
  FUZZ_CHECK(dead_body_limit >= 0 && dead_body_limit <= DEAD_BODY_LIMIT_MAX);
}

// The sample script's files: GAME.CON and every file it may include, that
// is every script file of the sample archive.
const std::vector<Member>& sample_script() {
  static const std::vector<Member> files = sample_archive_members(".CON");
  return files;
}

void clear_folder() {
  reset_group_layer();
  for (const char* name : PART_NAMES) remove_file(name);
  for (const auto& [name, bytes] : sample_script()) remove_file(name.c_str());
  remove_file("fuzz.grp");
}

std::vector<Member> members_of(const std::vector<std::span<const uint8_t>>& parts) {
  std::vector<Member> members;
  for (size_t i = 0; i < parts.size(); ++i) members.emplace_back(PART_NAMES[i], Bytes(parts[i].begin(), parts[i].end()));
  return members;
}


// Lays the files out as the input says and runs the start-up's compile.
enum class Layout { loose_files, archive_copies };
void compile_as_started(const std::vector<Member>& files, Layout layout) {
  clear_folder();
  EXITS.clear();
  script_from_group_only = 0;
  write_file("fuzz.grp", group_archive_bytes(layout == Layout::loose_files ? sample_script() : files));
  if (group_add_archive("fuzz.grp") < 0) broken("the script archive is refused", __FILE__, __LINE__);
  if (layout == Layout::loose_files)
    for (const auto& [name, bytes] : files) write_file(name, bytes);
  compile_startup_script("GAME.CON");
}

void set_up_once() {
  static bool done = [] {
    set_game_exit_handler(record_exit);
    set_platform_service_hook(type_yes);
    return true;
  }();
  (void)done;
}

// What the sample script alone compiles to.
const CompiledState& defaults_state() {
  static const CompiledState state = [] {
    compile_as_started(sample_script(), Layout::archive_copies);
    if (!EXITS.empty() || script_errors || script_warnings) broken("the sample script does not compile", __FILE__, __LINE__);
    return compiled_state();
  }();
  return state;
}

// The archive's copies were written out as loose files, byte for byte.
void check_copies(const std::vector<Member>& files) {
  for (const auto& [name, bytes] : files) {
    if (name != "GAME.CON" && name != "DEFS.CON" && name != "USER.CON") continue;
    FUZZ_CHECK(read_file(name) == bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_up_once();
  const CompiledState& defaults = defaults_state();
  const std::vector<Member> files = members_of(split_parts({data, size}, PART_COUNT));
  const Layout layout = size % 2 == 0 ? Layout::loose_files : Layout::archive_copies;
  compile_as_started(files, layout);
  check_code(), check_labels(), check_tables();
  if (layout == Layout::archive_copies) check_copies(files);
  const bool refused = script_from_group_only == 1 && script_errors != 0;
  if (layout == Layout::archive_copies && refused) {
    FUZZ_CHECK(EXITS.size() == 1 && EXITS[0].code == GameExitCode::Failure);
    FUZZ_CHECK(EXITS[0].text == "\nError in GAME.CON.");
  } else if (layout == Layout::loose_files && script_from_group_only == 1) {
    FUZZ_CHECK(EXITS.empty() && script_errors == 0);
    check_same(compiled_state(), defaults);
  } else {
    FUZZ_CHECK(EXITS.empty() && script_errors == 0);
    const CompiledState first = compiled_state();
    compile_as_started(files, layout);
    check_same(compiled_state(), first);
  }
  clear_folder();
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  std::vector<Bytes> sample;
  for (const auto& [name, bytes] : sample_script()) sample.push_back(bytes);
  seeds.add("sample-script", join_parts(sample));
  // Odd length: the same script as the archive's copies.
  sample.back().push_back(' ');
  seeds.add("sample-script-archived", join_parts(sample));
  auto text = [](std::string_view t) { return Bytes(t.begin(), t.end()); };
  seeds.add("includes", join_parts({text("include DEFS.CON\r\ninclude A.CON\r\nactor 7 HP { ifrnd 3 killit else "
                                         "state S }\r\nenda\r\n"),
                                    text("define HP 30\r\nstate S\r\n  spawn 9\r\nends\r\n"), text(""),
                                    text("include B.CON\r\naction WALK 1 2 3 4 5\r\n"),
                                    text("definelevelname 0 1 E1L2.MAP 01:30 02:00 DOCKS\r\n")}));
}
