// The view window by view size, with room for the status bar and a match's
// frag bar; and a camera's view rendered into a viewscreen's tile, turned
// the right way when the tile is square.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "engine/render_masked.h"
#include "engine/render_targets.h"
#include "engine/render_view.h"
#include "engine/view_window.h"
#include "engine/world.h"
#include "engine_fixture.h"
#include "game/game_view.h"
#include "game/level_entry.h"
#include "game/player_resets.h"

using namespace tolmar;

namespace {

// Checks window rectangles as pure arithmetic first, then the same sizes through the engine's
// globals, and last a camera's picture drawn into a tile. The fixture clears the settings before
// each test and starts a chain of one player, since the window depends on the player count and the
// game mode as well as on the size. The viewscreen tests build on it with a loaded level, render
// the same camera twice, once plainly and once through the tested call, and compare the bytes.
class GameView : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    game_settings = GameSettings{};
    game_settings.player_count = 1;
    start_player_chain(1);
    local_player = 0;
  }
};

TEST_F(GameView, WindowsBySize) {
  struct Case {
    int32_t size, width, height, players, mode;
    ViewWindow window;
  };
  // Up to size 7 the window fills the screen. Size 8 gives up 34 of 200 rows at the bottom, and
  // each step beyond it trims 2 columns and 1 row from every side. Size 12 with 16 players: 4
  // steps give x from 8 to 311 and a bottom of 165 - 4 = 161; four bar rows of 8 and the 4 steps
  // give a top of 36.
  const Case cases[] = {
      {0, 320, 200, 1, 0, {0, 0, 319, 199}},
      {7, 320, 200, 1, 0, {0, 0, 319, 199}},
      {8, 320, 200, 1, 0, {0, 0, 319, 165}},
      {9, 320, 200, 1, 0, {2, 1, 317, 164}},
      {9, 640, 400, 1, 0, {4, 2, 635, 329}},
      {64, 320, 200, 1, 0, {112, 56, 207, 109}},
      // A match of five (highest player 4) leaves two frag-bar rows at the top.
      {8, 320, 200, 5, 0, {0, 16, 319, 165}},
      {12, 320, 200, 16, 2, {8, 36, 311, 161}},
      {8, 320, 200, 2, 0, {0, 8, 319, 165}},
      {8, 320, 200, 5, 1, {0, 0, 319, 165}},
      {0, 320, 200, 5, 0, {0, 0, 319, 199}},
  };
  // The window call is given only size and screen, so the mode and the player chain must be set
  // before it.
  for (const Case& c : cases) {
    game_settings.player_count = c.players;
    game_settings.game_mode = c.mode;
    start_player_chain(c.players);
    ViewWindow w = view_window_for(c.size, c.width, c.height);
    EXPECT_EQ(w.x1, c.window.x1) << c.size << " " << c.players;
    EXPECT_EQ(w.y1, c.window.y1) << c.size << " " << c.players;
    EXPECT_EQ(w.x2, c.window.x2) << c.size << " " << c.players;
    EXPECT_EQ(w.y2, c.window.y2) << c.size << " " << c.players;
  }
}

TEST_F(GameView, TheEngineTakesTheWindowAndTheSizeIsClamped) {
  start_sample_engine(1, 320, 200);
  struct Case {
    int32_t size, stored, x1, y1, x2, y2;
  };
  const Case cases[] = {{9, 9, 2, 1, 317, 164}, {70, 64, 112, 56, 207, 109}, {-4, 0, 0, 0, 319, 199}};
  for (const Case& c : cases) {
    game_settings.view_size = c.size;
    // Cleared for each case, so that a flag left from the case before cannot pass for a new redraw
    // request.
    redraw_border = redraw_status_bar = 0;
    update_view_window();
    EXPECT_EQ(game_settings.view_size, c.stored);
    EXPECT_EQ(view_x1, c.x1) << c.size;
    EXPECT_EQ(view_y1, c.y1) << c.size;
    EXPECT_EQ(view_x2, c.x2) << c.size;
    EXPECT_EQ(view_y2, c.y2) << c.size;
    EXPECT_EQ(redraw_border, 1);
    EXPECT_EQ(redraw_status_bar, 1);
  }
}

