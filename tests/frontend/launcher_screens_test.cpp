// The launcher's screens drawn from states loaded with the sample archive:
// each text is looked for where the screen should put it, drawn with the
// font primitives on an empty frame.
#include <gtest/gtest.h>

#include <thread>

#include "../net/private_network.h"
#include "frontend/address_texts.h"
#include "frontend/launcher.h"
#include "frontend/launcher_loop.h"
#include "frontend/launcher_screens.h"
#include "launcher_fixture.h"
#include "net/hosting.h"
#include "net/packet.h"
#include "net/ssdp.h"

using namespace tolmar;
using launcherfixture::SampleFolder;
using launcherfixture::shows;

namespace {

// One adapter with one address, and the other end of its link without.
void one_adapter(const std::string& address) {
  // The ASSERT macros return from this function only, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well. The private network comes first, so that the links
  // are made inside it.
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  ASSERT_TRUE(nettest::ip("link add la0 type veth peer name la1"));
  ASSERT_TRUE(nettest::ip("addr add " + address + "/24 dev la0"));
  ASSERT_TRUE(nettest::ip("link set la0 up"));
  // A veth end has a carrier only while its peer is up, so la1 is raised too. It gets no address
  // and nothing answers on its side, which the router, code and join tests count on.
  ASSERT_TRUE(nettest::ip("link set la1 up"));
}

// Members are set up in the order they are declared: folder_ is in place before
// load_launcher_state runs, and state binds to an object that already exists. Moving folder_ below
// state_ would load the state before the sample folder is there.
class LauncherScreens : public ::testing::Test {
 protected:
  LauncherScreens() : state_(load_launcher_state({})), state(*state_) {}
  LauncherFrame screen() { return draw_launcher_screen(state); }
  // Small text centred on 160 (wrapped when it is wide) from height y.
  ::testing::AssertionResult has_text(const LauncherFrame& frame, const std::string& text, int32_t y, int32_t shade,
                                      int32_t remap = 0) {
    return shows(frame, state, [&](LauncherFrame& f) { draw_menu_text_at(state, f, CENTRE_X, y, shade, remap, text); });
  }
  // The same text at any height.
  bool has_text_somewhere(const LauncherFrame& frame, const std::string& text, int32_t shade, int32_t remap = 0) {
    // Tries the heights one by one and stops at the first match. A false result covers one shade
    // and palette only: the same text in other colours would not be found.
    for (int32_t y = 0; y < LAUNCHER_FRAME_HEIGHT; ++y)
      if (has_text(frame, text, y, shade, remap)) return true;
    return false;
  }
  ::testing::AssertionResult has_big_text(const LauncherFrame& frame, const std::string& text, int32_t y,
                                          int32_t shade, int32_t x = CENTRE_X) {
    // With CENTRE_X the text is centred; another x is its left edge. The height is not the top of
    // the glyphs: those 13 rows high hang from y - 12, so y 67 covers rows 55 to 67.
    return shows(frame, state, [&](LauncherFrame& f) { draw_centered_text(state, f, x, y, shade, text); });
  }

  SampleFolder folder_;
  std::unique_ptr<LauncherState> state_;
  LauncherState& state;
};

LanGame lan_game(const std::string& host, uint8_t players) {
  LanGame game;
  game.host_name = host;
  game.address_text = "10.9.0.2";
  game.player_count = players;
  return game;
}

}  // namespace

TEST_F(LauncherScreens, MainMenuSaysWhatTheLocalNetworkHolds) {
  EXPECT_TRUE(has_text(screen(), "INTERNET PLAY: DIRECT CONNECT, NO SERVERS NEEDED", 152, 10));
  EXPECT_TRUE(has_big_text(screen(), "SINGLE PLAYER", 67, 0));
  // One game is announced by its host's name. The four added below make five and turn the line
  // into a count. With games waiting it is drawn in shade 0 instead of 10.
  state.lan_games = {lan_game("ANN", 1)};
  EXPECT_TRUE(has_text(screen(), "ANN IS HOSTING A GAME ON YOUR NETWORK", 152, 0));
  for (int i = 0; i < 4; ++i) state.lan_games.push_back(lan_game("P" + std::to_string(i), 2));
  EXPECT_TRUE(has_text(screen(), "5 GAMES ARE WAITING ON YOUR NETWORK", 152, 0));
  state.notice = "ANN LEFT THE GAME";
  EXPECT_TRUE(has_text(screen(), "ANN LEFT THE GAME", 162, 0, 2));
}

