// A game found by its code, played between whole programs: the network tool
// as host and joiner in network namespaces that relay_play.py makes, with a
// relay and a STUN server standing in for the internet's.
#include "play_script.h"

using nettest::play_script;

TEST(RelayPlay, HostAndJoinerMeetByCodeThroughTheRelay) { play_script("relay_play.py", "code"); }

TEST(RelayPlay, RelayWithAnUnknownCertificateAuthorityTakesNoCode) { play_script("relay_play.py", "unknown-ca"); }

TEST(RelayPlay, RelayThatRefusesThePostTakesNoCode) { play_script("relay_play.py", "refused"); }
