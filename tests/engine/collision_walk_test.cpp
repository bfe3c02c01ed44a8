// The movement and probe routines on the generated sample maps: the use
// search on the tags map, and the long walk whose hash must not depend on
// how the engine was compiled.
#include <gtest/gtest.h>

#include <string>

#include "engine/clip_move.h"
#include "engine/mapfile.h"
#include "engine/probes.h"
#include "engine/tables.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "engine_fixture.h"
#include "walk.h"

using namespace tolmar;

namespace {

class CollisionWalk : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    add_sample_archive();
    load_tables_file();
    ASSERT_EQ(load_art_files("tiles000.art"), 0);
  }

  int16_t load(const std::string& name) {
    std::string buffer = name + "\xFF";
    int16_t angle = 0;
    int16_t sector = -1;
    EXPECT_EQ(load_map(buffer.data(), &x_, &y_, &z_, &angle, &sector), 0) << name;
    return sector;
  }

  int32_t x_ = 0, y_ = 0, z_ = 0;
};

std::string walk_line(const char* program) {
  std::string out;
  int status = testsupport::run_command(std::string(program) + " " TOLMAR_SAMPLE_DIR "/TOLMAR.GRP", &out);
  EXPECT_EQ(status, 0) << program;
  return out;
}

TEST_F(CollisionWalk, UseSearchOnTheTagsMap) {
  int16_t start = load("TTAGS.MAP");
  ASSERT_GE(start, 0);
  struct Case {
    int32_t angle;
    uint8_t selector;
    int32_t wall_lotag, sector_lotag, distance;
  };
  // East through the doorway: the door sector (a ceiling door); west: the switch.
  for (Case c : {Case{0, TAG_LOW, 0, 20, 3072}, Case{1024, TAG_LOW, 5, 0, 1024}, Case{1024, TAG_HIGH, 0, 0, 0}}) {
    int16_t s = 0, w = 0, sp = 0;
    int32_t distance = 0;
    find_tagged_target(x_, y_, z_, start, c.angle, &s, &w, &sp, &distance, 4096, c.selector);
    EXPECT_EQ(w >= 0 ? walls[w].lotag : 0, c.wall_lotag) << c.angle;
    EXPECT_EQ(s >= 0 ? sectors[s].lotag : 0, c.sector_lotag) << c.angle;
    EXPECT_EQ(distance, c.distance) << c.angle;
    EXPECT_EQ(sp, -1);
  }
  // Walking east, the player is stopped by the tree in the middle of the hall.
  int32_t feet = z_ + 9728 - 1024;
  int16_t sector = start;
  int32_t hit = move_with_clipping(&x_, &y_, &feet, &sector, 4096 << 14, 0, 164, 1024, 1024, CLIP_MASK_MOVEMENT);
  HitTarget t = decode_hit_word(hit);
  ASSERT_EQ(t.kind, HitKind::sprite);
  EXPECT_EQ(sprites[t.index].x, 3072);
  EXPECT_LT(x_, 3072 - 164);
}

TEST_F(CollisionWalk, SameHashAtEveryOptimisationLevel) {
  collisionwalk::WalkResult r = collisionwalk::walk_sample_maps(4000);
  EXPECT_EQ(r.maps_walked, static_cast<int32_t>(std::size(collisionwalk::WALK_MAPS)));
  char line[96];
  std::snprintf(line, sizeof line, "collision walk %016llx maps %d steps %d\n",
                static_cast<unsigned long long>(r.hash), r.maps_walked, r.tally.steps);
  EXPECT_EQ(walk_line(TOLMAR_COLLISION_WALK_O0), line);
  EXPECT_EQ(walk_line(TOLMAR_COLLISION_WALK_O2), line);

  // The walk met every kind of result, so the hash covers them all.
  const collisionwalk::WalkTally& t = r.tally;
  for (int32_t count : {t.wall_stops, t.sprite_stops, t.pushes, t.sprite_floors, t.sector_floors, t.seen,
                        t.unseen, t.ray_walls, t.ray_sprites, t.ray_surfaces, t.ray_misses, t.tags_found}) {
    EXPECT_GT(count, 0);
  }
  std::printf("walls %d sprites %d pushes %d stuck %d sprite floors %d seen %d/%d rays %d %d %d %d tags %d\n",
              t.wall_stops, t.sprite_stops, t.pushes, t.pushes_stuck, t.sprite_floors, t.seen, t.unseen, t.ray_walls, t.ray_sprites,
              t.ray_surfaces, t.ray_misses, t.tags_found);
}

}  // namespace
