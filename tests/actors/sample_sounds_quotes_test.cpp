// Every sound the game plays by number and every quote it shows has one in
// the sample data: the numbers are listed from the calls in the program's
// own source and from the compiled sample script, and looked up in the
// script's tables and the archive's members. A call whose number the reader
// below cannot work out must be listed in EXPLAINED, so that a new one is
// never missed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/grp.h"
#include "temp_dir.h"

using namespace tolmar;

namespace {

namespace fs = std::filesystem;

struct SourceFile {
  std::string name;  // the file's own name, without its folder
  std::string text;
};

std::vector<SourceFile> program_sources() {
  std::vector<SourceFile> out;
  for (const auto& entry : fs::recursive_directory_iterator(std::string(TOLMAR_SOURCE_DIR) + "/src")) {
    std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    out.push_back({entry.path().filename().string(), testsupport::read_text(entry.path().string())});
  }
  return out;
}

// A routine that plays a sound or shows a quote, and which of its
// arguments is the number.
struct Routine {
  const char* name;
  int argument;
};

const std::vector<Routine> SOUND_ROUTINES = {
    {"play_sprite_sound", 0}, {"play_global_sound", 0}, {"play_positional_sound", 0},
    {"play_uncounted_sprite_sound", 0},
    // The player's and the sector module's own ways to the same.
    {"sound_at", 0}, {"play_at", 0}, {"play_at_player", 0}, {"play_heard_here", 0}, {"play_once_at_player", 0},
    {"play_at_switch", 0},
};
const std::vector<Routine> QUOTE_ROUTINES = {
    {"show_player_quote", 1},
    // The game keys' and cheats' shorthands.
    {"quote", 0}, {"viewed_quote", 0}, {"toggle_behind_view", 1}, {"toggle_behind_view", 2},
    // A refused load's reason.
    {"refuse_load", 0},
};

// What an argument the reader cannot work out stands for.
enum class Meaning {
  numbers,    // the numbers listed
  forwarded,  // a routine's own parameter: its callers are read instead
  data,       // a number the maps or the script give (the script's are checked below)
  pairs,      // the second numbers of the "{a, b}" records of the file's `type` lists
};

struct Explained {
  const char* file;
  const char* argument;
  Meaning meaning;
  std::vector<int> numbers = {};
  const char* type = "";
};

const std::vector<Explained> EXPLAINED = {
    // Sounds.
    {"sound_voices.cpp", "sound", Meaning::forwarded},
    {"player_internal.h", "sound", Meaning::forwarded},
    {"hit_sprites.cpp", "sound", Meaning::forwarded},
    {"hit_walls.cpp", "sound", Meaning::forwarded},
    {"sector_anims.cpp", "sound", Meaning::forwarded},
    {"switches.cpp", "sound", Meaning::forwarded},
    {"player_timers.cpp", "sound", Meaning::forwarded},
    // The wrapper, and a sector whose tag names the sound.
    {"sector_use.cpp", "sound", Meaning::forwarded},
    {"script_actions.cpp", "low32(v[0])", Meaning::data},
    {"script_actions.cpp", "sound", Meaning::data},
    {"small_movers.cpp", "s.lotag", Meaning::data},
    {"small_movers.cpp", "static_cast<int32_t>(s.lotag + static_cast<uint32_t>(r) % divisor)", Meaning::data},
    {"sector_anims.cpp", "s.lotag", Meaning::data},
    {"sector_anims.cpp", "s.hitag", Meaning::data},
    {"sector_use.cpp", "w.lotag", Meaning::data},
    {"switches.cpp", "sw.hitag", Meaning::data},
    {"hit_sprites.cpp", "hs.lotag", Meaning::data},
    {"player_tick.cpp", "p.exit_sound", Meaning::data},
    // A train's running sound: its sector's ambient one, else 75.
    {"effector_trains.cpp", "sound", Meaning::numbers, {75}},
    // The sound of a weapon taken up: pistol, shotgun, any other.
    {"weapon_routines.cpp", "sound", Meaning::numbers, {5, 169, 219}},
    {"weapon_control.cpp", "sound", Meaning::numbers, {5, 169, 219}},
    // The closing lines of the episode's end.
    {"level_end.cpp", "sound", Meaning::numbers, {289, 290, 291, 292, 293}},
    {"cutscene_cues.cpp", "cues.sounds[i]", Meaning::pairs, {}, "Cue"},
    {"title_sequence.cpp", "CAPTION_SOUNDS[sound_stage].sound", Meaning::pairs, {}, "CaptionSound"},
    // Quotes.
    {"cheats.cpp", "q", Meaning::forwarded},
    {"game_keys.cpp", "q", Meaning::forwarded},
    {"saves.cpp", "quote", Meaning::forwarded},
    {"cheats.cpp", "p.behind_view ? quote_on : quote_off", Meaning::forwarded},
    {"script_player.cpp", "low16(v[0])", Meaning::data},
    {"cheats.cpp", "static_cast<int16_t>(112 + g.no_clip)", Meaning::numbers, {112, 113}},
    {"game_keys.cpp", "static_cast<int16_t>(21 - g.show_crosshair)", Meaning::numbers, {20, 21}},
    {"game_keys.cpp", "static_cast<int16_t>(82 - g.draw_player_weapons)", Meaning::numbers, {81, 82}},
    {"game_keys.cpp", "static_cast<int16_t>(83 + g.map_scroll)", Meaning::numbers, {83, 84}},
    {"game_keys.cpp", "static_cast<int16_t>(85 + game_settings.always_run)", Meaning::numbers, {85, 86}},
    // Brightness levels 0..7.
    {"game_keys.cpp", "static_cast<int16_t>(level <= 4 ? 29 + level : 91 + level)", Meaning::numbers,
     {29, 30, 31, 32, 33, 96, 97, 98}},
    // A key-card pad's quote by the card it wants.
    {"switches.cpp", "k.quote", Meaning::numbers, {70, 71, 72}},
};

std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The arguments of every call of the routine in the text, each squeezed, and
// the call's line; declarations and definitions of the routine are left out.
std::vector<std::pair<std::vector<std::string>, int>> calls_of(const std::string& text, const std::string& name) {
  std::vector<std::pair<std::vector<std::string>, int>> out;
  static const std::regex declared(R"(^(const )?(u?int(8|16|32|64)_t|int|bool|char)\b.*)");
  for (size_t at = text.find(name + "("); at != std::string::npos; at = text.find(name + "(", at + 1)) {
    if (at > 0 && (word_char(text[at - 1]) || text[at - 1] == '.' || text[at - 1] == '>')) continue;
    std::vector<std::string> args(1);
    int depth = 1;
    for (size_t i = at + name.size() + 1; i < text.size() && depth > 0; ++i) {
      char c = text[i];
      if (c == '(' || c == '[' || c == '{') ++depth;
      if (c == ')' || c == ']' || c == '}') --depth;
      if (depth == 0) break;
      if (c == ',' && depth == 1) {
        args.emplace_back();
      } else {
        args.back() += c;
      }
    }
    for (std::string& a : args) a = squeezed(a);
    if (std::regex_match(args[0], declared)) continue;
    out.emplace_back(args, 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')));
  }
  return out;
}

std::vector<int> integers_in(const std::string& text) {
  std::vector<int> out;
  static const std::regex number(R"(-?\b\d+\b)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    out.push_back(std::stoi(it->str()));
  return out;
}

class Reader {
 public:
  explicit Reader(const std::vector<SourceFile>& files) : files_(files) {}

  // The numbers an argument can take, or nothing when it cannot be worked out.
  std::optional<std::vector<int>> resolve(const std::string& arg, const SourceFile& file) const {
    std::smatch m;
    static const std::regex cast(R"(static_cast<\w+>\((.*)\))");
    static const std::regex literal(R"(-?\d+)");
    static const std::regex constant(R"([A-Z][A-Z0-9_]*)");
    static const std::regex choice(R"([^?]*\?([^:]*):(.*))");
    static const std::regex element(R"(([A-Z][A-Z0-9_]*)\[[^\]]*\])");
    if (std::regex_match(arg, m, literal)) return std::vector<int>{std::stoi(arg)};
    if (std::regex_match(arg, m, constant)) return constant_value(arg, file);
    if (std::regex_match(arg, m, element)) return array_values(m[1].str(), file);
    if (std::regex_match(arg, m, choice)) {
      auto a = resolve(squeezed(m[1].str()), file), b = resolve(squeezed(m[2].str()), file);
      if (!a || !b) return std::nullopt;
      a->insert(a->end(), b->begin(), b->end());
      return a;
    }
    if (std::regex_match(arg, m, cast)) return resolve(squeezed(m[1].str()), file);
    return std::nullopt;
  }

 private:
  // "NAME = number;" in the text, read without a regular expression: the
  // program's whole source is searched for each name.
  static std::optional<int> defined_in(const std::string& text, const std::string& name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      if (at > 0 && word_char(text[at - 1])) continue;
      size_t i = at + name.size();
      auto blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
      };
      blanks();
      if (i >= text.size() || text[i] != '=') continue;
      ++i;
      blanks();
      size_t first = i;
      if (i < text.size() && text[i] == '-') ++i;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
      if (i == first || (i == first + 1 && text[first] == '-')) continue;
      int value = std::stoi(text.substr(first, i - first));
      blanks();
      if (i < text.size() && text[i] == ';') return value;
    }
    return std::nullopt;
  }
  // The file's own definition first, else one in the program's headers.
  std::optional<std::vector<int>> constant_value(const std::string& name, const SourceFile& file) const {
    if (std::optional<int> v = defined_in(file.text, name)) return std::vector<int>{*v};
    for (const SourceFile& f : files_) {
      if (!f.name.ends_with(".h")) continue;
      if (std::optional<int> v = defined_in(f.text, name)) return std::vector<int>{*v};
    }
    return std::nullopt;
  }
  static std::optional<std::vector<int>> array_values(const std::string& name, const SourceFile& file) {
    const std::regex defined("\\b" + name + R"(\s*\[[^\]]*\]\s*=\s*\{([^}]*)\})");
    std::smatch m;
    if (!std::regex_search(file.text, m, defined)) return std::nullopt;
    return integers_in(m[1].str());
  }

  const std::vector<SourceFile>& files_;
};

// The second numbers of the "{a, b}" records in the file's lists of the type.
std::vector<int> pair_seconds(const SourceFile& file, const std::string& type) {
  std::vector<int> out;
  const std::regex list("constexpr " + type + R"(\s+\w+\[\]\s*=\s*\{([^;]*)\};)");
  static const std::regex record(R"(\{\s*-?\d+\s*,\s*(-?\d+)\s*\})");
  for (auto it = std::sregex_iterator(file.text.begin(), file.text.end(), list); it != std::sregex_iterator(); ++it) {
    std::string body = (*it)[1].str();
    for (auto p = std::sregex_iterator(body.begin(), body.end(), record); p != std::sregex_iterator(); ++p)
      out.push_back(std::stoi((*p)[1].str()));
  }
  return out;
}

// Every number the program's calls of the routines may pass, with where.
std::map<int, std::string> numbers_the_program_uses(const std::vector<SourceFile>& files,
                                                   const std::vector<Routine>& routines) {
  Reader reader(files);
  std::map<int, std::string> out;
  for (const SourceFile& file : files) {
    for (const Routine& r : routines) {
      for (const auto& [args, line] : calls_of(file.text, r.name)) {
        if (static_cast<int>(args.size()) <= r.argument) continue;
        const std::string& arg = args[static_cast<size_t>(r.argument)];
        const std::string where = file.name + ":" + std::to_string(line);
        std::optional<std::vector<int>> numbers = reader.resolve(arg, file);
        if (!numbers) {
          auto e = std::find_if(EXPLAINED.begin(), EXPLAINED.end(),
                                [&](const Explained& x) { return file.name == x.file && arg == x.argument; });
          if (e == EXPLAINED.end()) {
            ADD_FAILURE() << where << ": " << r.name << "(" << arg << "): say in EXPLAINED what it passes";
            continue;
          }
          if (e->meaning == Meaning::forwarded || e->meaning == Meaning::data) continue;
          numbers = e->meaning == Meaning::pairs ? pair_seconds(file, e->type) : e->numbers;
          EXPECT_FALSE(numbers->empty()) << where << ": no " << e->type << " records found";
        }
        for (int n : *numbers) out.emplace(n, where);
      }
    }
  }
  return out;
}

// What the sample script defines and uses, from the script tool's listing.
struct ScriptTables {
  std::map<int, std::string> sound_files;
  std::map<int, std::string> quote_texts;
  std::map<int, std::string> played;  // sound instructions' numbers, with the cell
  std::map<int, std::string> quoted;  // quote instructions' numbers, with the cell
};

ScriptTables sample_script_tables() {
  std::string dump;
  EXPECT_EQ(testsupport::run_command(std::string(TOLMAR_SCRIPTTOOL) + " '" TOLMAR_SAMPLE_DIR "/TOLMAR.GRP' 2>&1", &dump),
            0)
      << dump;
  ScriptTables t;
  static const std::regex sound(R"re(^sound (\d+) "([^"]*)".*)re");
  static const std::regex quote(R"re(^quote (\d+) "(.*)"$)re");
  static const std::regex instruction(R"(^\s*(\d+)\s+-?\d+ - (?:.*: )?(sound|soundonce|globalsound|quote)$)");
  static const std::regex operand(R"(^\s*\d+\s+(-?\d+) -.*)");
  std::istringstream lines(dump);
  std::string pending, cell;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!pending.empty() && std::regex_match(line, m, operand)) {
      (pending == "quote" ? t.quoted : t.played).emplace(std::stoi(m[1].str()), "script cell " + cell);
    }
    pending.clear();
    if (std::regex_match(line, m, sound)) t.sound_files.emplace(std::stoi(m[1].str()), m[2].str());
    if (std::regex_match(line, m, quote)) t.quote_texts.emplace(std::stoi(m[1].str()), m[2].str());
    if (std::regex_match(line, m, instruction)) {
      cell = m[1].str();
      pending = m[2].str();
    }
  }
  return t;
}

TEST(SampleSoundsAndQuotes, EverySoundTheGameOrTheScriptPlaysIsInTheArchive) {
  const std::vector<SourceFile> files = program_sources();
  ASSERT_GT(files.size(), 100u);
  std::map<int, std::string> wanted = numbers_the_program_uses(files, SOUND_ROUTINES);
  EXPECT_GT(wanted.size(), 100u) << "the reader missed the program's calls";
  const ScriptTables script = sample_script_tables();
  EXPECT_GT(script.played.size(), 10u) << "the reader missed the script's sound instructions";
  wanted.insert(script.played.begin(), script.played.end());
  Result<GroupArchive> archive = open_group_archive(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP");
  ASSERT_TRUE(archive.ok()) << archive.error().text;
  for (const auto& [sound, where] : wanted) {
    auto defined = script.sound_files.find(sound);
    if (defined == script.sound_files.end()) {
      ADD_FAILURE() << "sound " << sound << " (" << where << ") has no definition in the sample script";
      continue;
    }
    EXPECT_TRUE(group_archive_lookup(archive.value(), defined->second.c_str()).has_value())
        << "sound " << sound << " (" << where << "): " << defined->second << " is not in the archive";
  }
}

TEST(SampleSoundsAndQuotes, EveryQuoteTheGameOrTheScriptShowsHasAText) {
  const std::vector<SourceFile> files = program_sources();
  std::map<int, std::string> wanted = numbers_the_program_uses(files, QUOTE_ROUTINES);
  EXPECT_GT(wanted.size(), 50u) << "the reader missed the program's calls";
  // Quote 0 is the inventory's "no item", never shown.
  wanted.erase(0);
  const ScriptTables script = sample_script_tables();
  EXPECT_GT(script.quoted.size(), 10u) << "the reader missed the script's quote instructions";
  wanted.insert(script.quoted.begin(), script.quoted.end());
  for (const auto& [quote, where] : wanted) {
    auto text = script.quote_texts.find(quote);
    EXPECT_TRUE(text != script.quote_texts.end() && text->second != "\\r" && !text->second.empty())
        << "quote " << quote << " (" << where << ") has no text in the sample script";
  }
}

// The reader finds the quotes of F12, of the run, crosshair and
// third-person toggles and of the refused loads, and those of the refused
// loads say why: another version, another number of players.
TEST(SampleSoundsAndQuotes, TheReaderFindsTheKeysAndTheSavesQuotes) {
  const std::vector<SourceFile> files = program_sources();
  std::map<int, std::string> wanted = numbers_the_program_uses(files, QUOTE_ROUTINES);
  for (int quote : {103, 85, 86, 20, 21, 109, 110, 114, 124}) EXPECT_TRUE(wanted.contains(quote)) << quote;
  const ScriptTables script = sample_script_tables();
  EXPECT_EQ(script.quote_texts.at(114), "THAT SAVE IS FROM ANOTHER VERSION\\r");
  EXPECT_EQ(script.quote_texts.at(124), "THAT SAVE IS FOR ANOTHER NUMBER OF PLAYERS\\r");
}

}  // namespace
