// The overhead map's lines and arrows, and the cloud ceilings.
#include "view/automap.h"

#include "view_fixture.h"

namespace {

using namespace tolmar;
using namespace viewtest;

class Automap : public ViewTest {
 protected:
  static void see(int16_t sector) { automap_sectors_seen[sector >> 3] |= static_cast<uint8_t>(1 << (sector & 7)); }
  static int32_t lines_of(int32_t colour) {
    int32_t n = 0;
    for (const Call& c : calls()) n += c.kind == Call::line && c.colour == colour;
    return n;
  }
  static int32_t one_sided_walls(int16_t s) {
    int32_t n = 0;
    for (int32_t w = sectors[s].first_wall; w < sectors[s].first_wall + sectors[s].wall_count; ++w)
      n += walls[w].other_wall < 0;
    return n;
  }
};

TEST_F(Automap, ABoundaryIsDrawnOnlyWhileTheFarSideIsUnexplored) {
  load_sample_map("TPORTAL.MAP");
  see(0);
  draw_automap(players[0].x, players[0].y, 2048, players[0].yaw);
  EXPECT_EQ(lines_of(MAP_WALL_COLOUR), one_sided_walls(0) + 1);
  see(1);
  calls().clear();
  draw_automap(players[0].x, players[0].y, 2048, players[0].yaw);
  // Room 0's portal is gone; room 1's own walls and its portal on to room 2 appear.
  EXPECT_EQ(lines_of(MAP_WALL_COLOUR), one_sided_walls(0) + one_sided_walls(1) + 1);
}

TEST_F(Automap, LinesTurnWithTheMapSoTheHeadingPointsUp) {
  load_sample_map("TROOM.MAP");
  see(0);
  // A wall due east of the centre is drawn above the middle when facing east.
  draw_automap(2048, 2048, 4096, 0);
  bool above = false, below = false;
  for (const Call& c : calls()) {
    if (c.kind != Call::line || c.y != c.y2) continue;  // the east and west walls run across the screen
    above |= c.y < 100 * 4096;
    below |= c.y > 100 * 4096;
  }
  EXPECT_TRUE(above);
  EXPECT_TRUE(below);
}

TEST_F(Automap, SpritesShowAsOutlinesByWhetherTheyBlock) {
  load_sample_map("TSPRITES.MAP");
  see(0);
  draw_automap(players[0].x, players[0].y, 2048, 0);
  // Only floor sprites and the tripwire's beam outline, and the floor
  // sprites here neither block nor take hits.
  EXPECT_EQ(lines_of(MAP_BLOCKING_SPRITE_COLOUR) + lines_of(MAP_SPRITE_COLOUR), 0);
  int16_t decal = -1;
  for (int16_t i = 0; i < MAX_SPRITES; ++i)
    if (sprites[i].statnum < MAX_STATUS && (sprites[i].cstat & SPRITE_ALIGN_MASK) == SPRITE_ALIGN_FLOOR) decal = i;
  ASSERT_GE(decal, 0);
  sprites[decal].cstat |= SPRITE_BLOCKS_MOVEMENT;
  calls().clear();
  draw_automap(players[0].x, players[0].y, 2048, 0);
  EXPECT_EQ(lines_of(MAP_BLOCKING_SPRITE_COLOUR), 4);
}

TEST_F(Automap, ArrowsKeepTheirSizeInBoundsAndOthersShowOnlyInCooperation) {
  load_sample_map("TROOM.MAP");
  players[0].floor_z = sprites[players[0].sprite].z;
  draw_automap(players[0].x, players[0].y, 1, 0);
  std::vector<Call> arrows = tiles_of(MAP_ARROW_PICTURE);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0].zoom, 22000);
  EXPECT_EQ(arrows[0].x, 160 << 16);
  players[0].floor_z = sprites[players[0].sprite].z + 100000000;
  calls().clear();
  draw_automap(players[0].x, players[0].y, 4096, 0);
  EXPECT_EQ(tiles_of(MAP_ARROW_PICTURE).at(0).zoom, 131072);

  start_player_chain(2);
  players[1] = players[0];
  const int16_t other = allocate_sprite(0, 10);
  sprites[other] = sprites[players[0].sprite];
  sprites[other].x += 512;
  players[1].sprite = other;
  calls().clear();
  draw_automap(players[0].x, players[0].y, 4096, 0);
  EXPECT_EQ(tiles_of(MAP_ARROW_PICTURE).size(), 1u);
  game_settings.game_mode = GAME_MODE_COOPERATIVE;
  calls().clear();
  draw_automap(players[0].x, players[0].y, 4096, 0);
  EXPECT_EQ(tiles_of(MAP_ARROW_PICTURE).size(), 2u);
  // The free map hides the viewed player's own arrow.
  game_settings.map_scroll = 1;
  calls().clear();
  draw_automap(players[0].x, players[0].y, 4096, 0);
  EXPECT_EQ(tiles_of(MAP_ARROW_PICTURE).size(), 1u);
}

TEST_F(Automap, CloudsPanAtMostOncePerSixCountsAndAfterAClockReset) {
  load_sample_map("TROOM.MAP");
  cloud_count = 1;
  cloud_sectors[0] = 0;
  cloud_pan_x[0] = cloud_pan_y[0] = 0;
  players[0].yaw = 0;  // east: x pans by cos >> 9 = 32
  cloud_clock = 0;
  game_clock.store(100);
  scroll_cloud_ceilings();
  EXPECT_EQ(cloud_pan_x[0], 32);
  EXPECT_EQ(cloud_clock, 106);
  game_clock.store(106);
  scroll_cloud_ceilings();
  EXPECT_EQ(cloud_pan_x[0], 32);
  game_clock.store(107);
  scroll_cloud_ceilings();
  EXPECT_EQ(cloud_pan_x[0], 64);
  EXPECT_EQ(sectors[0].ceiling_pan_x, 1);
  game_clock.store(20);  // the clock went back: pan at once
  scroll_cloud_ceilings();
  EXPECT_EQ(cloud_pan_x[0], 96);
}

}  // namespace
