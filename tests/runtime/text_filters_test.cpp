/*
 * Conversions and filters for short texts are checked against fixed inputs: Latin-1 bytes to
 * UTF-8, code texts, character filters with a limit, hexadecimal output and UTF-8 checks. Each
 * call stands alone and shares no state with the next, so the order of the checks does not matter.
 */
#include "runtime/text_filters.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/utf8.h"

using namespace tolmar;

namespace {
// Taking ints lets character literals and values such as 0xFF share one list without narrowing
// errors.
std::vector<uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int b : list) out.push_back(static_cast<uint8_t>(b));
  return out;
}
}  // namespace

TEST(TextFilters, Latin1Names) {
  EXPECT_EQ(latin1_to_string(bytes({'G', 'A', 'M', 'E', '.', 'C', 'O', 'N', 0, 0, 0, 0})), "GAME.CON");
  EXPECT_EQ(latin1_to_string(bytes({0xE9})), "\xC3\xA9");
  // The first zero byte ends the name, so bytes after it are lost, not just trailing padding.
  EXPECT_EQ(latin1_to_string(bytes({'A', 0, 'B'})), "A");
  EXPECT_EQ(latin1_to_string(bytes({0x80, 0xFF})), "\xC2\x80\xC3\xBF");
}

TEST(TextFilters, GameCodeTexts) {
  EXPECT_EQ(normalize_code_text("abcd-efgh"), "ABCDEFGH");
  EXPECT_EQ(normalize_code_text("ab cd"), "ABCD");
  EXPECT_EQ(normalize_code_text("a_b\xC3\xA9"), "A_B\xC3\xA9");  // only a..z change
  // Each input byte gives one character here, and different bytes may share one: 0 and 31 both
  // give A.
  EXPECT_EQ(collect_game_code_text(bytes({0, 30, 31, 255})), "A9AH");
  EXPECT_EQ(collect_game_code_text({}), "");
}

TEST(TextFilters, CharacterFiltersWithLimits) {
  // The filters share one signature, so a function pointer in each row lets a single loop run them
  // all. `limit` bounds what is kept, not what is read.
  struct Case {
    std::string (*filter)(std::string_view, size_t);
    std::string input;
    size_t limit;
    std::string expected;
  } cases[] = {
      {keep_visible_ascii, "a b", 80, "ab"},
      {keep_printable_ascii, "a b", 80, "a b"},
      {keep_printable_ascii, "a\tb\x7F\xC3\xA9~", 80, "ab~"},
      {keep_visible_ascii, std::string(150, ' ') + "xyz", 2, "xy"},  // dropped characters do not count
      {sanitize_name_chars, "\xC3\x89lan_\xC3\xB1o-9.x!", 10, "lan_o-9.x"},
      {sanitize_name_chars, "abcdefghijklm", 10, "abcdefghij"},
      {sanitize_name_chars, "abc", 0, ""},
      {hud_font_text, "ABCDEFGHIJ", 8, "ABCDEFGH"},
      {hud_font_text, "AB", 8, "AB"},
      // Eight accented letters are eight characters, sixteen bytes.
      {hud_font_text, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 8,
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
      // A malformed byte counts as one character and is kept as it is.
      {hud_font_text, "\xFF" "abc", 2, "\xFF" "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.filter(c.input, c.limit), c.expected) << c.input;
}

TEST(TextFilters, LowerHexAndUtf8Checks) {
  EXPECT_EQ(lower_hex(bytes({0x00, 0xAB, 0x7F})), "00ab7f");
  EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9 \xEF\xBF\xBD"));
  EXPECT_FALSE(is_valid_utf8("\xC3"));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
  // The four bytes carry the bits 0, 0x1F, 0x18 and 0, which join as 0x1F000 + 0x600 = 0x1F600.
  EXPECT_EQ(utf8_char_at("\xF0\x9F\x98\x80", 0), 0x1F600u);
  EXPECT_EQ(utf8_char_length("\xF0\x9F\x98\x80", 0), 4u);
}
