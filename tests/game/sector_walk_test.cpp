// The doors, the lift and the switches of the sector test map, worked by the
// Open button through the real game tick: the player is put where a walk
// would bring him, and each tick takes his input from the ring.
#include <vector>

#include "map_walk_fixture.h"
#include "player/sector_anims.h"

namespace {

using namespace tolmar;
using walk::OPEN;
using walk::RESTING_EYE;

constexpr int32_t HALL_CEILING = -16384;
constexpr int32_t PLATFORM = -8192;

// The sectors of the map in the order the generator makes them.
enum MapSector : int16_t { HALL, EAST_DOOR, SOUTH_DOOR, SOUTH_ROOM, ROOM, LIFT, PLATFORM_SECTOR };

class SectorWalk : public walk::MapWalk {
 protected:
  void SetUp() override {
    MapWalk::SetUp();
    enter("TSDOORS.MAP");
  }
  // The door, the switch and the lift worked in one walk, as the state log
  // sees it after every tick.
  std::vector<uint64_t> walk_hashes() {
    std::vector<uint64_t> hashes;
    auto run = [&](uint32_t buttons, int32_t ticks) {
      for (int32_t n = 0; n < ticks; ++n) {
        tick(n == 0 ? buttons : 0);
        hashes.push_back(simulation_state_hash());
      }
    };
    stand(7680, 2048, 0);
    run(OPEN, 30);
    stand(2560, 3584, 512);
    run(OPEN, 30);
    stand(13800, 1024, 0);
    run(OPEN, 80);
    return hashes;
  }
  static int16_t lift_switch() {
    for (int16_t i = sector_list_head[LIFT]; i >= 0; i = sector_list_next[i]) {
      if (sprites[i].statnum == 0 && sprites[i].lotag == 5) return i;
    }
    return -1;
  }
};

TEST_F(SectorWalk, TheMapIsLaidOutAsTheWalkExpects) {
  EXPECT_EQ(sectors[EAST_DOOR].lotag, 20);
  EXPECT_EQ(sectors[SOUTH_DOOR].lotag, 20);
  EXPECT_EQ(sectors[LIFT].lotag, 16);
  EXPECT_EQ(sectors[PLATFORM_SECTOR].floor_height, PLATFORM);
  EXPECT_EQ(players[0].current_sector, HALL);
}

TEST_F(SectorWalk, OpenAtTheDoorMovesItsCeilingAStepATickAndASecondOpenClosesIt) {
  stand(7680, 2048, 0);
  tick(OPEN);
  EXPECT_EQ(sectors[EAST_DOOR].ceiling_height, -256) << "used and moved in the same tick";
  for (int32_t n = 2; n <= 10; ++n) {
    tick(OPEN);
    EXPECT_EQ(sectors[EAST_DOOR].ceiling_height, -256 * n) << "held Open does not turn it around";
  }
  for (int32_t n = 0; n < 60; ++n) tick(0);
  EXPECT_EQ(sectors[EAST_DOOR].ceiling_height, HALL_CEILING) << "open up to the hall's ceiling";
  EXPECT_EQ(sector_anim_count, 0);
  tick(OPEN);
  EXPECT_EQ(sectors[EAST_DOOR].ceiling_height, HALL_CEILING + 256);
  for (int32_t n = 0; n < 70; ++n) tick(0);
  EXPECT_EQ(sectors[EAST_DOOR].ceiling_height, 0) << "shut on its floor";
}

TEST_F(SectorWalk, TheViewThroughTheEastDoorOpensAndShutsWithIt) {
  stand(7680, 2048, 0);
  // The player's own tick settles his view first.
  for (int32_t n = 0; n < 30; ++n) tick(0);
  std::vector<uint8_t> shut = view();
  tick(OPEN);
  for (int32_t n = 0; n < 70; ++n) tick(0);
  std::vector<uint8_t> open = view();
  // Most of the middle showed the door's face and now shows the room behind.
  EXPECT_GT(changed_in_middle(shut, open), 120 * 100 / 2);
  tick(OPEN);
  for (int32_t n = 0; n < 70; ++n) tick(0);
  EXPECT_EQ(changed_in_middle(shut, view()), 0) << "shut again, the same picture";
}

TEST_F(SectorWalk, TheHallSwitchOpensTheSouthDoorThroughItsActivator) {
  stand(2560, 3584, 512);
  tick(OPEN);
  EXPECT_LT(sectors[SOUTH_DOOR].ceiling_height, 0);
  EXPECT_EQ(sectors[EAST_DOOR].ceiling_height, 0);
  bool turned = false;
  for (int16_t w = sectors[HALL].first_wall; w < sectors[HALL].first_wall + sectors[HALL].wall_count; ++w) {
    turned |= walls[w].lotag == 9 && walls[w].picnum == 133;
  }
  EXPECT_TRUE(turned) << "the switch shows it is on";
}

TEST_F(SectorWalk, TheLiftSwitchRaisesTheLiftWithThePlayerOnIt) {
  stand(13800, 1024, 0);
  ASSERT_EQ(players[0].current_sector, LIFT);
  ASSERT_GE(lift_switch(), 0);
  tick(OPEN);
  EXPECT_EQ(sectors[LIFT].floor_height, -128);
  EXPECT_EQ(players[0].z, -128 - RESTING_EYE) << "carried";
  for (int32_t n = 0; n < 70; ++n) tick(0);
  EXPECT_EQ(sectors[LIFT].floor_height, PLATFORM);
  EXPECT_EQ(players[0].z, PLATFORM - RESTING_EYE);
  EXPECT_EQ(sprites[players[0].sprite].z, PLATFORM - (RESTING_EYE - PLAYER_EYE_HEIGHT));
  EXPECT_EQ(sprites[lift_switch()].picnum, 133) << "the lift's switch shows it is on";
  tick(OPEN);
  EXPECT_EQ(sectors[LIFT].floor_height, PLATFORM + 128) << "pressed again it takes him back down";
  for (int32_t n = 0; n < 70; ++n) tick(0);
  EXPECT_EQ(players[0].z, -RESTING_EYE);
  EXPECT_EQ(sprites[lift_switch()].picnum, 132);
}

TEST_F(SectorWalk, TheSameWalkLogsTheSameStateEveryTick) {
  std::vector<uint64_t> first = walk_hashes();
  TearDown();
  SetUp();
  std::vector<uint64_t> second = walk_hashes();
  EXPECT_EQ(first, second);
  EXPECT_EQ(sectors[LIFT].floor_height, PLATFORM) << "the walk reached its end";
}

TEST_F(SectorWalk, WithTheAnimationListFullANewDoorIsRefused) {
  for (int32_t i = 0; i < MAX_SECTOR_ANIMS - 1; ++i) {
    // Far points of the wall table creep toward a distant goal.
    sector_anim_targets[i] = wall_x_of(static_cast<int16_t>(MAX_WALLS - 1 - i));
    sector_anim_sectors[i] = -1;
    sector_anim_goals[i] = 1 << 30;
    sector_anim_speeds[i] = 1;
  }
  sector_anim_count = MAX_SECTOR_ANIMS - 1;
  stand(7680, 2048, 0);
  tick(OPEN);
  for (int32_t n = 0; n < 10; ++n) tick(0);
  EXPECT_EQ(sectors[EAST_DOOR].ceiling_height, 0);
  EXPECT_EQ(sector_anim_count, MAX_SECTOR_ANIMS - 1);
}

}  // namespace
