/*
 * Exercises the reading, editing and saving of the TOLMAR.CFG settings text, and the file helpers
 * that look up, create, replace and read files on disk. Text is split into a ConfigText, looked up
 * or changed line by line, then joined and written back; its source field records where the lines
 * came from and decides whether a save may go ahead. Start-up tests call ensure_config_file inside
 * a temporary working folder, because the configuration is found by bare name in the current
 * folder. Expected files are compared byte for byte, and folder listings show that no temporary or
 * second file stays behind.
 */
#include "runtime/config.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ini_reader.h"
#include "runtime/file_io.h"
#include "temp_dir.h"

using namespace tolmar;
using testsupport::read_text;
using testsupport::ScopedCwd;
using testsupport::TempDir;
using testsupport::write_text;

namespace {

// Sorted because directory_iterator gives entries in no specified order, while the callers compare
// against fixed lists. Subfolders are listed too, so a stray entry of either kind makes a
// comparison fail.
std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets only the lines and leaves source at its initial value, with which config_save does write,
// as SaveKeepsPermissionBits relies on.
ConfigText lines(std::vector<std::string> text) { return ConfigText{std::move(text)}; }

// Runs fn with standard error captured and returns what it printed.
template <class Fn>
std::string stderr_of(Fn fn) {
  // The capture covers the whole process and googletest allows one at a time, so calls to this
  // helper must not be nested.
  testing::internal::CaptureStderr();
  fn();
  return testing::internal::GetCapturedStderr();
}

// Pins the built-in text twice: first its raw bytes, then its structure as reported by a parser
// other than the one under test, so that a mistake shared by text and parser would still show.
TEST(ConfigDefaultText, ShapeSeenByAnIndependentReader) {
  std::string_view text = CONFIG_DEFAULT_TEXT;
  EXPECT_EQ(text.size(), 2325u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 121);
  EXPECT_EQ(text.find('\r'), std::string_view::npos);
  EXPECT_TRUE(text.starts_with("[Setup]\nSetupVersion = \"1.3D\"\n\n[Screen Setup]\n"));
  EXPECT_TRUE(text.ends_with("\nNext_Weapon = \"'\" \"\"\nPrevious_Weapon = \";\" \"\"\n"));
  // Only line feeds and printable ASCII pass, so a tab or an accented letter fails here. The
  // unsigned type keeps bytes from 0x80 up positive, and they are then refused by the upper bound.
  for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F));
  // Each fragment starts with a line feed so that it can match only at the start of a line. Those
  // that run on into the next header also pin which key closes a section.
  for (const char* line :
       {"\n[Sound Setup]\nFXDevice = 0\n", "\nMidiPort = 0x330\n", "\nBlasterEmu = 0x620\n\n[Misc]\n",
        "\nCrosshairs = 1\n\n[Comm Setup]\nPlayerName = \"BRAX\"\nVRKName = \"BRAX.VRK\"\n",
        "\nMouseAnalogScale1 = 65536\n\n[KeyDefinitions]\nMove_Forward = \"W\" \"Up\"\n",
        "\nOpen = \"E\" \"\"\n", "\nJump = \"Space\" \"/\"\n", "\nQuick_Kick = \"Q\" \"`\"\n",
        "\nMouseButtonClicked0 = \"\"\n", "\nPassword = \"\"\n"})
    EXPECT_NE(text.find(line), std::string_view::npos) << line;

  TempDir dir;
  write_text(dir.file("default.cfg"), std::string(text));
  std::string seen = independent_ini_dump(dir.file("default.cfg"));
  std::vector<std::string> sections;
  std::vector<int> keys_per_section;
  std::vector<std::string> bound_functions;
  // The loop's hidden reference binds to a member of the temporary ConfigText, which keeps the
  // whole object alive until the loop ends. The views die with it, so names that are needed later
  // are copied into strings.
  for (std::string_view line : config_split_lines(seen).lines) {
    if (line.starts_with("[")) {
      sections.emplace_back(line);
      keys_per_section.push_back(0);
      continue;
    }
    // Relies on the dump opening with a section line; with a key first, back() would be called on
    // an empty vector.
    ++keys_per_section.back();
    if (sections.back() == "[KeyDefinitions]") bound_functions.emplace_back(line.substr(0, line.find('=')));
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"[Setup]", "[Screen Setup]", "[Sound Setup]", "[Misc]",
                                                "[Comm Setup]", "[Controls]", "[KeyDefinitions]"}));
  // The counts add up to 108 keys; with the 7 headers they account for 115 of the 121 lines, which
  // leaves 6 that hold neither.
  EXPECT_EQ(keys_per_section, (std::vector<int>{1, 10, 20, 3, 2, 20, 52}));
  // Order matters as well as content: the bindings in the text must follow GAME_FUNCTION_NAMES
  // entry by entry, 52 in all.
  EXPECT_EQ(bound_functions, std::vector<std::string>(GAME_FUNCTION_NAMES.begin(), GAME_FUNCTION_NAMES.end()));
}

