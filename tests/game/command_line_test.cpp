// The game's switches, one table: what each sets, what it prints and which
// end the program with which code; the values out of range are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "actors/game_settings.h"
#include "game/command_line.h"
#include "game/game_session.h"

namespace {

using namespace tolmar;

// What one parse left behind: exit is empty when start-up would go on and holds the exit code when
// a switch ended the program.
struct SwitchRun {
  std::optional<int32_t> exit;
  std::string printed;
};

// Puts the settings back to fixed values before parsing, so no table row depends on the one before
// it. The values also serve as expectations: "/f3" passes because tics_per_packet is still the 1
// set here.
SwitchRun read(std::vector<std::string> args) {
  game_settings = GameSettings{};
  music_off = sound_off = show_heap_size = 0;
  uart_8250 = 0;
  tics_per_packet = 1;
  net_topology = NET_TOPOLOGY_UNSET;
  std::strcpy(main_script_name, "GAME.CON");
  demo_file_name[0] = '\0';
  // The program name goes in before any pointer is taken, because inserting moves the strings and
  // would leave earlier pointers dangling. args is a by-value copy, so the caller's row keeps its
  // own first argument for labels.
  args.insert(args.begin(), "tolmar");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  SwitchRun run;
  // The count leaves out the closing null pointer, as for main.
  run.exit = read_command_line(static_cast<int32_t>(args.size()), argv.data());
  run.printed = testing::internal::GetCapturedStdout();
  return run;
}

// A reference, so the checks see whatever the latest read() left in the settings.
const GameSettings& g = game_settings;

struct Case {
  std::vector<std::string> args;
  // Called after the parse; a plain bool would be worked out while the table is being built,
  // before any switch was read.
  std::function<bool()> holds;
  std::string printed;
};

// Levels and episodes are typed from 1 and stored from 0, so "/l3" gives level 2 and "/v2" episode
// 1, while "/s3" stays skill 3. Some values out of range fall back instead of ending the program:
// "/c9" acts as "/c1", and "/l12" gives level 0.
TEST(CommandLine, EverySwitchSetsWhatItSays) {
  const Case cases[] = {
      {{}, [] { return g.show_messages == 1 && g.skill == 2 && g.skill_choice == 2 && g.start_mode == 0; }, ""},
      {{"/3"}, [] { return g.start_mode == 5; }, ""},
      {{"/a"}, [] { return g.computer_opponents == 1; }, "Other player AI.\n"},
      {{"/c1"}, [] { return g.game_mode_choice == 0; }, "Braxmatch (spawn).\n"},
      {{"/C2"}, [] { return g.game_mode_choice == 1; }, "Cooperative play.\n"},
      {{"/c3"}, [] { return g.game_mode_choice == 2; }, "Braxmatch (no spawn).\n"},
      {{"/c9"}, [] { return g.game_mode_choice == 0; }, "Braxmatch (spawn).\n"},
      {{"/dattract"}, [] { return std::string(demo_file_name) == "attract.dmo"; }, "Play demo attract.dmo.\n"},
      {{"/dmy.dem"}, [] { return std::string(demo_file_name) == "my.dem"; }, "Play demo my.dem.\n"},
      {{"/f4"}, [] { return tics_per_packet == 4; }, ""},
      {{"/f3"}, [] { return tics_per_packet == 1; }, ""},
      {{"/gnone"}, [] { return extra_group_handle == -1; }, "Could not find group file none.grp.\n"},
      {{"/i0"}, [] { return net_topology == 0; }, "Network Mode 0\n"},
      {{"/i7"}, [] { return net_topology == NET_TOPOLOGY_UNSET; }, "Network Mode -1\n"},
      {{"/l3", "/v2", "/s3"},
       [] { return g.start_mode == 1 && g.level == 2 && g.episode == 1 && g.skill == 3 && g.skill_choice == 3; },
       ""},
      {{"/l12"}, [] { return g.level == 0 && g.level_choice == 0; }, ""},
      {{"/m"}, [] { return g.no_enemies_choice == 1 && g.skill == 0 && g.skill_choice == 0; }, "Monsters off.\n"},
      {{"/map"}, [] { return g.no_enemies_choice == 0; }, ""},
      {{"/nm"}, [] { return music_off == 1; }, "Music off.\n"},
      {{"/ns"}, [] { return sound_off == 2; }, "Sound off.\n"},
      {{"/q3", "/a"},
       [] {
         return g.player_count == 3 && g.computer_opponents == 1 && g.show_markers == 1 && g.enemy_respawn == 1 &&
                g.item_respawn_choice == 1 && g.inventory_respawn == 1;
       },
       "Fake multiplayer mode.\nOther player AI.\n"},
      {{"/q"}, [] { return g.player_count == 1; }, "Fake multiplayer mode.\n"},
      {{"/r"}, [] { return g.record_demo_requested == 1; }, "Demo record mode on.\n"},
      {{"/s9"}, [] { return g.skill == 4 && g.enemy_respawn == 1 && g.enemy_respawn_choice == 1; }, ""},
      {{"/t2"}, [] { return g.item_respawn_choice == 1 && g.enemy_respawn_choice == 0; }, "Respawn on.\n"},
      {{"/tx"},
       [] { return g.item_respawn_choice == 1 && g.enemy_respawn_choice == 1 && g.inventory_respawn_choice == 1; },
       "Respawn on.\n"},
      {{"/u"},
       [] {
         const int32_t* o = g.weapon_order[0];
         return o[0] == 3 && o[1] == 4 && o[5] == 6 && o[6] == 0 && o[9] == 1;
       },
       "Using default weapon orders.\n"},
      {{"/u12"},
       [] {
         // The last digit given carries on through the later slots: "12" gives 1, 2, 2 and still 2
         // in slot 8, but slot 9 holds 1.
         const int32_t* o = g.weapon_order[0];
         return o[0] == 1 && o[1] == 2 && o[2] == 2 && o[8] == 2 && o[9] == 1;
       },
       "Using favorite weapon order(s).\n"},
      {{"/w"}, [] { return g.show_coordinates == 1; }, ""},
      {{"/z"}, [] { return show_heap_size == 1; }, ""},
      {{"-8"}, [] { return uart_8250 == 1; }, ""},
      {{"-net", "junk", "-map", "/home/me/a.map", "-name", "/ns"}, [] { return sound_off == 0; }, ""},
  };
  for (const Case& c : cases) {
    SwitchRun run = read(c.args);
    std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_FALSE(run.exit.has_value()) << label;
    EXPECT_TRUE(c.holds()) << label;
    // Compared whole, so a row with an empty text also proves that the switch prints nothing.
    EXPECT_EQ(run.printed, c.printed) << label;
  }
}

// Help that was asked for with "/?" or "/k" exits with 0, and a refused value shows the same help
// with -1. A bare "?" also gives -1.
TEST(CommandLine, SwitchesThatEndTheProgram) {
  const struct {
    std::vector<std::string> args;
    int32_t exit;
    bool help;
  } cases[] = {
      {{"?"}, -1, true},        {{"/?"}, 0, true},     {{"/k"}, 0, true},      {{"/nx"}, -1, true},
      {{"/l0"}, -1, true},      {{"/l"}, -1, true},    {{"/v0"}, -1, true},    {{"/v5"}, -1, true},
      {{"/q0"}, -1, true},      {{"/q17"}, -1, true},  {{"/u12a"}, -1, true},  {{"/j"}, 0, false},
      {{"/xNOSUCH.CON"}, -1, false},
  };
  for (const auto& c : cases) {
    SwitchRun run = read(c.args);
    // Stops the test here, since reading an empty optional on the next line would be undefined.
    ASSERT_TRUE(run.exit.has_value()) << c.args[0];
    EXPECT_EQ(*run.exit, c.exit) << c.args[0];
    // Checked both ways: rows with help false must not print the help heading.
    EXPECT_EQ(run.printed.find("Command line help.  tolmar [/flags...]\n") != std::string::npos, c.help)
        << c.args[0] << run.printed;
  }
}

TEST(CommandLine, HelpAndVersionTexts) {
  SwitchRun help = read({"?"});
  EXPECT_NE(help.printed.find("\n /u#########   User's favorite weapon order (default: 3425689071)\n"),
            std::string::npos);
  // The help ends without a newline, unlike the version line below.
  EXPECT_TRUE(help.printed.ends_with(" -name NAME    Foward NAME\n -net          Net mode game")) << help.printed;
  EXPECT_EQ(read({"/j"}).printed, "Brax Zolta 3D (FULL VERSION) v1.4\n");
  EXPECT_EQ(read({"/xNOSUCH.CON"}).printed, "Could not find con file 'NOSUCH.CON'.\n");
}

// What a user who does not see the log is shown when a switch ends the
// program: the help or the version as information, a refused value or a
// missing script as an error.
TEST(CommandLine, EndsCarryTheirTextForTheUser) {
  const std::string help = read({"?"}).printed;
  // The kind does not follow the exit code: "?" exits with -1 yet counts as information, while
  // "/l0" carries the same text as an error. The version and missing-script texts lack the newline
  // that is printed after them.
  const struct {
    std::string arg;
    ProcessEnd kind;
    std::string text;
  } cases[] = {
      {"?", ProcessEnd::Information, help},
      {"/?", ProcessEnd::Information, help},
      {"/l0", ProcessEnd::Error, help},
      {"/j", ProcessEnd::Information, "Brax Zolta 3D (FULL VERSION) v1.4"},
      {"/xNOSUCH.CON", ProcessEnd::Error, "Could not find con file 'NOSUCH.CON'."},
  };
  for (const auto& c : cases) {
    // A writable copy, because the row is const and argv takes plain char pointers.
    std::string arg = c.arg;
    char* argv[] = {const_cast<char*>("tolmar"), arg.data(), nullptr};
    testing::internal::CaptureStdout();
    std::optional<CommandLineEnd> end = read_command_line_end(2, argv);
    // The output is dropped, but the capture must still be closed before the next row can start
    // its own.
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(end.has_value()) << c.arg;
    EXPECT_EQ(end->kind, c.kind) << c.arg;
    EXPECT_EQ(end->text, c.text) << c.arg;
  }
}

TEST(CommandLine, ALongRunOfDigitsDoesNotOverflow) {
  // Twenty nines exceed even 64 bits, so the digits cannot simply be summed up; the skill must
  // still land in 0 to 4.
  SwitchRun run = read({"/s99999999999999999999"});
  EXPECT_FALSE(run.exit.has_value());
  EXPECT_GE(g.skill, 0);
  EXPECT_LE(g.skill, 4);
}

}  // namespace
