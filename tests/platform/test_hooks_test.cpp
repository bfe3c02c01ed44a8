// The automation switches at chosen times, with their environment given by
// the test and the game's side replaced by recording fakes.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "input_reset.h"
#include "temp_dir.h"
#include "overlay/hud.h"
#include "platform/input.h"
#include "platform/test_hooks.h"

namespace tolmar {
namespace {

std::vector<std::string> CALLS;
bool PLAYER_ZERO_HAS_SPRITE = false;

void record_kills(int32_t player, int16_t kills) {
  CALLS.push_back("kills " + std::to_string(player) + " " + std::to_string(kills));
}
bool record_kill() {
  CALLS.push_back(PLAYER_ZERO_HAS_SPRITE ? "kill" : "kill waits");
  return PLAYER_ZERO_HAS_SPRITE;
}
void record_hittest() { CALLS.push_back("hittest"); }
void record_near() { CALLS.push_back("near"); }
void record_shoottest() { CALLS.push_back("shoottest"); }
void record_report() { CALLS.push_back("report"); }

class TestSwitches : public testing::Test {
 protected:
  void SetUp() override {
    reset_input_for_test();
    if (key_sheet_visible()) toggle_key_sheet();
    CALLS.clear();
    PLAYER_ZERO_HAS_SPRITE = false;
    TestHookActions actions;
    actions.set_player_kills = &record_kills;
    actions.kill_player_zero = &record_kill;
    actions.probe_hittest = &record_hittest;
    actions.probe_near = &record_near;
    actions.probe_shoottest = &record_shoottest;
    actions.probe_shoottest_report = &record_report;
    set_test_hook_actions(actions);
  }
  void TearDown() override {
    set_test_hook_actions({});
    if (key_sheet_visible()) toggle_key_sheet();
    set_text_capture(false);
    reset_input_for_test();
  }
  // Runs the hooks at `now` with `frames` shown, answering what they logged.
  std::string run(uint64_t now, uint64_t frames = 0) {
    testing::internal::CaptureStderr();
    hooks_.run(
        now,
        [this](const char* name) -> std::optional<std::string_view> {
          auto it = env_.find(name);
          if (it == env_.end()) return std::nullopt;
          return std::string_view(it->second);
        },
        frames);
    return testing::internal::GetCapturedStderr();
  }
  std::string typed() {
    std::string s(input_state().key_chars.begin(), input_state().key_chars.end());
    flush_key_chars();
    return s;
  }

