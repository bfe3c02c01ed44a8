// What the launcher loads before its first frame: the archive found in the
// current folder whatever its case, the palette remaps, the player's name,
// and the pages asked for on the command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "../net/private_network.h"
#include "art_fixture.h"
#include "frontend/launcher.h"
#include "frontend/launcher_loop.h"
#include "launcher_fixture.h"
#include "net/packet.h"
#include "temp_dir.h"

using namespace tolmar;
using launcherfixture::SampleFolder;

namespace {

// Sets or removes an environment variable for the scope.
class ScopedEnv {
 public:
  // The old value is copied into a string before the variable is changed, because the pointer from
  // `getenv` may not survive `setenv`.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  // Two scopes for one variable may be nested: they end in reverse order, so the outer one puts
  // back the value from before both.
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the scope; string literals do.
  const char* name_;
  // Empty when the variable was not set, which differs from being set to an empty text.
  std::optional<std::string> old_;
};

// The launcher's state once the command line's pages are applied.
std::unique_ptr<LauncherState> started_with(const LaunchOptions& options) {
  // Needs an archive in the current folder, so callers make a SampleFolder first. A function that
  // returns a value cannot use ASSERT, hence the EXPECT followed by the test for null.
  std::unique_ptr<LauncherState> state = load_launcher_state(options);
  EXPECT_TRUE(state);
  if (state) apply_command_line_pages(*state, options);
  return state;
}

// A record is its number and 256 equal bytes; `resize` fills only the bytes it adds, so the number
// stays.
artfixture::Bytes remap_record(uint8_t number, uint8_t fill) {
  artfixture::Bytes record{number};
  record.resize(257, fill);
  return record;
}

}  // namespace

TEST(LauncherLoad, RemapsAreTakenWholeAndTheLaterOfOneNumberWins) {
  // The file starts with its record count, here one more than the three records that follow.
  artfixture::Bytes lookup{4};
  for (auto [number, fill] : {std::pair<uint8_t, uint8_t>{2, 20}, {5, 50}, {2, 22}}) {
    artfixture::Bytes record = remap_record(number, fill);
    lookup.insert(lookup.end(), record.begin(), record.end());
  }
  // The count says 4: the fourth record is missing, the third is whole.
  RemapTable remaps = read_lookup_remaps(lookup);
  ASSERT_TRUE(remaps[2] && remaps[5]);
  EXPECT_EQ((*remaps[2])[0], 22);
  EXPECT_EQ((*remaps[5])[255], 50);
  // Three records but two numbers: the second record for 2 replaced the first.
  EXPECT_EQ(std::count_if(remaps.begin(), remaps.end(), [](const auto& r) { return r.has_value(); }), 2);
  // A count of 3 with only two whole records and a cut third.
  artfixture::Bytes cut{3};
  for (uint8_t number : {7, 8}) {
    artfixture::Bytes record = remap_record(number, 1);
    cut.insert(cut.end(), record.begin(), record.end());
  }
  // 200 of the 257 bytes a record needs, so remap 9 must not appear, not even in part.
  cut.insert(cut.end(), 200, 9);
  remaps = read_lookup_remaps(cut);
  EXPECT_EQ(std::count_if(remaps.begin(), remaps.end(), [](const auto& r) { return r.has_value(); }), 2);
  EXPECT_TRUE(remaps[7] && remaps[8]);
  // Without even a count byte there are no remaps, and nothing may be read.
  remaps = read_lookup_remaps({});
  EXPECT_TRUE(std::none_of(remaps.begin(), remaps.end(), [](const auto& r) { return r.has_value(); }));
}