// Function names match in any letter case. "Delete" is here as a function name, which it is not,
// although it is the key bound to Look_Right; unknown names give two empty strings and no error.
TEST(ConfigDefaultText, DefaultBindings) {
  struct Case {
    std::string_view function;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"Move_Forward", "W", "Up"},     {"fire", "LCtrl", "RCtrl"},  {"Open", "E", ""},
      {"Delete", "", ""},              {"Look_Right", "Delete", "Kpad."},
      {"Weapon_10", "0", ""},          {"Enlarge_Screen", "=", "Kpad+"},
      {"Quick_Kick", "Q", "`"},        {"Next_Weapon", "'", ""},    {"Previous_Weapon", ";", ""},
      {"Nothing", "", ""},
  };
  for (const Case& c : cases) {
    KeyBindingNames keys = default_key_bindings(c.function);
    EXPECT_EQ(keys.first, c.first) << c.function;
    EXPECT_EQ(keys.second, c.second) << c.function;
  }
  // A function may lack a second key by default, but not a first one.
  for (std::string_view function : GAME_FUNCTION_NAMES)
    EXPECT_FALSE(default_key_bindings(function).first.empty()) << function;
}

TEST(ConfigStartup, DefaultFileWrittenOnceThenLeftAlone) {
  TempDir dir;
  // Declared after dir and therefore destroyed before it, since locals go in reverse order. The
  // other tests that change folder keep the same order.
  ScopedCwd cwd(dir.path());
  EXPECT_EQ(stderr_of(ensure_config_file), "wrote default TOLMAR.CFG\n");
  EXPECT_EQ(read_text("TOLMAR.CFG"), CONFIG_DEFAULT_TEXT);
  EXPECT_EQ(folder_names("."), std::vector<std::string>{"TOLMAR.CFG"});

  // This file lacks nearly all settings, yet it must stay as it is: start-up does not fill in
  // missing keys.
  write_text("TOLMAR.CFG", "; mine\n[Misc]\nRunMode = 0\n");
  EXPECT_EQ(stderr_of(ensure_config_file), "");
  EXPECT_EQ(read_text("TOLMAR.CFG"), "; mine\n[Misc]\nRunMode = 0\n");
}

// Needs a file system that tells upper from lower case. The save must go to the spelling that was
// found; writing to TOLMAR.CFG would leave two files and fail the folder check.
TEST(ConfigStartup, LowerCaseFileIsTheConfigurationFile) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  write_text("tolmar.cfg", "[Misc]\nRunMode = 0\n");
  EXPECT_EQ(config_file_path(), "tolmar.cfg");
  EXPECT_EQ(stderr_of(ensure_config_file), "");
  ConfigText config = config_load();
  EXPECT_EQ(config.source, ConfigSource::File);
  config_set(config, "Misc", "RunMode", "1");
  ASSERT_TRUE(config_save(config));
  EXPECT_EQ(read_text("tolmar.cfg"), "[Misc]\nRunMode = 1\n");
  EXPECT_EQ(folder_names("."), std::vector<std::string>{"tolmar.cfg"});
}

// All three names match when case is ignored, so without a preference the answer would depend on
// the order of the directory listing.
TEST(ConfigStartup, ExactSpellingWinsOverOtherCases) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  write_text("Tolmar.Cfg", "a");
  write_text("TOLMAR.CFG", "b");
  write_text("tolmar.cfg", "c");
  EXPECT_EQ(config_file_path(), "TOLMAR.CFG");
}

// One start-up with an old or customised key section. The two "after" lines are null when nothing
// migrates, and may be used only once migrated has been checked, since the text builder joins them
// to a std::string.
struct MigrationCase {
  const char* what;
  const char* fire_line;
  const char* crouch_line;
  const char* fire_after;
  const char* crouch_after;
  bool migrated;
};