class Viewscreen : public GameView {
 protected:
  void SetUp() override {
    GameView::SetUp();
    start_sample_engine(1, 320, 200);
    install_player_resets();
    std::memset(players, 0, sizeof players);
    ASSERT_TRUE(enter_level_map("E1L2.MAP", FLOW_IN_GAME));
    // Free sprite slots are skipped by their status; of several cameras the last one is kept.
    for (int16_t i = 0; i < MAX_SPRITES; ++i) {
      if (sprites[i].statnum < MAX_STATUS && sprites[i].picnum == 621) camera_ = i;
    }
    ASSERT_GE(camera_, 0);
  }

  // The camera's view rendered into the tile the way the viewscreen does it,
  // without the turn at the end.
  std::vector<uint8_t> plain_render(int16_t tile) {
    const SpriteRecord& c = sprites[camera_];
    // Height goes before width because a tile is stored column by column while the view is written
    // row by row. A picture drawn this way lies on its side in the tile.
    EXPECT_EQ(redirect_view_to_tile(tile, tile_height[tile], tile_width[tile]), 0);
    render_view(c.x, c.y, c.z, c.ang, c.shade + 100, c.sector_index);
    draw_masked_pass();
    restore_view_from_tile();
    return bytes(tile);
  }
  static std::vector<uint8_t> bytes(int16_t tile) {
    return {tile_pixels[tile], tile_pixels[tile] + tile_width[tile] * tile_height[tile]};
  }

  int16_t camera_ = -1;
};

TEST_F(Viewscreen, ASquareScreenIsTurnedTheRightWay) {
  constexpr int16_t SCREEN = 499, COPY = 6140;
  cache_tile_pixels(SCREEN);
  ASSERT_EQ(tile_width[SCREEN], tile_height[SCREEN]);
  int32_t n = tile_width[SCREEN];
  std::vector<uint8_t> before = bytes(SCREEN);
  ASSERT_NE(make_fixed_tile(COPY, n, n), nullptr);
  std::vector<uint8_t> raw = plain_render(COPY);
  render_viewscreen_into_tile(camera_, SCREEN);
  std::vector<uint8_t> shown = bytes(SCREEN);
  EXPECT_NE(shown, before) << "the camera's view replaced the picture";
  EXPECT_NE(raw, shown) << "a view that is not symmetric shows the turn";
  // The turn swaps rows and columns. The pixel at column 1, row 0 of the view is raw[1] as
  // rendered, and must be found at shown[n], the start of the tile's second column.
  for (int32_t x = 0; x < n; ++x) {
    for (int32_t y = 0; y < n; ++y) ASSERT_EQ(shown[x * n + y], raw[y * n + x]) << x << "," << y;
  }
}

TEST_F(Viewscreen, ANonSquareScreenIsLeftAsRendered) {
  constexpr int16_t SCREEN = 6139, COPY = 6140;
  ASSERT_NE(make_fixed_tile(SCREEN, 96, 64), nullptr);
  ASSERT_NE(make_fixed_tile(COPY, 96, 64), nullptr);
  // The plain render goes into a second tile of equal size, so the screen's own tile is still
  // untouched when the tested call draws into it.
  std::vector<uint8_t> raw = plain_render(COPY);
  render_viewscreen_into_tile(camera_, SCREEN);
  EXPECT_EQ(bytes(SCREEN), raw);
  EXPECT_EQ(tile_width[SCREEN], 64) << "the tile took the view's size";
}

TEST_F(Viewscreen, NoCameraNoTileNothingDrawn) {
  constexpr int16_t SCREEN = 6139;
  ASSERT_NE(make_fixed_tile(SCREEN, 64, 64), nullptr);
  std::memset(tile_pixels[SCREEN], 7, 64 * 64);
  render_viewscreen_into_tile(-1, SCREEN);
  render_viewscreen_into_tile(MAX_SPRITES, SCREEN);
  render_viewscreen_into_tile(camera_, -1);
  EXPECT_EQ(bytes(SCREEN), std::vector<uint8_t>(64 * 64, 7));
  // A refused call must not leave the view redirected, or later drawing would land in a tile.
  EXPECT_EQ(tile_view_depth, 0);
}

}  // namespace
