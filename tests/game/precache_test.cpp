// Precaching: which sounds are opened and which loaded, which tiles a
// level's walls, floors and sprites mark, and the load of the marked tiles
// with a receive after every eighth; and the largest sample level whole.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "engine/world.h"
#include "engine_fixture.h"
#include "game/level_entry.h"
#include "game/player_resets.h"
#include "game/precache.h"
#include "gamesound/sounds.h"
#include "runtime/cache.h"
#include "sound/sound_settings.h"
#include "test_world.h"

using namespace tolmar;

namespace {

// One bit for each tile, lowest bit first: tile 5001 is bit 1 of byte 625.
bool marked(int32_t tile) { return (tiles_drawn_bits[tile >> 3] >> (tile & 7)) & 1; }

class Precache : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The cache is set up anew over this fixture's own block, so sound entries left from another
    // block are emptied right after it.
    cache_init(cache_block_.data(), static_cast<int32_t>(cache_block_.size()));
    for (SoundCacheEntry& e : sound_cache) e = SoundCacheEntry{};
    std::memset(sound_lengths, 0, sizeof sound_lengths);
    std::memset(sound_file_names, 0, sizeof sound_file_names);
    std::memset(tiles_drawn_bits, 0, sizeof tiles_drawn_bits);
    fx_device = 0;
    sound_toggle = 1;
    script_from_group_only = 0;
    game_settings = GameSettings{};
    game_settings.player_count = 1;
    // Sounds such as 17 are treated differently in episode 0, level 0, so the tests start outside
    // it.
    game_settings.episode = 1;
    start_player_chain(1);
  }
  void TearDown() override {
    fx_device = NO_SOUND_DEVICE;
    // The sound entries are global but the block behind the cache is a member and goes with the
    // test, so no entry may keep a pointer into it.
    for (SoundCacheEntry& e : sound_cache) e = SoundCacheEntry{};
    EngineTest::TearDown();
  }
  // A loose sound file of the length in the data folder, as sound n.
  void sound_file(int32_t n, const char* name, size_t length) {
    testsupport::write_file(file(name), std::vector<uint8_t>(length, 0x80));
    std::strncpy(sound_file_names[n], name, SOUND_FILE_BYTES);
  }

  std::vector<uint8_t> cache_block_ = std::vector<uint8_t>(1 << 20);
};

TEST_F(Precache, SmallSoundsAreLoadedLargeOnesOnlyMeasured) {
  // The limit itself is excluded: one byte less is loaded, while a file of exactly the limit is
  // only measured.
  sound_file(3, "SMALL.VOC", PRECACHED_SOUND_BYTES - 1);
  sound_file(4, "EXACT.VOC", PRECACHED_SOUND_BYTES);
  sound_file(17, "OPENING.VOC", 20000);
  // The result says whether the file was opened, not whether it was loaded: sound 4 returns 1 too,
  // though its data stays null.
  EXPECT_EQ(cache_sound(3), 1);
  EXPECT_EQ(cache_sound(4), 1);
  EXPECT_EQ(cache_sound(5), 0) << "no file";
  EXPECT_EQ(cache_sound(450), 0);
  EXPECT_EQ(sound_lengths[3], PRECACHED_SOUND_BYTES - 1);
  ASSERT_NE(sound_cache[3].data, nullptr);
  EXPECT_EQ(sound_cache[3].lock, 2);
  EXPECT_EQ(sound_lengths[4], PRECACHED_SOUND_BYTES);
  EXPECT_EQ(sound_cache[4].data, nullptr);
  EXPECT_EQ(cache_sound(17), 1);
  EXPECT_EQ(sound_cache[17].data, nullptr) << "outside the first level";
  game_settings.episode = game_settings.level = 0;
  EXPECT_EQ(cache_sound(17), 1);
  EXPECT_NE(sound_cache[17].data, nullptr) << "an opening sound of the first level, whatever its length";
}

