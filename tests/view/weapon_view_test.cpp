// The weapon in hand as the overlay pass draws it, seen through the
// recorder of screen-tile calls: each weapon at rest where it belongs, the
// frames that move it, the hands that take its place, the fists of a shrunk
// player, the splats and the scuba mask.
#include <vector>

#include "view/sprite_frames.h"
#include "view_fixture.h"
#include "view/weapon_view.h"

namespace {

using namespace tolmar;
using viewtest::Call;
using viewtest::tiles;

constexpr int32_t UNIT = 65536;

class WeaponView : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    load_sample_map("TROOM.MAP");
    PlayerState& p = players[0];
    // At rest: the sway settled half round, looking ahead, the weapon up.
    p.weapon_sway = 1024;
    p.prev_weapon = -1;
    sectors[p.current_sector].floor_remap = 0;
    sprites[p.sprite].shade = 0;
  }
  static std::vector<Call> drawn(int16_t weapon, int16_t frame = 0) {
    players[0].weapon = weapon;
    players[0].weapon_frame = frame;
    viewtest::calls().clear();
    draw_weapon_view(0);
    return tiles();
  }
};

struct Placed {
  int16_t tile;
  int32_t x, y;
  uint8_t mirrored;
};

void expect_placed(const std::vector<Call>& got, const std::vector<Placed>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].tile_number, want[i].tile);
    EXPECT_EQ(got[i].x, want[i].x * UNIT);
    EXPECT_EQ(got[i].y, want[i].y * UNIT);
    EXPECT_EQ(got[i].angle, want[i].mirrored ? 1024 : 0);
  }
}

// At rest X0 = 70 and the weapon is lowered by G = 16 - 80 = -64.
TEST_F(WeaponView, EveryWeaponAtRestIsDrawnInItsPlace) {
  const std::vector<std::vector<Placed>> at_rest = {
      {},                                                             // kick: nothing until it kicks
      {{2524, 195, 180, 0}},                                          // pistol
      {{2613, 150, 138, 0}},                                          // shotgun
      {{2536, 180, 196, 0}, {2537, 190, 169, 0}},                     // chaingun
      {{2544, 171, 107, 0}},                                          // launcher
      {{2573, 202, 196, 0}},                                          // pipebomb
      {{2558, 224, 194, 0}, {2556, 228, 194, 0}},                     // shrinker
      {{2510, 280, 174, 0}, {2510, 42, 176, 1}},                      // devastator
      {{2566, 162, 180, 0}, {2563, 150, 195, 0}, {2563, 172, 195, 1}},  // tripbomb
      {{2548, 222, 197, 0}},                                          // freezer
      {{2570, 102, 194, 0}},                                          // remote
      {{2558, 224, 194, 0}, {2554, 228, 194, 0}},                     // grower
  };
  for (int16_t w = 0; w < 12; ++w) {
    SCOPED_TRACE(w);
    const std::vector<Call> got = drawn(w);
    expect_placed(got, at_rest[w]);
    for (const Call& c : got) {
      EXPECT_EQ(c.cx1, view_x1);
      EXPECT_EQ(c.cy2, view_y2);
    }
  }
  // The shrinker's glow in its own palette, the grower's in palette 2.
  EXPECT_EQ(drawn(6)[0].remap, 0);
  EXPECT_EQ(drawn(6)[0].shade, 16);
  EXPECT_EQ(drawn(11)[0].remap, 2);
}

TEST_F(WeaponView, LookingAsideAndTheRaiseMoveTheWeapon) {
  PlayerState& p = players[0];
  p.look_offset = -90;  // H = -45, L = 10
  p.weapon_raise = 3;   // G = 9 + 16 - 80
  expect_placed(drawn(1), {{2524, 240, 244 - 55 + 10, 0}});
  // The launcher takes no sideways look, and twice the drop.
  expect_placed(drawn(4), {{2544, 171, 20 - 55 + 176 - 5, 0}});
}

TEST_F(WeaponView, ThePistolsReloadFramesTakeTheirPlaces) {
  expect_placed(drawn(1, 2), {{2526, 192, 180, 0}});
  expect_placed(drawn(1, 7), {{2528, 194, 166, 0}});
  expect_placed(drawn(1, 12), {{2530, 148, 258, 0}, {2529, 224, 156, 0}});
  expect_placed(drawn(1, 17), {{2530, 158, 230, 0}, {2529, 224, 156, 0}});
  expect_placed(drawn(1, 21), {{2532, 184, 171, 0}, {2529, 224, 146, 0}});
  expect_placed(drawn(1, 26), {{2529, 194, 171, 0}});
  EXPECT_TRUE(drawn(1, 27).empty());
}

TEST_F(WeaponView, TheShotgunFlashesAtFullBrightnessBeforeTheGun) {
  const std::vector<Call> firing = drawn(2, 3);
  expect_placed(firing, {{2615, 202, 170, 0}, {2616, 182, 196, 0}});
  EXPECT_EQ(firing[0].shade, -128);
  expect_placed(drawn(2, 17), {{2618, 238, 132, 0}});
  EXPECT_TRUE(drawn(2, 31).empty());
}

