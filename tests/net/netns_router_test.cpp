// Port forwarding, public-address discovery and the self-test on a home
// network of namespaces with a real UPnP/NAT-PMP router daemon and a real
// STUN server, which netns_router.py makes for each scenario.
#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

namespace {

void scenario(const std::string& name) {
  std::string output;
  int status = testsupport::run_command("python3 " TOLMAR_SOURCE_DIR "/tests/net/netns_router.py " + name +
                                            " --tool " TOLMAR_NETTOOL " 2>&1",
                                        &output);
  EXPECT_EQ(status, 0) << output;
  std::printf("%s", output.c_str());
}

}  // namespace

TEST(HomeRouter, HostingMapsThePortByUpnpAndTheStopRemovesIt) { scenario("upnp"); }

TEST(HomeRouter, WithUpnpOffNatPmpMapsThePort) { scenario("natpmp"); }

TEST(HomeRouter, WithoutHairpinTheSelfTestHearsNothing) { scenario("nohairpin"); }

TEST(HomeRouter, PublicAddressFromEchoAndFromStun) { scenario("address"); }
