/*
 * Keeps the configuration as a list of text lines that is searched and edited in place, so a
 * change touches just the line concerned. Start-up goes through ensure_config_file, which creates
 * the file or migrates the one it finds. After that a caller loads a copy, reads or sets keys in
 * it and saves it. Lookups go from the section to a half-open line range and from there to the
 * key's line. The source recorded at load travels with the copy and later decides whether a save
 * is allowed.
 */
#include "config.h"

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_io.h"
#include "rt.h"
#include "text_scan.h"
#include "utf8.h"

namespace tolmar {

namespace {

constexpr std::string_view KEY_DEFINITIONS = "KeyDefinitions";

// The old binding that put Fire on the right Ctrl only, and the Crouch
// binding that went with it.
constexpr std::string_view OLD_FIRE_VALUE = "\"RCtrl\" \"\"";
// Both old values are compared byte for byte with what config_get returns, quotes and the single
// space included, so a line spelled in another way is left alone.
constexpr std::string_view OLD_CROUCH_VALUE = "\"C\" \"LCtrl\"";

// The text before the line's first "=", trimmed; none without "=".
std::optional<std::string_view> key_of_line(std::string_view line) {
  // Cutting at the first "=" lets a value contain further ones. A commented-out line such as ";
  // Fire = x" yields the key "; Fire" and so does not pass for Fire.
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return trim_white_space(line.substr(0, equals));
}

std::optional<size_t> find_key_line(const ConfigText& config, ConfigRange range,
                                    std::string_view key) {
  // The index counts from the start of config.lines, not of the range. When a key stands twice in
  // a section the first line wins, for reading and for writing.
  for (size_t i = range.first; i < range.end; ++i) {
    std::optional<std::string_view> line_key = key_of_line(config.lines[i]);
    if (line_key && names_match(*line_key, key)) return i;
  }
  return std::nullopt;
}

// Decimal only, with an optional sign; none on anything else or overflow.
std::optional<int32_t> parse_int32(std::string_view text) {
  bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  // Catches a lone sign as well as empty text.
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The bound is one above INT32_MAX because the sign is applied later: 2147483648 must get
    // through here so that -2147483648 can be accepted, while without the minus the check after
    // the loop rejects it. Testing at each digit also keeps the 64-bit value from overflowing on
    // long input.
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Appends the section's header (after an empty line when the text does not
// already end with a blank one) and returns its empty range.
ConfigRange append_section(ConfigText& config, std::string_view section) {
  if (!config.lines.empty() && !is_blank(config.lines.back())) config.lines.emplace_back();
  config.lines.push_back("[" + std::string(section) + "]");
  // First and end both point just past the header, so config_set finds no key in the range and
  // inserts its line at the end of the text.
  return ConfigRange{config.lines.size(), config.lines.size()};
}

const ConfigText& default_config() {
  // Split once, on the first call. The source in this copy still reads File, so config_load has to
  // set the real one on its own copy.
  static const ConfigText text = config_split_lines(CONFIG_DEFAULT_TEXT);
  return text;
}

void report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void write_default_file() {
  Status written = replace_file_contents(CONFIG_FILE_NAME, CONFIG_DEFAULT_TEXT);
  if (written)
    report(std::string("wrote default ") + CONFIG_FILE_NAME);
  else
    report(written.error().text);
}

// Runs its edit once, since the new Fire value no longer equals the old one at the next start. A
// missing Fire key also compares unequal and ends the migration.
void migrate_fire_binding() {
  ConfigText config = config_load();
  if (config.source != ConfigSource::File) return;
  if (config_get(config, KEY_DEFINITIONS, "Fire") != OLD_FIRE_VALUE) return;
  config_set(config, KEY_DEFINITIONS, "Fire", "\"LCtrl\" \"RCtrl\"");
  // Left Ctrl now fires, so Crouch gives it up, but only if it still has the old pair; any other
  // Crouch binding stays.
  if (config_get(config, KEY_DEFINITIONS, "Crouch") == OLD_CROUCH_VALUE)
    config_set(config, KEY_DEFINITIONS, "Crouch", "\"C\" \"\"");
  // Only success is reported here, as config_save prints its own failures.
  if (config_save(config)) report(std::string(CONFIG_FILE_NAME) + ": Fire now on either Ctrl key");
}

}  // namespace

ConfigText config_split_lines(std::string_view text) {
  ConfigText config;
  // Each line is copied, so the result does not depend on the text passed in.
  for (std::string_view line : split_lines(text)) config.lines.emplace_back(line);
  return config;
}

std::string config_join_lines(const ConfigText& config) {
  std::string text;
  for (const std::string& line : config.lines) text += line + "\n";
  return text;
}

Result<std::optional<std::string>> find_entry_ignoring_case(const std::string& folder,
                                                            std::string_view name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return Error{folder + ": cannot list: " + std::strerror(errno)};
  std::optional<std::string> found;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string_view raw = entry->d_name;
    if (raw == name) {
      found = std::string(raw);
      break;
    }
    // The first match by case is kept while the search goes on, because an exact spelling may
    // still follow. The comparison uses the decoded name, but the raw bytes are returned, since
    // those are what opens the file.
    if (!found && names_match(decode_name(entry->d_name), name)) found = std::string(raw);
  }
  ::closedir(dir);
  return found;
}

std::string config_file_path() {
  // A folder that cannot be listed and a folder without a match both end in the standard name.
  Result<std::optional<std::string>> entry = find_entry_ignoring_case(".", CONFIG_FILE_NAME);
  if (entry && entry.value()) return *entry.value();
  return CONFIG_FILE_NAME;
}

ConfigText config_load() {
  std::string path = config_file_path();
  Result<std::string> bytes = read_whole_file(path);
  if (bytes && is_valid_utf8(bytes.value())) return config_split_lines(bytes.value());
  ConfigText config = default_config();
  if (bytes)
    config.source = ConfigSource::NotText;
  else
    config.source = path_is_missing(path) ? ConfigSource::Default : ConfigSource::UnreadableFile;
  return config;
}

Status config_save(const ConfigText& config) {
  // Looked up again so that a file spelled "tolmar.cfg" is itself replaced instead of gaining a
  // second file beside it.
  std::string path = config_file_path();
  // A stand-in for a file we could not take as text must not replace it.
  Status written = ok_status();
  if (config.source == ConfigSource::UnreadableFile)
    written = Error{path + ": not saved: the file could not be read"};
  else if (config.source == ConfigSource::NotText)
    written = Error{path + ": not saved: the file is not UTF-8 text"};
  else
    written = replace_file_contents(path, config_join_lines(config));
  if (!written) report(written.error().text);
  return written;
}

std::optional<ConfigRange> config_find_section(const ConfigText& config,
                                               std::string_view section) {
  std::string header = "[" + std::string(section) + "]";
  const std::vector<std::string>& lines = config.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!names_match(trim_white_space(lines[i]), header)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !trim_white_space_start(lines[end]).starts_with('[')) ++end;
    return ConfigRange{i + 1, end};
  }
  return std::nullopt;
}

