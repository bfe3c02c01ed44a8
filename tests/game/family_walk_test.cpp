// The patrol flyer and the face-latching crawler on their stages of the
// sample archive, through the real game tick: the flyer flies its route in
// the order of its locators' numbers, and one crawler takes the player's
// face while the other finds it taken.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "actors/actors.h"
#include "actors/family_movers.h"
#include "actors/pictures.h"
#include "actors/sprite_walk.h"
#include "map_walk_fixture.h"

namespace {

using namespace tolmar;

class FamilyWalk : public walk::MapWalk {
 protected:
  // Every sprite of the picture on the active list.
  static std::vector<int16_t> active(int16_t first, int16_t last) {
    std::vector<int16_t> found;
    for_each_on_status(1, [&](int16_t i) {
      if (sprites[i].picnum >= first && sprites[i].picnum <= last) found.push_back(i);
    });
    return found;
  }
};

TEST_F(FamilyWalk, FlyerFliesItsRouteInTheOrderOfItsLocators) {
  // (node's low tag, hitag) as the node changes.
  using V = std::vector<std::pair<int16_t, int16_t>>;
  V visits;
  enter("TFLYER.MAP");
  stand(1024, 15360, 1536);
  int16_t flyer = -1;
  int16_t node = -1, hitag = 0;
  for (int32_t t = 0; t < 1400; ++t) {
    tick(0);
    std::vector<int16_t> flyers = active(PATROL_FLYER_PICTURE, PATROL_FLYER_PICTURE);
    if (flyers.empty()) continue;  // still asleep
    flyer = flyers[0];
    const SpriteRecord& f = sprites[flyer];
    EXPECT_NE(actor_states[flyer].script_temps[FLYER_STATE], FLYER_DESCEND) << "the start is out of its reach";
    if (f.owner_sprite != node || f.hitag != hitag) {
      node = f.owner_sprite;
      hitag = f.hitag;
      if (node >= 0 && sprites[node].statnum == 7) visits.emplace_back(sprites[node].lotag, hitag);
    }
  }
  EXPECT_GE(flyer, 0) << "the flyer woke";
  ASSERT_GE(visits.size(), 6u);
  EXPECT_EQ(V(visits.begin(), visits.begin() + 6), (V{{0, 1}, {1, 2}, {2, 3}, {0, 0}, {0, 1}, {1, 2}}));
}

TEST_F(FamilyWalk, OneCrawlerTakesTheFaceAndTheOtherFindsItTaken) {
  enter("TCRAWL.MAP");
  stand(2048, 4096, 0);
  for (int32_t t = 0; t < 600 && players[0].attached_actor < 0; ++t) tick(0);
  ASSERT_GE(players[0].attached_actor, 0) << "a crawler reached the player";
  int16_t latched = players[0].attached_actor;
  EXPECT_EQ(actor_states[latched].script_temps[CRAWLER_STATE], CRAWLER_ON_FACE);
  int16_t other = -1;
  for (int16_t c : active(CRAWLER_PICTURE, CRAWLER_LAST_PICTURE)) other = c == latched ? other : c;
  ASSERT_GE(other, 0);
  // The other crawls on up to him and stays off his face.
  int32_t nearest = 0x7FFFFFFF;
  for (int32_t k = 0; k < 200 && sprites[players[0].sprite].extra > 0; ++k) {
    tick(0);
    ASSERT_EQ(players[0].attached_actor, latched);
    EXPECT_NE(actor_states[other].script_temps[CRAWLER_STATE], CRAWLER_ON_FACE);
    const SpriteRecord& o = sprites[other];
    nearest = std::min(nearest, std::abs(o.x - players[0].x) + std::abs(o.y - players[0].y));
  }
  EXPECT_LT(nearest, 700) << "it came within reach";
  EXPECT_LT(sprites[players[0].sprite].extra, 100) << "the latched one bites";
}

}  // namespace
