// A host behind a home router of network namespaces running real UPnP,
// NAT-PMP and STUN daemons, which netns_router.py makes for each scenario.
#include "play_script.h"

namespace {

void behind_router(const std::string& scenario) { nettest::play_script("netns_router.py", scenario); }

}  // namespace

TEST(HomeRouter, HostingMapsThePortByUpnpAndTheStopRemovesIt) { behind_router("upnp"); }

TEST(HomeRouter, WithUpnpOffNatPmpMapsThePort) { behind_router("natpmp"); }

TEST(HomeRouter, WithoutHairpinTheSelfTestHearsNothing) { behind_router("nohairpin"); }

TEST(HomeRouter, PublicAddressFromEchoAndFromStun) { behind_router("address"); }

TEST(HomeRouter, ARouterInFrontIsSeenAndReported) { behind_router("doublenat"); }
