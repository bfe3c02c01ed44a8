// The status bar: what a frame draws of it, by view size, by what changed
// and in every frame size.
#include "view/status_bar.h"

#include "actors/gamedef_tables.h"
#include "engine/video.h"
#include "view_fixture.h"

namespace {

using namespace tolmar;
using namespace viewtest;

// Holds player 0 at 100 health with weapon 1 in hand. Tests call settle() first to see what one
// later change draws, and skip it when the first frame itself is under test.
class StatusBar : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    game_settings.view_size = 8;
    leave_room_for_the_bar();
    PlayerState& p = players[0];
    p.last_health = 100;
    p.weapon = 1;
    p.ammo[1] = 48;
    p.has_weapon[1] = 1;
  }
  // A view window that ends above the bar, as the view sizes from 8 make it.
  static void leave_room_for_the_bar() { set_view_window(0, 0, frame_width - 1, frame_height * 166 / 200 - 1); }
  // One frame of the bar after a full redraw, with the record cleared.
  void settle() {
    redraw_status_bar = 1;
    draw_status_bar(0);
    // Cleared after the draw, not before it: the full redraw brings the bar up to date with the
    // player, and dropping its calls leaves only what later frames add.
    calls().clear();
  }
};

TEST_F(StatusBar, AQuietFrameDrawsNoBarField) {
  settle();
  draw_status_bar(0);
  EXPECT_TRUE(calls().empty());
}

TEST_F(StatusBar, AChangedHealthRedrawsOnlyItsField) {
  settle();
  players[0].last_health = 57;
  draw_status_bar(0);
  const std::vector<Call> t = tiles();
  ASSERT_EQ(t.size(), 3u);
  // Its rectangle cleared with the bar's own picture...
  EXPECT_EQ(t[0].tile_number, STATUS_BAR_PICTURE);
  EXPECT_EQ(t[0].x, 0);
  // The whole bar picture is placed at its usual spot, in 16.16 fixed point, and the clip
  // rectangle below limits it to the health field.
  EXPECT_EQ(t[0].y, 166 << 16);
  EXPECT_EQ(t[0].flags, 218);
  EXPECT_EQ(t[0].shade, 4);
  EXPECT_EQ(std::vector<int32_t>({t[0].cx1, t[0].cy1, t[0].cx2, t[0].cy2}), std::vector<int32_t>({20, 183, 43, 193}));
  // ...then the number centred on x 32.
  const int32_t w5 = tile_width[2424 + '5'] + 1, w7 = tile_width[2424 + '7'] + 1;
  EXPECT_EQ(t[1].tile_number, 2424 + '5');
  // Each digit advances by its tile width plus one, and half the total lies left of 32. With two
  // tiles 8 wide the advances are 9 and 9, so the digits would start at 23 and 32.
  EXPECT_EQ(t[1].x, (32 - ((w5 + w7) >> 1)) << 16);
  EXPECT_EQ(t[1].y, 183 << 16);
  EXPECT_EQ(t[1].shade, -16);
  EXPECT_EQ(t[1].flags, 154);
  EXPECT_EQ(t[2].tile_number, 2424 + '7');
  EXPECT_EQ(t[2].x, (32 - ((w5 + w7) >> 1) + w5) << 16);
}

TEST_F(StatusBar, AFullRedrawDrawsTheBarAndEveryField) {
  redraw_status_bar = 1;
  draw_status_bar(0);
  EXPECT_EQ(redraw_status_bar, 0);
  const std::vector<Call> bars = tiles_of(STATUS_BAR_PICTURE);
  ASSERT_EQ(bars.size(), 1u);  // the background only: nothing is cleared on a full redraw
  EXPECT_EQ(bars[0].cx2, 319);
  EXPECT_EQ(bars[0].cy2, 199);
  EXPECT_FALSE(tiles_of(2424 + '1').empty());  // health 100
  EXPECT_EQ(tiles_of(3020).size(), 9u);        // the nine weapon entries
}

TEST_F(StatusBar, ByViewSize) {
  const struct {
    int32_t view_size;
    bool bar, compact;
  } cases[] = {{3, false, false}, {4, false, true}, {5, true, false}, {8, true, false}, {20, true, false}};
  for (const auto& c : cases) {
    game_settings.view_size = c.view_size;
    // Set again on each pass because a full redraw uses the flag up; without it a bar already up
    // to date would record nothing and look absent.
    redraw_status_bar = 1;
    calls().clear();
    draw_status_bar(0);
    EXPECT_EQ(!tiles_of(STATUS_BAR_PICTURE).empty(), c.bar) << c.view_size;
    EXPECT_EQ(!tiles_of(30).empty() && !tiles_of(31).empty(), c.compact) << c.view_size;
  }
}