  TestHooks hooks_;
  std::map<std::string, std::string> env_;
};

TEST_F(TestSwitches, KeyScriptPlaysEachEntryOnceInOrder) {
  env_["TOLMAR_AUTOKEYS"] = "100:1c,50:01";
  run(99);
  EXPECT_EQ(typed(), "");
  run(100);
  // Escape was due before Enter, but waits behind it.
  EXPECT_EQ(typed(), "\r\x1b");
  EXPECT_EQ(key_down[0x1C], 1);
  EXPECT_EQ(key_down[0x01], 1);
  run(5000);
  EXPECT_EQ(typed(), "");

  env_["TOLMAR_AUTOKEYS"] = "100:1c,50:01, 200:1c+- ,300:01-";
  run(250);
  EXPECT_EQ(key_down[0x1C], 0);  // a release: the last character is '-'
  EXPECT_EQ(key_down[0x01], 1);
  run(300);
  EXPECT_EQ(key_down[0x01], 0);
  EXPECT_EQ(typed(), "");
}

TEST_F(TestSwitches, F1TogglesTheSheetAndAReleaseDoesNothing) {
  env_["TOLMAR_AUTOKEYS"] = "200:3b,300:3b-,400:1e,500:1e-,600:3b,700:3B";
  std::string log = run(300);
  EXPECT_TRUE(key_sheet_visible());
  EXPECT_NE(log.find("] key sheet: on\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("key sheet: off"), std::string::npos) << log;
  EXPECT_EQ(key_down[0x3B], 0);
  // With the sheet up a key only hides it, and its release does nothing.
  log = run(500);
  EXPECT_FALSE(key_sheet_visible());
  EXPECT_EQ(last_scancode, 0);
  run(600);
  EXPECT_TRUE(key_sheet_visible());
  run(700);
  EXPECT_FALSE(key_sheet_visible());
}

TEST_F(TestSwitches, WhileTextIsCapturedEveryKeyGoesToTheInput) {
  set_text_capture(true);
  env_["TOLMAR_AUTOKEYS"] = "0:3b,0:+1E";
  run(0);
  EXPECT_FALSE(key_sheet_visible());
  ASSERT_EQ(TEXT_CAPTURE->size(), 2u);
  EXPECT_EQ((*TEXT_CAPTURE)[0].scan, 0x3B);
  EXPECT_EQ((*TEXT_CAPTURE)[1].scan, 0x1E);
}

TEST_F(TestSwitches, MalformedEntriesAreSkippedWithAMessage) {
  env_["TOLMAR_AUTOKEYS"] = "nonsense,10:zz,20:80,30:+,40:100,xx:1f,,60:20";
  std::string log = run(59);
  for (const char* entry : {"nonsense", "10:zz", "20:80", "30:+", "40:100"})
    EXPECT_NE(log.find("] autokeys: skipped \"" + std::string(entry) + "\": "), std::string::npos) << entry;
  EXPECT_NE(log.find("\"20:80\": scan code above 7f"), std::string::npos) << log;
  // A time that does not read is due at once; the empty entry passes quietly.
  EXPECT_EQ(key_down[0x1F], 1);
  EXPECT_EQ(log.find("\"\""), std::string::npos) << log;
  EXPECT_EQ(key_down[0x20], 0);
  EXPECT_EQ(run(60), "");
  EXPECT_EQ(key_down[0x20], 1);
}

void append(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  ASSERT_NE(file, nullptr);
  std::fputs(text.c_str(), file);
  std::fclose(file);
}

TEST_F(TestSwitches, KeyFeedPlaysLinesAsTheyArriveEachKeyForAFrame) {
  testsupport::TempDir dir;
  std::string feed = dir.file("keys");
  env_["TOLMAR_TEST_KEYS"] = feed;
  EXPECT_EQ(run(0, 0), "");  // no file yet: nothing
  append(feed, "1c\n1c-\n1e");
  run(0, 1);  // the first look after frame 1 was shown
  EXPECT_EQ(key_down[0x1C], 1);
  run(5000, 1);
  EXPECT_EQ(key_down[0x1C], 1) << "the release waits for a frame to show the press";
  run(5000, 2);
  EXPECT_EQ(key_down[0x1C], 0);
  run(5000, 9);
  EXPECT_EQ(key_down[0x1E], 0) << "a line counts once its newline arrived";
  append(feed, "+\nframes 3\n01\nms 100\n01-\n");
  run(5000, 9);  // a second look while frame 10 is at work: A comes now
  EXPECT_EQ(key_down[0x1E], 1);
  run(5000, 10);  // frame 10 may have read the keys before A came
  run(5000, 11);  // the pause starts once A was shown for a whole frame
  run(5000, 13);
  EXPECT_EQ(key_down[0x01], 0) << "three frames after the one that showed A";
  run(5000, 14);
  EXPECT_EQ(key_down[0x01], 1);
  run(5100, 20);  // the pause of 100 ms starts here
  run(5199, 21);
  EXPECT_EQ(key_down[0x01], 1);
  run(5200, 21);
  EXPECT_EQ(key_down[0x01], 0);
  EXPECT_EQ(typed(), "\r\x1b");
}

// The program looks at the switches also in the middle of a frame (its
// input pump), after the frame may have read the keyboard: a key that comes
// then stays through the next whole frame.
TEST_F(TestSwitches, AKeyFedInTheMiddleOfAFrameStaysForTheWholeNextOne) {
  testsupport::TempDir dir;
  std::string feed = dir.file("keys");
  env_["TOLMAR_TEST_KEYS"] = feed;
  append(feed, "");
  run(0, 4);  // the first look after frame 4 was shown
  append(feed, "1c\n1c-\n");
  run(0, 4);  // frame 5 at work
  EXPECT_EQ(key_down[0x1C], 1);
  run(0, 5);
  EXPECT_EQ(key_down[0x1C], 1) << "frame 5 may have read the keys before Enter came: frame 6 must see it";
  run(0, 6);
  EXPECT_EQ(key_down[0x1C], 0);
}

TEST_F(TestSwitches, KeyFeedSkipsBadLinesWithAMessage) {
  testsupport::TempDir dir;
  std::string feed = dir.file("keys");
  env_["TOLMAR_TEST_KEYS"] = feed;
  append(feed, "zz\n80\nframes x\n\n  1f  \n");
  std::string log = run(0, 0);
  EXPECT_NE(log.find("] keyfeed: skipped \"zz\": no scan code"), std::string::npos) << log;
  EXPECT_NE(log.find("] keyfeed: skipped \"80\": scan code above 7f"), std::string::npos) << log;
  EXPECT_NE(log.find("] keyfeed: skipped \"frames x\": no count"), std::string::npos) << log;
  EXPECT_EQ(key_down[0x1F], 1);
}

// The probes from the feed: as their switches run them, the shoot test's
// report 2000 ms after the probe, once.
TEST_F(TestSwitches, KeyFeedRunsTheProbesWhenTheirLinesArrive) {
  testsupport::TempDir dir;
  std::string feed = dir.file("keys");
  env_["TOLMAR_TEST_KEYS"] = feed;
  append(feed, "hittest\n");
  run(700, 1);
  EXPECT_EQ(CALLS, (std::vector<std::string>{"hittest", "near"}));
  append(feed, "shoottest\n");
  run(1000, 2);
  run(2999, 3);
  EXPECT_EQ(CALLS, (std::vector<std::string>{"hittest", "near", "shoottest"}));
  run(3000, 4);
  run(9000, 5);
  EXPECT_EQ(CALLS, (std::vector<std::string>{"hittest", "near", "shoottest", "report"}));
}

TEST_F(TestSwitches, KeyFeedNotesWhenTheLinesBeforeWerePlayed) {
  testsupport::TempDir dir;
  std::string feed = dir.file("keys");
  env_["TOLMAR_TEST_KEYS"] = feed;
  append(feed, "1c\nframes 2\nnote  Enter was pressed \n");
  EXPECT_EQ(run(0, 0), "");
  EXPECT_EQ(run(0, 1), "") << "the pause starts once Enter was shown";
  EXPECT_EQ(run(0, 2), "");
  std::string log = run(0, 3);
  EXPECT_NE(log.find("] keyfeed: Enter was pressed\n"), std::string::npos) << log;
  EXPECT_EQ(run(0, 9), "") << "once";
}

TEST(KeyScriptEntry, Parsing) {
  struct Case {
    const char* text;
    std::optional<uint64_t> time;
    std::optional<uint8_t> scan;
    bool pressed;
  };
  const Case cases[] = {
      {"1500:1c", 1500, 0x1C, true},    {"+1500:1C+", 1500, 0x1C, true}, {"1600:1c-", 1600, 0x1C, false},
      {"100:1c+-", 100, 0x1C, false},   {"100:1c-+", 100, 0x1C, true},   {"7:+7f", 7, 0x7F, true},
      {"7:80", 7, std::nullopt, true},  {"7:-", 7, std::nullopt, false}, {"7:", 7, std::nullopt, true},
      {" 7:1c", std::nullopt, 0x1C, true}, {"7:1c:2", 7, std::nullopt, true},
  };
  for (const Case& c : cases) {
    KeyScriptEntry entry = parse_key_script_entry(c.text);
    EXPECT_EQ(entry.time, c.time) << c.text;
    EXPECT_EQ(entry.scan, c.scan) << c.text;
    EXPECT_EQ(entry.pressed, c.pressed) << c.text;
    EXPECT_EQ(entry.problem.empty(), c.scan.has_value()) << c.text;
  }
}

TEST_F(TestSwitches, FragSetsTheScoreOnceAtItsTime) {
  env_["TOLMAR_TEST_FRAG"] = "5000:17";
  run(10000);
  EXPECT_TRUE(CALLS.empty());
  env_["TOLMAR_TEST_FRAG"] = "5000:17:3";
  run(4999);
  EXPECT_TRUE(CALLS.empty());
  run(5000);
  run(6000);
  EXPECT_EQ(CALLS, (std::vector<std::string>{"kills 1 3"}));
}

TEST_F(TestSwitches, FragReadsSignedPiecesAndKeepsTheLow16Bits) {
  env_["TOLMAR_TEST_FRAG"] = "-1:x:-2:70000";  // "x" is skipped
  run(0);
  EXPECT_EQ(CALLS, (std::vector<std::string>{"kills 14 4464"}));
}

TEST_F(TestSwitches, KillWaitsForPlayerZerosSprite) {
  env_["TOLMAR_TEST_KILL"] = "+100";
  run(99);
  EXPECT_TRUE(CALLS.empty());
  run(100);
  PLAYER_ZERO_HAS_SPRITE = true;
  run(101);
  run(102);
  EXPECT_EQ(CALLS, (std::vector<std::string>{"kill waits", "kill"}));
}

TEST_F(TestSwitches, ProbesRunOnceAndTheShootReportTwoSecondsLater) {
  env_["TOLMAR_HITTEST"] = "1000";
  env_["TOLMAR_SHOOTTEST"] = "1000";
  env_["TOLMAR_TEST_KILL"] = "soon";
  run(999);
  EXPECT_TRUE(CALLS.empty());
  run(1000);
  run(2999);
  EXPECT_EQ(CALLS, (std::vector<std::string>{"hittest", "near", "shoottest"}));
  run(3000);
  run(9000);
  EXPECT_EQ(CALLS, (std::vector<std::string>{"hittest", "near", "shoottest", "report"}));
}

}  // namespace
}  // namespace tolmar