TEST_F(LauncherScreens, LocalGamesListsOnlyTheFirstFour) {
  state.screen = LauncherScreen::LocalGames;
  for (int i = 0; i < 5; ++i) state.lan_games.push_back(lan_game("HOST" + std::to_string(i), i == 0 ? 1 : 3));
  LauncherFrame frame = screen();
  EXPECT_TRUE(has_big_text(frame, "HOST0'S GAME", 60, 0)) << "the selected game is bright";
  EXPECT_TRUE(has_big_text(frame, "HOST3'S GAME", 56 + 72 + 4, 12));
  // The next game's title covers a row of each line but the last.
  EXPECT_TRUE(has_text(frame, "10.9.0.2  -  3 PLAYERS WAITING", 56 + 72 + 9, 8));
  state.lan_games.resize(1);
  EXPECT_TRUE(has_text(screen(), "10.9.0.2  -  1 PLAYER WAITING", 65, 8));
  // This frame was drawn before the list was cut to one game, so it still stands for five. A fifth
  // entry would have its title at 56 + 4 x 24 + 4 = 156.
  EXPECT_FALSE(has_big_text(frame, "HOST4'S GAME", 56 + 96 + 4, 12));
  EXPECT_TRUE(has_text(frame, "ENTER: JOIN    ESC: BACK", FOOTER_Y, FOOTER_SHADE));
}

TEST_F(LauncherScreens, LocalNetworkHintComesOnlyAfterSixSecondsThere) {
  state.screen = LauncherScreen::LocalGames;
  const std::string hint =
      "NOTHING YET? BOTH COMPUTERS MUST BE ON THE SAME NETWORK, AND THEIR FIREWALLS MUST LET THE GAME THROUGH.";
  state.screen_entered_instant = LauncherClock::now();
  LauncherFrame frame = screen();
  EXPECT_TRUE(has_text(frame, "SEARCHING YOUR NETWORK...", 50, 0));
  EXPECT_FALSE(has_text_somewhere(frame, hint, 8));
  EXPECT_TRUE(has_text(frame, "ESC: BACK", FOOTER_Y, FOOTER_SHADE));
  state.screen_entered_instant = LauncherClock::now() - std::chrono::seconds(7);
  EXPECT_TRUE(has_text_somewhere(screen(), hint, 8));
}

TEST_F(LauncherScreens, LongPortKeepsItsLastDigitsInTheList) {
  state.screen = LauncherScreen::HostGame;
  // The port has 13 + 17 = 30 digits, and the ones in front make a wrong cut visible: 17 digits
  // take 136 pixels, while an 18th would make 144 and put a 1 first.
  state.net.port = std::string(13, '1') + "98765432109876543";
  // 138 pixels hold 17 digits of 8.
  EXPECT_TRUE(shows(screen(), state, [&](LauncherFrame& f) {
    draw_small_text_from(state, f, 152, 46 + 16, 0, 0, "98765432109876543");
  }));
  EXPECT_FALSE(shows(screen(), state, [&](LauncherFrame& f) {
    draw_small_text_from(state, f, 152, 46 + 16, 0, 0, "198765432109876543");
  }));
}

TEST_F(LauncherScreens, CopyNoticeStandsInForTheFooterForTwoSeconds) {
  state.screen = LauncherScreen::HostGame;
  const std::string footer = "ENTER: SELECT   CTRL+C: COPY   ESC: BACK";
  EXPECT_TRUE(has_text(screen(), footer, FOOTER_Y, FOOTER_SHADE));
  state.copy_notice = CopyNotice{"COULD NOT COPY", LauncherClock::now()};
  EXPECT_TRUE(has_text(screen(), "COULD NOT COPY", FOOTER_Y, FOOTER_SHADE));
  EXPECT_FALSE(has_text(screen(), footer, FOOTER_Y, FOOTER_SHADE));
  // The notice stays set and is only made older. At 2100 ms it is past its two seconds, so its age
  // alone brings the footer back, and the test need not sleep.
  state.copy_notice->set_at -= std::chrono::milliseconds(2100);
  EXPECT_TRUE(has_text(screen(), footer, FOOTER_Y, FOOTER_SHADE));
}

