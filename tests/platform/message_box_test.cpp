// When the end of the program also shows in a message box, and what the box
// says: only a desktop user who cannot see standard error gets one.
#include "platform/message_box.h"

#include <gtest/gtest.h>

using namespace tolmar;

TEST(MessageBox, OnlyForAnUnseenEndThatIsNotOrderly) {
  struct Case {
    ProcessEnd end;
    StderrKind stderr_kind;
    bool automation;
    bool box;
  };
  const Case cases[] = {
      {ProcessEnd::Error, StderrKind::Other, false, true},
      {ProcessEnd::Information, StderrKind::Other, false, true},
      {ProcessEnd::Orderly, StderrKind::Other, false, false},
      {ProcessEnd::Error, StderrKind::Terminal, false, false},
      {ProcessEnd::Information, StderrKind::Terminal, false, false},
      {ProcessEnd::Error, StderrKind::Other, true, false},
      {ProcessEnd::Information, StderrKind::Other, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(end_wants_message_box(c.end, c.stderr_kind, c.automation), c.box)
        << static_cast<int>(c.end) << " " << static_cast<int>(c.stderr_kind) << " " << c.automation;
}

TEST(MessageBox, TextWithoutTheConsoleLinesAroundIt) {
  EXPECT_EQ(message_box_text("\nERROR: Could not open TOLMAR.GRP."), "ERROR: Could not open TOLMAR.GRP.");
  EXPECT_EQ(message_box_text(std::string(22, '\n') + "Map E1L9.MAP not found!"), "Map E1L9.MAP not found!");
  EXPECT_EQ(message_box_text("Command line help.\n /l##  Level\n"), "Command line help.\n /l##  Level");
  EXPECT_EQ(message_box_text(" \n\t "), "");
  EXPECT_EQ(message_box_text(""), "");
}

// Under automation the question is left to the typed answer, with no box
// waiting for a click.
TEST(MessageBox, NoQuestionBoxUnderAutomation) {
  setenv("TOLMAR_AUTOKEYS", "", 1);
  EXPECT_EQ(ask_in_message_box("Use the defaults?"), std::nullopt);
  unsetenv("TOLMAR_AUTOKEYS");
}
