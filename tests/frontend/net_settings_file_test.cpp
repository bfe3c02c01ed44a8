// "tolmar-net.txt" read over the defaults and written whole, and what the
// launcher's steps write into it; and the text a paste puts into the CODE
// field.
#include <gtest/gtest.h>

#include "frontend/clipboard.h"
#include "frontend/launcher_loop.h"
#include "frontend/net_settings.h"
#include "launcher_fixture.h"
#include "temp_dir.h"

using namespace tolmar;

namespace {

// Each test gets its own temporary directory as the working directory, so the relative file name
// the launcher code uses resolves there and no settings carry over between tests.
class NetSettingsFile : public ::testing::Test {
 protected:
  NetSettingsFile() : cwd_(dir_.path()) {}
  // Name is preset to a value no input contains, so a result of "DEFAULT" shows that the file left
  // the field alone.
  NetSettings read(const std::string& text) {
    testsupport::write_text(dir_.file(NET_SETTINGS_FILE), text);
    NetSettings settings;
    settings.name = "DEFAULT";
    read_net_settings(settings);
    return settings;
  }
  std::string written() { return testsupport::read_text(dir_.file(NET_SETTINGS_FILE)); }

  // Must stay declared before cwd_: members are built in declaration order and cwd_ takes its path
  // from this one. Destruction runs in reverse, so cwd_ goes first.
  testsupport::TempDir dir_;
  testsupport::ScopedCwd cwd_;
};

TEST_F(NetSettingsFile, KeysAreExactValuesTrimmedAndTheLaterLineWins) {
  // The carriage return is trimmed along with the spaces, the port stays text with its sign, and
  // the unknown key and the line without an equals sign are passed over.
  NetSettings s = read("name = ANN\nname=  BOB \r\nport=+80\naddress= 7K4Q-M2XP \nrouter=Manual\nother=1\nno equals\n");
  // "name " is not "name": the first line sets nothing.
  EXPECT_EQ(s.name, "BOB");
  EXPECT_EQ(s.port, "+80");
  EXPECT_EQ(s.address, "7K4Q-M2XP");
  EXPECT_TRUE(s.router_auto);  // only "manual" itself means manual
  EXPECT_FALSE(read("router=manual\n").router_auto);
  EXPECT_EQ(read("").name, "DEFAULT");
}

TEST_F(NetSettingsFile, ScoreLimitIsASigned32BitDecimalElseZero) {
  struct Case {
    const char* text;
    int32_t limit;
  };
  // 2147483648 is one above INT32_MAX and gives 0 rather than being clamped, while -2147483648
  // just fits. One sign is accepted, two are not.
  for (Case c : {Case{"-5", -5}, Case{"+15", 15}, Case{"100", 100}, Case{"ten", 0}, Case{"", 0}, Case{"5x", 0},
                 Case{"2147483648", 0}, Case{"-2147483648", INT32_MIN}, Case{"+-5", 0}, Case{"--5", 0}})
    EXPECT_EQ(read(std::string("scorelimit=") + c.text + "\n").score_limit, c.limit) << c.text;
}

TEST_F(NetSettingsFile, AFileThatIsNotUtf8LeavesTheDefaults) {
  // The port line is valid by itself, yet it is dropped too: bad bytes reject the whole file, not
  // just their own line.
  NetSettings s = read("name=\xff\xfe\nport=1\n");
  EXPECT_EQ(s.name, "DEFAULT");
  EXPECT_EQ(s.port, DEFAULT_PORT_TEXT);
}

TEST_F(NetSettingsFile, WritingAlwaysGivesTheFiveLinesAndDropsOtherKeys) {
  NetSettings s = read("extra=1\nname=ANN\nrouter=manual\nscorelimit=-5\n");
  save_net_settings(s);
  EXPECT_EQ(written(), "name=ANN\nport=23513\naddress=\nrouter=manual\nscorelimit=-5\n");
}

TEST_F(NetSettingsFile, ScoreLimitStepsAndJoiningRewriteTheFile) {
  auto state = launcherfixture::made_up_state();
  state->net.name = "ann";
  state->net.score_limit = 100;
  // One step on from 100 comes round to 0. The name is saved as it stands, still in lower case,
  // because only joining cleans it.
  cycle_score_limit(*state, 1);
  EXPECT_EQ(written(), "name=ann\nport=23513\naddress=\nrouter=auto\nscorelimit=0\n");
  // A join cleans the name and writes the file before it starts, whatever
  // becomes of the join.
  state->net.name = "  ann  ";
  join_with_settings(*state, "", LauncherScreen::JoinInternet);
  EXPECT_EQ(written(), "name=ANN\nport=23513\naddress=\nrouter=auto\nscorelimit=0\n");
}

TEST_F(NetSettingsFile, FlippingTheRouterAloneWritesNothing) {
  auto state = launcherfixture::made_up_state();
  state->screen = LauncherScreen::HostGame;
  // Row 2 of the host screen is the router choice, which the Right key flips from automatic to
  // manual.
  selected_row(*state) = 2;
  handle_launcher_event(*state, {TextEventKind::Key, SCAN_RIGHT, 0, false});
  EXPECT_FALSE(state->net.router_auto);
  EXPECT_FALSE(testsupport::file_exists(dir_.file(NET_SETTINGS_FILE)));
}

TEST(PastedText, TheCodeOfAnInvitationElseTheLineItself) {
  struct Case {
    std::string clipboard;
    std::optional<std::string> field;
  };
  // A code is found inside other text, put in upper case and given its hyphen. Otherwise the first
  // line that is not blank is used, without its spaces and cut to 80 characters. Blank text gives
  // no value, which differs from an empty field.
  for (const Case& c : {
           Case{"Join my Brax Zolta 3D game! Game code: 7K4Q-M2XP", "7K4Q-M2XP"},
           Case{"\n  \r\n 7k4qm2xp \n other", "7K4Q-M2XP"},
           Case{"203.0.113.5:27000", "203.0.113.5:27000"},
           Case{"7K4QM2XP.example.net", "7K4Q-M2XP"},
           Case{"  host name with spaces  ", "hostnamewithspaces"},
           Case{std::string(100, 'z'), std::string(80, 'z')},
           Case{"", std::nullopt},
           Case{" \n\t\r\n", std::nullopt},
       })
    EXPECT_EQ(game_code_from_clipboard_text(c.clipboard), c.field) << c.clipboard;
}

}  // namespace