TEST_F(LauncherScreens, HostGameHintsFollowTheSelectedRow) {
  state.screen = LauncherScreen::HostGame;
  const std::string hosting = "WHEN YOU START HOSTING YOU GET A GAME CODE TO SEND TO FRIENDS. NO ROUTER SETUP NEEDED.";
  // Five rows 16 apart: the list ends at 5 x 16 + 53.
  EXPECT_TRUE(has_text(screen(), hosting, 135, 8));
  state.net.score_limit = -5;
  // Row 3 is the score limit, so its value stands at 46 + 3 x 16 = 94, and selecting it changes
  // the hint below the list from hosting to scoring.
  selected_row(state) = 3;
  LauncherFrame frame = screen();
  EXPECT_TRUE(shows(frame, state, [&](LauncherFrame& f) { draw_small_text_from(state, f, 152, 46 + 48, 0, 0, "NONE"); }))
      << "a limit of 0 or less is no limit";
  EXPECT_TRUE(has_text(frame, "BRAXMATCH: NONE = KEEP PLAYING AND COUNTING FRAGS UNTIL YOU STOP. OR THE FIRST PLAYER "
                              "TO REACH THE LIMIT WINS THE ROUND, THEN THE NEXT LEVEL STARTS. LEFT/RIGHT CHANGES IT.",
                       133, 8));
  state.net.score_limit = 15;
  EXPECT_TRUE(shows(screen(), state, [&](LauncherFrame& f) {
    draw_small_text_from(state, f, 152, 46 + 48, 0, 0, "FIRST TO 15");
  }));
}

// Each label of the list, drawn in the big font from x 52, ends before its
// value's place at x 152: the two stand whole side by side.
TEST_F(LauncherScreens, HostGameLabelsKeepClearOfTheirValues) {
  state.screen = LauncherScreen::HostGame;
  state.net.router_auto = true;
  state.net.score_limit = 0;
  const char* labels[] = {"NAME", "PORT", "ROUTER", "SCORE LIMIT"};
  const std::string values[] = {state.net.name, state.net.port, "AUTO-OPEN (UPNP)", "NONE"};
  LauncherFrame frame = screen();
  for (int32_t i = 0; i < 4; ++i) {
    // A label at 55 and a value at 46 share a row, because big glyphs hang from above their y
    // while small text starts at it. The label is first measured alone, then looked for in the
    // whole screen.
    auto label = [&](LauncherFrame& f) { draw_centered_text(state, f, 52, 55 + 16 * i, 0, labels[i]); };
    EXPECT_LT(launcherfixture::painted_box(label).x1, 152) << labels[i];
    EXPECT_TRUE(shows(frame, state, label)) << labels[i];
    EXPECT_TRUE(shows(frame, state, [&](LauncherFrame& f) { draw_small_text_from(state, f, 152, 46 + 16 * i, 0, 0, values[i]); }))
        << labels[i];
  }
}

TEST_F(LauncherScreens, RouterLineSaysWhereToForwardWhenNoRouterAnswers) {
  ASSERT_NO_FATAL_FAILURE(one_adapter("10.9.0.1"));
  state.screen = LauncherScreen::HostGame;
  selected_row(state) = 2;
  state.net.port = "27000";
  EXPECT_TRUE(has_text_somewhere(screen(), "CHECKING YOUR ROUTER...", 12, 0));
  // A real check on the one link, where nothing answers.
  router_check_main();
  // router_check_main was called directly and has returned by now, so the screen has an outcome to
  // show in place of the checking line.
  LauncherFrame frame = screen();
  EXPECT_EQ(fallback_address_text(), "10.9.0.1");
  EXPECT_TRUE(has_text_somewhere(frame, "NO UPNP ROUTER ANSWERED: TURN ON UPNP IN THE ROUTER, OR FORWARD UDP 27000 TO "
                                        "10.9.0.1.", 12, 2));
  state.net.router_auto = false;
  EXPECT_TRUE(has_text_somewhere(screen(), "FORWARD UDP 27000 TO 10.9.0.1 ON YOUR ROUTER.", 12, 2));
}

