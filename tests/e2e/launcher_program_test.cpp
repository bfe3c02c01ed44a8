// The launcher of the real program on virtual X displays inside network
// namespaces that launcher_play.py makes for each scenario and removes
// afterwards: keys pressed with xdotool, screenshots compared with the
// pictures worked out from the archive, and the log lines of the games.
#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

namespace {

void play(const std::string& scenario) {
  std::string output;
  int status = testsupport::run_command("python3 " TOLMAR_SOURCE_DIR "/tests/e2e/launcher_play.py " + scenario +
                                            " --program " TOLMAR_PROGRAM " --archive " TOLMAR_SAMPLE_DIR
                                            "/TOLMAR.GRP 2>&1",
                                        &output);
  EXPECT_EQ(status, 0) << output;
}

}  // namespace

TEST(LauncherProgram, PlainStartShowsTheTitleCardThenTheMenusAndQuits) { play("menus"); }

TEST(LauncherProgram, AKeyEndsTheTitleCardAtOnce) { play("skip"); }

TEST(LauncherProgram, JoinerByAddressAndHostStartATwoPlayerGame) { play("address"); }

TEST(LauncherProgram, JoinerFindsTheHostOnTheLocalNetworkAndBothGamesStart) { play("lan"); }

TEST(LauncherProgram, HostedCodeIsSavedCopiedAndAFriendsMessagePastesItsCode) { play("clipboard"); }

TEST(LauncherProgram, ASettingOnAReadOnlyDataFolderIsShownAsNotSaved) { play("readonly"); }
