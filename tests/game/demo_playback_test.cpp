// The title loop's demos without a demo to play, and Escape over a demo:
// the screen fades to black before the menus are drawn and back after, and
// the menus open on the row remembered for page 0.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "engine/palette.h"
#include "engine/screen_tiles.h"
#include "engine_fixture.h"
#include "game/demos.h"
#include "platform/input.h"
#include "view/menus.h"
#include "view/screen_calls.h"

using namespace tolmar;

namespace {

// The brightest colour component on the display when each picture was drawn.
std::vector<int32_t> BRIGHTEST_AT_DRAW;

int32_t brightest_shown() {
  int32_t most = 0;
  for (const auto& entry : display_palette)
    for (int32_t c = 0; c < 3; ++c) most = std::max<int32_t>(most, entry[c]);
  return most;
}

void draw_and_note(int32_t x, int32_t y, int32_t zoom, int16_t angle, int16_t tile, int8_t shade, uint8_t remap,
                   uint8_t flags, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2) {
  BRIGHTEST_AT_DRAW.push_back(brightest_shown());
  draw_screen_tile(x, y, zoom, angle, tile, shade, remap, flags, cx1, cy1, cx2, cy2);
}

class DemoPlayback : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(start_sample_engine(1, 320, 200));
    game_settings = GameSettings{};
    std::memset(players, 0, sizeof players);
    start_player_chain(1);
    local_player = viewed_player = 0;
    BRIGHTEST_AT_DRAW.clear();
    set_screen_calls({&draw_and_note, nullptr, nullptr});
    clear_key_state();
  }
  void TearDown() override {
    set_screen_calls({});
    clear_key_state();
    EngineTest::TearDown();
  }
};

TEST_F(DemoPlayback, WithoutADemoTheMenusAreDrawnInTheDarkAndTheScreenFadesBack) {
  game_settings.gamma_level = 8;
  players[0].flow_flags = FLOW_MENU;
  set_menu_page(0);
  game_settings.demo_buffer_count = 7;
  apply_brightness(game_settings.gamma_level >> 2, base_palette);
  uint8_t full[256][4];
  std::memcpy(full, display_palette, sizeof full);
  ASSERT_GT(brightest_shown(), 8);
  // The title left a palette of its own in use.
  static uint8_t title_palette[PALETTE_BYTES];
  std::memset(title_palette, 50, sizeof title_palette);
  players[0].screen_palette = title_palette;
  show_menus_without_demo();
  ASSERT_FALSE(BRIGHTEST_AT_DRAW.empty()) << "the menus were drawn";
  for (int32_t brightest : BRIGHTEST_AT_DRAW) EXPECT_EQ(brightest, 0) << "drawn while the screen is black";
  EXPECT_EQ(std::memcmp(display_palette, full, sizeof full), 0) << "faded back to the base palette";
  EXPECT_EQ(players[0].screen_palette, base_palette);
  EXPECT_EQ(game_settings.demo_buffer_count, 0);
}

TEST_F(DemoPlayback, EscapeOverADemoOpensPageZeroOnItsRememberedRow) {
  set_menu_page(100);
  menu_cursor_saved[SAVED_MAIN] = 3;
  players[0].flow_flags = FLOW_TO_TITLE;
  open_title_menu_on_escape();
  EXPECT_EQ(players[0].flow_flags, FLOW_TO_TITLE) << "nothing without Escape";
  key_down[1] = 1;
  open_title_menu_on_escape();
  EXPECT_EQ(key_down[1], 0);
  EXPECT_EQ(players[0].flow_flags, FLOW_TO_TITLE | FLOW_MENU);
  EXPECT_EQ(menu_page, 0);
  EXPECT_EQ(menu_cursor, 3);
  EXPECT_EQ(menu_prev_page, -1);
  menu_cursor_saved[SAVED_MAIN] = 0;
}

}  // namespace
