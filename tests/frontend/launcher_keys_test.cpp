// The launcher's keys and Enter and Esc actions on a state without a
// network session: rows, text fields, the hosting and joining checks, the
// score limit, and the CONTROLS page's key changes written to "TOLMAR.CFG".
#include <gtest/gtest.h>

#include "frontend/launcher_controls.h"
#include "frontend/launcher_loop.h"
#include "frontend/net_settings.h"
#include "launcher_fixture.h"
#include "temp_dir.h"

using namespace tolmar;

namespace {

// Gives each test a fresh state and an empty temporary folder as the current one, so "TOLMAR.CFG"
// is read and written there and no test sees another's settings.
class LauncherKeys : public ::testing::Test {
 protected:
  LauncherKeys() : state_(launcherfixture::made_up_state()), state(*state_), cwd_(dir_.path()) {
    state.net.name = "ANN";
  }
  // Sends one key press through the launcher's real event handler and returns its action,
  // LAUNCHER_STAY or one that ends the launcher.
  uint8_t key(uint8_t scan, bool ctrl = false) { return handle_launcher_event(state, {TextEventKind::Key, scan, 0, ctrl}); }
  // Sends one event for each code point, so an accented letter arrives as a single character and
  // not as several bytes. The scan code is 0, as characters and keys are separate events.
  void type(std::u32string text, bool ctrl = false) {
    for (char32_t c : text) handle_launcher_event(state, {TextEventKind::Character, 0, static_cast<uint32_t>(c), ctrl});
  }
  // The screen has to be set first: `selected_row` refers to the row of the current screen, so the
  // other order would change the row of the screen being left.
  void go(LauncherScreen screen, uint64_t row) {
    state.screen = screen;
    selected_row(state) = row;
  }

  // The order of these members matters. `state` refers to what `state_` owns, and `cwd_` needs the
  // path of `dir_`; on destruction the folder is left before `dir_` goes.
  std::unique_ptr<LauncherState> state_;
  LauncherState& state;
  testsupport::TempDir dir_;
  testsupport::ScopedCwd cwd_;
};

// A found game with just enough filled in to be listed.
LanGame lan_game(const std::string& host) {
  LanGame game;
  game.host_name = host;
  game.address_text = "10.9.0.2";
  game.player_count = 1;
  return game;
}

}  // namespace

// The main menu has rows 0 to 5 and starts on 0, so Up goes straight to the last, and Tab moves
// down like the Down key.
TEST_F(LauncherKeys, RowsWrapBothWays) {
  key(SCAN_UP);
  EXPECT_EQ(selected_row(state), 5u) << "QUIT";
  key(SCAN_TAB);
  EXPECT_EQ(selected_row(state), 0u);
  key(SCAN_DOWN);
  EXPECT_EQ(selected_row(state), 1u);
}

// The name row comes after the games shown, so its number moves: 0 with no game, 4 with six games,
// of which four are shown.
TEST_F(LauncherKeys, LocalGamesHaveAtMostFourGameRowsAndThenTheNameRow) {
  go(LauncherScreen::LocalGames, 0);
  EXPECT_EQ(launcher_row_count(state), 1u);
  type(U"b");
  EXPECT_EQ(state.net.name, "ANNB") << "with no game the only row is the name";
  for (int i = 0; i < 6; ++i) state.lan_games.push_back(lan_game("H" + std::to_string(i)));
  EXPECT_EQ(launcher_row_count(state), 5u);
  // The selection was still 0, now a game row; Up wraps to the name row, so that Backspace edits
  // the name again.
  key(SCAN_UP);
  EXPECT_EQ(selected_row(state), 4u);
  key(SCAN_BACKSPACE);
  EXPECT_EQ(state.net.name, "ANN");
  EXPECT_EQ(launcher_confirm(state), LAUNCHER_STAY);
  EXPECT_EQ(state.screen, LauncherScreen::LocalGames) << "Enter on the name row does nothing";
}

TEST_F(LauncherKeys, NameFieldsTakeTenCapitalisedNameCharacters) {
  go(LauncherScreen::HostGame, 0);
  // The fixture's "ANN" would otherwise use up three of the ten places.
  state.net.name.clear();
  type(U"a\u00e9!b-_. 9xyzq");
  EXPECT_EQ(state.net.name, "AB-_. 9XYZ") << "the accent and the mark are dropped, the eleventh too";
  key(SCAN_BACKSPACE);
  EXPECT_EQ(state.net.name, "AB-_. 9XY");
  // Nine characters are left, so there is room for one more and only Ctrl can be what stops it.
  type(U"c", true);
  EXPECT_EQ(state.net.name, "AB-_. 9XY") << "Ctrl held types nothing";
}