// Migration hangs on the Fire value alone, which must be exactly "RCtrl" "" with the same inner
// spacing and letter case; the key name and the space around the value may vary. Crouch gives up
// LCtrl because Fire takes it over, but keeps another second key such as X. An old Crouch line
// beside a new Fire line triggers nothing.
TEST(ConfigStartup, OldFireBindingMigratesOnce) {
  const MigrationCase cases[] = {
      {"both old", "Fire = \"RCtrl\" \"\"", "Crouch = \"C\" \"LCtrl\"", "Fire = \"LCtrl\" \"RCtrl\"",
       "Crouch = \"C\" \"\"", true},
      {"only Fire old", "Fire = \"RCtrl\" \"\"", "Crouch = \"C\" \"X\"", "Fire = \"LCtrl\" \"RCtrl\"",
       "Crouch = \"C\" \"X\"", true},
      {"spacing and case of the key", "  fIRE   =   \"RCtrl\" \"\"  ", "Crouch=\"C\" \"LCtrl\"",
       "Fire = \"LCtrl\" \"RCtrl\"", "Crouch = \"C\" \"\"", true},
      {"other letter case", "Fire = \"rctrl\" \"\"", "Crouch = \"C\" \"LCtrl\"", nullptr, nullptr, false},
      {"other spacing", "Fire = \"RCtrl\"  \"\"", "Crouch = \"C\" \"LCtrl\"", nullptr, nullptr, false},
      {"already new", "Fire = \"LCtrl\" \"RCtrl\"", "Crouch = \"C\" \"LCtrl\"", nullptr, nullptr, false},
  };
  for (const MigrationCase& c : cases) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Builds the file around the two lines under test. The second Fire line must survive
    // unchanged, which shows that only the first match is rewritten, and the single CR shows
    // whether the file was saved at all.
    auto file = [](const char* fire, const char* crouch) {
      return std::string("; keys below\r\n[Misc]\nRunMode = 1\n\n[KeyDefinitions]\nJump = \"Space\" \"/\"\n") +
             fire + "\n; between\n" + crouch + "\nFire = \"second\" \"line\"\n";
    };
    std::string before = file(c.fire_line, c.crouch_line);
    write_text("TOLMAR.CFG", before);
    std::string printed = stderr_of(ensure_config_file);
    if (!c.migrated) {
      EXPECT_EQ(printed, "") << c.what;
      EXPECT_EQ(read_text("TOLMAR.CFG"), before) << c.what;
      continue;
    }
    EXPECT_EQ(printed, "TOLMAR.CFG: Fire now on either Ctrl key\n") << c.what;
    std::string after = read_text("TOLMAR.CFG");
    std::string expected = file(c.fire_after, c.crouch_after);
    expected.erase(expected.find('\r'), 1);  // saving writes LF line ends
    EXPECT_EQ(after, expected) << c.what;
    // The rewritten Fire value no longer equals the old one, so a second start finds nothing to do
    // and prints nothing.
    EXPECT_EQ(stderr_of(ensure_config_file), "") << c.what << ": migrated twice";
    EXPECT_EQ(read_text("TOLMAR.CFG"), after) << c.what;
  }
}

TEST(ConfigStartup, UnreadableFileIsNeverReplaced) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  ::mkdir("TOLMAR.CFG", 0755);  // exists, but cannot be read as a file
  EXPECT_EQ(stderr_of(ensure_config_file), "");
  ConfigText config = config_load();
  EXPECT_EQ(config.source, ConfigSource::UnreadableFile);
  EXPECT_EQ(config_get(config, "Misc", "RunMode"), "1");  // reads as the defaults
  config_set(config, "Misc", "RunMode", "0");
  // Starts out as a failure, so it is the message checked below that proves the save ran and
  // refused.
  Status saved = Status(Error{});
  std::string printed = stderr_of([&] { saved = config_save(config); });
  EXPECT_FALSE(saved);
  EXPECT_EQ(printed, "TOLMAR.CFG: not saved: the file could not be read\n");
  EXPECT_TRUE(std::filesystem::is_directory("TOLMAR.CFG"));
}

