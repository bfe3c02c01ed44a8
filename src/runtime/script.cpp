/*
 * Turns INI-style text into ordered sections and entries, lets callers read and change them by
 * handle, and writes them back as text. A handle is an index into one shared list of scripts,
 * where it is resolved before a script is touched. Reads take the stored value and interpret it as
 * words, a number or raw text; writes format a value as text and store it under its section and
 * key, adding either when missing. Lookups use names with ASCII case folded, while the first
 * spelling is kept for output.
 */
#include "script.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "file_io.h"
#include "rt.h"
#include "text_scan.h"
#include "utf8.h"

namespace tolmar {

namespace {

struct ConfigEntry {
  std::string key;
  std::string value;
};

// Deques keep the key and name texts in place while entries are added, so
// the pointers handed out stay valid.
struct ConfigSection {
  std::string name;
  std::deque<ConfigEntry> entries;
  std::unordered_map<std::string, size_t> by_key;  // folded key -> entry index
};

struct ConfigScript {
  std::deque<ConfigSection> sections;
  std::unordered_map<std::string, size_t> by_name;  // folded name -> section index
  // Backs the pointer that ini_read_raw returns, so one raw value per script stays alive at a
  // time.
  std::string last_raw;
};

// Slot index = handle; a released slot stays empty for the rest of the run.
std::vector<std::unique_ptr<ConfigScript>> CONFIG_SCRIPTS;

// Bytes outside A to Z pass unchanged, so accented letters in UTF-8 names still differ by case.
std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The pointer leads to the script itself, not to its slot, so it stays good when the list grows.
// Null stands for a handle that is out of range or already released.
ConfigScript* script_of(int32_t handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= CONFIG_SCRIPTS.size()) return nullptr;
  return CONFIG_SCRIPTS[static_cast<size_t>(handle)].get();
}

int32_t add_script(std::unique_ptr<ConfigScript> script) {
  CONFIG_SCRIPTS.push_back(std::move(script));
  return static_cast<int32_t>(CONFIG_SCRIPTS.size() - 1);
}

ConfigSection* find_section(ConfigScript& script, std::string_view name) {
  auto it = script.by_name.find(folded(name));
  return it == script.by_name.end() ? nullptr : &script.sections[it->second];
}

ConfigSection& find_or_add_section(ConfigScript& script, std::string_view name) {
  if (ConfigSection* found = find_section(script, name)) return *found;
  // The size before the append is the index the new section will get, so this line must come
  // before emplace_back.
  script.by_name.emplace(folded(name), script.sections.size());
  ConfigSection& added = script.sections.emplace_back();
  added.name = name;
  return added;
}

ConfigEntry* find_entry(ConfigSection& section, std::string_view key) {
  auto it = section.by_key.find(folded(key));
  return it == section.by_key.end() ? nullptr : &section.entries[it->second];
}

// A later value replaces an earlier one; the entry keeps its place and key.
void set_entry(ConfigSection& section, std::string_view key, std::string_view value) {
  if (ConfigEntry* entry = find_entry(section, key)) {
    entry->value = value;
    return;
  }
  section.by_key.emplace(folded(key), section.entries.size());
  section.entries.push_back(ConfigEntry{std::string(key), std::string(value)});
}

// A copy of the entry's value, or none; creates nothing.
std::optional<std::string> find_value(int32_t handle, const char* section, const char* key) {
  ConfigScript* script = script_of(handle);
  if (!script) return std::nullopt;
  ConfigSection* found = find_section(*script, decode_name(section));
  if (!found) return std::nullopt;
  ConfigEntry* entry = find_entry(*found, decode_name(key));
  if (!entry) return std::nullopt;
  return entry->value;
}

void write_value(int32_t handle, const char* section, const char* key, const std::string& value) {
  ConfigScript* script = script_of(handle);
  if (!script) return;
  set_entry(find_or_add_section(*script, decode_name(section)), decode_name(key), value);
}

// Names come from NUL-terminated texts elsewhere; a parsed one cannot hold NUL.
std::string_view without_nul(std::string_view name) {
  return name.find('\0') == std::string_view::npos ? name : std::string_view();
}

void parse_line(ConfigScript& script, std::string_view line, ConfigSection*& current) {
  // The line arrives trimmed, so indented brackets and comment marks are seen at position 0. A
  // semicolon or // later in an entry line is part of its text.
  if (line.empty() || line[0] == ';' || line.starts_with("//")) return;
  if (line[0] == '[') {
    // "[video] x" has its closing bracket at 6, so 5 characters from position 1 give "video" and
    // the rest is ignored. Without a closing bracket the name runs to the end of the line.
    std::string_view name = line.substr(1, line.find(']', 1) - 1);
    current = &find_or_add_section(script, without_nul(name));
    return;
  }
  if (!current) return;
  // The first equals sign splits the line, so "a=b=c" gives key "a" and value "b=c".
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  set_entry(*current, without_nul(trim_white_space(line.substr(0, equals))),
            trim_white_space(line.substr(equals + 1)));
}

void parse(ConfigScript& script, std::string_view text) {
  // Carries the open section from line to line. The pointer stays valid because appending to the
  // deque does not move the sections already in it.
  ConfigSection* current = nullptr;
  for (std::string_view line : split_lines(text)) parse_line(script, trim_white_space(line), current);
}

int32_t add_parsed(std::string_view bytes) {
  auto script = std::make_unique<ConfigScript>();
  parse(*script, decode_utf8(bytes));
  return add_script(std::move(script));
}

// Writes a uniform layout, such as "[video]", "width = 640" and a blank line. A section that was
// repeated in the source appears once, where it first stood.
std::string stored_text(const ConfigScript& script) {
  std::string text;
  for (const ConfigSection& section : script.sections) {
    text += "[" + section.name + "]\n";
    for (const ConfigEntry& entry : section.entries) text += entry.key + " = " + entry.value + "\n";
    text += "\n";
  }
  return text;
}

size_t word_end(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && white_space_length_at(text.substr(i)) == 0) ++i;
  return i;
}