TEST_F(WeaponView, AFrozenPlayersWeaponIsInPaletteOneWithoutJitter) {
  sprites[players[0].sprite].remap = 1;
  sectors[players[0].current_sector].floor_remap = 5;
  for (int32_t round = 0; round < 4; ++round) {
    const std::vector<Call> got = drawn(3, 6);
    // c = X0 - 58 = 12 whatever the random numbers; m = G + (sine(768) >> 12).
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].x, 180 * UNIT);
    EXPECT_EQ(got[1].x, (12 + 136) * UNIT);
    EXPECT_EQ(got[2].x, (12 + 180) * UNIT);
    EXPECT_EQ(got[3].x, (12 + 158) * UNIT);
    for (const Call& c : got) EXPECT_EQ(c.remap, 1);
  }
}

TEST_F(WeaponView, TheKickTakesThePlayersColourOverAPlainFloor) {
  players[0].color_palette = 11;
  const std::vector<Call> kick = drawn(0, 3);
  expect_placed(kick, {{2521, 232, 186, 0}});
  EXPECT_EQ(kick[0].remap, 11);
  // The pistol keeps the floor's palette.
  EXPECT_EQ(drawn(1)[0].remap, 0);
}

TEST_F(WeaponView, DuringASwitchTheOldWeaponGoesDown) {
  players[0].prev_weapon = 2;
  players[0].weapon_raise = 5;
  expect_placed(drawn(1), {{2613, 150, 138 + 25, 0}});
}

TEST_F(WeaponView, AShrunkPlayerShowsTwoFistsWhateverHeHolds) {
  sprites[players[0].sprite].xrepeat = 20;
  sprites[players[0].sprite].vel_x = 0;
  fist_phase = 0;
  for (int16_t w : {1, 3, 7}) {
    const std::vector<Call> got = drawn(w);
    // Standing still: a = sine(0) = 0, the fists lowered by 32.
    expect_placed(got, {{1640, 262, 290, 0}, {1640, 52, 232, 1}});
  }
}

TEST_F(WeaponView, TheHandsTakeThePlaceOfTheWeapon) {
  PlayerState& p = players[0];
  p.tip_count = 10;
  expect_placed(drawn(1), {{2577, 170, -54 - 6 + 240, 0}});
  p.tip_count = 0;
  p.knuckle_count = 4;
  const std::vector<Call> knuckles = drawn(1);
  expect_placed(knuckles, {{2326, 160, 180 - 6, 1}});
  p.knuckle_count = 0;
  p.exit_count = 40;
  const std::vector<Call> exit = drawn(1);
  ASSERT_EQ(exit.size(), 1u);
  EXPECT_EQ(exit[0].tile_number, 1640);
  EXPECT_EQ(exit[0].x, (222 - 32) * UNIT);
  EXPECT_EQ(exit[0].cx2, frame_width - 1);
}

TEST_F(WeaponView, NothingIsHeldThroughACameraFromBehindOrWhenDead) {
  PlayerState& p = players[0];
  p.behind_view = 1;
  EXPECT_TRUE(drawn(1).empty());
  p.behind_view = 0;
  game_settings.active_camera = 3;
  EXPECT_TRUE(drawn(1).empty());
  game_settings.active_camera = -1;
  sprites[p.sprite].extra = 0;
  EXPECT_TRUE(drawn(1).empty());
  // Frozen, the dead player still holds it.
  sprites[p.sprite].remap = 1;
  EXPECT_EQ(drawn(1).size(), 1u);
}

TEST_F(WeaponView, SplatsRunDownTheViewUntilTheirTimeIsUp) {
  PlayerState& p = players[0];
  p.splat_count = 2;
  p.splat_x[0] = 100;
  p.splat_y[0] = 50;
  p.splat_x[1] = 200;
  p.splat_y[1] = 60;
  p.splat_timer = 4;
  std::vector<Call> got = drawn(1);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].tile_number, 1637);
  EXPECT_EQ(got[1].y, (50 - 16 + 200) * UNIT);
  EXPECT_EQ(got[1].zoom, 512 * 4 + 4096);
  EXPECT_EQ(got[2].zoom, 512 * 5 - 256 + 4096);
  p.splat_timer = 0;
  EXPECT_EQ(drawn(1).size(), 1u);
}

TEST_F(WeaponView, TheScubaMaskSitsOnTheBottomEdgeBothWays) {
  PlayerState& p = players[0];
  p.scuba_on = 1;
  game_settings.view_size = 4;
  viewtest::calls().clear();
  draw_screen_mask(0);
  const std::vector<Call> got = tiles();
  ASSERT_EQ(got.size(), 2u);
  const int32_t y = 200 - tile_height[2581];
  EXPECT_EQ(got[0].x, 43 * UNIT);
  EXPECT_EQ(got[0].y, y * UNIT);
  EXPECT_EQ(got[0].flags, 18);
  EXPECT_EQ(got[1].x, 277 * UNIT);
  EXPECT_EQ(got[1].angle, 1024);
  EXPECT_EQ(got[1].flags, 22);
  p.scuba_on = 0;
  viewtest::calls().clear();
  draw_screen_mask(0);
  EXPECT_TRUE(tiles().empty());
}

}  // namespace