TEST_F(Precache, NoDeviceOrSoundOffOpensNothing) {
  sound_file(3, "SMALL.VOC", 100);
  // A marker: had the file been opened, its real length of 100 would have replaced it.
  sound_lengths[3] = 1234;
  fx_device = NO_SOUND_DEVICE;
  precache_all_sounds();
  EXPECT_EQ(cache_sound(3), 0);
  EXPECT_EQ(sound_lengths[3], 1234);
  fx_device = 0;
  sound_toggle = 0;
  EXPECT_EQ(cache_sound(3), 0);
  EXPECT_EQ(sound_lengths[3], 1234);
  sound_toggle = 1;
  // Only one slot has a file, yet the receives follow the number of slots gone through, so empty
  // slots count towards every eighth as well.
  precache_counts = PrecacheCounts{};
  precache_all_sounds();
  EXPECT_EQ(sound_lengths[3], 100);
  EXPECT_EQ(precache_counts.sounds_opened, 1);
  EXPECT_EQ(precache_counts.receives, SOUND_SLOT_COUNT / 8) << "a receive for every eighth sound counted";
}

// One room with one sprite of the picture in it.
class PrecacheMarks : public Precache {
 protected:
  void SetUp() override {
    Precache::SetUp();
    testworld::clear_world();
    room_ = testworld::add_sector({{{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}}, -16384, 0);
    // Walls, floor and ceiling each get a picture of their own, so a mark tells which of them made
    // it. The mask tile -1 stands for no mask.
    for (int16_t w = 0; w < wall_count_total; ++w) {
      walls[w].picnum = 5001;
      walls[w].mask_tile = -1;
    }
    sectors[room_].floor_tile = 5003;
    sectors[room_].ceiling_tile = 5005;
  }
  void sprite(int16_t picture, uint16_t cstat = 0) {
    int16_t i = allocate_sprite(room_, 0);
    // Clearing the record also wipes the sector and status that the allocation filled in, so both
    // are written back to agree with the lists the sprite is linked into.
    sprites[i] = SpriteRecord{};
    sprites[i].sector_index = room_;
    sprites[i].statnum = 0;
    sprites[i].picnum = picture;
    sprites[i].xrepeat = sprites[i].yrepeat = 32;
    sprites[i].cstat = cstat;
  }
  int16_t room_ = 0;
};

TEST_F(PrecacheMarks, SpritesMarkTheirPicturesRuns) {
  struct Case {
    int16_t picture;
    int32_t players;
    bool no_enemies;
    std::vector<int32_t> marked, unmarked;
  };
  // Runs are probed at their ends and just outside: picture 100 marks up to 113 but not 114, and
  // 2120 skips 2200 between two runs. Picture 1680 marks nothing when enemies are off, and 1405
  // nothing until a second player is in the game.
  const Case cases[] = {
      {5032, 1, false, {5032}, {5033}},
      {100, 1, false, {100, 113}, {114}},
      {569, 1, false, {569, 615, 921, 924}, {570}},
      {1247, 1, false, {1247, 1249}, {1250}},
      {1680, 1, false, {1680, 1751, 1768, 1778}, {1752, 1779}},
      {1680, 1, true, {}, {1680, 1751}},
      {1920, 1, false, {1920, 1957}, {1958}},
      {2120, 1, false, {2120, 2199, 2201, 2211}, {2200, 2212}},
      {1405, 1, false, {}, {1405}},
      {1405, 2, false, {1405, 1409, 1420, 1525}, {1410, 1419, 1526}},
  };
  for (const Case& c : cases) {
    // Clears the marks as well as the world; otherwise the tiles marked by 1680 would still be set
    // in the next case, which expects none of them.
    SetUp();
    game_settings.player_count = c.players;
    game_settings.no_enemies = c.no_enemies;
    sprite(c.picture);
    precache_level();
    for (int32_t t : c.marked) EXPECT_TRUE(marked(t)) << c.picture << " marks " << t;
    for (int32_t t : c.unmarked) EXPECT_FALSE(marked(t)) << c.picture << " leaves " << t;
  }
}

TEST_F(PrecacheMarks, WallsSurfacesAndTheFixedSet) {
  walls[0].mask_tile = 5006;
  sprite(5034, 0x8000);  // invisible
  game_settings.view_size = 8;
  precache_level();
  // The first four are the room's wall, mask, floor and ceiling; no sprite or surface here has the
  // others, which come from the fixed set.
  for (int32_t t : {5001, 5006, 5003, 5005, 2462, 502, 550, 552, 952, 1890, 1910, 2822, 2915, 2940, 3021}) {
    EXPECT_TRUE(marked(t)) << t;
  }
  for (int32_t t : {5034, 2465, 3072, 2463, 2939}) EXPECT_FALSE(marked(t)) << t;
  // Taken as an index, -1 would be shifted to byte -1, in front of the bit array, so it has to be
  // turned away before the shift.
  EXPECT_FALSE(marked(MAX_TILES - 1)) << "mask -1 marks nothing";
}

TEST_F(PrecacheMarks, TheMarkedTilesAreLoadedAndTheMarksCleared) {
  add_sample_archive();
  ASSERT_EQ(load_art_files("tiles000.art"), 0);
  for (int32_t t = 2822; t <= 2915; ++t) mark_tile_for_precache(t);
  // One step outside either end of the tile range; neither may add to the 94 tiles counted below.
  mark_tile_for_precache(-1);
  mark_tile_for_precache(MAX_TILES);
  precache_counts = PrecacheCounts{};
  load_marked_tiles();
  for (int32_t t = 2822; t <= 2915; ++t) EXPECT_NE(tile_pixels[t], nullptr) << t;
  // 2822 to 2915 with both ends is 94 tiles. That makes 11 full groups of eight, and the 6 tiles
  // left over cause no receive.
  EXPECT_EQ(precache_counts.tiles_loaded, 94);
  EXPECT_EQ(precache_counts.receives, 94 / 8);
  // The load uses up the marks, so the next level starts from an empty set.
  for (uint8_t bits : tiles_drawn_bits) EXPECT_EQ(bits, 0);
}

// The largest sample level: after the precache every picture its walls,
// floors, ceilings and shown sprites draw is in memory, but for the player's
// own picture, which a game alone never marks.
TEST_F(Precache, TheLargestSampleLevelEndsWithEverythingItShowsInMemory) {
  add_sample_archive();
  ASSERT_EQ(start_engine(), 0);
  ASSERT_EQ(load_art_files("tiles000.art"), 0);
  // Has to come before the level is entered, as the start of a level relies on the player resets.
  install_player_resets();
  std::memset(players, 0, sizeof players);
  ASSERT_TRUE(enter_level_map("E1L1.MAP", FLOW_IN_GAME));
  precache_level();
  load_marked_tiles();
  // The range test comes first so that the size tables are never read outside their bounds. A tile
  // without width or height has no pixels to wait for.
  auto shown = [](int32_t t) { return t >= 0 && t < MAX_TILES && tile_width[t] > 0 && tile_height[t] > 0; };
  for (int16_t w = 0; w < wall_count_total; ++w) {
    if (shown(walls[w].picnum)) EXPECT_NE(tile_pixels[walls[w].picnum], nullptr) << "wall " << w;
  }
  for (int16_t s = 0; s < sector_count; ++s) {
    if (shown(sectors[s].floor_tile)) EXPECT_NE(tile_pixels[sectors[s].floor_tile], nullptr) << s;
    if (shown(sectors[s].ceiling_tile)) EXPECT_NE(tile_pixels[sectors[s].ceiling_tile], nullptr) << s;
  }
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    const SpriteRecord& s = sprites[i];
    // Passes over free slots, sprites of no width, invisible ones and pictures without a size,
    // none of which is drawn.
    if (s.statnum >= MAX_STATUS || s.xrepeat == 0 || (s.cstat & 0x8000) || !shown(s.picnum)) continue;
    // With one player this picture goes unmarked, as case 1405 above shows for a game alone, so
    // here a null pointer is the right outcome.
    if (s.picnum == PLAYER_PICTURE) {
      EXPECT_EQ(tile_pixels[s.picnum], nullptr);
      continue;
    }
    EXPECT_NE(tile_pixels[s.picnum], nullptr) << "sprite " << i << " picture " << s.picnum;
  }
  for (uint8_t bits : tiles_drawn_bits) EXPECT_EQ(bits, 0);
}

}  // namespace