std::optional<std::string> config_get(const ConfigText& config, std::string_view section,
                                      std::string_view key) {
  std::optional<ConfigRange> range = config_find_section(config, section);
  if (!range) return std::nullopt;
  std::optional<size_t> line = find_key_line(config, *range, key);
  if (!line) return std::nullopt;
  std::string_view text = config.lines[*line];
  // The "=" is sure to be there, as find_key_line matches only lines that have one. A key with
  // nothing after it gives an empty string, not none.
  return std::string(trim_white_space(text.substr(text.find('=') + 1)));
}

std::optional<int32_t> config_get_int(const ConfigText& config, std::string_view section,
                                      std::string_view key) {
  std::optional<std::string> value = config_get(config, section, key);
  if (!value) return std::nullopt;
  std::string_view text = *value;
  while (text.starts_with('"')) text.remove_prefix(1);
  while (text.ends_with('"')) text.remove_suffix(1);
  // Hexadecimal settings such as 0x330 give none, because the "x" is not a digit.
  return parse_int32(text);
}

void config_set(ConfigText& config, std::string_view section, std::string_view key,
                std::string_view value) {
  // The line is built afresh, so the old line's spacing and anything after its value are lost, and
  // the key takes the caller's spelling.
  std::string line = std::string(key) + " = " + std::string(value);
  std::optional<ConfigRange> found = config_find_section(config, section);
  ConfigRange range = found ? *found : append_section(config, section);
  if (std::optional<size_t> existing = find_key_line(config, range, key)) {
    config.lines[*existing] = std::move(line);
    return;
  }
  size_t at = range.end;
  while (at > range.first && is_blank(config.lines[at - 1])) --at;
  config.lines.insert(config.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

KeyBindingNames config_key_bindings(const ConfigText& config, std::string_view function) {
  std::string value = config_get(config, KEY_DEFINITIONS, function).value_or("");
  // Pieces between the double quotes: 1 is the first key, 3 the second.
  std::vector<std::string_view> pieces;
  // The pieces are views into value, which must live until they are copied into keys.
  std::string_view rest = value;
  for (size_t quote; (quote = rest.find('"')) != std::string_view::npos;) {
    pieces.push_back(rest.substr(0, quote));
    rest.remove_prefix(quote + 1);
  }
  // The text after the last quote counts as a piece too. "LCtrl" "RCtrl" gives five: empty, LCtrl,
  // a space, RCtrl, empty. A missing key gives one empty piece and so two empty names.
  pieces.push_back(rest);
  KeyBindingNames keys;
  if (pieces.size() > 1) keys.first = pieces[1];
  if (pieces.size() > 3) keys.second = pieces[3];
  return keys;
}

void config_set_key_binding(ConfigText& config, std::string_view function, std::string_view key1,
                            std::string_view key2) {
  // Both pairs of quotes are written even for an empty name, which keeps the second key at piece
  // 3. A name must not contain a double quote, as reading cuts there.
  std::string value = "\"" + std::string(key1) + "\" \"" + std::string(key2) + "\"";
  config_set(config, KEY_DEFINITIONS, function, value);
}

KeyBindingNames default_key_bindings(std::string_view function) {
  return config_key_bindings(default_config(), function);
}

void ensure_config_file() {
  Result<std::optional<std::string>> entry = find_entry_ignoring_case(".", CONFIG_FILE_NAME);
  if (!entry) {
    // Without a listing we cannot tell whether a file exists: write nothing.
    report(entry.error().text);
    return;
  }
  // Tests whether an entry was found, in whatever case it is spelled.
  if (entry.value())
    migrate_fire_binding();
  else
    write_default_file();
}

}  // namespace tolmar