TEST_F(StatusBar, TheBarIsDrawnWholeEveryFrameWhileTheViewCoversIt) {
  game_settings.view_size = 5;
  // The window now reaches the last row, so the bar lies inside it and even an unchanged frame has
  // to draw it, unlike the quiet frame above.
  set_view_window(0, 0, frame_width - 1, frame_height - 1);
  settle();
  draw_status_bar(0);
  const std::vector<Call> bars = tiles_of(STATUS_BAR_PICTURE);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].cy2, frame_height - 1);
}

// Left and top edges scale and round down; right and bottom edges are the scaled start of the next
// unit, less one. At 640 x 480, 183 becomes 183 * 480 / 200 = 439 and 193 becomes 194 * 480 / 200
// - 1 = 464.
TEST_F(StatusBar, FieldsScaleWithTheFrame) {
  const struct {
    int32_t option, width, height;
    std::vector<int32_t> health_clip;
  } modes[] = {
      {2, 320, 200, {20, 183, 43, 193}},
      {1, 640, 480, {40, 439, 87, 464}},
      {1, 1600, 1200, {100, 1098, 219, 1163}},
      {1, 400, 300, {25, 274, 54, 290}},
  };
  for (const auto& m : modes) {
    // The mode comes first, because the window is worked out from frame_width and frame_height.
    ASSERT_EQ(set_video_mode(m.option, m.width, m.height), 0);
    leave_room_for_the_bar();
    settle();
    // Counts up from 100, so the value differs from the one settle() has just drawn.
    players[0].last_health = static_cast<int16_t>(players[0].last_health + 1);
    draw_status_bar(0);
    const std::vector<Call> bars = tiles_of(STATUS_BAR_PICTURE);
    ASSERT_EQ(bars.size(), 1u) << m.width;
    EXPECT_EQ(std::vector<int32_t>({bars[0].cx1, bars[0].cy1, bars[0].cx2, bars[0].cy2}), m.health_clip) << m.width;
    // Placed in 320 x 200 units whatever the frame.
    EXPECT_EQ(bars[0].y, 166 << 16);
    EXPECT_EQ(bars[0].flags & 0x0A, 0x0A);
  }
}

TEST_F(StatusBar, CompactDisplayShowsItemAmountsModulo256) {
  game_settings.view_size = 4;
  players[0].selected_item = ITEM_MEDKIT;
  players[0].medkit_charge = 300;
  draw_status_bar(0);
  std::vector<Call> digits = tiles_of(2962 + '4');
  ASSERT_EQ(digits.size(), 2u);  // 300 mod 256 = 44
  EXPECT_EQ(digits[0].x, 96 << 16);
  EXPECT_EQ(digits[1].x, 100 << 16);
  EXPECT_EQ(tiles_of(2460).size(), 1u);  // the medkit's icon
  EXPECT_EQ(tiles_of(3076).size(), 1u);  // its percent sign
}

TEST_F(StatusBar, CompactHealthOfAFrozenPlayerNearDeathShowsOne) {
  load_sample_map("TROOM.MAP");
  game_settings.view_size = 4;
  // The map has to be loaded first: until then the player's sprite is -1 and there is no record
  // whose remap could be set.
  sprites[players[0].sprite].remap = 1;
  players[0].last_health = 0;
  draw_status_bar(0);
  EXPECT_EQ(tiles_of(2424 + '1').size(), 1u);
  EXPECT_TRUE(tiles_of(2424 + '0').empty());
}

TEST_F(StatusBar, LongEntryLimitsSitAtTheRight) {
  draw_weapon_entry_long(1, 96, 182, 7, 5, 12);
  draw_weapon_entry_long(1, 96, 182, 7, 50, 12);
  const std::vector<Call> five = tiles_of(2962 + '5');
  // Both entries are in one record, so the two fives are the limit 5, at +25, and the first digit
  // of 50, at +17 with its 0 at +21.
  ASSERT_EQ(five.size(), 2u);
  EXPECT_EQ(five[0].x, (96 + 25) << 16);
  EXPECT_EQ(five[1].x, (96 + 17) << 16);
  EXPECT_EQ(tiles_of(2962 + '0')[0].x, (96 + 21) << 16);
  EXPECT_EQ(tiles_of(2962 + '7')[0].x, (96 + 8) << 16);
  EXPECT_EQ(tiles_of(3012)[0].x, (96 - 7) << 16);  // the label: weapon 1 is key 2
  EXPECT_EQ(tiles_of(3012)[0].shade, 2);
}

