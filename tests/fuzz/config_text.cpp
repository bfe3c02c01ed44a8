// "TOLMAR.CFG" as the program reads and edits it. Every key line of a
// section is found with its value; setting a binding changes that binding
// only; a save reads back as the lines saved; and the start-up migration
// leaves a file without the old Fire binding, or one that is not UTF-8 text,
// byte for byte as it was.
#include <algorithm>

#include "fuzz_support.h"
#include "runtime/config.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr size_t LINES_CHECKED = 200;
constexpr std::string_view KEYS = "KeyDefinitions";

// Each header line names a section; its key lines give config_get's answers
// (the first line of a key wins, and only the first section of a name counts).
void check_lookups(const ConfigText& config) {
  for (size_t i = 0; i < std::min(config.lines.size(), LINES_CHECKED); ++i) {
    std::string_view header = trim_white_space(config.lines[i]);
    if (header.size() < 2 || header.front() != '[' || header.back() != ']') continue;
    std::string section(header.substr(1, header.size() - 2));
    std::optional<ConfigRange> range = config_find_section(config, section);
    FUZZ_CHECK(range && range->first <= i + 1 && range->end <= config.lines.size());
    if (range->first != i + 1) continue;
    for (size_t k = range->first; k < std::min(range->end, range->first + LINES_CHECKED); ++k) {
      std::string_view line = config.lines[k];
      size_t equals = line.find('=');
      if (equals == std::string_view::npos) continue;
      std::string key(trim_white_space(line.substr(0, equals)));
      std::optional<std::string> value = config_get(config, section, key);
      FUZZ_CHECK(value.has_value());
      (void)config_get_int(config, section, key);
    }
  }
}

// A new Fire binding reads back, and no other function's binding moves.
void check_binding_edit(const ConfigText& config) {
  std::vector<KeyBindingNames> before;
  for (std::string_view f : GAME_FUNCTION_NAMES) before.push_back(config_key_bindings(config, f));
  ConfigText edited = config;
  config_set_key_binding(edited, "Fire", "Kp7", "Mouse2");
  FUZZ_CHECK(edited.lines.size() <= config.lines.size() + 3);
  for (size_t f = 0; f < GAME_FUNCTION_NAMES.size(); ++f) {
    KeyBindingNames now = config_key_bindings(edited, GAME_FUNCTION_NAMES[f]);
    if (GAME_FUNCTION_NAMES[f] == "Fire") {
      FUZZ_CHECK(now.first == "Kp7" && now.second == "Mouse2");
    } else {
      FUZZ_CHECK(now.first == before[f].first && now.second == before[f].second);
    }
  }
  FUZZ_CHECK(config_save(edited).ok());
  ConfigText again = config_load();
  FUZZ_CHECK(again.source == ConfigSource::File);
  // Lines go back with LF alone, so a line's own last CR is read as its end.
  for (std::string& line : edited.lines)
    if (line.ends_with('\r')) line.pop_back();
  FUZZ_CHECK(again.lines == edited.lines);
}

void check_migration(const Bytes& file) {
  write_file(CONFIG_FILE_NAME, file);
  std::optional<std::string> fire = config_get(config_load(), KEYS, "Fire");
  ensure_config_file();
  if (fire != "\"RCtrl\" \"\"") {
    FUZZ_CHECK(read_file(CONFIG_FILE_NAME) == file);
  } else {
    FUZZ_CHECK(config_get(config_load(), KEYS, "Fire") == "\"LCtrl\" \"RCtrl\"");
  }
}

// A file that is not UTF-8 reads as the default text, and neither a save nor
// the start-up migration writes over it.
void check_not_text(const Bytes& file, const ConfigText& config) {
  FUZZ_CHECK(config.source == ConfigSource::NotText);
  FUZZ_CHECK(config_join_lines(config) == CONFIG_DEFAULT_TEXT);
  FUZZ_CHECK(!config_save(config).ok());
  ensure_config_file();
  FUZZ_CHECK(read_file(CONFIG_FILE_NAME) == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes file(data, data + size);
  write_file(CONFIG_FILE_NAME, file);
  ConfigText config = config_load();
  if (!is_valid_utf8({reinterpret_cast<const char*>(data), size})) {
    check_not_text(file, config);
    return 0;
  }
  FUZZ_CHECK(config.source == ConfigSource::File);
  FUZZ_CHECK(config_split_lines(config_join_lines(config)).lines.size() == config.lines.size());
  check_lookups(config);
  check_binding_edit(config);
  check_migration(file);
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add_text("default", CONFIG_DEFAULT_TEXT);
  seeds.add_text("old-fire-binding",
                 "[KeyDefinitions]\r\nFire = \"RCtrl\" \"\"\r\nCrouch = \"C\" \"LCtrl\"\r\n; end\r\n");
  seeds.add_text("latin-1-comment", "; caf\xE9 au lait\n[Misc]\nRunMode = 0\n");
  seeds.add_text("odd-lines", "  [ Screen Setup ]\nScreenWidth=\"800\"\n[screen setup]\nx\n=\n[\n]\r\r\n");
}
