// Voxel models: the loader on the sample model and on damaged files, the
// level of detail, and sprites of the voxel kind, which draw nothing.
#include "engine/voxels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "engine/render_masked.h"
#include "engine/world.h"
#include "render_fixture.h"
#include "runtime/grp.h"

using namespace tolmar;
using namespace rendertest;

namespace {

// The sprite test uses this number both as a picnum and as a model slot, so the pivot and the
// picture offset meet in one sprite.
constexpr int32_t MODEL = 7;

// Models live in global tables, so they are emptied on both sides of each test. A leftover level
// would break checks such as level 3 having 0 bytes.
class Voxels : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    reset_voxel_levels();
  }
  void TearDown() override {
    reset_voxel_levels();
    RenderTest::TearDown();
  }

  // The checks here are EXPECT_ ones because a fatal ASSERT_ returns void and cannot stand in a
  // function that returns the bytes.
  static std::vector<uint8_t> sample_model() {
    int32_t h = group_open_file("TMODEL.VOX", 0);
    EXPECT_GE(h, 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(group_file_length(h)));
    EXPECT_EQ(group_read(h, bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
    group_close_file(h);
    return bytes;
  }

  // The stream truncates an older file and closes at the end of the function, so a loader called
  // next finds exactly these bytes. Binary mode keeps newline bytes untranslated.
  static void write_loose(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Shifting the unsigned value keeps negative input well defined: -1 becomes four 0xFF bytes. The
  // caller must keep at + 4 within the vector.
  static void put_le32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  }
};

TEST_F(Voxels, SampleModelLoadsItsThreeLevelsFromTheArchive) {
  load_voxel_model(MODEL, "TMODEL.VOX");
  EXPECT_EQ(voxel_level_bytes(MODEL, 0), 24 + 16 * 16 * 16);
  EXPECT_EQ(voxel_level_bytes(MODEL, 1), 24 + 8 * 8 * 8);
  EXPECT_EQ(voxel_level_bytes(MODEL, 2), 24 + 4 * 4 * 4);
  EXPECT_EQ(voxel_level_bytes(MODEL, 3), 0);
  EXPECT_EQ(voxel_levels[MODEL][4], nullptr);
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(voxel_level_lock[MODEL][k], VOXEL_LEVEL_LOCK);
  int32_t pivot = 0;
  ASSERT_TRUE(voxel_model_z_pivot(MODEL, pivot));
  EXPECT_EQ(pivot, 16 * 256);
  EXPECT_FALSE(voxel_model_z_pivot(MODEL + 1, pivot));
  EXPECT_FALSE(voxel_model_z_pivot(-1, pivot));
  EXPECT_FALSE(voxel_model_z_pivot(MAX_VOXEL_MODELS, pivot));
}

// The good model goes in first. Each bad load must then leave level 0 at the same address and all
// three sizes as they were, so a loader that replaces levels before it has checked the whole file
// is caught.
TEST_F(Voxels, DamagedModelFilesAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> good = sample_model();
  ASSERT_GT(good.size(), 768u + 4 + 4120);
  load_voxel_model(MODEL, "TMODEL.VOX");
  const uint8_t* before = voxel_levels[MODEL][0];
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto with = [&](size_t at, int32_t v) {
    std::vector<uint8_t> b = good;
    put_le32(b, at, v);
    return b;
  };
  // Level 0 takes a 4-byte size and 4120 bytes (24 of header, 4096 of cells), which puts level 1's
  // size field at 4124. Width is the first header field and depth lies 8 bytes into the header.
  // Cutting 800 bytes off the end removes the 768-byte palette and the last 32 bytes of level 2.
  const size_t level1 = 4 + 4120;
  std::vector<Case> cases = {
      {"empty", {}},
      {"shorter than a palette", std::vector<uint8_t>(good.begin(), good.begin() + 700)},
      {"cut inside level 0", std::vector<uint8_t>(good.begin(), good.begin() + 2000)},
      {"cut inside level 2", std::vector<uint8_t>(good.begin(), good.end() - 800)},
      {"negative size", with(0, -1)},
      {"size below the header", with(0, 23)},
      {"size into the palette", with(0, static_cast<int32_t>(good.size()))},
      {"huge size", with(level1, 0x7fffffff)},
      {"zero width", with(4, 0)},
      {"negative depth", with(level1 + 4 + 8, -16)},
  };
  for (const Case& c : cases) {
    write_loose("BAD.VOX", c.bytes);
    load_voxel_model(MODEL, "BAD.VOX");
    EXPECT_EQ(voxel_levels[MODEL][0], before) << c.what;
    EXPECT_EQ(voxel_level_bytes(MODEL, 0), 24 + 4096) << c.what;
    EXPECT_EQ(voxel_level_bytes(MODEL, 1), 24 + 512) << c.what;
    EXPECT_EQ(voxel_level_bytes(MODEL, 2), 24 + 64) << c.what;
  }
  // A file that is not there, and models outside the table, change nothing.
  load_voxel_model(MODEL, "NOSUCH.VOX");
  load_voxel_model(-1, "TMODEL.VOX");
  load_voxel_model(MAX_VOXEL_MODELS, "TMODEL.VOX");
  EXPECT_EQ(voxel_levels[MODEL][0], before);
  // One level alone, then the palette, is a whole model.
  std::vector<uint8_t> one(good.begin(), good.begin() + level1);
  one.insert(one.end(), good.end() - 768, good.end());
  write_loose("ONE.VOX", one);
  // This load succeeds over the three-level model, so level 1 must drop to 0 bytes instead of
  // keeping the old data.
  load_voxel_model(MODEL, "ONE.VOX");
  EXPECT_EQ(voxel_level_bytes(MODEL, 0), 24 + 4096);
  EXPECT_EQ(voxel_level_bytes(MODEL, 1), 0);
}

TEST_F(Voxels, DetailFallsWithDistance) {
  // k = min(xrepeat, yrepeat) * 2^18 * 5; level n up to k >> (6 - n).
  const int32_t k = 32 * (1 << 18) * 5;
  struct Case {
    int32_t distance;
    int32_t level;
  };
  // With k = 41943040, level 0 ends below 655360, level 1 below 1310720, and level 3 runs from
  // 2621440 to 5242879. Were the larger repeat, 40, used, the first limit would be 819200 and the
  // third case would fail.
  for (const Case& c : {Case{0, 0}, Case{(k >> 6) - 1, 0}, Case{k >> 6, 1}, Case{(k >> 5) - 1, 1}, Case{k >> 4, 3},
                        Case{(k >> 3) - 1, 3}, Case{k >> 3, 4}, Case{INT32_MAX, 4}}) {
    EXPECT_EQ(voxel_detail_level(c.distance, 32, 40), c.level) << c.distance;
  }
}

TEST_F(Voxels, VoxelSpritesDrawNothingButStandOnTheirPivot) {
  int16_t s = box(0, 0, 4096, 4096, -24576, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  std::memset(frame_pixels, CLEAR, static_cast<size_t>(frame_width) * frame_height);
  render_view(1024, 2048, -9728, 0, 100, s);
  // The room without the sprite is the reference image for both passes below.
  const std::vector<uint8_t> empty(frame_pixels, frame_pixels + frame_width * frame_height);
  load_voxel_model(MODEL, "TMODEL.VOX");
  int16_t i = allocate_sprite(s, 0);
  SpriteRecord& v = sprites[i];
  v.x = 3072;
  v.y = 2048;
  v.z = -100;
  v.picnum = MODEL;
  v.xrepeat = v.yrepeat = 32;
  v.offset_y = 2;
  tile_anim[MODEL] = 3 << 16;  // the picture's vertical centre offset
  // Lowered by the pivot (4096 * 32 >> 6) and by the offsets ((3 + 2) * 32
  // * 4); centred, by the offsets alone. The world sprite keeps its z.
  for (auto [cstat, z] : {std::pair{SPRITE_ALIGN_VOXEL, -100 - 2048 - 640},
                          std::pair{uint16_t(SPRITE_ALIGN_VOXEL | SPRITE_CENTRED), -100 - 640}}) {
    v.cstat = cstat;
    std::memset(frame_pixels, CLEAR, static_cast<size_t>(frame_width) * frame_height);
    render_view(1024, 2048, -9728, 0, 100, s);
    // The sprite must have reached the visible list; otherwise an unchanged image would only show
    // that it was culled.
    ASSERT_EQ(visible_sprite_count, 1);
    draw_masked_pass();
    EXPECT_EQ(std::vector<uint8_t>(frame_pixels, frame_pixels + frame_width * frame_height), empty);
    EXPECT_EQ(visible_sprites[0].z, z) << cstat;
    EXPECT_EQ(v.z, -100);
  }
}

}  // namespace
