/*
 * Runs the end-of-frame step against two things it drives, the ageing of the tile cache and the
 * handing of the frame to the platform. The tests set the clock, cursor and page globals by hand,
 * call finish_frame and read the same globals back.
 */
#include "engine/frame_end.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/game_clock.h"
#include "engine/video.h"
#include "engine_fixture.h"
#include "platform/platform.h"
#include "platform/platform_state.h"
#include "runtime/cache.h"

using namespace tolmar;
using enginetest::EngineTest;

namespace {

int pump_calls = 0;
void count_pump() { ++pump_calls; }

class FrameEnd : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    start_sample_engine(2, 320, 200);
    // The cache holds the art's tiles, so ageing moves its cursor.
    for (int16_t t = 0; t < 4; ++t) cache_tile_pixels(t);
  }
};

}  // namespace

TEST_F(FrameEnd, CacheAgesAtMostOncePerEightClockCounts) {
  set_game_pump(count_pump);
  pump_calls = 0;
  int32_t frames = frames_presented;
  game_clock = 1000;
  // With the last ageing at 0, clock 1000 is due at once. Then 1003 and 1007 are 3 and 7 counts on
  // and leave the cursor alone, while 1008 is 8 on and moves it.
  last_age_clock = 0;
  cache_age_cursor = 0;
  finish_frame();
  int32_t cursor = cache_age_cursor;
  EXPECT_NE(cursor, 0);
  EXPECT_EQ(last_age_clock, 1000);
  game_clock = 1003;
  finish_frame();
  game_clock = 1007;
  finish_frame();
  EXPECT_EQ(cache_age_cursor, cursor);
  game_clock = 1008;
  finish_frame();
  EXPECT_NE(cache_age_cursor, cursor);
  EXPECT_EQ(last_age_clock, 1008);
  // A clock that went back (a new game) ages at once.
  game_clock = 5;
  finish_frame();
  EXPECT_EQ(last_age_clock, 5);
  EXPECT_EQ(frames_presented, frames + 5);
  EXPECT_EQ(pump_calls, 5);
}

TEST_F(FrameEnd, FrameReachesThePlatformExceptInTheStereoOption) {
  // The dummy drivers must be named before init_platform, so that SDL needs no display or sound
  // device.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  init_platform();
  ASSERT_NE(platform_state_pointer(), nullptr);
  release_frame();
  ASSERT_EQ(set_video_mode(1, 64, 40), 0);
  EXPECT_EQ(platform_state_pointer()->width, 64u);
  EXPECT_EQ(platform_state_pointer()->height, 40u);
  for (int32_t i = 0; i < 64 * 40; ++i) frame_pixels[i] = static_cast<uint8_t>(i * 5);
  finish_frame();
  std::vector<uint8_t> shown = platform_state_pointer()->frame;
  EXPECT_EQ(shown, std::vector<uint8_t>(frame_pixels, frame_pixels + 64 * 40));

  ASSERT_EQ(set_video_mode(6, 320, 200), 0);
  std::memset(frame_pixels, 3, 64000);
  EXPECT_EQ(active_page, 0);
  // In mode 6 finish_frame swaps the active page between 0 and 1, yet the platform frame stays 0
  // although the page was filled with 3.
  finish_frame();
  EXPECT_EQ(active_page, 1);
  finish_frame();
  EXPECT_EQ(active_page, 0);
  for (uint8_t b : platform_state_pointer()->frame) ASSERT_EQ(b, 0) << "the stereo pages are never shown";
}