// Text that is not UTF-8 (here a comment in Latin-1) reads as the default
// text; neither a save nor the start-up migration writes over the file.
TEST(ConfigStartup, FileThatIsNotUtf8ReadsAsDefaultsAndIsNeverReplaced) {
  // In Latin-1 the accented letter is the single byte E9. UTF-8 reads E9 as the lead of a
  // three-byte sequence, and the line feed after it cannot continue one, so the text is rejected.
  // The Fire line holds the old binding on purpose: were the file accepted, start-up would migrate
  // it.
  TempDir dir;
  ScopedCwd cwd(dir.path());
  const std::string mine = "; caf\xE9\n[Misc]\nRunMode = 0\n[KeyDefinitions]\nFire = \"RCtrl\" \"\"\n";
  write_text("TOLMAR.CFG", mine);
  ConfigText config = config_load();
  EXPECT_EQ(config.source, ConfigSource::NotText);
  EXPECT_EQ(config_join_lines(config), CONFIG_DEFAULT_TEXT);
  EXPECT_EQ(config_get(config, "Misc", "RunMode"), "1");
  config_set(config, "Misc", "RunMode", "0");
  Status saved = Status(Error{});
  EXPECT_EQ(stderr_of([&] { saved = config_save(config); }), "TOLMAR.CFG: not saved: the file is not UTF-8 text\n");
  EXPECT_FALSE(saved);
  EXPECT_EQ(stderr_of(ensure_config_file), "") << "no migration of a file not read";
  EXPECT_EQ(read_text("TOLMAR.CFG"), mine);

  // The same settings in UTF-8 are the file's own.
  write_text("TOLMAR.CFG", "; caf\xC3\xA9\n[Misc]\nRunMode = 0\n");
  config = config_load();
  EXPECT_EQ(config.source, ConfigSource::File);
  EXPECT_EQ(config_get(config, "Misc", "RunMode"), "0");
}

// Loading alone must not create the file; the first save does, and writes the complete default
// text with just the changed value in it.
TEST(ConfigStartup, MissingFileLoadsDefaultsAndSavesThem) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  ConfigText config = config_load();
  EXPECT_EQ(config.source, ConfigSource::Default);
  EXPECT_EQ(config_join_lines(config), CONFIG_DEFAULT_TEXT);
  EXPECT_FALSE(testsupport::file_exists("TOLMAR.CFG"));
  config_set(config, "Misc", "RunMode", "0");
  ASSERT_TRUE(config_save(config));
  std::string saved = read_text("TOLMAR.CFG");
  EXPECT_NE(saved.find("\n[Misc]\nExecutions = 0\nRunMode = 0\nCrosshairs = 1\n\n"), std::string::npos);
}

