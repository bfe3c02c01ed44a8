// The choice of the setup file: the one file of the folder, the "SETUPFILE"
// switch, and the user's typed letter within the countdown.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>

#include "game/setup.h"
#include "platform/input.h"
#include "setup_fixture.h"

namespace tolmar {
namespace {

// What the user types while the program looks for typed characters: one
// character per look.
std::deque<uint8_t> TYPED;

// Runs as the platform service hook and ignores its argument. Once the queue is empty it types
// nothing, which leaves the countdown to run out.
void type_next(uint8_t) {
  if (TYPED.empty()) return;
  push_key_char(TYPED.front());
  TYPED.pop_front();
}

class SetupChoice : public SetupFixture {
 protected:
  void SetUp() override {
    SetupFixture::SetUp();
    // The queue is a global, so letters an earlier test left unread are dropped here.
    TYPED.clear();
    set_platform_service_hook(&type_next);
  }
  // The files share the same small content, so a test tells them apart by name alone.
  void files(const std::vector<std::string>& names) {
    for (const std::string& name : names) testsupport::write_text(dir.file(name), "[Misc]\n");
  }
  std::string choose() {
    testing::internal::CaptureStdout();
    select_setup_file();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
};

const std::string MENU_HEAD =
    "\nMultiple Configuration Files Encountered\n"
    "========================================\n"
    "Please choose a configuration file from the following list by pressing its\n"
    "corresponding letter:\n";
const std::string MENU_TAIL = "\n(TOLMAR.CFG will be used if no selection is made within 10 seconds.)\n\n";

// The text file does not count, so one choice is left; the exact output shows that no menu was
// printed.
TEST_F(SetupChoice, TheOneFileOfTheFolderIsTaken) {
  files({"b.cfg", "notes.txt"});
  EXPECT_EQ(choose(), "Using Setup file: 'b.cfg'\n");
  EXPECT_STREQ(setup_file_name, "b.cfg");
}

TEST_F(SetupChoice, WithoutFilesTheDefaultNameStays) { EXPECT_EQ(choose(), "Using Setup file: 'TOLMAR.CFG'\n"); }

// The named file is not in the folder, and the waiting 'b' would pick b.cfg if a menu did appear.
// The switch is also found in mixed case.
TEST_F(SetupChoice, TheSwitchWinsWithoutAMenu) {
  files({"TOLMAR.CFG", "b.cfg"});
  set_args({"-SetupFile", "other.cfg"});
  TYPED = {'b'};
  EXPECT_EQ(choose(), "Using Setup file: 'other.cfg'\n");
}

TEST_F(SetupChoice, TypedLetterPicksFromTheSortedList) {
  files({"b.cfg", "TOLMAR.CFG"});
  TYPED = {'b'};
  std::string out = choose();
  EXPECT_EQ(out.substr(0, MENU_HEAD.size()), MENU_HEAD);
  // The default file comes first as letter a, although "b.cfg" was created before it.
  EXPECT_NE(out.find("corresponding letter:\na. TOLMAR.CFG <DEFAULT>\nb. b.cfg\n" + MENU_TAIL), std::string::npos)
      << out;
  EXPECT_TRUE(out.ends_with("\n\nUsing Setup file: 'b.cfg'\n")) << out;
  EXPECT_STREQ(setup_file_name, "b.cfg");
}

TEST_F(SetupChoice, OnlyTheFirstTwentyNamesAreOffered) {
  std::vector<std::string> names = {"Tolmar.cfg"};
  // The leading zero makes the order by name the same as the order by number.
  for (int i = 0; i < 21; ++i) names.push_back("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".cfg");
  files(names);
  // Of 22 files, a is Tolmar.cfg and b to t are f00 to f18. The letter u lies past the twentieth
  // entry and is passed over, then t picks f18.cfg.
  TYPED = {'u', 't'};
  std::string out = choose();
  EXPECT_NE(out.find("a. Tolmar.cfg <DEFAULT>\nb. f00.cfg\n"), std::string::npos) << out;
  EXPECT_NE(out.find("t. f18.cfg\n\n("), std::string::npos) << out;
  EXPECT_EQ(out.find("u. "), std::string::npos);
  EXPECT_STREQ(setup_file_name, "f18.cfg");
}

TEST_F(SetupChoice, WithoutAValidLetterTheCountdownKeepsTheDefault) {
  files({"TOLMAR.CFG", "b.cfg"});
  // None of these is a letter of the two-entry menu: a capital, the letter just after the last
  // entry, and the character after 'z'.
  TYPED = {'B', 'c', '{'};
  auto start = std::chrono::steady_clock::now();
  std::string out = choose();
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(10'750));
  std::string countdown;
  // Builds the ten countdown texts from 9 to 0; each ends in a carriage return, so on a terminal
  // the next one overwrites it.
  for (int left = 9; left >= 0; --left) countdown += std::to_string(left) + " seconds left. \r";
  EXPECT_NE(out.find(MENU_TAIL + countdown + "\n\nUsing Setup file: 'TOLMAR.CFG'\n"), std::string::npos) << out;
  EXPECT_STREQ(setup_file_name, "TOLMAR.CFG");
}

}  // namespace
}  // namespace tolmar