TEST_F(LauncherScreens, VpnWarningsReplaceTheHostingHintAndJoinAddsOne) {
  state.vpn_name = "wg0";
  state.screen = LauncherScreen::HostGame;
  LauncherFrame frame = screen();
  EXPECT_TRUE(has_text(frame, "WG0 (A VPN) IS ON: IT HIDES YOUR REAL INTERNET ADDRESS AND INTERNET PLAYERS CAN'T "
                              "REACH YOU. TURN THE VPN OFF TO HOST OVER THE INTERNET. YOUR OWN NETWORK STILL WORKS.",
                       135, 8, 2));
  EXPECT_FALSE(has_text_somewhere(frame, "WHEN YOU START HOSTING YOU GET A GAME CODE TO SEND TO FRIENDS. NO ROUTER SETUP "
                                         "NEEDED.", 8));
  state.screen = LauncherScreen::JoinInternet;
  EXPECT_TRUE(has_text_somewhere(screen(), "WG0 (A VPN) IS ON. IF CONNECTING FAILS, TURN IT OFF.", 8, 2));
  state.vpn_name.reset();
  EXPECT_FALSE(has_text_somewhere(screen(), "WG0 (A VPN) IS ON. IF CONNECTING FAILS, TURN IT OFF.", 8, 2));
}

TEST_F(LauncherScreens, PlayersFillTwoColumnsFromFourOnAndEightAtMost) {
  std::vector<RosterEntry> players;
  for (int i = 0; i < 9; ++i) players.push_back({"P" + std::to_string(i), static_cast<uint32_t>(i * 10)});
  auto listed = [&](size_t count) {
    LauncherFrame frame = blank_launcher_frame();
    draw_player_list(state, frame, std::vector<RosterEntry>(players.begin(), players.begin() + count), 70);
    return frame;
  };
  auto at = [&](const LauncherFrame& frame, int32_t x, int32_t y, const std::string& text, int32_t shade) {
    return shows(frame, state, [&](LauncherFrame& f) { draw_small_text_from(state, f, x, y, shade, 0, text); });
  };
  LauncherFrame three = listed(3);
  EXPECT_TRUE(at(three, 70, 70, "1.", 0));
  EXPECT_TRUE(at(three, 92, 70, "P0", 0));
  // The first entry shows HOST where the others show their ping. Rows are 9 apart, so P1 with its
  // 10 ms follows at 79.
  EXPECT_TRUE(at(three, 210, 70, "HOST", 8));
  EXPECT_TRUE(at(three, 210, 79, "10 MS", 8));
  LauncherFrame eight = listed(9);
  // The two columns are 148 pixels apart with four rows each: "4." is at 70 + 3 x 9 = 97 in the
  // first, and P4 opens the second at 30 + 148 = 178. A ninth player would come at 106.
  EXPECT_TRUE(at(eight, 16, 97, "4.", 0));
  EXPECT_TRUE(at(eight, 30 + 148, 70, "P4", 0));
  EXPECT_TRUE(at(eight, 110 + 148, 97, "70 MS", 8));
  EXPECT_FALSE(at(eight, 30 + 148, 106, "P8", 0)) << "the ninth is not listed";
  EXPECT_TRUE(at(listed(5), 16 + 148, 70, "4.", 0)) << "five players: three in the first column";
  // Rows below 128 are left out.
  LauncherFrame low = blank_launcher_frame();
  // From 115 the three rows would fall at 115, 124 and 133, and the last is past the limit.
  draw_player_list(state, low, std::vector<RosterEntry>(players.begin(), players.begin() + 3), 115);
  EXPECT_TRUE(at(low, 92, 124, "P1", 0));
  EXPECT_FALSE(at(low, 92, 133, "P2", 0));
}

// The lobby of a real session in a network of the test's own.
class LobbyScreen : public LauncherScreens {
 protected:
  // A fatal failure in SetUp makes the test framework skip the test body, so no session starts
  // without the private network.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(one_adapter("10.9.0.1"));
    state.screen = LauncherScreen::Lobby;
  }
  // The session is reached through free functions and does not belong to the fixture, so it has to
  // be ended by hand. TearDown also runs after a failed ASSERT.
  void TearDown() override { stop_session(); }
  // Polls a new view of the lobby until the check holds and gives up after 40 seconds. No view yet
  // counts as not ready, and the do loop looks at least once.
  template <class Check>
  static bool wait_for_view(Check check) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    do {
      std::optional<LobbyView> view = lobby_view();
      if (view && check(*view)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }
  // A phase is noticed only if a poll falls inside it, and polls are at least 20 ms apart, so this
  // suits phases that last, such as Joining and Failed here.
  static bool wait_for_phase(SessionPhase phase) {
    return wait_for_view([&](const LobbyView& view) { return view.state.phase == phase; });
  }
};