// The value's words: quoted runs (quotes dropped) or runs up to white space.
std::vector<std::string> split_words(std::string_view value) {
  std::vector<std::string> words;
  std::string_view rest = trim_white_space(value);
  while (!rest.empty()) {
    // A quote counts just at the start of a word: "a b" c gives the words a b and c, while x"y z
    // splits at the space. An unclosed quote takes all that remains. An empty pair gives an empty
    // word, which keeps a second text in second place.
    if (rest[0] == '"') {
      size_t close = rest.find('"', 1);
      words.emplace_back(rest.substr(1, close == std::string_view::npos ? close : close - 1));
      rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
    } else {
      size_t end = word_end(rest);
      words.emplace_back(rest.substr(0, end));
      rest.remove_prefix(end);
    }
    rest = trim_white_space_start(rest);
  }
  return words;
}

// Cut to the destination, never inside a UTF-8 sequence, and terminated.
void copy_word(char* destination, int32_t size, std::string_view word) {
  if (!destination || size <= 0) return;
  // For size 4 and the bytes 61 62 C3 A9, n starts at 3; A9 is a continuation byte, so n drops to
  // 2 and "ab" is copied.
  size_t n = std::min(word.size(), static_cast<size_t>(size) - 1);
  while (n > 0 && n < word.size() && (static_cast<unsigned char>(word[n]) & 0xC0) == 0x80) --n;
  std::memcpy(destination, word.data(), n);
  destination[n] = '\0';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads up to 32 bits as a bit pattern, so the digits FFFFFFFF give -1. A leading plus is
// accepted, a minus is not. The range is checked after each digit, long before the 64-bit value
// could overflow.
std::optional<int32_t> parse_hex(std::string_view digits) {
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<uint64_t>(d);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// A signed 64-bit decimal, of which the low 32 bits count.
std::optional<int32_t> parse_decimal(std::string_view text) {
  bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const uint64_t limit = negative ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    uint64_t d = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so the magnitude cannot overflow. For a positive number that has
    // reached 922337203685477580, a next digit 7 passes and 8 is refused.
    if (magnitude > (limit - d) / 10) return std::nullopt;
    magnitude = magnitude * 10 + d;
  }
  uint64_t bits = negative ? uint64_t{0} - magnitude : magnitude;
  // 4294967297 thus gives 1, and -1 stays -1.
  return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

std::optional<int32_t> parse_number(std::string_view value) {
  value = trim_white_space(value);
  if (value.starts_with("0x") || value.starts_with("0X")) return parse_hex(value.substr(2));
  return parse_decimal(value);
}

std::string hex_text(int32_t value) {
  char buffer[16];
  // A negative number is printed as its 32-bit pattern: -1 becomes 0xFFFFFFFF, which parse_hex
  // turns back into -1.
  std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(static_cast<uint32_t>(value)));
  return buffer;
}

// The quotes keep a text with spaces together as one word when split_words reads it back.
std::string quoted(const char* text) { return "\"" + decode_name(text) + "\""; }

}  // namespace

int32_t ini_new() { return add_script(std::make_unique<ConfigScript>()); }

int32_t ini_open_file(const char* path) {
  Result<std::string> bytes = read_whole_file(decode_name(path));
  if (!bytes) return -1;
  return add_parsed(bytes.value());
}

int32_t ini_from_text(const char* text, int32_t length) {
  if (!text || length < 1) return add_parsed({});
  return add_parsed(std::string_view(text, static_cast<size_t>(length)));
}

