// Whole programs inside network namespaces that a script makes for each
// scenario and removes afterwards: the network tool run as hosts and joiners
// playing the protocol with each other (netns_play.py), and as a host behind
// a home router running real UPnP/NAT-PMP and STUN daemons (netns_router.py).
#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

namespace {

void run_scenario(const std::string& script, const std::string& scenario) {
  std::string output;
  int status = testsupport::run_command("python3 " TOLMAR_SOURCE_DIR "/tests/net/" + script + " " + scenario +
                                            " --tool " TOLMAR_NETTOOL " 2>&1",
                                        &output);
  EXPECT_EQ(status, 0) << output;
  std::printf("%s", output.c_str());
}

void play(const std::string& scenario) { run_scenario("netns_play.py", scenario); }
void behind_router(const std::string& scenario) { run_scenario("netns_router.py", scenario); }

}  // namespace

TEST(NetworkPlay, TwoThousandMessagesEachWayOverALossyReorderingPath) { play("impaired"); }

TEST(NetworkPlay, EighthJoinerOfAFullGameIsTurnedAway) { play("full"); }

TEST(NetworkPlay, LanQueryWrittenByHandGetsTheReplyBytes) { play("lan"); }

TEST(NetworkPlay, PeerThatNeverAnswersHoldsTheExitNoLongerThanItsWait) { play("exit"); }

TEST(HomeRouter, HostingMapsThePortByUpnpAndTheStopRemovesIt) { behind_router("upnp"); }

TEST(HomeRouter, WithUpnpOffNatPmpMapsThePort) { behind_router("natpmp"); }

TEST(HomeRouter, WithoutHairpinTheSelfTestHearsNothing) { behind_router("nohairpin"); }

TEST(HomeRouter, PublicAddressFromEchoAndFromStun) { behind_router("address"); }

TEST(HomeRouter, ARouterInFrontIsSeenAndReported) { behind_router("doublenat"); }
