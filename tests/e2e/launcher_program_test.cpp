// The launcher of the real program on virtual X displays inside network
// namespaces that launcher_play.py makes for each scenario and removes
// afterwards: keys pressed with xdotool, screenshots compared with the
// pictures worked out from the archive, and the log lines of the games.
#include <gtest/gtest.h>

#include <string>

#include "game_run.h"

namespace {

void play(const std::string& scenario) { e2e::run_program_driver("launcher_play.py", scenario); }

}  // namespace

TEST(LauncherProgram, PlainStartShowsTheTitleCardThenTheMenusAndQuits) { play("menus"); }

TEST(LauncherProgram, AKeyEndsTheTitleCardAtOnce) { play("skip"); }

TEST(LauncherProgram, JoinerByAddressAndHostStartATwoPlayerGame) { play("address"); }

TEST(LauncherProgram, JoinerFindsTheHostOnTheLocalNetworkAndBothGamesStart) { play("lan"); }

TEST(LauncherProgram, HostedCodeIsSavedCopiedAndAFriendsMessagePastesItsCode) { play("clipboard"); }

TEST(LauncherProgram, ASettingOnAReadOnlyDataFolderIsShownAsNotSaved) { play("readonly"); }