TEST_F(LauncherKeys, PortTakesFiveDigitsAndCodeEightyVisibleCharacters) {
  go(LauncherScreen::HostGame, 1);
  state.net.port.clear();
  // The digits typed are 2, 3, 5, 1, 3, 6 and 9; the last two find the field full.
  type(U"2a3 5-1369");
  EXPECT_EQ(state.net.port, "23513");
  go(LauncherScreen::JoinInternet, 1);
  // Unlike the name, the code keeps its small letters; spaces and the accent are dropped.
  type(U"Ab-c 1.2\u00e9");
  EXPECT_EQ(state.net.address, "Ab-c1.2");
  // Seven characters are there already, so 73 of the hundred fit.
  type(std::u32string(100, U'x'));
  EXPECT_EQ(state.net.address.size(), 80u);
  key(SCAN_BACKSPACE);
  EXPECT_EQ(state.net.address.size(), 79u);
  go(LauncherScreen::JoinInternet, 2);
  type(U"z");
  EXPECT_EQ(state.net.address.size(), 79u) << "CONNECT is no text field";
}

TEST_F(LauncherKeys, PortsOutsideOneTo65535AreRefusedAtStartHosting) {
  for (std::string port : {"0", "70000", "", "+"}) {
    // Row 4 is START HOSTING. The screen is set again for each port, so one failure does not spoil
    // the next case.
    go(LauncherScreen::HostGame, 4);
    state.net.port = port;
    state.net.name = " ann ";
    EXPECT_EQ(key(SCAN_ENTER), LAUNCHER_STAY);
    EXPECT_EQ(state.notice, "THE PORT MUST BE A NUMBER FROM 1 TO 65535") << port;
    EXPECT_EQ(state.screen, LauncherScreen::HostGame);
    EXPECT_EQ(state.net.name, "ANN") << "the name is cleaned first";
  }
}

TEST_F(LauncherKeys, PortNumbersParseAsPlainDecimals) {
  struct Case {
    const char* text;
    std::optional<uint16_t> port;
  };
  // A plus sign and leading zeros are accepted, blanks are not. 0 parses here although hosting
  // refuses it, so the lower bound is checked apart from the parsing. The last number is too large
  // even for 64 bits.
  for (Case c : {Case{"+80", 80}, Case{"00080", 80}, Case{"65535", 65535}, Case{"0", 0}, Case{" 80", std::nullopt},
                 Case{"80 ", std::nullopt}, Case{"65536", std::nullopt}, Case{"", std::nullopt},
                 Case{"+", std::nullopt}, Case{"-1", std::nullopt}, Case{"99999999999999999999", std::nullopt}})
    EXPECT_EQ(parse_port_number(c.text), c.port) << c.text;
}

// Enter on the name and port rows only moves down, while on the router and score rows it changes
// the value like an arrow key.
TEST_F(LauncherKeys, HostGameRowsStepOnAndChangeTheirSettings) {
  go(LauncherScreen::HostGame, 0);
  key(SCAN_ENTER);
  EXPECT_EQ(selected_row(state), 1u);
  key(SCAN_ENTER);
  EXPECT_EQ(selected_row(state), 2u);
  key(SCAN_ENTER);
  EXPECT_FALSE(state.net.router_auto);
  key(SCAN_LEFT);
  EXPECT_TRUE(state.net.router_auto);
  go(LauncherScreen::HostGame, 3);
  struct Case {
    int32_t from;
    uint8_t scan;
    int32_t to;
  };
  // The limit wraps between 0 and 100. A value that is not one of the choices counts as 0: 7 goes
  // left to 100 just as 0 does, and -5 goes right to 5.
  for (Case c : {Case{100, SCAN_RIGHT, 0}, Case{0, SCAN_LEFT, 100}, Case{-5, SCAN_RIGHT, 5}, Case{7, SCAN_LEFT, 100},
                 Case{15, SCAN_ENTER, 20}}) {
    state.net.score_limit = c.from;
    key(c.scan);
    EXPECT_EQ(state.net.score_limit, c.to) << c.from;
  }
}

TEST_F(LauncherKeys, ConnectWithoutACodeAsksForOne) {
  go(LauncherScreen::JoinInternet, 2);
  // Blanks alone count as no code. The selection then jumps from CONNECT to the code's row, ready
  // for typing.
  state.net.address = " \t";
  EXPECT_EQ(key(SCAN_KEYPAD_ENTER), LAUNCHER_STAY);
  EXPECT_EQ(state.notice, "TYPE THE GAME CODE FIRST");
  EXPECT_EQ(selected_row(state), 1u);
  key(SCAN_ENTER);
  EXPECT_FALSE(state.notice) << "Enter clears the notice first";
  EXPECT_EQ(selected_row(state), 2u);
}