TEST_F(LobbyScreen, HostAloneSeesTheAddressHintsAndStartGameDimmed) {
  // A true result would mean that hosting did not begin, as with join_game below. What goes wrong
  // later appears in the lobby view, so the test waits for it there.
  ASSERT_FALSE(host_game(23601, "ANN", false));
  // Nothing outside the test's network answers: making the code fails.
  ASSERT_TRUE(wait_for_view([](const LobbyView& view) { return view.code_publish_failed; }));
  selected_row(state) = 1;
  LauncherFrame frame = screen();
  EXPECT_TRUE(has_big_text(frame, "HOST GAME", 24, 0));
  EXPECT_TRUE(has_text(frame, "WAITING FOR PLAYERS...", 38, 0));
  EXPECT_TRUE(has_text(frame, "COULDN'T MAKE A GAME CODE (NO INTERNET?).", 49, 8, 2));
  // No address is found either, and the screen does not claim to be finding one.
  EXPECT_FALSE(has_text_somewhere(frame, "FINDING YOUR INTERNET ADDRESS...", 8));
  EXPECT_TRUE(has_text(frame, "SAME NETWORK? JOIN LOCAL GAME", 58, 10));
  EXPECT_TRUE(has_text(frame, "ON YOUR ROUTER, FORWARD UDP 23601 TO 10.9.0.1", 70, 12, 10));
  EXPECT_TRUE(has_text(frame, "BRAXMATCH: NO SCORE LIMIT", 138, 12));
  // Shade 20 marks a row that has no effect while the host is alone. It still counts among the two
  // rows and can be selected, which the end of the test relies on.
  EXPECT_TRUE(has_big_text(frame, "START GAME", 160, 20));
  EXPECT_TRUE(has_big_text(frame, "CANCEL", 176, 0));
  // Without a code there is nothing to offer for copying.
  EXPECT_FALSE(has_text(frame, "CTRL+C: COPY THE CODE", FOOTER_Y, FOOTER_SHADE));
  EXPECT_EQ(launcher_row_count(state), 2u);
  // START GAME alone does nothing.
  selected_row(state) = 0;
  launcher_confirm(state);
  EXPECT_EQ(lobby_view()->state.phase, SessionPhase::Lobby);
  EXPECT_EQ(state.screen, LauncherScreen::Lobby);
}

TEST_F(LobbyScreen, JoinerSeesWhomItLooksForAndOnlyCancel) {
  // The address lies in la0's own /24 network but no machine there has it, so the join can neither
  // succeed nor be refused.
  ASSERT_FALSE(join_game("10.9.0.9", "BOB"));
  // The address needs no lookup: the join goes on to Joining at once and
  // stays there while nobody answers.
  ASSERT_TRUE(wait_for_phase(SessionPhase::Joining));
  LauncherFrame frame = screen();
  EXPECT_TRUE(has_big_text(frame, "JOIN GAME", 24, 0));
  EXPECT_TRUE(has_text(frame, "CONNECTING TO 10.9.0.9...", 38, 0));
  EXPECT_TRUE(has_big_text(frame, "CANCEL", 160, 0));
  EXPECT_FALSE(has_big_text(frame, "START GAME", 160, 20));
  EXPECT_EQ(launcher_row_count(state), 1u);
}

TEST_F(LobbyScreen, FailedJoinShowsItsTextInTheWarningColours) {
  // Names under .invalid are reserved and do not resolve, so the lookup is bound to fail. The call
  // itself still reports no error; the failure arrives later as a phase with a text.
  ASSERT_FALSE(join_game("nowhere.invalid", "BOB"));
  ASSERT_TRUE(wait_for_phase(SessionPhase::Failed));
  std::optional<LobbyView> view = lobby_view();
  LauncherFrame frame = screen();
  EXPECT_TRUE(has_text(frame, view->state.failure, 38, 0, 2));
  EXPECT_TRUE(has_big_text(frame, "CANCEL", 160, 0));
}
