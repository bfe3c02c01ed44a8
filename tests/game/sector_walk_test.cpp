// The doors, the lift and the switches of the sector test map, worked by the
// Open button through the real game tick: the player is put where a walk
// would bring him, and each tick takes his input from the ring.
#include <vector>

#include "actors/actor_services.h"
#include "actors/effector_services.h"
#include "engine/engine_startup.h"
#include "engine/geometry.h"
#include "engine/tiles.h"
#include "engine/tables.h"
#include "engine/video.h"
#include "game/level_entry.h"
#include "game/state_log.h"
#include "player/sector.h"
#include "player/sector_anims.h"
#include "runtime/grp.h"
#include "view/frame_view.h"
#include "tick_fixture.h"

namespace {

using namespace tolmar;

constexpr uint32_t OPEN = 1u << 29;
constexpr int32_t HALL_CEILING = -16384;
constexpr int32_t PLATFORM = -8192;

// The sectors of the map in the order the generator makes them.
enum MapSector : int16_t { HALL, EAST_DOOR, SOUTH_DOOR, SOUTH_ROOM, ROOM, LIFT, PLATFORM_SECTOR };

class SectorWalk : public TickFixture {
 protected:
  void SetUp() override {
    TickFixture::SetUp();
    // The pictures' sizes decide what the use key's search meets.
    // The engine starts before the art (its start forgets the tiles) and
    // draws into a 320 x 200 frame of its own for the views of the walk.
    static bool loaded = group_add_archive(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP") >= 0 && start_engine() == 0 &&
                         load_art_files("tiles000.art") == 0 && set_video_mode(1, 320, 200) == 0;
    ASSERT_TRUE(loaded);
    load_tables_file();
    install_sector_routines();
    ASSERT_TRUE(enter_level_map("TSDOORS.MAP"));
  }
  void TearDown() override {
    set_actor_services(ActorServices{});
    set_effector_services(EffectorServices{});
    TickFixture::TearDown();
  }
  void tick(uint32_t buttons) {
    press(0, tics_run, buttons);
    supply(tics_run + 1);
    run_game_tic();
  }
  // Where a walk would have brought the player: his eye above the floor.
  void stand(int32_t x, int32_t y, int16_t yaw) {
    PlayerState& p = players[0];
    int16_t sector = p.current_sector;
    find_sector_of_point(x, y, &sector);
    ASSERT_GE(sector, 0);
    p.x = p.prev_x = x;
    p.y = p.prev_y = y;
    p.z = p.prev_z = sectors[sector].floor_height - PLAYER_EYE_HEIGHT;
    p.yaw = p.prev_yaw = yaw;
    p.current_sector = sector;
    set_sprite_position(p.sprite, x, y, sectors[sector].floor_height);
    sprites[p.sprite].ang = yaw;
    sprites[p.sprite].extra = 100;  // alive, whatever the script's maximum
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
  // The player's view as the frame draws it.
  static std::vector<uint8_t> view() {
    draw_view(0, 65536);
    return {frame_pixels, frame_pixels + static_cast<size_t>(frame_width) * frame_height};
  }
  // Pixels of the frame's middle that differ between two views.
  static int32_t changed_in_middle(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int32_t n = 0;
    for (int32_t y = 50; y < 150; ++y)
      for (int32_t x = 100; x < 220; ++x) n += a[y * 320 + x] != b[y * 320 + x];
    return n;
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
  EXPECT_EQ(players[0].z, -128 - PLAYER_EYE_HEIGHT) << "carried";
  for (int32_t n = 0; n < 70; ++n) tick(0);
  EXPECT_EQ(sectors[LIFT].floor_height, PLATFORM);
  EXPECT_EQ(players[0].z, PLATFORM - PLAYER_EYE_HEIGHT);
  EXPECT_EQ(sprites[players[0].sprite].z, PLATFORM);
  EXPECT_EQ(sprites[lift_switch()].picnum, 133) << "the lift's switch shows it is on";
  tick(OPEN);
  EXPECT_EQ(sectors[LIFT].floor_height, PLATFORM + 128) << "pressed again it takes him back down";
  for (int32_t n = 0; n < 70; ++n) tick(0);
  EXPECT_EQ(players[0].z, -PLAYER_EYE_HEIGHT);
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