void ini_release(int32_t handle) {
  // The slot is emptied, not removed, since removal would shift the handles after it. Names and
  // raw values handed out earlier die with the script.
  if (script_of(handle)) CONFIG_SCRIPTS[static_cast<size_t>(handle)].reset();
}

void ini_store_file(int32_t handle, const char* path) {
  ConfigScript* script = script_of(handle);
  if (!script) return;
  Status written = replace_file_contents(decode_name(path), stored_text(*script));
  if (!written) std::fprintf(stderr, "%s\n", written.error().text.c_str());
}

int32_t ini_count_sections(int32_t handle) {
  ConfigScript* script = script_of(handle);
  return script ? static_cast<int32_t>(script->sections.size()) : 0;
}

const char* ini_section_at(int32_t handle, int32_t index) {
  ConfigScript* script = script_of(handle);
  if (!script || index < 0 || static_cast<size_t>(index) >= script->sections.size()) return nullptr;
  return script->sections[static_cast<size_t>(index)].name.c_str();
}

int32_t ini_count_entries(int32_t handle, const char* section) {
  ConfigScript* script = script_of(handle);
  ConfigSection* found = script ? find_section(*script, decode_name(section)) : nullptr;
  return found ? static_cast<int32_t>(found->entries.size()) : 0;
}

const char* ini_entry_key_at(int32_t handle, const char* section, int32_t index) {
  ConfigScript* script = script_of(handle);
  ConfigSection* found = script ? find_section(*script, decode_name(section)) : nullptr;
  if (!found || index < 0 || static_cast<size_t>(index) >= found->entries.size()) return nullptr;
  return found->entries[static_cast<size_t>(index)].key.c_str();
}

const char* ini_read_raw(int32_t handle, const char* section, const char* key) {
  std::optional<std::string> value = find_value(handle, section, key);
  if (!value) return nullptr;
  ConfigScript* script = script_of(handle);
  // A value with a NUL inside would look cut short to the caller, so it is given as empty text
  // instead. The script cannot be null here, because the value was found in it.
  script->last_raw = value->find('\0') == std::string::npos ? *value : std::string();
  return script->last_raw.c_str();
}

void ini_read_text(int32_t handle, const char* section, const char* key, char* destination,
                   int32_t destination_size) {
  ini_read_two_texts(handle, section, key, destination, destination_size, nullptr, 0);
}

void ini_read_two_texts(int32_t handle, const char* section, const char* key, char* destination1,
                        int32_t destination1_size, char* destination2, int32_t destination2_size) {
  std::optional<std::string> value = find_value(handle, section, key);
  if (!value) return;
  std::vector<std::string> words = split_words(*value);
  // An entry with fewer words than destinations sets the spare ones to empty text.
  copy_word(destination1, destination1_size, words.size() > 0 ? words[0] : std::string());
  copy_word(destination2, destination2_size, words.size() > 1 ? words[1] : std::string());
}

int32_t ini_read_int(int32_t handle, const char* section, const char* key, int32_t* destination) {
  std::optional<std::string> value = find_value(handle, section, key);
  if (!value || !destination) return 1;
  // The whole value must be a number: "640 480" fails, and so does a 5 stored in quotes, and the
  // destination keeps what it had.
  std::optional<int32_t> number = parse_number(*value);
  if (!number) return 1;
  *destination = *number;
  return 0;
}

int32_t ini_read_flag(int32_t handle, const char* section, const char* key, int32_t* destination) {
  int32_t result = ini_read_int(handle, section, key, destination);
  // Failure returns 1, and so does a set flag; what tells them apart is the destination, which a
  // failure leaves unchanged.
  if (result != 0) return result;
  *destination = *destination != 0 ? 1 : 0;
  return *destination;
}

void ini_write_int(int32_t handle, const char* section, const char* key, int32_t value,
                   int32_t hex) {
  write_value(handle, section, key, hex != 0 ? hex_text(value) : std::to_string(value));
}

void ini_write_flag(int32_t handle, const char* section, const char* key, int32_t flag) {
  write_value(handle, section, key, flag != 0 ? "1" : "0");
}

void ini_write_text(int32_t handle, const char* section, const char* key, const char* text) {
  write_value(handle, section, key, quoted(text));
}

void ini_write_two_texts(int32_t handle, const char* section, const char* key, const char* text1,
                         const char* text2) {
  write_value(handle, section, key, quoted(text1) + " " + quoted(text2));
}

void ini_write_raw(int32_t handle, const char* section, const char* key, const char* text) {
  // Stored without added quotes, so words separated by spaces stay separate for the word reads.
  write_value(handle, section, key, decode_name(text));
}

void ini_add_section(int32_t handle, const char* name) {
  ConfigScript* script = script_of(handle);
  // An existing section keeps its entries; a new one is written out even while it is empty.
  if (script) find_or_add_section(*script, decode_name(name));
}

}  // namespace tolmar
