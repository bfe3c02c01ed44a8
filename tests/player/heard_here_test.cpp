// The sounds a machine plays for the player its view shows: the knuckle
// crack, the steroids' tick and the toilet's remark are heard there, and
// never counted among the game's voices, so the count is the same on the
// machine that views the player and on one that views another.
#include <ostream>
#include <string>
#include <vector>

#include "actors/game_settings.h"
#include "actors/sound_voices.h"
#include "call_log.h"
#include "engine/game_clock.h"
#include "player/player_tick.h"
#include "player_fixture.h"
#include "sound_hearing_fake.h"

namespace tolmar {
namespace {

using testsupport::calls;
using testsupport::record;

struct OwnSound {
  const char* name;
  void (*prepare)(PlayerState&);
  std::vector<int32_t> sounds;  // any of them may be the one heard
};

void PrintTo(const OwnSound& c, std::ostream* out) { *out << c.name; }

class HeardHere : public PlayerFixture, public testing::WithParamInterface<OwnSound> {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    calls().clear();
    soundfake::hear_through<record>();
    // Late enough in the level for the knuckles to be heard.
    game_clock.store(5000);
  }
  void TearDown() override {
    soundfake::hear_nothing();
    game_clock.store(0);
    viewed_player = 0;
  }

  // One tick of the player's timers as the machine viewing `viewer` runs
  // it; what it heard.
  std::vector<std::string> tick_viewed_by(int16_t viewer) {
    calls().clear();
    soundfake::clear_voices();
    viewed_player = viewer;
    GetParam().prepare(players[0]);
    tick_player_timers(0);
    return calls();
  }

  static int32_t counted(const std::vector<int32_t>& sounds) {
    int32_t n = 0;
    for (int32_t s : sounds) n += sound_cache[s].playing;
    return n;
  }
};

TEST_P(HeardHere, HeardOnTheViewersMachineAndCountedOnNone) {
  const OwnSound& c = GetParam();
  std::vector<std::string> heard = tick_viewed_by(0);
  int32_t own_count = counted(c.sounds);
  bool found = false;
  for (int32_t s : c.sounds)
    for (const std::string& line : heard)
      found = found || line == "sound " + std::to_string(s) + " " + std::to_string(players[0].sprite);
  EXPECT_TRUE(found) << c.name << " was not heard by the machine that views the player";
  EXPECT_EQ(own_count, 0) << c.name << " was counted on the viewer's machine";

  std::vector<std::string> elsewhere = tick_viewed_by(1);
  for (int32_t s : c.sounds)
    for (const std::string& line : elsewhere) EXPECT_NE(line.rfind("sound " + std::to_string(s) + " ", 0), 0u);
  EXPECT_EQ(counted(c.sounds), own_count) << "the machines count " << c.name << " differently";
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, HeardHere,
    testing::Values(OwnSound{"knuckles", [](PlayerState& p) { p.knuckle_count = 9; }, {33, 208, 215}},
                    OwnSound{"steroids", [](PlayerState& p) { p.steroids_charge = 9; }, {39}},
                    OwnSound{"toilet remark", [](PlayerState& p) { p.toilet_timer = 5695; }, {218}}),
    [](const testing::TestParamInfo<OwnSound>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

}  // namespace
}  // namespace tolmar