TEST_F(StatusBar, ShortEntriesCapAtNinetyNine) {
  draw_weapon_entry_short(4, 135, 182, 250, 7, 12);
  // The amount 250 is shown as 99, hence two nines four units apart; the limit 7 stands at +13.
  const std::vector<Call> nines = tiles_of(2962 + '9');
  ASSERT_EQ(nines.size(), 2u);
  EXPECT_EQ(nines[0].x, 135 << 16);
  EXPECT_EQ(nines[1].x, 139 << 16);
  EXPECT_EQ(tiles_of(2962 + '7')[0].x, (135 + 13) << 16);
}

TEST_F(StatusBar, AWeaponChangeRedrawsTheListAndTheAmmunition) {
  settle();
  players[0].weapon = 2;
  draw_status_bar(0);
  EXPECT_EQ(tiles_of(3020).size(), 9u);
  bool ammo_cleared = false;
  // Other fields clear themselves with the same picture, so the ammunition field is known by the
  // top left corner of its clip.
  for (const Call& c : tiles_of(STATUS_BAR_PICTURE)) ammo_cleared |= c.cx1 == 196 && c.cy1 == 183;
  EXPECT_TRUE(ammo_cleared);
  EXPECT_TRUE(tiles_of(2471).empty());  // the keys did not change
}

TEST_F(StatusBar, KeysShowInTheirColours) {
  settle();
  players[0].key_cards = KEY_CARD_BLUE | KEY_CARD_YELLOW;
  draw_status_bar(0);
  const std::vector<Call> keys = tiles_of(2471);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].remap, 23);
  EXPECT_EQ(keys[0].x, 275 << 16);
  EXPECT_EQ(keys[1].remap, 0);
  EXPECT_EQ(keys[1].y, 189 << 16);
}

TEST_F(StatusBar, AMatchShowsTheFragBarAndTheScore) {
  start_player_chain(5);
  std::snprintf(game_settings.player_names[4], PLAYER_NAME_SIZE, "eve");
  players[4].player_kills = 3;
  players[4].self_kills = 1;
  settle();
  EXPECT_TRUE(calls().empty());
  // This one change takes the score from 3 - 1 = 2 to 4 - 1 = 3 and brings the frag bar's rows and
  // the name back into the record.
  players[4].player_kills = 4;
  draw_status_bar(0);
  const std::vector<Call> bar_rows = tiles_of(2465);
  ASSERT_EQ(bar_rows.size(), 2u);  // player 4 needs a second row
  EXPECT_EQ(bar_rows[1].y, 8 << 16);
  EXPECT_EQ(bar_rows[1].zoom, 65600);
  const std::vector<Call> e = tiles_of(3039 + 'E');
  ASSERT_EQ(e.size(), 2u);  // "EVE"
  EXPECT_EQ(e[0].x, 21 << 16);
  EXPECT_EQ(e[0].y, 10 << 16);
  EXPECT_EQ(tiles_of(3039 + '3').at(0).x, 67 << 16);  // 4 - 1
}

TEST_F(StatusBar, TheInventoryStripMarksTheSelectedItem) {
  players[0].inventory_display_time = 10;
  players[0].medkit_charge = 10;
  players[0].jetpack_charge = 10;
  players[0].selected_item = ITEM_JETPACK;
  draw_inventory_strip(players[0]);
  const std::vector<Call> medkit = tiles_of(2460), jetpack = tiles_of(2467), marker = tiles_of(20);
  ASSERT_EQ(medkit.size(), 1u);
  ASSERT_EQ(jetpack.size(), 1u);
  ASSERT_EQ(marker.size(), 1u);
  // The two items held take 22 units each, centred on 160, so the row starts at 138. The marker
  // sits two units inside the right end of the jetpack's slot, at 182 - 2 = 180.
  EXPECT_EQ(medkit[0].x, (160 - 22) << 16);
  EXPECT_EQ(jetpack[0].x, 160 << 16);
  EXPECT_EQ(medkit[0].y, 154 << 16);
  EXPECT_EQ(marker[0].x, (160 + 22 - 2) << 16);
  EXPECT_EQ(marker[0].angle, 1024);
}

}  // namespace
