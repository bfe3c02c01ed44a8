// Whole programs playing the protocol with each other: the network tool run
// as hosts and joiners inside network namespaces that netns_play.py makes
// for each scenario and removes afterwards.
#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

namespace {

void play(const std::string& scenario) {
  std::string output;
  int status = testsupport::run_command("python3 " TOLMAR_SOURCE_DIR "/tests/net/netns_play.py " + scenario +
                                            " --tool " TOLMAR_NETTOOL " 2>&1",
                                        &output);
  EXPECT_EQ(status, 0) << output;
  std::printf("%s", output.c_str());
}

}  // namespace

TEST(NetworkPlay, TwoThousandMessagesEachWayOverALossyReorderingPath) { play("impaired"); }

TEST(NetworkPlay, EighthJoinerOfAFullGameIsTurnedAway) { play("full"); }

TEST(NetworkPlay, LanQueryWrittenByHandGetsTheReplyBytes) { play("lan"); }

TEST(NetworkPlay, PeerThatNeverAnswersHoldsTheExitNoLongerThanItsWait) { play("exit"); }
