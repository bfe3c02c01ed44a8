// The end of the sample episode's last level through the real screens: the
// level-end switch of Beacon Shaft ends the level, and the end screens
// (the episode's ending, its closing picture, the level's statistics with
// the screenshot key) run in the 320 x 200 frame while a stand-in for the
// window types keys and moves the clock on. The screenshots are read back
// by a decoder of their own and compared with the archive's pictures.
#include <filesystem>
#include <string>

#include "actors/game_settings.h"
#include "actors/pictures.h"
#include "engine/game_clock.h"
#include "engine/screen_capture.h"
#include "map_walk_fixture.h"
#include "platform/input.h"
#include "temp_dir.h"
#include "view/screens.h"

namespace {

using namespace tolmar;

constexpr int16_t EAST = 0;

// What the stand-in types: a key for each screen that waits, with F12 held
// for the last, once the screen has had its time.
struct Typist {
  int32_t phase = 0;
  bool pushed = false;
};
Typist typist;

// The screenshot key's own writer: brax0000.pcx, brax0001.pcx, ...
void capture() {
  char pattern[] = "brax0000.pcx";
  ASSERT_EQ(capture_screen_pcx(pattern, 0), 0);
}

void type_key() {
  push_key_char('a');
  typist.phase += 1;
}

// Called whenever the screens look for a typed key: the clock moves on a
// little, and each phase's key comes when its screen has shown enough.
void stand_in_window(uint8_t) {
  int32_t t = game_clock.fetch_add(4) + 4;
  switch (typist.phase) {
    case 0:  // the episode's scene, its figure blinking
      if (t >= 420) {
        capture();
        type_key();
      }
      break;
    case 1:  // the closing picture
      capture();
      type_key();
      break;
    case 2:  // the statistics: every line at once
      if (t >= 130) type_key();
      break;
    case 3:  // then F12 and the figure's farewell
      if (t >= 800) {
        key_down[88] = 1;
        type_key();
      }
      break;
    default: break;
  }
}

class LevelEndScreens : public walk::MapWalk {
 protected:
  void TearDown() override {
    set_platform_service_hook(nullptr);
    flush_key_chars();
    std::filesystem::current_path(previous);
    MapWalk::TearDown();
  }
  testsupport::TempDir dir;
  std::filesystem::path previous = std::filesystem::current_path();
};

TEST_F(LevelEndScreens, TheLastLevelsSwitchShowsTheEpisodeEndAndTheStatistics) {
  enter("E1L3.MAP");
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    if (sprites[i].statnum < MAX_STATUS && sprites[i].picnum == GRAVEL_MITE_PICTURE && sprites[i].x == 7168)
      remove_sprite(i);
  }
  GameSettings& g = game_settings;
  g.episode = 0, g.level = 2, g.return_level = 3;
  stand(13824, 2048, EAST);
  tick(walk::OPEN);
  ticks(2);
  ASSERT_EQ(players[0].flow_flags, FLOW_LEVEL_DONE);
  // The last level of the episode: its script would have asked for the
  // title, and the player took a minute and five seconds.
  g.return_to_title = 1;
  players[0].level_tics = 1560 * 61 + 26 * 5;
  typist = Typist{};
  std::filesystem::current_path(dir.path());
  set_platform_service_hook(&stand_in_window);
  show_level_end_screens(0);
  EXPECT_EQ(typist.phase, 4) << "every screen waited for its key";
  EXPECT_GE(game_clock.load(), 1000000000 + 319) << "the statistics closed with the figure's farewell";

  ASSERT_TRUE(std::filesystem::exists(dir.file("brax0002.pcx"))) << "F12 on the statistics";
  // The scene below its figures; the closing picture whole; on the
  // statistics the background in a free corner, the level's time (01:05)
  // and the secrets missed over it.
  std::string failures;
  int status = testsupport::run_command("python3 " TOLMAR_SOURCE_DIR "/tests/game/pcx_region.py " TOLMAR_SAMPLE_DIR
                                        "/TOLMAR.GRP '" + dir.path() + "' brax0000.pcx/3260@0:50/0,160,320,200/same"
                                        " brax0001.pcx/3292/0,0,320,200/same brax0002.pcx/3240/300,180,320,200/same"
                                        " brax0002.pcx/3240/151,69,190,76/differs brax0002.pcx/3240/150,139,160,146/differs",
                                        &failures);
  EXPECT_EQ(status, 0) << failures;
}

}  // namespace