// The order is the setup file, then USER, then USERNAME, then a fixed name; an unusable name in
// the file counts as none.
TEST(LauncherLoad, DefaultNameComesFromTheSetupFileElseTheUser) {
  testsupport::TempDir dir;
  testsupport::ScopedCwd cwd(dir.path());
  ScopedEnv user("USER", "zed");
  ScopedEnv username("USERNAME", "yan");
  struct Case {
    std::string file;
    std::string name;
  };
  // The key is matched whole and without regard to case, and needs no section line. The first
  // PlayerName line decides even when empty, so Bob is not used. A byte outside plain text rejects
  // the whole name: the result is ZED, not GUS. "CY THE 3RD" has exactly ten characters, so it is
  // not shortened.
  for (const Case& c : {Case{"[Comm Setup]\nPlayerName = \"Ann\"\n", "ANN"},
                        Case{"  PLAYERNAME\t= Cy the 3rd \r\n", "CY THE 3RD"},
                        Case{"PlayerName = \"\"\n", "ZED"},
                        Case{"PlayerName=\nPlayerName=Bob\n", "ZED"},
                        Case{"PlayerName =\"\"Dee\"\"\n", "DEE"},
                        Case{"Player Name = Eve\nPlayerName2 = Flo\n", "ZED"},
                        Case{"PlayerName = Gus\xff\n", "ZED"}}) {
    testsupport::write_text(dir.file("TOLMAR.CFG"), c.file);
    EXPECT_EQ(default_player_name(), c.name) << c.file;
  }
  std::remove(dir.file("TOLMAR.CFG").c_str());
  EXPECT_EQ(default_player_name(), "ZED");
  // Hides the outer "zed" until the end of the test, so that USERNAME gets its turn.
  ScopedEnv no_user("USER", std::nullopt);
  EXPECT_EQ(default_player_name(), "YAN");
  ScopedEnv no_username("USERNAME", std::nullopt);
  EXPECT_EQ(default_player_name(), "BRAX");
}

TEST(LauncherLoad, ArchiveIsFoundWhateverItsCase) {
  SampleFolder folder("Tolmar.Grp");
  LaunchOptions options;
  // Given as an option, the name is capitalised like one from the file.
  options.player_name = "ann lee";
  std::unique_ptr<LauncherState> state = load_launcher_state(options);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->launcher_tiles.size(), MAX_ART_TILES);
  EXPECT_GT(state->shade_count, 0u);
  // Each shade table has one byte for each of the 256 colours.
  EXPECT_EQ(state->palette_shade_tables.size(), state->shade_count * 256u);
  EXPECT_TRUE(state->palette_remaps[2]) << "the sample lookup file has remap 2";
  EXPECT_EQ(state->net.name, "ANN LEE");
  EXPECT_EQ(state->net.port, "23513");
  EXPECT_TRUE(state->net.router_auto);
  EXPECT_EQ(state->screen, LauncherScreen::Main);
  EXPECT_EQ(state->return_screen, LauncherScreen::LocalGames);
}

TEST(LauncherLoad, WithoutAnArchiveOrItsPaletteTheGameStartsAtOnce) {
  // The name begins like the archive's but goes on, so it must not be taken for it.
  SampleFolder folder("tolmar.grp.old");
  EXPECT_FALSE(load_launcher_state({}));
  // An archive without a palette, and one whose palette has no shade table.
  artfixture::Bytes palette(770, 0);
  for (const artfixture::Members& members : {artfixture::Members{{"LOOKUP.DAT", {0}}},
                                             artfixture::Members{{"PALETTE.DAT", palette}}}) {
    // Writes a group file by hand: the magic, the member count, a 12-byte name and a size for each
    // member, then all the data.
    artfixture::Bytes bytes(GROUP_MAGIC, GROUP_MAGIC + GROUP_MAGIC_LENGTH);
    artfixture::put_u32(bytes, static_cast<uint32_t>(members.size()));
    for (const auto& [name, data] : members) {
      std::string field = name;
      // Pads the name with zero bytes to its fixed width.
      field.resize(12, '\0');
      bytes.insert(bytes.end(), field.begin(), field.end());
      artfixture::put_u32(bytes, static_cast<uint32_t>(data.size()));
    }
    // The entries hold no offsets, so the data must follow in the same order as the names.
    for (const auto& member : members) bytes.insert(bytes.end(), member.second.begin(), member.second.end());
    // The link to the sample archive has another name in this folder, so this makes a new file and
    // does not write through the link.
    testsupport::write_file(folder.dir().file("TOLMAR.GRP"), bytes);
    EXPECT_FALSE(load_launcher_state({}));
  }
}

