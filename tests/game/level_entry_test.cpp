// The map of the level to enter, and a level's world made from it: the map
// loaded, its sprites set up by their pictures family by family, every
// player of the chain on a start spot with a sprite of his own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/game_settings.h"
#include "actors/pictures.h"
#include "actors/player_record.h"
#include "actors/tick_state.h"
#include "actors/shade_cyclers.h"
#include "engine/engine_math.h"
#include "engine/mapfile.h"
#include "engine/render_targets.h"
#include "engine/tables.h"
#include "engine/world.h"
#include "game/game_settings.h"
#include "game/level_entry.h"
#include "game/player_resets.h"
#include "platform/input.h"
#include "level_fixture.h"
#include "player/sector_anims.h"
#include "runtime/grp.h"

namespace {

using namespace tolmar;

// Follows a level from the choice of its map file to the finished world. The first test needs only
// the settings and the name tables; the others enter the sample maps with the archive open and the
// script compiled. Raw maps are also read without set-up, to prove that the samples hold every
// effector kind the table lists. After a real entry each live sprite is matched against a table of
// families or the effector rules, and the totals kept for the players are compared with what the
// maps hold.
TEST(LevelEntry, TheUserMapOnlyInItsOwnSlot) {
  game_settings = GameSettings{};
  std::strcpy(level_map_files[1 * LEVELS_PER_VOLUME + 2], "E2L3.MAP");
  std::strcpy(level_map_files[USER_MAP_LEVEL], "TABLE.MAP");
  std::strcpy(user_map_name, "MINE.MAP");
  game_settings.episode = game_settings.episode_choice = 1;
  game_settings.level = game_settings.level_choice = 2;
  EXPECT_EQ(level_map_name(), "E2L3.MAP");
  game_settings.episode = game_settings.episode_choice = 0;
  game_settings.level = game_settings.level_choice = USER_MAP_LEVEL;
  EXPECT_EQ(level_map_name(), "MINE.MAP");
  user_map_name[0] = '\0';
  // With no user map named, the slot falls back to its entry in the table.
  EXPECT_EQ(level_map_name(), "TABLE.MAP");
  game_settings.level = 11;
  EXPECT_EQ(level_map_name(), "") << "a level outside the table names no map";
}

// The sample archive open, its script compiled (the pick-ups and creatures
// have their headers), the actors' routines and the resets installed.
class SampleLevel : public ::testing::Test {
 protected:
  // The archive must be open before the tables and the script are read from it. The wrapper around
  // the compile step is needed because a fatal failure inside a helper only leaves the helper, and
  // the set-up would otherwise run on.
  void SetUp() override {
    ASSERT_GE(group_add_archive(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP"), 0);
    load_tables_file();
    ASSERT_NO_FATAL_FAILURE(compile_sample_script_for_one_player());
    game_settings.skill = 2;
  }
  void TearDown() override {
    set_platform_service_hook(nullptr);
    // The open archives are global, so they are closed and their count is set back to zero for the
    // next test's set-up.
    group_close_archives();
    group_archive_count = 0;
  }
};

TEST_F(SampleLevel, EveryPlayerOfTheChainStandsOnASpotWithASpriteOfHisOwn) {
  start_player_chain(2);
  game_settings.player_count = 2;
  EXPECT_FALSE(enter_level_map("NOSUCH.MAP", FLOW_IN_GAME));
  // Most of these point at a map that exists in the archive, but with a folder, a parent step or a
  // drive in front. Only a bare file name is accepted, and a refused name does not keep the good
  // entry below from working.
  for (const char* name : {"", "..", "maps/E1L1.MAP", "../E1L1.MAP", "C:E1L1.MAP", "\\E1L1.MAP"}) {
    EXPECT_FALSE(enter_level_map(name, FLOW_IN_GAME)) << name;
  }
  ASSERT_TRUE(enter_level_map("E1L1.MAP", FLOW_IN_GAME));
  // Fatal checks, because both numbers are used as indexes into the sprites below.
  ASSERT_GE(players[0].sprite, 0);
  ASSERT_GE(players[1].sprite, 0);
  EXPECT_NE(players[0].sprite, players[1].sprite);
  // The start point, then the map's three starts of the multiplayer list.
  EXPECT_EQ(start_spot_count, 4);
  EXPECT_EQ(start_spots[0].x, 3072);
  EXPECT_EQ(start_spots[0].y, 1536);
  for (int16_t p : {0, 1}) {
    const SpriteRecord& s = sprites[players[p].sprite];
    EXPECT_EQ(s.picnum, PLAYER_PICTURE);
    EXPECT_EQ(s.statnum, 10);
    // A player's sprite carries his number in this field, so the sprite leads back to its player.
    EXPECT_EQ(s.vel_y, p);
    EXPECT_EQ(s.z, players[p].z);
    EXPECT_EQ(players[p].x, s.x);
    EXPECT_GE(players[p].current_sector, 0);
  }
  // The list is walked to its negative end. Four spots were found for two players, so a count of 2
  // also shows that no start sprite is left on the list.
  int32_t player_sprites = 0;
  for (int16_t i = status_list_head[10]; i >= 0; i = status_list_next[i]) ++player_sprites;
  EXPECT_EQ(player_sprites, 2) << "the starts nobody took are removed";
}

// What the level set-up leaves of a map sprite, by its picture's family.
struct Family {
  const char* what;
  std::set<int16_t> pictures;
  int16_t status;
  std::function<void(const SpriteRecord&)> check;
};

// Built once on the first call and shared by every sprite looked up. No picture stands in two
// rows; if one did, the lookup would apply both rows and both would have to hold.
const std::vector<Family>& families() {
  static const std::vector<Family> rows = {
      {"pick-ups",
       {21, 22, 23, 24, 25, 27, 28, 29, 37, 41, 42, 44, 45, 46, 47, 48, 49, 51, 52, 53, 54, 55, 56, 57, 59, 60, 61,
        100, 1348},
       2,
       [](const SpriteRecord& s) {
         EXPECT_EQ(s.xrepeat, 32);
         EXPECT_EQ(s.yrepeat, 32);
         EXPECT_EQ(s.shade, -17);
         // Bit 0x80 may be set or clear; every other bit must be clear.
         EXPECT_EQ(s.cstat & ~0x80, 0);
         EXPECT_EQ(s.remap, 0);
       }},
      {"the small pick-up", {40}, 2, [](const SpriteRecord& s) { EXPECT_EQ(s.xrepeat, 16); }},
      {"pipebomb", {26}, 2,
       [](const SpriteRecord& s) {
         EXPECT_EQ(s.xrepeat, 9);
         // Both bits of 0x101 must be set, while the others are left open. Rows that compare the
         // whole field instead allow no further bit.
         EXPECT_EQ(s.cstat & 0x101, 0x101);
       }},
      {"gravel mites", {1680}, 2,
       [](const SpriteRecord& s) {
         EXPECT_EQ(s.remap, 22);
         EXPECT_EQ(s.xrepeat, 40);
         EXPECT_EQ(s.clipdist, 80);
         EXPECT_EQ(s.cstat & 0x101, 0x101);
       }},
      {"lamp hounds", {1920}, 2,
       [](const SpriteRecord& s) {
         EXPECT_EQ(s.remap, 0);
         EXPECT_EQ(s.xrepeat, 40);
         EXPECT_EQ(s.cstat & 0x101, 0x101);
       }},
      {"barrels", {1247}, 6,
       [](const SpriteRecord& s) {
         EXPECT_EQ(s.cstat, 0x101);
         EXPECT_EQ(s.shade, -16);
         // The expected value follows the script's start-up setting, so a change there does not
         // break this row.
         EXPECT_EQ(s.extra, startup_values * 4);
         EXPECT_GT(s.hitag, 0);
       }},
      {"player starts alone", {1405}, 5, [](const SpriteRecord& s) { EXPECT_EQ(s.xrepeat, 0); }},
      {"activators", {2}, 8, [](const SpriteRecord& s) { EXPECT_EQ(s.cstat, 0x8000); }},
      {"sound spots", {5}, 11, [](const SpriteRecord& s) { EXPECT_EQ(s.cstat, 0x8000); }},
      {"wall switches and the pad", {130, 132}, 0,
       [](const SpriteRecord& s) {
         EXPECT_EQ(s.cstat & 0x111, 0x111);
         EXPECT_NE(s.lotag, 0);
       }},
      {"exit button", {142}, 5, [](const SpriteRecord& s) { EXPECT_EQ(s.lotag, 1); }},
      {"viewscreen", {499}, 6,
       [](const SpriteRecord& s) {
         EXPECT_EQ(s.lotag, 1);
         EXPECT_EQ(s.extra, 1);
         EXPECT_EQ(s.hitag, 7);
       }},
      {"camera", {621}, 1,
       [](const SpriteRecord& s) {
         EXPECT_EQ(s.cstat, 0x101);
         EXPECT_EQ(s.extra, 1);
       }},
      {"the maps' own props", {5032, 5035}, 0, [](const SpriteRecord& s) { EXPECT_EQ(s.xrepeat, 32); }},
      {"the wings' crates", {5033}, 0, [](const SpriteRecord& s) { EXPECT_EQ(s.xrepeat, 32); }},
      {"the spinning ceiling's prop", {578}, 2, [](const SpriteRecord& s) { EXPECT_EQ(s.xrepeat, 32); }},
      {"the explosion over a ceiling", {1890}, 5, [](const SpriteRecord& s) { EXPECT_EQ(s.xrepeat, 48); }},
      {"lightning strikes", {4890}, 0, [](const SpriteRecord& s) { EXPECT_EQ(s.hitag, 81); }},
      {"locators", {6}, 7, [](const SpriteRecord& s) { EXPECT_EQ(s.cstat & 0x8000, 0x8000); }},
      {"patrol flyer", {1960}, 2,
       [](const SpriteRecord& s) {
         EXPECT_EQ(s.extra, 130);
         EXPECT_EQ(s.cstat & 0x101, 0x101);
       }},
      {"crawler", {2370}, 2, [](const SpriteRecord& s) { EXPECT_EQ(s.extra, 1); }},
      {"the crane, shown gripping", {1224}, 6,
       [](const SpriteRecord& s) {
         EXPECT_EQ(s.owner_sprite, -1);
         EXPECT_EQ(s.cstat & 0x141, 0x141);
       }},
      {"the crane's pole, over it", {1221}, 0, [](const SpriteRecord& s) { EXPECT_EQ(s.yrepeat, 128); }},
      {"trip bomb", {2566}, 2,
       [](const SpriteRecord& s) {
         EXPECT_EQ(s.hitag, s.owner_sprite) << "its beam's tag";
         EXPECT_EQ(s.xrepeat, 4);
       }},
  };
  return rows;
}

// Effectors by kind: the transports on list 9 and shown, the floor-mirror
// markers on list 15, the rest hidden on list 3.
void check_effector(const SpriteRecord& s) {
  SCOPED_TRACE("effector kind " + std::to_string(s.lotag));
  EXPECT_EQ(s.xrepeat, 0);
  // Kinds 7 and 23 share the list, the visibility and the link by an equal hitag, but only kind 7
  // must have a partner other than itself.
  if (s.lotag == 7 || s.lotag == 23) {
    EXPECT_EQ(s.statnum, 9);
    EXPECT_EQ(s.cstat, 0);
    EXPECT_NE(s.owner_sprite, -1);
    EXPECT_EQ(sprites[s.owner_sprite].hitag, s.hitag) << "linked to its partner";
    // Each pair is linked both ways, whichever of the two was set up first.
    const int16_t self = static_cast<int16_t>(&s - sprites);
    const SpriteRecord& partner = sprites[s.owner_sprite];
    if (s.lotag == 7) {
      EXPECT_NE(s.owner_sprite, self) << "every sample transport has a partner";
      // The link back is asked only of a partner of kind 7. For a pair at 12 and 30, sprite 12
      // must name 30 and sprite 30 must name 12.
      if (partner.lotag == 7) {
        EXPECT_EQ(partner.owner_sprite, self);
      }
    }
  } else if (s.lotag >= 40 && s.lotag <= 45 && s.lotag != 42) {
    EXPECT_EQ(s.statnum, 15);
  } else {
    EXPECT_EQ(s.statnum, 3);
    EXPECT_EQ(s.cstat & 0x8000, 0x8000);
  }
}

// What the sample levels' maps hold before any set-up: the kinds of their
// effectors, and each transport by what it joins.
struct MapContents {
  std::set<int16_t> kinds;
  std::set<std::string> transports;
  bool glass_wall = false;
};

// Loads the map alone, without the level set-up, because the set-up moves, hides and removes
// sprites and the raw kinds could no longer be counted.
MapContents read_map(const char* name) {
  MapContents m;
  char file[16];
  std::snprintf(file, sizeof file, "%s", name);
  int32_t x = 0, y = 0, z = 0;
  int16_t angle = 0, sector = 0;
  EXPECT_EQ(load_map(file, &x, &y, &z, &angle, &sector), 0) << name;
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    const SpriteRecord& s = sprites[i];
    if (s.statnum >= MAX_STATUS || s.picnum != EFFECTOR_PICTURE) continue;
    m.kinds.insert(s.lotag);
    if (s.lotag != 7) continue;
    const Sector& sec = sectors[s.sector_index];
    // The order decides: the sector's tag is asked first, so a transport resting on the floor of a
    // water sector counts as water and not as a floor pad. Only what matches none of the three is
    // taken for stacked rooms.
    if (sec.lotag == 1) m.transports.insert("water surface");
    else if (sec.lotag == 2) m.transports.insert("under water");
    else if (sec.floor_height == s.z) m.transports.insert("floor pad");
    else m.transports.insert("stacked rooms");
  }
  // A glass wall needs both the mask picture and a sector on its other side; one such wall is
  // enough for the whole map.
  for (int32_t w = 0; w < wall_count_total; ++w) m.glass_wall |= walls[w].mask_tile == 503 && walls[w].other_sector >= 0;
  return m;
}

// Every effector kind that does something in the game is on a sample level
// (the glass-breaking kind 128 starts where a shot meets a glass wall).
TEST_F(SampleLevel, EveryEffectorKindAndTransportIsOnASampleLevel) {
  std::map<std::string, MapContents> maps;
  for (const char* name : {"E1L1.MAP", "E1L2.MAP", "E1L3.MAP"}) maps[name] = read_map(name);
  struct Row {
    int16_t kind;
    const char* map;
  };
  // Each kind names one map that must hold it. It may occur on others too, as the second loop
  // looks a kind up without regard to the map.
  const Row rows[] = {
      {0, "E1L1.MAP"},  {1, "E1L1.MAP"},   {2, "E1L1.MAP"},   {3, "E1L3.MAP"},  {4, "E1L3.MAP"},  {5, "E1L3.MAP"},
      {6, "E1L3.MAP"},  {7, "E1L2.MAP"},   {8, "E1L2.MAP"},   {9, "E1L2.MAP"},  {10, "E1L3.MAP"}, {11, "E1L1.MAP"},
      {12, "E1L2.MAP"}, {13, "E1L2.MAP"},  {14, "E1L3.MAP"},  {15, "E1L1.MAP"}, {16, "E1L1.MAP"}, {17, "E1L2.MAP"},
      {18, "E1L2.MAP"}, {19, "E1L2.MAP"},  {20, "E1L1.MAP"},  {21, "E1L2.MAP"}, {22, "E1L2.MAP"}, {23, "E1L2.MAP"},
      {24, "E1L1.MAP"}, {25, "E1L3.MAP"},  {26, "E1L1.MAP"},  {27, "E1L3.MAP"}, {28, "E1L3.MAP"}, {29, "E1L1.MAP"},
      {30, "E1L3.MAP"}, {31, "E1L2.MAP"},  {32, "E1L2.MAP"},  {33, "E1L3.MAP"}, {34, "E1L1.MAP"}, {35, "E1L3.MAP"},
      {36, "E1L3.MAP"}, {40, "E1L3.MAP"},  {41, "E1L3.MAP"},  {43, "E1L3.MAP"}, {44, "E1L3.MAP"}, {45, "E1L3.MAP"},
      {130, "E1L3.MAP"}, {131, "E1L3.MAP"},
  };
  // Filled from the rows, then used the other way round: the first loop finds a listed kind that
  // its map lacks, the second a kind on a map that nobody listed.
  std::set<int16_t> listed;
  for (const Row& r : rows) {
    EXPECT_TRUE(maps[r.map].kinds.count(r.kind)) << "kind " << r.kind << " missing from " << r.map;
    listed.insert(r.kind);
  }
  // The table leaves out only the kinds without any work.
  for (const auto& [name, m] : maps) {
    for (int16_t kind : m.kinds) {
      EXPECT_TRUE(listed.count(kind) || kind == 42) << "kind " << kind << " of " << name << " is not in the table";
    }
  }
  EXPECT_TRUE(maps["E1L3.MAP"].glass_wall) << "a glass wall for kind 128";
  for (const char* t : {"water surface", "under water", "floor pad", "stacked rooms"}) {
    EXPECT_TRUE(maps["E1L2.MAP"].transports.count(t)) << t;
  }
}

TEST_F(SampleLevel, EachFamilyIsSetUpAsItsPicturesSay) {
  for (const char* map : {"E1L1.MAP", "E1L2.MAP", "E1L3.MAP"}) {
    SCOPED_TRACE(map);
    // A start value that differs from the expected 17 shows that the entry seeds the generator
    // itself. Any draw after the seeding would move the state away from 17.
    random_state = 5;
    ASSERT_TRUE(enter_level_map(map, FLOW_IN_GAME));
    EXPECT_EQ(random_state, 17u) << "these families draw nothing at set-up";
    std::map<std::string, int> seen;
    for (int16_t i = 0; i < MAX_SPRITES; ++i) {
      const SpriteRecord& s = sprites[i];
      // Skips free slots and the players' sprites, which have a test of their own.
      if (s.statnum >= MAX_STATUS || s.statnum == 10) continue;
      // Effectors are judged by their kind and not by a family row, so they leave the loop before
      // the lookup.
      if (s.picnum == 1) {
        check_effector(s);
        seen["effectors"] += 1;
        continue;
      }
      bool known = false;
      for (const Family& f : families()) {
        if (!f.pictures.count(s.picnum)) continue;
        SCOPED_TRACE(std::string(f.what) + " " + std::to_string(s.picnum));
        EXPECT_EQ(s.statnum, f.status);
        f.check(s);
        seen[f.what] += 1;
        known = true;
      }
      // Makes the table complete: a new picture placed on a sample map fails here until a family
      // row describes it.
      EXPECT_TRUE(known) << "sprite " << i << " of picture " << s.picnum << " belongs to no family";
    }
    // Without these counts a map that lost its sprites would pass, as the loop would have nothing
    // to check.
    EXPECT_GT(seen["effectors"], 0);
    EXPECT_GT(seen["gravel mites"], 0);
    EXPECT_GT(seen["player starts alone"], 0);
  }
  // The markers of shade cyclers and sector values are gone; their tables hold them.
  EXPECT_EQ(shade_cycler_count, 1);
  EXPECT_EQ(players[0].enemies_total, 5) << "two mites, a hound, the flyer and the crawler in the third level";
}

// The totals and exit points are globals that the next entry replaces, so each map's values are
// checked before another map is entered.
TEST_F(SampleLevel, TheLevelsCarryTheirSecretsExitsAndMirror) {
  ASSERT_TRUE(enter_level_map("E1L1.MAP", FLOW_IN_GAME));
  EXPECT_EQ(players[0].secrets_total, 1);
  EXPECT_EQ(players[0].exit_point_x, 10240);
  EXPECT_EQ(players[0].exit_point_y, 10240);
  EXPECT_EQ(players[0].enemies_total, 3);
  ASSERT_TRUE(enter_level_map("E1L2.MAP", FLOW_IN_GAME));
  EXPECT_EQ(animated_wall_count, 1) << "the screen wall";
  EXPECT_EQ(mirrors_in_level, 1);
  ASSERT_TRUE(enter_level_map("E1L3.MAP", FLOW_IN_GAME));
  EXPECT_EQ(players[0].exit_point_x, 14320) << "the level-end switch";
}

// The host (player 0) and a joiner (player 1) of one network game enter the
// same level: every player of the chain counts its creatures on both.
TEST_F(SampleLevel, EveryMachineCountsTheLevelsEnemiesForEveryPlayer) {
  start_player_chain(2);
  game_settings.player_count = 2;
  for (int16_t machine : {0, 1}) {
    SCOPED_TRACE("local player " + std::to_string(machine));
    // Wiped for each round, so that counts left by the first machine cannot satisfy the checks of
    // the second. Only the local and the viewed player differ between the rounds.
    std::memset(players, 0, sizeof players);
    local_player = viewed_player = machine;
    ASSERT_TRUE(enter_level_map("E1L1.MAP", FLOW_IN_GAME));
    EXPECT_EQ(players[0].enemies_total, 3);
    EXPECT_EQ(players[1].enemies_total, 3);
  }
  // Later tests expect the first player to be the local one.
  local_player = viewed_player = 0;
}

}  // namespace