// PLAY and QUIT leave through the returned action and do not change the screen; the other rows
// change the screen and return LAUNCHER_STAY.
TEST_F(LauncherKeys, MainMenuEnterAndEscape) {
  struct Case {
    uint64_t row;
    uint8_t action;
    LauncherScreen screen;
  };
  for (Case c : {Case{0, LAUNCHER_ACTION_PLAY, LauncherScreen::Main},
                 Case{1, LAUNCHER_STAY, LauncherScreen::HostGame},
                 Case{2, LAUNCHER_STAY, LauncherScreen::LocalGames},
                 Case{3, LAUNCHER_STAY, LauncherScreen::JoinInternet}, Case{4, LAUNCHER_STAY, LauncherScreen::Setup},
                 Case{5, LAUNCHER_ACTION_QUIT, LauncherScreen::Main}}) {
    go(LauncherScreen::Main, c.row);
    EXPECT_EQ(key(SCAN_ENTER), c.action) << c.row;
    EXPECT_EQ(state.screen, c.screen) << c.row;
    // For rows 0 and 5 this is Esc on the main menu itself, which must stay there.
    key(SCAN_ESCAPE);
    EXPECT_EQ(state.screen, LauncherScreen::Main) << c.row;
  }
  // SETUP reads the configuration afresh.
  testsupport::write_text(dir_.file("TOLMAR.CFG"), "[Misc]\nCrosshairs = 1\n");
  // The loop above has already opened SETUP once without this file, so finding the value now
  // proves a new read.
  go(LauncherScreen::Main, 4);
  key(SCAN_ENTER);
  EXPECT_EQ(config_get(state.config, "Misc", "Crosshairs"), "1");
  // In the order of the rows on the SETUP page.
  const LauncherScreen pages[] = {LauncherScreen::Controls, LauncherScreen::Mouse, LauncherScreen::Gamepad,
                                  LauncherScreen::Sound, LauncherScreen::Screen};
  for (uint64_t row = 0; row < 5; ++row) {
    go(LauncherScreen::Setup, row);
    key(SCAN_ENTER);
    EXPECT_EQ(state.screen, pages[row]);
    key(SCAN_ESCAPE);
    EXPECT_EQ(state.screen, LauncherScreen::Setup);
  }
}

TEST_F(LauncherKeys, CtrlCopiesOnlyOnTheHostScreensAndPastesOnlyWhenJoining) {
  key(SCAN_C, true);
  EXPECT_FALSE(state.copy_notice) << "Ctrl+C on the main menu does nothing";
  go(LauncherScreen::HostGame, 0);
  key(SCAN_C, true);
  // Stops the test if there is no notice, as the next line dereferences it.
  ASSERT_TRUE(state.copy_notice);
  EXPECT_EQ(state.copy_notice->text, "NO INTERNET ADDRESS YET");
  go(LauncherScreen::JoinInternet, 0);
  state.net.address = "KEEP";
  key(SCAN_V, true);
  EXPECT_EQ(state.net.address, "KEEP") << "an empty clipboard changes nothing";
  EXPECT_EQ(selected_row(state), 0u);
}

// CONTROLS: bindings go straight into "TOLMAR.CFG".
class ControlsPage : public LauncherKeys {
 protected:
  // The base class is built first, so `config_load` already looks in the temporary folder. Fire
  // gets both columns, Jump and Quick_Kick only the first, which leaves Jump a free second column.
  ControlsPage() {
    state.config = config_load();
    config_set_key_binding(state.config, "Fire", "Q", "RCtrl");
    config_set_key_binding(state.config, "Jump", "A", "");
    config_set_key_binding(state.config, "Quick_Kick", "C", "");
    go(LauncherScreen::Controls, row_of("Jump"));
  }
  // A function's row is its index in the table. An unknown name gives 0, the row of the first
  // function, so names must be spelled exactly as in the table.
  static uint64_t row_of(std::string_view function) {
    for (size_t i = 0; i < CONTROL_FUNCTIONS.size(); ++i)
      if (CONTROL_FUNCTIONS[i].name == function) return i;
    return 0;
  }
  // Loads the file again instead of looking at `state.config`, so the checks see what was really
  // written.
  KeyBindingNames saved(std::string_view function) { return config_key_bindings(config_load(), function); }
};

