// The transports of their test map through the real game tick: a floor
// teleporter that places the player on its partner and holds him there, a
// dive through a water surface and the way back up, and a room open to
// space.
#include "map_walk_fixture.h"

namespace {

using namespace tolmar;

constexpr uint32_t JUMP = 1u << 0;
constexpr uint32_t CROUCH = 1u << 1;
constexpr int32_t ROOM_CEILING = -16384;

// The hall, then the rooms of the row in the generator's order.
enum MapSector : int16_t { HALL, PAD, FAR_PAD, SURFACE, POOL, UPPER, LOWER, SPACE };

int32_t room_centre(int16_t sector) { return 2048 + 3072 * (sector - 1); }

class TransportWalk : public walk::MapWalk {
 protected:
  void SetUp() override {
    MapWalk::SetUp();
    enter("TSEPORT.MAP");
  }
  // Ticks with the buttons held until the player is in the sector; false after the bound.
  bool ticks_until_in(int16_t sector, uint32_t buttons, int32_t bound) {
    for (int32_t n = 0; n < bound; ++n) {
      tick(buttons);
      if (players[0].current_sector == sector) return true;
    }
    return false;
  }
};

TEST_F(TransportWalk, TheTeleporterPlacesThePlayerOnItsPartnerAndHoldsHimThere) {
  stand(room_centre(PAD) + 200, 2100, 0);
  tick(0);
  const PlayerState& p = players[0];
  EXPECT_EQ(p.current_sector, FAR_PAD);
  EXPECT_EQ(p.x, room_centre(FAR_PAD));
  EXPECT_EQ(p.y, 2048);
  EXPECT_EQ(p.yaw, 512) << "facing as the partner does";
  EXPECT_EQ(sprites[p.sprite].sector_index, FAR_PAD);
  for (int32_t n = 0; n < 60; ++n) tick(0);
  EXPECT_EQ(p.current_sector, FAR_PAD) << "held while he stands on the far pad";
  EXPECT_GT(p.transport_hold, 0);
}

TEST_F(TransportWalk, ADiveThroughTheSurfaceAndBackUp) {
  stand(room_centre(SURFACE) + 300, 2048, 0);
  ASSERT_TRUE(ticks_until_in(POOL, CROUCH, 120));
  const PlayerState& p = players[0];
  EXPECT_EQ(p.x, room_centre(POOL) + 300) << "the partner's offset";
  EXPECT_EQ(p.z, ROOM_CEILING + 1792);
  for (int32_t n = 0; n < 10; ++n) tick(0);
  ASSERT_TRUE(ticks_until_in(SURFACE, JUMP, 600));
  EXPECT_EQ(p.z, -1792) << "just above the surface's floor";
  EXPECT_EQ(p.jump_count, 0);
}

TEST_F(TransportWalk, StackedRoomsPassThePlayerDown) {
  stand(room_centre(UPPER) + 100, 2048, 0);
  tick(0);
  EXPECT_EQ(players[0].current_sector, LOWER);
  EXPECT_EQ(players[0].x, room_centre(LOWER) + 100);
  EXPECT_EQ(players[0].z, -16000 + 6144);
}

TEST_F(TransportWalk, APlayerInARoomOpenToSpaceDies) {
  stand(room_centre(SPACE), 2048, 0);
  tick(0);
  EXPECT_EQ(sprites[players[0].sprite].extra, 0);
  EXPECT_EQ(players[0].tint_amount, 48);
}

}  // namespace
