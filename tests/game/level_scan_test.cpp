// The level object scan over small worlds: the sky of the last sky sector,
// cloud ceilings, secrets and the exit point, doors left open, marker
// sprites, the switches' lights, mirrors and the animated walls, with every
// table filled to its limit and no further.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "actors/spawn.h"
#include "actors/shade_cyclers.h"
#include "engine/render_settings.h"
#include "engine/render_targets.h"
#include "game/level_scan.h"
#include "level_fixture.h"
#include "player/sector_anims.h"

using namespace tolmar;

namespace {

class LevelScan : public LevelFixture {};

// The marks are one bit per tile, eight tiles to a byte, lowest bit first. Tile 89 is bit 1 of
// byte 11 and tile 93 is bit 5 of the same byte.
bool marked(int32_t tile) { return (tiles_drawn_bits[tile >> 3] >> (tile & 7)) & 1; }

// The sector gets the next free index, so in a cleared world the first call makes sector 0.
// Callers step x by 2048 while a room is 1024 wide, so no two of these rooms touch.
void sky_sector(int32_t x, int16_t tile) {
  int16_t s = LevelFixture::room(x, 0);
  sectors[s].ceiling_flags = 1;
  sectors[s].ceiling_tile = tile;
}

TEST_F(LevelScan, TheLastSkySectorDecidesTheSky) {
  struct Case {
    std::vector<int16_t> skies;
    int32_t scale;
    std::vector<int16_t> offsets;
  };
  // The offsets follow the last tile alone, but the scale can depend on the one before it: 80
  // keeps the 65536 that 78 set, yet after 89 it ends at 32768, not at 89's 17408. The pairs {89,
  // 80} and {80, 89} hold the same tiles in both orders to show that order decides.
  const Case cases[] = {
      {{78}, 65536, {0, 0, 0, 0, 0, 0, 0, 0}},
      {{78, 80}, 65536, {0, 2, 3, 0, 2, 0, 1, 0}},
      {{89, 80}, 32768, {0, 2, 3, 0, 2, 0, 1, 0}},
      {{84}, 32768, {0, 0, 4, 0, 0, 1, 2, 3}},
      {{80, 89}, 17408, {1, 2, 1, 3, 4, 0, 2, 3}},
      {{5016}, 32768, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Each case needs an empty world, or the skies of the case before would still be scanned and
    // sector 0 would not be this case's first sky.
    SetUp();
    // The fixture's set-up leaves the sky scale alone. Since a 65536 can carry over from one sky
    // to the next, it has to be zeroed here to keep the cases independent.
    sky_y_scale = 0;
    // Entry 9 lies beyond the eight offsets a sky fills in these cases, so only a clearing of the
    // longer table can remove this 7.
    sky_tile_offsets[9] = 7;
    for (size_t i = 0; i < c.skies.size(); ++i) sky_sector(2048 * static_cast<int32_t>(i), c.skies[i]);
    scan_level_objects(FLOW_IN_GAME);
    EXPECT_EQ(sky_y_scale, c.scale) << c.skies.back();
    EXPECT_EQ(sky_tiles_log2, 3);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sky_tile_offsets[i], c.offsets[i]) << c.skies.back() << " at " << i;
    EXPECT_EQ(sky_tile_offsets[9], 0) << "the offsets are cleared first";
    EXPECT_EQ(players[0].sky_sector, 0) << "the first sky sector";
    // The deep sky brings its five tiles when they are not in memory.
    bool deep = std::find(c.skies.begin(), c.skies.end(), 89) != c.skies.end();
    EXPECT_EQ(marked(89) && marked(93), deep) << c.skies.back();
    // The deep sky is tiles 89 to 93, which makes 94 the first tile that must stay unmarked.
    EXPECT_FALSE(marked(94));
  }
}

TEST_F(LevelScan, CloudCeilingsStopAt127) {
  // Three more cloud ceilings than the table takes. The rooms are sectors 0 to 129, so the kept
  // entries are the first 127 in sector order and the last three are passed over.
  for (int32_t i = 0; i < 130; ++i) sky_sector(2048 * i, 79);
  scan_level_objects(FLOW_IN_GAME);
  EXPECT_EQ(cloud_count, 127);
  EXPECT_EQ(cloud_sectors[0], 0);
  EXPECT_EQ(cloud_sectors[126], 126);
}

TEST_F(LevelScan, SecretsTheExitAndDoorsLeftOpen) {
  // A room starts with its floor at 0 and its ceiling at -16384. Heights grow downwards, so each
  // door here counts as open unless its ceiling is brought down to the floor.
  int16_t secret1 = room(0, 0), secret2 = room(2048, 0), exit = room(4096, 0);
  int16_t open_door = room(6144, 0), shut_door = room(8192, 0), split_door = room(10240, 0);
  sectors[secret1].lotag = sectors[secret2].lotag = 32767;
  sectors[exit].lotag = -1;
  sectors[open_door].lotag = 20;
  sectors[shut_door].lotag = 20;
  // Ceiling and floor now meet at 0, which is what tells this door from open_door with the same
  // tag 20.
  sectors[shut_door].ceiling_height = 0;
  sectors[split_door].lotag = 22;
  // Tile 79 on a sky ceiling would enter the cloud table in a plain sector. The door tag has to
  // win, which the cloud count of 0 shows below.
  sectors[split_door].ceiling_flags = 1;
  sectors[split_door].ceiling_tile = 79;
  scan_level_objects(FLOW_IN_GAME);
  EXPECT_EQ(players[0].secrets_total, 2);
  // The exit point is the room's first corner, (4096, 0), and not its middle, which would be
  // (4608, 512).
  EXPECT_EQ(players[0].exit_point_x, 4096);
  EXPECT_EQ(players[0].exit_point_y, 0);
  // An open door has the top bit added to its tag: 20 is 0x14 and becomes 0x8014, and 22 becomes
  // 0x8016. The cast keeps that bit from making the value negative in the comparison.
  EXPECT_EQ(static_cast<uint16_t>(sectors[open_door].lotag), 0x8014);
  EXPECT_EQ(sectors[shut_door].lotag, 20);
  EXPECT_EQ(static_cast<uint16_t>(sectors[split_door].lotag), 0x8016);
  EXPECT_EQ(cloud_count, 0) << "a door sector is nothing else";
  // 256 is the value a sector gets when no speed marker stands in it, and doors and tagged sectors
  // get it too.
  for (int16_t s = 0; s < sector_count; ++s) EXPECT_EQ(sectors[s].extra, 256);
}

TEST_F(LevelScan, MarkersBecomeTablesAndGo) {
  int16_t lit = room(0, 0), fast = room(2048, 0);
  // The cycler's range runs between two sources: this floor shade gives the upper end, the
  // marker's own shade the lower one.
  sectors[lit].floor_shade = 24;
  int16_t cycler = map_sprite(lit, 512, 512, 7, 300, 9);
  // The table holds shades as bytes, so -4 is read back as 256 - 4 = 252.
  sprites[cycler].shade = -4;
  sprites[cycler].ang = 1536;
  int16_t off = map_sprite(lit, 600, 600, 7, 0, 10);
  // The marker's low tag of 96 replaces the default 256 in the extra of its sector, and of that
  // sector only.
  int16_t speed = map_sprite(fast, 2560, 512, 10, 96);
  // The exit switch of the map marks the exit point and stays.
  int16_t end = map_sprite(fast, 2600, 700, 132, -1);
  sprites[end].cstat = 0x10;
  scan_level_objects(FLOW_IN_GAME);
  ASSERT_EQ(shade_cycler_count, 2);
  // The markers' list is walked from its head, the last one made.
  const ShadeCycler& c = shade_cyclers[1];
  EXPECT_EQ(c.sector, lit);
  EXPECT_EQ(c.phase, 300);
  EXPECT_EQ(c.lowest_shade, 252) << "the marker's shade, as a byte";
  EXPECT_EQ(c.highest_shade, 24);
  EXPECT_EQ(c.activator_tag, 9);
  EXPECT_EQ(c.enabled, 1);
  EXPECT_EQ(shade_cyclers[0].activator_tag, 10);
  EXPECT_EQ(shade_cyclers[0].enabled, 0);
  EXPECT_EQ(sectors[fast].extra, 96);
  EXPECT_EQ(sectors[lit].extra, 256);
  // MAX_STATUS is the list number of a free sprite slot, so this checks that the markers were
  // deleted and not merely hidden.
  for (int16_t gone : {cycler, off, speed}) EXPECT_EQ(sprites[gone].statnum, MAX_STATUS) << gone;
  EXPECT_EQ(players[0].exit_point_x, 2600);
  EXPECT_EQ(players[0].exit_point_y, 700);
  EXPECT_LT(sprites[end].statnum, MAX_STATUS);
}

TEST_F(LevelScan, TablesFullToTheirLimitsStillLoad) {
  int16_t hall = room(0, 0, 8192);
  // Rows of 400 markers, 16 units apart, keep x at or below 100 + 16 * 399 = 6484, inside the 8192
  // wide hall however many the table takes.
  for (int32_t i = 0; i < MAX_SHADE_CYCLERS; ++i) map_sprite(hall, 100 + 16 * (i % 400), 100 + 16 * (i / 400), 7);
  // Sixty-four different tags, one sprite each. Nothing is counted for them here; the test is that
  // the scan comes through with all of them present.
  for (int16_t tag = 1; tag <= 64; ++tag) map_sprite(hall, 4096, 100 + 32 * tag, 133, tag);
  map_sprite(hall, 4200, 100, 133, 64);  // the same tag again counts once
  scan_level_objects(FLOW_IN_GAME);
  EXPECT_EQ(shade_cycler_count, MAX_SHADE_CYCLERS);
}

TEST_F(LevelScan, ASwitchedLightStartsOff) {
  testworld::build_two_rooms();
  // The light's high tag, 33, is matched with the low tag of the switch in the other room. The
  // second light has 34, which no switch carries, and so serves as the control.
  int16_t light = map_sprite(1, 1536, 512, 1, 12, 33);
  int16_t other = map_sprite(1, 1600, 512, 1, 12, 34);
  map_sprite(0, 512, 512, 135, 33);
  scan_level_objects(FLOW_IN_GAME);
  // A 1 in the first script temp marks the light as switched off; the unmatched light keeps 0.
  EXPECT_EQ(actor_states[light].script_temps[0], 1);
  EXPECT_EQ(actor_states[other].script_temps[0], 0);
}

// Sector 0 (the hall) with a mirror wall on each of two rooms' shared edge.
TEST_F(LevelScan, MirrorsTakeTheRoomBehindOnce) {
  testworld::clear_world();
  // The shared edge at x = 1024 is split at y = 512, which gives the hall two walls, 1 and 2, that
  // both lead into sector 1.
  testworld::add_sector({{{0, 0}, {1024, 0}, {1024, 512}, {1024, 1024}, {0, 1024}}}, -16384, 0);
  testworld::add_sector({{{1024, 0}, {2048, 0}, {2048, 1024}, {1024, 1024}, {1024, 512}}}, -16384, 0);
  testworld::join_portals();
  for (int16_t w : {1, 2}) {
    walls[w].mask_tile = 560;
    walls[w].cstat = 0x21;
    // Picture 263 makes an animated wall of any wall that is not taken as a mirror, so wall 2
    // leaves a trace when it is refused.
    walls[w].picnum = 263;
  }
  scan_level_objects(FLOW_IN_GAME);
  ASSERT_EQ(mirrors_in_level, 1);
  EXPECT_EQ(mirror_wall_of[0], 1);
  EXPECT_EQ(mirror_sector_of[0], 1);
  // The room behind a mirror is painted over with the mirror tile on ceiling, floor and all its
  // walls. One room can serve only one mirror, so the count stays at 1 with two mirror walls
  // facing it.
  EXPECT_EQ(sectors[1].ceiling_tile, 560);
  EXPECT_EQ(sectors[1].floor_tile, 560);
  // The second wall facing the mirror room is an ordinary wall: a screen.
  ASSERT_EQ(animated_wall_count, 1);
  EXPECT_EQ(animated_walls[0].wall, 2);
  EXPECT_EQ(animated_walls[0].tag, 263);
  for (int16_t w = sectors[1].first_wall; w < sectors[1].first_wall + sectors[1].wall_count; ++w) {
    EXPECT_EQ(walls[w].picnum, 560);
    EXPECT_EQ(walls[w].mask_tile, 560);
  }
}

TEST_F(LevelScan, AnimatedWallsByPictureAndMask) {
  struct Case {
    int16_t picnum, mask, shade;
    uint16_t cstat;
    bool adult_lock;
    int32_t tag;         // INT32_MIN: no entry
    int16_t shown;       // the picture afterwards
    int16_t extra;       // the wall's extra afterwards
    uint16_t cstat_out;
  };
  // The mark for "no entry" has to lie outside the real tags, and both -1 (picture 269) and 0
  // (picture 297) are real ones.
  constexpr int32_t NONE = INT32_MIN;
  // With the adult lock, 1280 is shown as 1293 and 1289 as 268, while extra keeps the original
  // picture. For the masked walls, 407 adds 0x41 to the flags (0x10 becomes 0x51) and 665 adds
  // 0x145 (0x155), but 664 at shade 40 leaves them as they were.
  const Case cases[] = {
      {263, 0, 0, 0, false, 263, 263, -1, 0},
      {275, 0, 0, 0, false, 275, 275, -1, 0},
      {269, 0, 0, 0, false, -1, 269, -1, 0},
      {297, 0, 0, 0, false, 0, 297, -1, 0},
      {4129, 0, 0, 0, false, 4129, 4129, -1, 0},
      {1280, 0, 0, 0, true, 1293, 1293, 1280, 0},
      {1289, 0, 0, 0, true, 268, 268, 1289, 0},
      {1298, 0, 0, 0, false, 1298, 1298, 1298, 0},
      {0, 230, 0, 0, false, 0, 0, 7, 0},
      {0, 407, 0, 0x10, false, 0, 0, -1, 0x51},
      {0, 664, 40, 0x10, false, 0, 0, 7, 0},
      {0, 665, 0, 0x10, false, 0, 0, 7, 0x155},
      {5001, 0, 0, 0, false, NONE, 5001, -1, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    // This must follow SetUp, which resets all the game settings.
    game_settings.adult_lock = c.adult_lock;
    testworld::build_two_rooms();
    Wall& w = walls[0];
    w.picnum = c.picnum;
    w.mask_tile = c.mask;
    w.shade = static_cast<int8_t>(c.shade);
    w.cstat = c.cstat;
    // A 7 that survives shows the scan did not write extra, since its own values are -1 or a
    // picture number.
    w.extra = 7;
    // Picture 5001 makes no entry, as the last case shows, so a count of 1 can only come from wall
    // 0.
    for (int16_t other = 1; other < wall_count_total; ++other) walls[other].picnum = 5001;
    scan_level_objects(FLOW_IN_GAME);
    if (c.tag == NONE) {
      EXPECT_EQ(animated_wall_count, 0) << c.picnum;
    } else {
      ASSERT_EQ(animated_wall_count, 1) << c.picnum << " " << c.mask;
      EXPECT_EQ(animated_walls[0].wall, 0);
      EXPECT_EQ(animated_walls[0].tag, c.tag) << c.picnum << " " << c.mask;
    }
    EXPECT_EQ(w.picnum, c.shown) << c.picnum;
    EXPECT_EQ(w.extra, c.extra) << c.picnum << " " << c.mask;
    EXPECT_EQ(w.cstat, c.cstat_out) << c.picnum << " " << c.mask;
  }
}

TEST_F(LevelScan, AForceFieldGivesItsTagToTheOtherSideAndItsFramesAreMarked) {
  testworld::build_two_rooms();
  int16_t field = -1;
  // Takes the first wall that has another side, because a lone wall would have no partner to
  // receive the tag.
  for (int16_t w = 0; w < wall_count_total; ++w) {
    if (walls[w].other_wall >= 0 && field < 0) field = w;
  }
  ASSERT_GE(field, 0);
  walls[field].mask_tile = 663;
  walls[field].lotag = 44;
  scan_level_objects(FLOW_IN_GAME);
  EXPECT_EQ(walls[walls[field].other_wall].lotag, 44);
  EXPECT_TRUE(marked(663) && marked(664) && marked(665));
}

TEST_F(LevelScan, AnimatedWallsFitFiveHundredAndTwelve) {
  testworld::clear_world();
  testworld::Loop loop;
  // 509 points here and three after the loop make 512 corners, hence 512 walls, all with an
  // animated picture. The top edge is one straight line cut into pieces 16 units long.
  for (int32_t i = 0; i < 509; ++i) loop.push_back({16 * i, 0});
  loop.push_back({16 * 509, 0});
  loop.push_back({16 * 509, 1024});
  loop.push_back({0, 1024});
  testworld::add_sector({loop}, -16384, 0);
  for (int16_t w = 0; w < wall_count_total; ++w) walls[w].picnum = 263;
  ASSERT_EQ(wall_count_total, 512);
  scan_level_objects(FLOW_IN_GAME);
  EXPECT_EQ(animated_wall_count, MAX_ANIMATED_WALLS);
}

// A train car (effector kind 14) is set up after every other map sprite, so
// its walls take offset entries after the others' even when its slot comes
// first.
TEST_F(LevelScan, TrainCarsAreSetUpLast) {
  testworld::build_two_rooms();
  int16_t car = map_sprite(0, 512, 512, 1, 14);
  int16_t door = map_sprite(1, 1536, 512, 1, 15);
  scan_level_objects(FLOW_IN_GAME);
  // The second script temp is where an effector's run of offset entries begins. If both rooms had
  // four walls, the door would start at 0, the car at 4, and spawn_serial would end at 8.
  EXPECT_EQ(actor_states[door].script_temps[1], 0);
  EXPECT_EQ(actor_states[car].script_temps[1], sectors[1].wall_count);
  EXPECT_EQ(spawn_serial, sectors[0].wall_count + sectors[1].wall_count);
}

}  // namespace
