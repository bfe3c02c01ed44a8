/*
 * Checks that typed game codes are accepted in their loose forms and reduced to one display form,
 * that new codes have that form and parse back to themselves, and that raw bytes map to letters by
 * a fixed rule.
 */
#include "net/game_code.h"

#include <gtest/gtest.h>

#include "runtime/text_filters.h"

using namespace tolmar;

TEST(GameCode, TypedFormsOfOneCode) {
  struct Case {
    const char* typed;
    const char* code;  // null: no code
  } cases[] = {
      {"ABCD-EFGH", "ABCD-EFGH"},
      {"abcd-efgh", "ABCD-EFGH"},
      {"abcdefgh", "ABCD-EFGH"},
      {"ABCD EFGH", "ABCD-EFGH"},
      {"A B C D E F G H", "ABCD-EFGH"},
      {"  ABCD-EFGH  ", "ABCD-EFGH"},
      {"stargate", "STAR-GATE"},
      {"2345-6789", "2345-6789"},
      {"ABCD-EFGHJ", nullptr},  // nine characters
      {"ABC-EFGH", nullptr},    // seven
      {"ABCD-EFG1", nullptr},
      {"ABCD-EFGO", nullptr},
      {"abcd-efgl", nullptr},
      {"abcd-efgi", nullptr},
      {"ABCD-EFG0", nullptr},
      {"ABCD_EFGH", nullptr},
      {"ABCD\tEFGH", nullptr},
      {"ABCD\nEFGH", nullptr},
      {"ABCD-EFGH\n", nullptr},
      {"\nABCD-EFGH", nullptr},
      {"ABCD\xE2\x80\x93"
       "EFGH",
       nullptr},  // an en dash is not a hyphen
      {"ÄBCD-EFGH", nullptr},
      {"", nullptr},
  };
  // A null code marks input that must be rejected. The rejected rows cover wrong lengths, the
  // left-out characters I, L, O, 0 and 1, and separators other than spaces and hyphens.
  for (const Case& c : cases) {
    auto parsed = parse_game_code(c.typed);
    if (c.code) {
      ASSERT_TRUE(parsed) << c.typed;
      EXPECT_EQ(parsed->text(), c.code) << c.typed;
    } else {
      EXPECT_FALSE(parsed) << c.typed;
    }
  }
}

TEST(GameCode, NewCodesAreDisplayFormsThatParseBack) {
  // New codes vary from call to call, so many are sampled to give a stray character a chance to
  // show.
  for (int i = 0; i < 200; ++i) {
    GameCode code = new_game_code();
    const std::string& text = code.text();
    ASSERT_EQ(text.size(), 9u);
    EXPECT_EQ(text[4], '-');
    for (size_t k = 0; k < 9; ++k) {
      if (k == 4) continue;
      EXPECT_NE(CODE_ALPHABET.find(text[k]), std::string_view::npos) << text;
    }
    auto again = parse_game_code(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, code);
  }
  // Eight places with 31 choices each give about 850 billion codes, so two equal ones in a row
  // point to a stuck generator, not to chance.
  EXPECT_NE(new_game_code(), new_game_code());
}

TEST(GameCode, BytesBecomeAlphabetPositionsModulo31) {
  // The values sit around the wrap: 30 is the last position, 9, while 31 and 62 both come back to
  // 0, A.
  const uint8_t bytes[8] = {0, 1, 30, 31, 62, 255, 8, 9};
  // 255 mod 31 = 7 (H); 8 is J, the letter after H once I is left out.
  EXPECT_EQ(game_code_from_bytes(bytes).text(), "AB9A-AHJK");
  std::string text = "x";
  // Appends to the string and keeps the "x" already there. Three bytes give three letters and no
  // hyphen.
  game_code_text(std::span<const uint8_t>(bytes, 3), text);
  EXPECT_EQ(text, "xAB9");
}
