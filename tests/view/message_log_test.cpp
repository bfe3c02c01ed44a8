// The message log and the quotes: which lines show, where, and how they fade.
#include "view/message_log.h"

#include "actors/gamedef_tables.h"
#include "view_fixture.h"

namespace {

using namespace tolmar;
using namespace viewtest;

using MessageLog = ViewTest;

// New lines enter at index 0 and push the others up one place, so after five calls ONE has left
// the far end and TWO holds index 3.
TEST_F(MessageLog, AFifthLineDropsTheOldest) {
  for (const char* line : {"ONE", "TWO", "THREE", "FOUR", "FIVE"}) add_message_line(line);
  EXPECT_STREQ(message_lines[0], "FIVE");
  EXPECT_STREQ(message_lines[3], "TWO");
  // No frame is drawn between the calls, so the timers still hold their full starting value.
  for (int16_t timer : message_timers) EXPECT_EQ(timer, MESSAGE_LINE_TICKS);
  EXPECT_EQ(redraw_border, 1);
}

TEST_F(MessageLog, ALongLineIsCutToItsPlace) {
  std::string text(300, 'x');
  add_message_line(text.c_str());
  // One byte of the place is kept for the closing zero, hence the - 1.
  EXPECT_EQ(std::string(message_lines[0]).size(), static_cast<size_t>(MESSAGE_LINE_BYTES - 1));
}

TEST_F(MessageLog, LinesStackUpFromTheBarAndStopAtAnExpiredOne) {
  game_settings.view_size = 8;
  message_bar_y = 155;
  add_message_line("OLDEST");
  add_message_line("OLD");
  add_message_line("NEW");
  message_timers[1] = 0;  // the middle line has run out: the one above it hides too
  message_timers[0] = 4;
  draw_messages();
  const std::vector<Call> t = tiles();
  ASSERT_FALSE(t.empty());
  // Heights are 16.16 fixed point. With each tile at 155, only the newest line was drawn: the
  // expired one stopped the walk before OLDEST.
  for (const Call& c : t) {
    EXPECT_EQ(c.y, 155 << 16);
    EXPECT_EQ(c.flags, 27);  // fading
  }
  EXPECT_EQ(message_bar_goal, 155);
}

TEST_F(MessageLog, TheBarGoesLowerWithTheFullViewAndUpForTheEntryLine) {
  message_bar_y = 300;
  game_settings.view_size = 0;
  draw_messages();
  EXPECT_EQ(message_bar_y, 192);
  EXPECT_EQ(message_bar_goal, 192);
  // One draw brings the bar from 192 to 155 but only sets the goal to 147, so the entry line's 8
  // units are still to be covered.
  players[0].flow_flags = FLOW_MESSAGE_ENTRY;
  game_settings.view_size = 8;
  draw_messages();
  EXPECT_EQ(message_bar_y, 155);
  EXPECT_EQ(message_bar_goal, 147);
}

TEST_F(MessageLog, TheQuoteShowsAtTheTopWhileItsTimerRuns) {
  std::snprintf(quote_texts[7], QUOTE_BYTES, "HELLO\r");
  players[0].quote_number = 7;
  players[0].quote_timer = 1;
  draw_messages();
  EXPECT_TRUE(tiles().empty());
  // A timer of 1 drew nothing above, so 2 is the lowest value that shows a quote.
  players[0].quote_timer = 2;
  draw_messages();
  std::vector<Call> t = tiles();
  ASSERT_EQ(t.size(), 5u);  // the carriage return ends it
  EXPECT_EQ(t[0].y, 0);
  EXPECT_EQ(t[0].flags, 59);
}

TEST_F(MessageLog, HoldingQuotesSitAboveTheShownLines) {
  std::snprintf(quote_texts[115], QUOTE_BYTES, "Q");
  message_bar_y = 155;
  add_message_line("A");
  add_message_line("B");
  players[0].quote_number = 115;
  players[0].quote_timer = 50;
  draw_messages();
  const std::vector<Call> q = tiles_of(2789 + 'Q');
  ASSERT_EQ(q.size(), 1u);
  // With two lines shown the quote lands at 155 - 4 - 16 = 135, clear of both.
  EXPECT_EQ(q[0].y, (155 - 4 - 16) << 16);
  EXPECT_EQ(q[0].flags, 26);
}

TEST_F(MessageLog, QuotesGoBelowTheFragBarInAMatch) {
  start_player_chain(6);
  game_settings.view_size = 8;
  std::snprintf(quote_texts[3], QUOTE_BYTES, "Q");
  players[0].quote_number = 3;
  players[0].quote_timer = 50;
  draw_messages();
  const std::vector<Call> q = tiles_of(2789 + 'Q');
  ASSERT_EQ(q.size(), 1u);
  // The six-player match moves the quote down from 0, where it sits in a one-player game, to 16.
  EXPECT_EQ(q[0].y, 16 << 16);
}

TEST_F(MessageLog, QuotesAreRefusedWithMessagesOffOrWhileAHoldingQuoteShows) {
  game_settings.show_messages = 0;
  show_player_quote(0, 5);
  EXPECT_EQ(players[0].quote_timer, 0);
  game_settings.show_messages = 1;
  players[0].quote_number = 116;
  players[0].quote_timer = 40;
  show_player_quote(0, 5);
  EXPECT_EQ(players[0].quote_number, 116);
  // The holding quote blocks others only while its timer runs. Its number stays 116 here, yet the
  // next quote is accepted.
  players[0].quote_timer = 0;
  show_player_quote(0, 5);
  EXPECT_EQ(players[0].quote_number, 5);
  EXPECT_EQ(players[0].quote_timer, 100);
}

}  // namespace
