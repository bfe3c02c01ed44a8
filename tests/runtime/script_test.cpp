/*
 * Scripts are parsed, read, changed, stored and released here purely through integer handles, with
 * no access to the storage behind them. A typical test turns text into a handle, queries or edits
 * it, compares a flat dump with the expected text and releases the handle. The same dump checks
 * parsing, writing and the reload of a stored file, so its format is part of many expectations.
 * Tables of cases cover the parsing, number and word rules, while separate tests cover cut
 * destinations, failed files and dead handles.
 */
#include "runtime/script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ini_reader.h"
#include "temp_dir.h"

using namespace tolmar;
using testsupport::ScopedCwd;
using testsupport::TempDir;

namespace {

// The length goes along explicitly, so NUL bytes inside the text still reach the parser instead of
// ending it.
int32_t parse_text(const std::string& text) {
  return ini_from_text(text.data(), static_cast<int32_t>(text.size()));
}

// Everything the script holds, through the public calls only, in the same
// shape as the independent reader's dump.
std::string dump(int32_t handle) {
  std::string out;
  for (int32_t s = 0; s < ini_count_sections(handle); ++s) {
    const char* name = ini_section_at(handle, s);
    out += "[" + std::string(name) + "]\n";
    // Entries are looked up by section name, not by index. This gives each section its own entries
    // only because headers that differ just in ASCII case share one section.
    for (int32_t e = 0; e < ini_count_entries(handle, name); ++e) {
      const char* key = ini_entry_key_at(handle, name, e);
      out += std::string(key) + "=" + ini_read_raw(handle, name, key) + "\n";
    }
  }
  return out;
}

// `what` labels a failure; `expected` is in the format of dump(), so spaces around the equals sign
// of the input do not appear in it.
struct ParseCase {
  const char* what;
  std::string text;
  std::string expected;
};

// In the first case x=1 has no section yet and is lost, then `B = 2` finds the existing `b` and
// replaces its value, which leaves one entry with the first spelling: b=2.
TEST(ScriptParse, LinesBecomeSectionsAndEntries) {
  const ParseCase cases[] = {
      {"key before any header is dropped", "x=1\n[A]\nb=1\nB = 2\n", "[A]\nb=2\n"},
      {"text after the closing bracket is ignored", "[Screen Setup] ; comment\nk=v",
       "[Screen Setup]\nk=v\n"},
      {"spaces inside brackets belong to the name", "[ Misc]\na=1\n[Misc]\nb=2\n",
       "[ Misc]\na=1\n[Misc]\nb=2\n"},
      {"header without closing bracket takes the rest", "[Open end\nk=v\n", "[Open end]\nk=v\n"},
      {"empty header names the empty section", "[]\nk=v\n", "[]\nk=v\n"},
      {"comments and other lines are skipped",
       "[S]\n; a=1\n  // b=2\n/c=3\n#d=4\nno equals here\n\n", "[S]\n/c=3\n#d=4\n"},
      {"split at the first equals sign", "[S]\na == b\nc=\n=d\n", "[S]\na== b\nc=\n=d\n"},
      {"headers match ignoring ASCII case; first spelling kept",
       "[Sound Setup]\na=1\n[Misc]\n[SOUND SETUP]\nb=2\n", "[Sound Setup]\na=1\nb=2\n[Misc]\n"},
      {"CR LF endings; inner CR kept", "[S]\r\nk = v\r\nm=a\rb\r\nlast=z\r",
       "[S]\nk=v\nm=a\rb\nlast=z\n"},
      {"Unicode white space is trimmed", "[S]\nk=\xC2\xA0v w\xE3\x80\x80\n\xE2\x80\x83j=1\n",
       "[S]\nk=v w\nj=1\n"},
      {"invalid UTF-8 becomes U+FFFD", "[S\xFF]\nk=\xC3\n", "[S\xEF\xBF\xBD]\nk=\xEF\xBF\xBD\n"},
      {"no text, no sections", "", ""},
  };
  // Every case gets its own handle, so entries from one text cannot show up in the dump of
  // another.
  for (const ParseCase& c : cases) {
    int32_t h = parse_text(c.text);
    EXPECT_EQ(dump(h), c.expected) << c.what;
    ini_release(h);
  }
}

TEST(ScriptParse, NulBytesNeverReachNamesOrRawValues) {
  const char bytes[] = "[a\0b]\nk\0x=1\nv=1\0 2\n";
  // Subtracting one drops just the terminator added by the compiler; the three NUL bytes written
  // in the literal stay in the text.
  std::string text(bytes, sizeof bytes - 1);
  int32_t h = parse_text(text);
  ASSERT_EQ(ini_count_sections(h), 1);
  // A name or raw value with a NUL comes back as empty text, not as the part before it: "a\0b"
  // gives "", never "a". The section can then be found under the empty name, which the following
  // calls use.
  EXPECT_STREQ(ini_section_at(h, 0), "");
  EXPECT_STREQ(ini_entry_key_at(h, "", 0), "");
  EXPECT_STREQ(ini_read_raw(h, "", "v"), "");
  char word[8] = "unset";
  ini_read_text(h, "", "v", word, sizeof word);
  EXPECT_STREQ(word, "1");  // the word is cut at its NUL by the terminator
  ini_release(h);
}

TEST(ScriptParse, LengthBelowOneIsEmptyText) {
  int32_t h = ini_from_text("[S]\nk=v\n", 0);
  EXPECT_EQ(ini_count_sections(h), 0);
  int32_t g = ini_from_text(nullptr, 5);
  EXPECT_EQ(ini_count_sections(g), 0);
  // The length wins over the terminator: three bytes cover the header alone, and a last line
  // without a line feed still counts.
  int32_t f = ini_from_text("[S]\nk=v\n", 3);  // only "[S]"
  EXPECT_EQ(dump(f), "[S]\n");
}

// An absent `expected` means that the read must fail and leave the destination as it was.
struct NumberCase {
  const char* value;
  std::optional<int32_t> expected;
};

// Decimal values are accepted over the signed 64-bit range and keep their low 32 bits: 4294967295
// becomes -1, 4294967296 becomes 0 and -2147483649 becomes 2147483647. One more than the 64-bit
// maximum fails. Hexadecimal values must fit in 32 bits, though leading zeros do not count:
// 0x000000001 is 1, while 0x100000000 fails. A plus sign may follow the 0x, a minus sign may not.
TEST(ScriptRead, Numbers) {
  const NumberCase cases[] = {
      {"0x330", 816},       {"0X1f", 31},          {"0x+1f", 31},        {"+12", 12},
      {"-7", -7},           {"  42  ", 42},        {"0", 0},             {"0xFFFFFFFF", -1},
      {"0x000000001", 1},   {"4294967295", -1},    {"4294967296", 0},    {"-2147483649", 2147483647},
      {"9223372036854775807", -1},                 {"-9223372036854775808", 0},
      {"9223372036854775808", std::nullopt},       {"0x100000000", std::nullopt},
      {"0x", std::nullopt}, {"0x-1", std::nullopt}, {"0x1g", std::nullopt}, {"1 2", std::nullopt},
      {"+", std::nullopt},  {"-", std::nullopt},   {"", std::nullopt},   {"\"5\"", std::nullopt},
      {"5x", std::nullopt}, {"--5", std::nullopt}, {"-0x5", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    std::string text = std::string("[S]\nk = ") + c.value + "\n";
    int32_t h = parse_text(text);
    // No case yields 12345, so finding it afterwards proves that a failed read wrote nothing.
    int32_t number = 12345;
    // The text says [S] and k; asking for "s" and "K" makes each case depend on lookup without
    // regard to case as well.
    int32_t result = ini_read_int(h, "s", "K", &number);
    if (c.expected) {
      EXPECT_EQ(result, 0) << c.value;
      EXPECT_EQ(number, *c.expected) << c.value;
    } else {
      EXPECT_EQ(result, 1) << c.value;
      EXPECT_EQ(number, 12345) << c.value << " changed the destination";
    }
    ini_release(h);
  }
}

TEST(ScriptRead, NumberFailuresAndFlags) {
  int32_t h = parse_text("[S]\nfive=5\nzero=0\nbad=x\n");
  int32_t v = 9;
  // A missing key, a missing section and a null destination all give the same result 1, and `v`
  // must still hold 9 after the three calls.
  EXPECT_EQ(ini_read_int(h, "S", "missing", &v), 1);
  EXPECT_EQ(ini_read_int(h, "Nope", "five", &v), 1);
  EXPECT_EQ(ini_read_int(h, "S", "five", nullptr), 1);
  EXPECT_EQ(v, 9);
  // For flags the result is not a plain success code: it is 1 for a value other than zero and also
  // 1 for a failed read. Only the destination tells them apart, being set to 1 for "five" and left
  // at 7 for "bad".
  EXPECT_EQ(ini_read_flag(h, "S", "five", &v), 1);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(ini_read_flag(h, "S", "zero", &v), 0);
  EXPECT_EQ(v, 0);
  v = 7;
  EXPECT_EQ(ini_read_flag(h, "S", "bad", &v), 1);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(ini_read_flag(h, "S", "five", nullptr), 1);
  ini_release(h);
}

// `second` is the empty string where the value has just one word, since a missing word is written
// as empty text.
struct WordsCase {
  const char* value;
  const char* first;
  const char* second;
};

// A quote opens a quoted word only at the start of a word, so a"b stays whole. A closing quote
// ends the word even without a space after it: "x"y gives x and y. Four quotes in a row are two
// empty words, and an unclosed quote runs to the end of the value.
TEST(ScriptRead, Words) {
  const WordsCase cases[] = {
      {"\"W\" \"Up\"", "W", "Up"},
      {"\"E\" \"\"", "E", ""},
      {"\"Fire\"", "Fire", ""},
      {"My Name", "My", "Name"},
      {"\"\"\"\"", "", ""},
      {"a\"b c", "a\"b", "c"},
      {"\"open to the end", "open to the end", ""},
      {"\"x\"y", "x", "y"},
      {"one\ttwo three", "one", "two"},
      {"", "", ""},
  };
  for (const WordsCase& c : cases) {
    int32_t h = parse_text(std::string("[S]\nk=") + c.value + "\n");
    // Starting from "unset" shows that an absent second word really overwrites its destination
    // with empty text.
    char first[32] = "unset", second[32] = "unset";
    ini_read_two_texts(h, "S", "k", first, sizeof first, second, sizeof second);
    EXPECT_STREQ(first, c.first) << c.value;
    EXPECT_STREQ(second, c.second) << c.value;
    // The call for a single text must pick the same first word as the call for two, so both are
    // checked against one expectation.
    char only[32] = "unset";
    ini_read_text(h, "S", "k", only, sizeof only);
    EXPECT_STREQ(only, c.first) << c.value;
    ini_release(h);
  }
}

TEST(ScriptRead, WordsAreCutToTheDestinationAndTerminated) {
  int32_t h = parse_text("[S]\nlong=abcdefgh\nutf=a\xC3\xA9z \"\xC3\xA9\"\n");
  char small[4];
  std::memset(small, 'x', sizeof small);
  // Four bytes leave room for three characters and the terminator, hence "abc".
  ini_read_text(h, "S", "long", small, sizeof small);
  EXPECT_STREQ(small, "abc");
  char three[3];
  char two[2];
  // The first word needs five bytes with its terminator. After `a`, the accented letter would fill
  // bytes two and three and leave no room for the terminator, so it is dropped whole. The second
  // word needs three bytes and gets two, so nothing but the terminator is written.
  ini_read_two_texts(h, "S", "utf", three, sizeof three, two, sizeof two);
  EXPECT_STREQ(three, "a");  // not half of the two-byte letter
  EXPECT_STREQ(two, "");
  char untouched[8] = "keep";
  // A missing key leaves the destination alone, unlike a key with an empty value, which would
  // clear it.
  ini_read_text(h, "S", "missing", untouched, sizeof untouched);
  EXPECT_STREQ(untouched, "keep");
  // With size zero there is no room even for a terminator, so the buffer must not be touched; the
  // next call allows null pointers on the same terms.
  ini_read_text(h, "S", "long", untouched, 0);
  EXPECT_STREQ(untouched, "keep");
  ini_read_two_texts(h, "S", "long", nullptr, 0, nullptr, 0);
  ini_release(h);
}

// The last argument of ini_write_int selects the notation: 0 writes signed decimal, anything else
// (1 and 5 here) writes hexadecimal of the 32-bit pattern, so -1 becomes 0xFFFFFFFF. Flags are
// reduced to 0 or 1, texts are wrapped in quotes without escaping inner ones, and raw values keep
// their outer spaces. Null names and texts count as empty.
TEST(ScriptWrite, ValuesAsText) {
  int32_t h = ini_new();
  ini_write_int(h, "Sound Setup", "MidiPort", 816, 1);
  ini_write_int(h, "Sound Setup", "Zero", 0, 1);
  ini_write_int(h, "Sound Setup", "All", -1, 5);
  // Written as a subtraction because 2147483648 does not fit in an int, so negating it would not
  // give an int constant.
  ini_write_int(h, "Sound Setup", "Neg", -2147483647 - 1, 0);
  ini_write_int(h, "Sound Setup", "Pos", 220, 0);
  ini_write_flag(h, "Misc", "On", 7);
  ini_write_flag(h, "Misc", "Off", 0);
  ini_write_text(h, "Misc", "Name", "My \"Name\"");
  ini_write_two_texts(h, "Misc", "Keys", "W", nullptr);
  ini_write_raw(h, "Misc", "Raw", " as is ");
  ini_write_text(h, nullptr, nullptr, nullptr);
  EXPECT_EQ(dump(h),
            "[Sound Setup]\nMidiPort=0x330\nZero=0x0\nAll=0xFFFFFFFF\nNeg=-2147483648\nPos=220\n"
            "[Misc]\nOn=1\nOff=0\nName=\"My \"Name\"\"\nKeys=\"W\" \"\"\nRaw= as is \n"
            "[]\n=\"\"\n");
  ini_release(h);
}

TEST(ScriptWrite, ReplacingKeepsPlaceAndSpelling) {
  int32_t h = parse_text("[Misc]\nRunMode = 1\nOther = 2\n");
  ini_write_int(h, "MISC", "runmode", 0, 0);
  ini_write_int(h, "misc", "New", 3, 0);
  // Adding a section that exists under another case changes nothing, while "Later" is appended
  // with no entries.
  ini_add_section(h, "MISC");
  ini_add_section(h, "Later");
  EXPECT_EQ(dump(h), "[Misc]\nRunMode=0\nOther=2\nNew=3\n[Later]\n");
  ini_release(h);
}

// Storing writes a normal form rather than the original text: comments vanish, line ends become
// LF, each entry gets " = " even when its value is empty, and a blank line closes each section,
// including one without entries.
TEST(ScriptStore, FileFormatAndRoundTrip) {
  TempDir dir;
  int32_t h = parse_text(
      "; comment\n[Screen Setup]\nScreenMode = 1\nPassword = \"\"\n\n[KeyDefinitions]\r\n"
      "Move_Forward = \"W\" \"Up\"\nEmpty =\n[Nothing]\n");
  std::string path = dir.file("out.cfg");
  ini_store_file(h, path.c_str());
  EXPECT_EQ(testsupport::read_text(path),
            "[Screen Setup]\nScreenMode = 1\nPassword = \"\"\n\n"
            "[KeyDefinitions]\nMove_Forward = \"W\" \"Up\"\nEmpty = \n\n"
            "[Nothing]\n\n");
  int32_t again = ini_open_file(path.c_str());
  EXPECT_EQ(dump(again), dump(h));
  // The file is also read by a reader separate from the runtime, so a mistake shared by storing
  // and opening would still show.
  EXPECT_EQ(independent_ini_dump(path), dump(h));

  int32_t empty = ini_new();
  // The same path is used again, so the old content must be replaced: a script without sections
  // leaves an empty file.
  ini_store_file(empty, path.c_str());
  EXPECT_EQ(testsupport::read_text(path), "");
  for (int32_t handle : {h, again, empty}) ini_release(handle);
}

TEST(ScriptStore, FailureIsReportedAndChangesNothing) {
  TempDir dir;
  int32_t h = parse_text("[S]\nk=v\n");
  std::string path = dir.file("missing-folder/out.cfg");
  // The store call returns nothing to check here, so the message on stderr, which must name the
  // path, is the sign of failure.
  testing::internal::CaptureStderr();
  ini_store_file(h, path.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(path), std::string::npos) << err;
  EXPECT_EQ(dump(h), "[S]\nk=v\n");
  ini_release(h);
}

TEST(ScriptOpen, FilesAreReadAsGivenOrNotAtAll) {
  TempDir dir;
  // The relative names below resolve inside the temporary folder for as long as this object lives.
  ScopedCwd cwd(dir.path());
  testsupport::write_text("tolmar.cfg", "[S]\nk=v\n");
  EXPECT_EQ(ini_open_file("TOLMAR.CFG"), -1);  // no case resolution
  EXPECT_EQ(ini_open_file("absent.cfg"), -1);
  // A directory is refused like an absent file, with -1 instead of an empty script.
  EXPECT_EQ(ini_open_file("."), -1);
  EXPECT_EQ(ini_open_file(nullptr), -1);
  int32_t h = ini_open_file("tolmar.cfg");
  ASSERT_GE(h, 0);
  EXPECT_EQ(dump(h), "[S]\nk=v\n");
  ini_release(h);
}

TEST(ScriptHandles, ClosedHandlesAnswerAndChangeNothing) {
  int32_t h = parse_text("[S]\nk=5\n");
  ini_release(h);
  ini_release(h);
  int32_t v = 3;
  char text[8] = "keep";
  // Three kinds of dead handle are tried: one already released, a negative one and one far above
  // any number handed out here.
  for (int32_t bad : {h, -1, 1 << 30}) {
    EXPECT_EQ(ini_count_sections(bad), 0);
    EXPECT_EQ(ini_section_at(bad, 0), nullptr);
    EXPECT_EQ(ini_count_entries(bad, "S"), 0);
    EXPECT_EQ(ini_entry_key_at(bad, "S", 0), nullptr);
    EXPECT_EQ(ini_read_raw(bad, "S", "k"), nullptr);
    EXPECT_EQ(ini_read_int(bad, "S", "k", &v), 1);
    EXPECT_EQ(ini_read_flag(bad, "S", "k", &v), 1);
    ini_read_text(bad, "S", "k", text, sizeof text);
    ini_write_int(bad, "S", "k", 1, 0);
    ini_add_section(bad, "T");
    ini_store_file(bad, "never-written.cfg");
    ini_release(bad);
  }
  EXPECT_EQ(v, 3);
  EXPECT_STREQ(text, "keep");
  EXPECT_FALSE(testsupport::file_exists("never-written.cfg"));
  int32_t next = ini_new();
  // A new handle is larger than the released one, so a stale number does not come to mean a newer
  // script.
  EXPECT_GT(next, h);
  EXPECT_EQ(ini_count_sections(next), 0);
  ini_release(next);
}

TEST(ScriptHandles, IndicesOutsideTheRangeGiveNull) {
  int32_t h = parse_text("[S]\nk=1\n");
  EXPECT_EQ(ini_section_at(h, -1), nullptr);
  // With one section the only valid index is 0, so 1 is the first one past the end.
  EXPECT_EQ(ini_section_at(h, 1), nullptr);
  EXPECT_EQ(ini_entry_key_at(h, "S", -1), nullptr);
  EXPECT_EQ(ini_entry_key_at(h, "S", 1), nullptr);
  EXPECT_EQ(ini_entry_key_at(h, "T", 0), nullptr);
  EXPECT_EQ(ini_count_entries(h, "T"), 0);
  ini_release(h);
}

// The section and key names are fetched before 500 sections and 500 keys are added. If growth
// moved the stored names, these pointers would dangle. The raw value is compared only before the
// writes, since its entry is replaced later on.
TEST(ScriptHandles, HandedOutNamesStayValidWhileTheScriptGrows) {
  int32_t h = parse_text("[S]\nk=first\n");
  const char* section = ini_section_at(h, 0);
  const char* key = ini_entry_key_at(h, "S", 0);
  const char* raw = ini_read_raw(h, "S", "k");
  EXPECT_STREQ(raw, "first");
  for (int i = 0; i < 500; ++i) {
    std::string n = std::to_string(i);
    ini_write_raw(h, ("Section" + n).c_str(), "key", n.c_str());
    ini_write_raw(h, "S", ("key" + n).c_str(), n.c_str());
  }
  ini_write_raw(h, "S", "K", "second");
  EXPECT_STREQ(section, "S");
  EXPECT_STREQ(key, "k");
  EXPECT_STREQ(ini_read_raw(h, "S", "k"), "second");
  // The original one plus 500 added; writing "K" replaced `k`, so it adds nothing to the entry
  // count.
  EXPECT_EQ(ini_count_sections(h), 501);
  EXPECT_EQ(ini_count_entries(h, "S"), 501);
  ini_release(h);
}

}  // namespace