TEST_F(ControlsPage, BindingAKeyTakesItFromTheFunctionThatHadIt) {
  // Column 1 is the second key, still free for Jump; A in the first must survive.
  state.key_column = 1;
  key(SCAN_ENTER);
  ASSERT_TRUE(state.capturing_key);
  type(U"x");
  EXPECT_TRUE(state.capturing_key) << "typed characters are ignored";
  key(SCAN_Q);
  EXPECT_FALSE(state.capturing_key);
  EXPECT_EQ(state.notice, "Q WAS FIRE - NOW JUMP");
  EXPECT_EQ(saved("Jump").first, "A");
  EXPECT_EQ(saved("Jump").second, "Q");
  EXPECT_EQ(saved("Fire").first, "");
  EXPECT_EQ(saved("Fire").second, "RCtrl");
  // The key already in the other column moves over.
  key(SCAN_LEFT);
  EXPECT_FALSE(state.notice) << "any key on CONTROLS clears the notice";
  key(SCAN_ENTER);
  key(SCAN_Q);
  EXPECT_EQ(saved("Jump").first, "Q");
  EXPECT_EQ(saved("Jump").second, "");
  // Taken from two functions, the notice names the later one.
  config_set_key_binding(state.config, "Fire", "", "Z");
  // The small letter shows that key names are compared without regard to case; both functions must
  // lose the key.
  config_set_key_binding(state.config, "Quick_Kick", "z", "");
  key(SCAN_ENTER);
  // The scan code of Z.
  key(44);
  EXPECT_EQ(state.notice, "Z WAS QUICK KICK - NOW JUMP");
  EXPECT_EQ(saved("Fire").second, "");
  EXPECT_EQ(saved("Quick_Kick").first, "");
  EXPECT_EQ(saved("Jump").first, "Z");
}

// The first Enter starts the capture and the second is the key captured. Outside a capture Esc
// would leave for SETUP; here it only ends the capture and keeps the old key.
TEST_F(ControlsPage, WhileCapturingEnterAndArrowsAreKeysAndOnlyEscapeCancels) {
  key(SCAN_ENTER);
  key(SCAN_ENTER);
  EXPECT_EQ(saved("Jump").first, "Enter");
  key(SCAN_ENTER);
  key(SCAN_UP);
  EXPECT_EQ(saved("Jump").first, "Up");
  EXPECT_EQ(selected_row(state), row_of("Jump")) << "the arrow did not move the row";
  key(SCAN_ENTER);
  key(SCAN_ESCAPE);
  EXPECT_FALSE(state.capturing_key);
  EXPECT_EQ(saved("Jump").first, "Up");
  EXPECT_EQ(state.screen, LauncherScreen::Controls);
}

TEST_F(ControlsPage, BackspaceAndDeleteClearTheChosenColumn) {
  key(SCAN_BACKSPACE);
  EXPECT_EQ(saved("Jump").first, "");
  // Fire has keys in both columns, so clearing the wrong one, or both, would show.
  go(LauncherScreen::Controls, row_of("Fire"));
  state.key_column = 1;
  key(SCAN_DELETE);
  EXPECT_EQ(saved("Fire").first, "Q");
  EXPECT_EQ(saved("Fire").second, "");
}

// The fixture has changed three functions, so there is something to put back; the comparison
// covers the whole table.
TEST_F(ControlsPage, ResetPutsEveryDefaultBack) {
  go(LauncherScreen::Controls, CONTROLS_RESET_ROW);
  key(SCAN_ENTER);
  EXPECT_EQ(state.notice, "ALL KEYS ARE BACK TO THE DEFAULTS");
  for (const ControlFunction& function : CONTROL_FUNCTIONS) {
    KeyBindingNames keys = saved(function.name), expected = default_key_bindings(function.name);
    EXPECT_EQ(keys.first, expected.first) << function.name;
    EXPECT_EQ(keys.second, expected.second) << function.name;
  }
  EXPECT_FALSE(state.capturing_key);
}

// Counting finds both a missing function and one listed twice. A row that belongs to no game
// function would pass the loop but change the total.
TEST_F(ControlsPage, EveryGameFunctionHasOneRow) {
  for (std::string_view name : GAME_FUNCTION_NAMES)
    EXPECT_EQ(std::count_if(CONTROL_FUNCTIONS.begin(), CONTROL_FUNCTIONS.end(),
                            [&](const ControlFunction& f) { return f.name == name; }),
              1)
        << name;
  EXPECT_EQ(launcher_row_count(state), 53u);
}