// Splitting drops one CR directly before a line feed and keeps every other CR as content. A final
// line feed ends the last line without opening another, so "" has no lines and "\n" has one empty
// line. Joining ends each line with a line feed, which is why "last" gains one when saved.
TEST(ConfigLines, SplitAndJoin) {
  EXPECT_EQ(config_split_lines("a\r\nb\n\nc").lines, (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(config_split_lines("a\r\r\nb\rc\n").lines, (std::vector<std::string>{"a\r", "b\rc"}));
  EXPECT_TRUE(config_split_lines("").lines.empty());
  EXPECT_EQ(config_split_lines("\n").lines, std::vector<std::string>{""});
  EXPECT_EQ(config_join_lines(lines({"a", "", "b"})), "a\n\nb\n");

  TempDir dir;
  ScopedCwd cwd(dir.path());
  write_text("TOLMAR.CFG", "[S]\r\nk = v\r\n\r\nlast");
  ASSERT_TRUE(config_save(config_load()));
  EXPECT_EQ(read_text("TOLMAR.CFG"), "[S]\nk = v\n\nlast\n");
}

TEST(ConfigRead, SectionsAndValues) {
  ConfigText config = lines({"; top", "[Sound Setup]   ", "  FXVolume=220", "musicstyle = \"original\"",
                             "fxvolume = 1", "Quoted = \"\"", "Five = \"5\"", "Hex = 0x330",
                             "Neg = -2147483648", "Big = 2147483648", "Plus = +7", "Spaced = \" 5\"",
                             "; Commented = 3", "  [Next]", "FXVolume = 9", "[ Misc]", "RunMode = 0"});
  std::optional<ConfigRange> range = config_find_section(config, "SOUND SETUP");
  ASSERT_TRUE(range);
  EXPECT_EQ(range->first, 2u);
  EXPECT_EQ(range->end, 13u);
  EXPECT_FALSE(config_find_section(config, "Misc"));
  // FXVolume occurs twice in this section, and the first one wins: 220, not 1.
  EXPECT_EQ(config_get(config, "sound setup", "FXVOLUME"), "220");
  EXPECT_EQ(config_get(config, "Sound Setup", "MusicStyle"), "\"original\"");
  EXPECT_EQ(config_get(config, "Sound Setup", "Quoted"), "\"\"");
  // Comments get no special treatment on lookup. The text before = is the key, so the semicolon
  // becomes part of the name and the plain name is not found.
  EXPECT_EQ(config_get(config, "Sound Setup", "; Commented"), "3");
  EXPECT_EQ(config_get(config, "Sound Setup", "Commented"), std::nullopt);
  EXPECT_EQ(config_get(config, "Sound Setup", "Missing"), std::nullopt);
  EXPECT_EQ(config_get(config, "Nowhere", "FXVolume"), std::nullopt);
  EXPECT_EQ(config_get(config, "Next", "FXVolume"), "9");
  EXPECT_EQ(config_get(config, " Misc", "RunMode"), "0");

  struct IntCase {
    const char* key;
    std::optional<int32_t> expected;
  };
  // Integers are decimal, may carry a sign and may stand in quotes, but a space inside the quotes
  // spoils them. 2147483648 is one above the largest int32_t and yields nothing instead of
  // wrapping or being clamped.
  const IntCase ints[] = {{"FXVolume", 220}, {"Five", 5},           {"Hex", std::nullopt},
                          {"Neg", INT32_MIN}, {"Big", std::nullopt}, {"Plus", 7},
                          {"Quoted", std::nullopt}, {"Spaced", std::nullopt}, {"MusicStyle", std::nullopt},
                          {"Missing", std::nullopt}};
  for (const IntCase& c : ints) EXPECT_EQ(config_get_int(config, "Sound Setup", c.key), c.expected) << c.key;
}

// One edit by config_set; the value written is V in each case, so the rows differ only in where
// the line lands.
struct SetCase {
  const char* what;
  std::vector<std::string> before;
  const char* section;
  const char* key;
  std::vector<std::string> after;
};

// An existing key has its whole line replaced, indentation and trailing comment included, and only
// at its first occurrence. A new key follows the last line of the section that is not blank, where
// a line of spaces counts as blank. A missing section goes to the end, with an empty line before
// it unless the text is empty or already ends blank.
TEST(ConfigWrite, LinesReplacedOrInserted) {
  const SetCase cases[] = {
      {"replaced in place, caller's spelling", {"[Misc]", "  runmode=1 ; x", "RunMode = 2", "", "[B]"},
       "Misc", "RunMode", {"[Misc]", "RunMode = V", "RunMode = 2", "", "[B]"}},
      {"new key before the blank lines ending the section", {"[Misc]", "a = 1", "", " ", "[B]", "k = 1"},
       "misc", "New", {"[Misc]", "a = 1", "New = V", "", " ", "[B]", "k = 1"}},
      {"new key right after a bare header", {"[Misc]", "", "[B]"}, "Misc", "k", {"[Misc]", "k = V", "", "[B]"}},
      {"missing section appended after an empty line", {"[A]", "a = 1"}, "New", "k",
       {"[A]", "a = 1", "", "[New]", "k = V"}},
      {"no second empty line when the text ends blank", {"[A]", "  "}, "New", "k", {"[A]", "  ", "[New]", "k = V"}},
      {"empty text", {}, "New", "k", {"[New]", "k = V"}},
      {"header with a space inside is another section", {"[ Misc]", "k = 1"}, "Misc", "k",
       {"[ Misc]", "k = 1", "", "[Misc]", "k = V"}},
      {"lines without = are passed over", {"[S]", "k", "x = 1"}, "S", "k", {"[S]", "k", "x = 1", "k = V"}},
  };
  for (const SetCase& c : cases) {
    ConfigText config = lines(c.before);
    config_set(config, c.section, c.key, "V");
    EXPECT_EQ(config.lines, c.after) << c.what;
  }
}

TEST(ConfigWrite, NewMiscKeyInTheDefaultText) {
  ConfigText config = config_split_lines(CONFIG_DEFAULT_TEXT);
  // config_set writes the value as given, so the caller supplies the quotes.
  config_set(config, "Misc", "Extra", "\"x\"");
  std::string expected(CONFIG_DEFAULT_TEXT);
  const std::string after = "\nCrosshairs = 1\n";
  expected.insert(expected.find(after) + after.size(), "Extra = \"x\"\n");
  EXPECT_EQ(config_join_lines(config), expected);
  EXPECT_NE(expected.find("\nCrosshairs = 1\nExtra = \"x\"\n\n[Comm Setup]\n"), std::string::npos);
}

// The surroundings are chosen to tempt a rewrite: multi-byte characters, a commented-out Fire
// line, and text after a header. The file already uses LF and ends with one, so splitting and
// joining alone change nothing.
TEST(ConfigWrite, OneChangedKeyLeavesEveryOtherByteAlone) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  const std::string before =
      "; caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x8E\xAE comment\n[Comm Setup]\nPlayerName = \"J\xC3\xB6rg\"\n\n"
      "[KeyDefinitions]\n  // Fire = \"x\" \"y\"\nFire = \"LCtrl\" \"RCtrl\"\n"
      "Jump = \"Space\" \"/\"\n\n[Misc]\tnote\nRunMode = 1\n";
  write_text("TOLMAR.CFG", before);
  std::string seen_before = independent_ini_dump("TOLMAR.CFG");

  ConfigText config = config_load();
  EXPECT_EQ(config_key_bindings(config, "Fire").first, "LCtrl");
  config_set_key_binding(config, "Jump", "J", "");
  ASSERT_TRUE(config_save(config));

  std::string expected = before;
  // 18 is the length of the old Jump line without its line feed; the dump has no spaces around =,
  // which makes it 16 there.
  expected.replace(expected.find("Jump = \"Space\" \"/\""), 18, "Jump = \"J\" \"\"");
  EXPECT_EQ(read_text("TOLMAR.CFG"), expected);
  std::string seen_expected = seen_before;
  seen_expected.replace(seen_expected.find("Jump=\"Space\" \"/\""), 16, "Jump=\"J\" \"\"");
  EXPECT_EQ(independent_ini_dump("TOLMAR.CFG"), seen_expected);
  EXPECT_EQ(folder_names("."), std::vector<std::string>{"TOLMAR.CFG"});  // no temporary left
}

TEST(ConfigWrite, SaveKeepsPermissionBits) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  write_text("TOLMAR.CFG", "[S]\n");
  ::chmod("TOLMAR.CFG", 0640);
  // 0640 differs from the 0644 that a newly created file gets under the common umask of 022, so a
  // save that did not carry the old bits over would show.
  ASSERT_TRUE(config_save(lines({"[S]", "k = 1"})));
  struct stat st;
  ASSERT_EQ(::stat("TOLMAR.CFG", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The first two quoted strings of the value are the keys, whatever stands between them; a third is
// ignored, and a value without quotes gives two empty names.
TEST(ConfigKeys, BindingsFromValues) {
  struct Case {
    const char* value;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"\"W\" \"Up\"", "W", "Up"}, {"\"Fire\"", "Fire", ""}, {"no quotes", "", ""},
      {"\"\" \"B\"", "", "B"},     {"\"A\"x\"B\"", "A", "B"}, {"\"A\" \"B\" \"C\"", "A", "B"},
  };
  for (const Case& c : cases) {
    ConfigText config = lines({"[KeyDefinitions]", std::string("fire = ") + c.value});
    KeyBindingNames keys = config_key_bindings(config, "Fire");
    EXPECT_EQ(keys.first, c.first) << c.value;
    EXPECT_EQ(keys.second, c.second) << c.value;
  }
  // A missing binding reads as empty here. It does not fall back on the default text, where Fire
  // has keys.
  KeyBindingNames none = config_key_bindings(lines({}), "Fire");
  EXPECT_EQ(none.first, "");
  EXPECT_EQ(none.second, "");

  ConfigText config = lines({"[KeyDefinitions]", "fire = \"RCtrl\" \"\"", "", "[Misc]"});
  // The caller's spelling replaces the lower-case key, and both names are written even when one is
  // empty. Open is new and lands before the blank line that ends the section.
  config_set_key_binding(config, "Fire", "LCtrl", "");
  config_set_key_binding(config, "Open", "E", "Kpad+");
  EXPECT_EQ(config.lines, (std::vector<std::string>{"[KeyDefinitions]", "Fire = \"LCtrl\" \"\"",
                                                     "Open = \"E\" \"Kpad+\"", "", "[Misc]"}));
}

// Three outcomes are kept apart: the name as spelled on disk, no match, and an error when the
// folder cannot be listed. The whole name has to match, so dropping one letter finds nothing.
TEST(ConfigFolder, ListingMatches) {
  TempDir dir;
  write_text(dir.file("Tolmar.Grp"), "");
  Result<std::optional<std::string>> found = find_entry_ignoring_case(dir.path(), "TOLMAR.GRP");
  ASSERT_TRUE(found);
  EXPECT_EQ(found.value(), "Tolmar.Grp");
  found = find_entry_ignoring_case(dir.path(), "TOLMAR.GR");
  ASSERT_TRUE(found);
  EXPECT_EQ(found.value(), std::nullopt);
  EXPECT_FALSE(find_entry_ignoring_case(dir.file("absent"), "TOLMAR.GRP"));
}

// A new file is named only once it is whole, and never over another file.
TEST(ConfigFiles, CreatingANewFileWhole) {
  TempDir dir;
  Result<NewFile> made = create_file_with_contents(dir.file("shot.pcx"), "picture");
  ASSERT_TRUE(made);
  EXPECT_EQ(made.value(), NewFile::Created);
  EXPECT_EQ(read_text(dir.file("shot.pcx")), "picture");
  // A taken name is an ordinary answer and not an error, so callers must look at the value as well
  // as at success. A folder of that name counts as taken too, while a missing parent folder is a
  // real error.
  made = create_file_with_contents(dir.file("shot.pcx"), "another");
  ASSERT_TRUE(made);
  EXPECT_EQ(made.value(), NewFile::NameTaken);
  EXPECT_EQ(read_text(dir.file("shot.pcx")), "picture");
  ::mkdir(dir.file("folder").c_str(), 0755);
  made = create_file_with_contents(dir.file("folder"), "x");
  ASSERT_TRUE(made);
  EXPECT_EQ(made.value(), NewFile::NameTaken);
  EXPECT_FALSE(create_file_with_contents(dir.file("absent/x.pcx"), "x"));
  EXPECT_EQ(folder_names(dir.path()), (std::vector<std::string>{"folder", "shot.pcx"}));
}

// A disk that takes only part of the file: no file, no temporary left.
TEST(ConfigFilesDeath, ANewFileThatCannotBeWrittenWholeLeavesNothing) {
  TempDir dir;
  // Runs in a child process, so the size limit and the ignored signal do not reach the other
  // tests. Past 4096 bytes the system would normally kill the writer with SIGXFSZ; with the signal
  // ignored, the write fails with an error that the code can report. The child exits with 0 when
  // creation failed, as wanted. std::exit does not destroy locals, so dir is left for the parent
  // to inspect.
  EXPECT_EXIT(
      {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Result<NewFile> made = create_file_with_contents(dir.file("big.pcx"), std::string(10000, 'x'));
        std::fputs(made ? "made\n" : (made.error().text + "\n").c_str(), stderr);
        std::exit(made ? 1 : 0);
      },
      testing::ExitedWithCode(0), "big.pcx: cannot write: File too large");
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{});
}

TEST(ConfigFiles, ReplacingFailsCleanly) {
  TempDir dir;
  ::mkdir(dir.file("folder").c_str(), 0755);
  // A file cannot take the place of a folder, so this fails at a point where new contents may
  // already be on disk; the listing below checks that none are left.
  Status written = replace_file_contents(dir.file("folder"), "x");
  EXPECT_FALSE(written);
  EXPECT_NE(written.error().text.find("folder"), std::string::npos);
  EXPECT_FALSE(replace_file_contents(dir.file("absent/x.cfg"), "x"));
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"folder"});

  // One byte over the limit, the smallest size that must be refused.
  write_text(dir.file("big"), std::string(WHOLE_FILE_LIMIT + 1, 'x'));
  EXPECT_FALSE(read_whole_file(dir.file("big")));
  ::mkfifo(dir.file("pipe").c_str(), 0644);
  // An ordinary open of a pipe for reading blocks until somebody opens it for writing, and nobody
  // does here.
  EXPECT_FALSE(read_whole_file(dir.file("pipe")));  // refused, not waited on
}

}  // namespace