TEST(LauncherPages, NetMessageOpensHostingOrStaysOnTheMainMenu) {
  SampleFolder folder;
  LaunchOptions options;
  options.net_message = "ANN LEFT THE GAME";
  // The page the message came from decides where it is shown: a host can start again at once,
  // while a joining player gets the main menu.
  options.net_page = NetPage::Host;
  std::unique_ptr<LauncherState> state = started_with(options);
  EXPECT_EQ(state->screen, LauncherScreen::HostGame);
  EXPECT_EQ(selected_row(*state), 4u) << "START HOSTING";
  EXPECT_EQ(state->notice, "ANN LEFT THE GAME");
  options.net_page = NetPage::Join;
  state = started_with(options);
  EXPECT_EQ(state->screen, LauncherScreen::Main);
  EXPECT_EQ(state->notice, "ANN LEFT THE GAME");
}

TEST(LauncherPages, SetupOpensTheSetupTabsWithSetupSelectedBehind) {
  SampleFolder folder;
  LaunchOptions options;
  options.open_setup_pages = true;
  std::unique_ptr<LauncherState> state = started_with(options);
  EXPECT_EQ(state->screen, LauncherScreen::Setup);
  // Entry 0 is the main menu's row, set so that going back lands on SETUP.
  EXPECT_EQ(state->selected_rows[0], 4u);
  launcher_go_back(*state);
  EXPECT_EQ(state->screen, LauncherScreen::Main);
}

TEST(LauncherPages, HostStartsHostingBeforeTheFirstFrame) {
  // A fatal failure inside the helper only leaves the helper; this check ends the test too, before
  // a session can start outside the private network.
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  SampleFolder folder;
  LaunchOptions options;
  options.host_port = 23600;
  std::unique_ptr<LauncherState> state = started_with(options);
  EXPECT_EQ(state->screen, LauncherScreen::Lobby);
  EXPECT_EQ(selected_row(*state), 1u) << "CANCEL";
  std::optional<LobbyView> view = lobby_view();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->is_host);
  EXPECT_EQ(view->port, 23600);
  // Esc leaves the lobby, stops the session and goes back to hosting.
  launcher_go_back(*state);
  EXPECT_FALSE(lobby_view());
  EXPECT_EQ(state->screen, LauncherScreen::HostGame);
}

TEST(LauncherPages, HostWithAPortHostingRefusesLeavesTheNotice) {
  SampleFolder folder;
  LaunchOptions options;
  // A port of 0 is still a request to host, unlike no port at all, so it reaches the check and is
  // refused there. No session starts, which is why this test needs no private network.
  options.host_port = 0;
  std::unique_ptr<LauncherState> state = started_with(options);
  EXPECT_EQ(state->screen, LauncherScreen::HostGame);
  EXPECT_EQ(state->notice, "THE PORT MUST BE A NUMBER FROM 1 TO 65535");
  EXPECT_FALSE(lobby_view());
}

TEST(LauncherPages, JoinCodeJoinsAtOnceAndAFailedJoinReturnsWithItsText) {
  ASSERT_NO_FATAL_FAILURE(nettest::enter_private_network());
  SampleFolder folder;
  LaunchOptions options;
  // An address is used as it stands, also as the lobby's label, while the game code further down
  // is shown in capitals after "GAME".
  options.join_code = "10.9.0.7";
  std::unique_ptr<LauncherState> state = started_with(options);
  EXPECT_EQ(state->net.address, "10.9.0.7");
  EXPECT_EQ(state->screen, LauncherScreen::Lobby);
  EXPECT_EQ(state->return_screen, LauncherScreen::JoinInternet);
  std::optional<LobbyView> view = lobby_view();
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->is_host);
  EXPECT_EQ(view->label, "10.9.0.7");
  launcher_go_back(*state);
  EXPECT_EQ(state->screen, LauncherScreen::JoinInternet);
  EXPECT_FALSE(lobby_view());
  // A code that cannot be looked up here fails; Esc shows why.
  options.join_code = "7k4q-m2xp";
  state = started_with(options);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The lookup fails some time after joining, so the view is polled every 50 ms. The 30 seconds
  // only limit a hang; the checks after the loop tell a failure seen from time run out.
  do {
    view = lobby_view();
    if (view && view->state.phase == SessionPhase::Failed) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->state.phase, SessionPhase::Failed);
  EXPECT_EQ(view->label, "GAME 7K4Q-M2XP");
  launcher_go_back(*state);
  EXPECT_EQ(state->screen, LauncherScreen::JoinInternet);
  // The view is the test's own copy, so its failure text can still be read after going back has
  // ended the session.
  EXPECT_EQ(state->notice, view->state.failure);
}
