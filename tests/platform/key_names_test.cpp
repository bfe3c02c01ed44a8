/*
 * Checks the key-name lookups against a table written out here: label to scan code and back, label
 * to display text, physical key to scan code, and the named SCAN_ constants. The first two tests
 * walk the whole table, and the others cover scan codes without a key, odd spellings and labels
 * outside it. The order of the rows matters as well as their content, because a row's index is
 * also taken as its PhysicalKey value.
 */
#include "platform/controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/input.h"

namespace tolmar {
namespace {

// One key: label is the spelling that the lookups take and return, scan the game's code for it,
// and display the text that key_display_name makes from the label.
struct KeyCase {
  const char* label;
  int scan;
  const char* display;
};

// The key-name table as the game documents it: label, scan code, display text.
const KeyCase KEYS[] = {
      {"Escape", 1, "ESC"},
      {"1", 2, "1"},
      {"2", 3, "2"},
      {"3", 4, "3"},
      {"4", 5, "4"},
      {"5", 6, "5"},
      {"6", 7, "6"},
      {"7", 8, "7"},
      {"8", 9, "8"},
      {"9", 10, "9"},
      {"0", 11, "0"},
      {"-", 12, "-"},
      {"=", 13, "="},
      {"BakSpc", 14, "BACKSPACE"},
      {"Tab", 15, "TAB"},
      {"Q", 16, "Q"},
      {"W", 17, "W"},
      {"E", 18, "E"},
      {"R", 19, "R"},
      {"T", 20, "T"},
      {"Y", 21, "Y"},
      {"U", 22, "U"},
      {"I", 23, "I"},
      {"O", 24, "O"},
      {"P", 25, "P"},
      {"[", 26, "["},
      {"]", 27, "]"},
      {"Enter", 28, "ENTER"},
      {"LCtrl", 29, "L CTRL"},
      {"A", 30, "A"},
      {"S", 31, "S"},
      {"D", 32, "D"},
      {"F", 33, "F"},
      {"G", 34, "G"},
      {"H", 35, "H"},
      {"J", 36, "J"},
      {"K", 37, "K"},
      {"L", 38, "L"},
      {";", 39, ";"},
      {"'", 40, "'"},
      {"`", 41, "`"},
      {"LShift", 42, "L SHIFT"},
      {"\\", 43, "\\"},
      {"Z", 44, "Z"},
      {"X", 45, "X"},
      {"C", 46, "C"},
      {"V", 47, "V"},
      {"B", 48, "B"},
      {"N", 49, "N"},
      {"M", 50, "M"},
      {",", 51, ","},
      {".", 52, "."},
      {"/", 53, "/"},
      {"RShift", 54, "R SHIFT"},
      {"Kpad*", 55, "PAD *"},
      {"LAlt", 56, "L ALT"},
      {"Space", 57, "SPACE"},
      {"CapLck", 58, "CAPS LOCK"},
      {"F1", 59, "F1"},
      {"F2", 60, "F2"},
      {"F3", 61, "F3"},
      {"F4", 62, "F4"},
      {"F5", 63, "F5"},
      {"F6", 64, "F6"},
      {"F7", 65, "F7"},
      {"F8", 66, "F8"},
      {"F9", 67, "F9"},
      {"F10", 68, "F10"},
      {"NumLck", 69, "NUM LOCK"},
      {"ScrLck", 70, "SCROLL LOCK"},
      {"Kpad7", 71, "PAD 7"},
      {"Kpad8", 72, "PAD 8"},
      {"Kpad9", 73, "PAD 9"},
      {"Kpad-", 74, "PAD -"},
      {"Kpad4", 75, "PAD 4"},
      {"Kpad5", 76, "PAD 5"},
      {"Kpad6", 77, "PAD 6"},
      {"Kpad+", 78, "PAD +"},
      {"Kpad1", 79, "PAD 1"},
      {"Kpad2", 80, "PAD 2"},
      {"Kpad3", 81, "PAD 3"},
      {"Kpad0", 82, "PAD 0"},
      {"Kpad.", 83, "PAD ."},
      {"F11", 87, "F11"},
      {"F12", 88, "F12"},
      {"Pause", 89, "PAUSE"},
      {"Up", 90, "UP"},
      {"Insert", 94, "INSERT"},
      {"Delete", 95, "DELETE"},
      {"Home", 97, "HOME"},
      {"End", 98, "END"},
      {"PgUp", 99, "PAGE UP"},
      {"PgDn", 100, "PAGE DOWN"},
      {"RAlt", 101, "R ALT"},
      {"RCtrl", 102, "R CTRL"},
      {"Kpad/", 103, "PAD /"},
      {"KpdEnt", 104, "PAD ENTER"},
      {"PrtScn", 105, "PRINT SCREEN"},
      {"Down", 106, "DOWN"},
      {"Left", 107, "LEFT"},
      {"Right", 108, "RIGHT"},
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(KeyNamesTest, EveryLabelRoundTripsThroughItsScanCodeAndDisplayName) {
  // A key added to only one of the two tables stops the test here, before the rows are compared.
  ASSERT_EQ(std::size(KEYS), size_t{KEY_NAME_COUNT});
  for (const KeyCase& k : KEYS) {
    EXPECT_EQ(scancode_by_key_label(k.label), k.scan) << k.label;
    // The way back gives the label in the table's own spelling, whatever case was used to look it
    // up.
    EXPECT_STREQ(key_name_for_scancode(static_cast<uint8_t>(k.scan)), k.label);
    EXPECT_EQ(key_display_name(k.label), k.display) << k.label;
    // Label lookup ignores case, unlike key_display_name, which gets the exact label above.
    EXPECT_EQ(scancode_by_key_label(lower(k.label).c_str()), k.scan) << k.label;
    EXPECT_EQ(scancode_by_key_label(upper(k.label).c_str()), k.scan) << k.label;
    // White space around a label is skipped, line ends included, so text such as a line read from
    // a file needs no trimming first.
    std::string padded = std::string(" \t") + k.label + "\r\n";
    EXPECT_EQ(scancode_by_key_label(padded.c_str()), k.scan) << k.label;
  }
}

TEST(KeyNamesTest, EveryTableKeyHasItsScanCodeAndNoOtherKeyHasOne) {
  std::set<int> scans;
  for (size_t i = 0; i < std::size(KEYS); ++i) {
    // Row i must describe the PhysicalKey with value i. A row inserted in the middle of KEYS
    // without the same change to the enum shifts every row after it.
    auto key = static_cast<PhysicalKey>(i);
    // Has to be an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(scancode_for_physical_key(key)) << i;
    EXPECT_EQ(*scancode_for_physical_key(key), KEYS[i].scan) << KEYS[i].label;
    scans.insert(KEYS[i].scan);
  }
  // The set drops duplicates, so it is as large as the table only if no two keys share a code.
  EXPECT_EQ(scans.size(), std::size(KEYS)) << "scan codes are unique";
  // These enum values have no row in the table and must give an empty optional, not a code of 0.
  for (PhysicalKey key : {PhysicalKey::MetaLeft, PhysicalKey::MetaRight, PhysicalKey::Other}) {
    EXPECT_FALSE(scancode_for_physical_key(key));
  }
}

TEST(KeyNamesTest, ScanCodesWithoutAKeyHaveTheEmptyName) {
  std::set<int> keyed;
  for (const KeyCase& k : KEYS) keyed.insert(k.scan);
  // Runs over every value a uint8_t can hold, including 0 and the codes from 128 up. A code
  // without a key gives an empty string, never null, so callers can use the result as text.
  for (int scan = 0; scan < 256; ++scan) {
    if (keyed.count(scan)) continue;
    EXPECT_STREQ(key_name_for_scancode(static_cast<uint8_t>(scan)), "") << scan;
  }
  // Checks KEYS itself: these are the gaps between its codes, and a row added for one of them by
  // mistake would otherwise just be skipped by the loop above.
  for (int scan : {84, 85, 86, 91, 92, 93, 96}) EXPECT_EQ(keyed.count(scan), 0u) << scan;
  // The texts handed out stay where they are.
  const char* first = key_name_for_scancode(29);
  // EXPECT_EQ on two char pointers compares the addresses, not the text, so this fails if the name
  // were built anew on each call.
  EXPECT_EQ(key_name_for_scancode(29), first);
  EXPECT_STREQ(first, "LCtrl");
}

TEST(KeyNamesTest, LabelLookupEdgeCases) {
  struct Case {
    const char* text;
    int scan;
  };
  // 0 means no match, which is unambiguous because no key has scan code 0. The whole label must
  // match, so "Kpad" and "LCtrl2" fail, and white space is skipped only at the ends, so "L Ctrl"
  // fails too. Unicode spaces are skipped like ASCII ones: C2 A0 and E3 80 80 are the UTF-8 forms
  // of U+00A0 and U+3000.
  const Case cases[] = {
      {"kpdent", 104},
      {"KpDeNt", 104},
      {"kpadent", 0},  // labels have no spellings beside their own
      {"KPDENT", 104},
      {"Kpad", 0},
      {"", 0},
      {"   ", 0},
      {"lctrl", 29},
      {"L Ctrl", 0},
      {"LCtrl2", 0},
      {"\xC2\xA0W\xE3\x80\x80", 17},  // no-break and ideographic spaces around W
      {"\xFFW", 0},                      // an invalid byte is not white space
      {"W\xFF", 0},
      {"\xC3\xA9", 0},
      {"`", 41},
      {"\\", 43},
      {"kpad.", 83},
  };
  for (const Case& c : cases) EXPECT_EQ(scancode_by_key_label(c.text), c.scan) << c.text;
  // Null is accepted and treated like a label that matches nothing.
  EXPECT_EQ(scancode_by_key_label(nullptr), 0);
}

TEST(KeyNamesTest, DisplayNamesOfLabelsOutsideTheTable) {
  struct Case {
    const char* label;
    const char* display;
  };
  // Labels need not be in the table. An empty one becomes "-", a leading "Kpad" becomes "PAD "
  // with the rest after it, and others are put in capitals. So "KpadX" gives "PAD X", while
  // "kpad7" misses the prefix and gives "KPAD7".
  const Case cases[] = {
      {"", "-"},
      {"Kpad", "PAD "},
      {"KpadX", "PAD X"},
      {"kpad7", "KPAD7"},  // the keypad prefix is matched case-sensitively
      {"pgdn", "PGDN"},    // so are the special names
      {"esc", "ESC"},
      {"Mouse4", "MOUSE4"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9"},  // only ASCII letters change
  };
  for (const Case& c : cases) EXPECT_EQ(key_display_name(c.label), c.display) << c.label;
}

// The scan codes the code names are the key-name table's codes of their keys.
TEST(KeyNamesTest, TheNamedScanCodesAreTheTablesKeys) {
  struct Case {
    uint8_t scan;
    const char* label;
  };
  // Pairs each constant with its label instead of its number, so a wrong constant shows up as a
  // mismatch with the lookup. The two Enter keys, for example, must stay apart: "Enter" is 28 and
  // "KpdEnt" is 104.
  const Case cases[] = {
      {SCAN_ESCAPE, "Escape"},   {SCAN_TOP_ROW_1, "1"},       {SCAN_BACKSPACE, "BakSpc"}, {SCAN_TAB, "Tab"},
      {SCAN_Q, "Q"},             {SCAN_T, "T"},               {SCAN_Y, "Y"},              {SCAN_ENTER, "Enter"},
      {SCAN_LEFT_CTRL, "LCtrl"}, {SCAN_A, "A"},               {SCAN_H, "H"},              {SCAN_LEFT_SHIFT, "LShift"},
      {SCAN_Z, "Z"},             {SCAN_C, "C"},               {SCAN_V, "V"},              {SCAN_B, "B"},
      {SCAN_N, "N"},             {SCAN_RIGHT_SHIFT, "RShift"}, {SCAN_LEFT_ALT, "LAlt"},   {SCAN_SPACE, "Space"},
      {SCAN_F1, "F1"},           {SCAN_F2, "F2"},             {SCAN_F3, "F3"},            {SCAN_F4, "F4"},
      {SCAN_F5, "F5"},           {SCAN_F6, "F6"},             {SCAN_F7, "F7"},            {SCAN_F8, "F8"},
      {SCAN_F9, "F9"},           {SCAN_F10, "F10"},           {SCAN_KEYPAD_8, "Kpad8"},   {SCAN_KEYPAD_9, "Kpad9"},
      {SCAN_KEYPAD_4, "Kpad4"},  {SCAN_KEYPAD_6, "Kpad6"},    {SCAN_KEYPAD_2, "Kpad2"},   {SCAN_F11, "F11"},
      {SCAN_F12, "F12"},         {SCAN_PAUSE, "Pause"},       {SCAN_UP, "Up"},            {SCAN_DELETE, "Delete"},
      {SCAN_PAGE_UP, "PgUp"},    {SCAN_PAGE_DOWN, "PgDn"},    {SCAN_RIGHT_ALT, "RAlt"},   {SCAN_RIGHT_CTRL, "RCtrl"},
      {SCAN_KEYPAD_ENTER, "KpdEnt"}, {SCAN_DOWN, "Down"},     {SCAN_LEFT, "Left"},        {SCAN_RIGHT, "Right"},
  };
  for (const Case& c : cases) EXPECT_EQ(scancode_by_key_label(c.label), c.scan) << c.label;
}

}  // namespace
}  // namespace tolmar
