// Whole programs playing the protocol with each other: the network tool run
// as hosts and joiners inside network namespaces that netns_play.py makes
// for each scenario and removes afterwards.
#include "play_script.h"

namespace {

void play(const std::string& scenario) { nettest::play_script("netns_play.py", scenario); }

}  // namespace

TEST(NetworkPlay, TwoThousandMessagesEachWayOverALossyReorderingPath) { play("impaired"); }

TEST(NetworkPlay, EighthJoinerOfAFullGameIsTurnedAway) { play("full"); }

TEST(NetworkPlay, LanQueryWrittenByHandGetsTheReplyBytes) { play("lan"); }

TEST(NetworkPlay, PeerThatNeverAnswersHoldsTheExitNoLongerThanItsWait) { play("exit"); }

TEST(NetworkPlay, TwentyGamesStartOverALossyDelayingPathWhileTheJoinerSends) { play("starts"); }
