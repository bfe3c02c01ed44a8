// The map of the level to enter, and a level's world made from it: the map
// loaded, its sprites set up, every player of the chain at the start with a
// sprite of his own.
#include <gtest/gtest.h>

#include <cstring>

#include "actors/gamedef_tables.h"
#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "engine/tables.h"
#include "engine/world.h"
#include "game/game_settings.h"
#include "game/level_entry.h"
#include "runtime/grp.h"

namespace {

using namespace tolmar;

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
  EXPECT_EQ(level_map_name(), "TABLE.MAP");
  game_settings.level = 11;
  EXPECT_EQ(level_map_name(), "") << "a level outside the table names no map";
}

TEST(LevelEntry, EveryPlayerOfTheChainStandsAtTheStartWithASpriteOfHisOwn) {
  ASSERT_GE(group_add_archive(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP"), 0);
  load_tables_file();
  std::memset(players, 0, sizeof players);
  start_player_chain(2);
  game_settings.player_count = 2;
  EXPECT_FALSE(enter_level_map("NOSUCH.MAP", FLOW_IN_GAME));
  for (const char* name : {"", "..", "maps/LEVEL1.MAP", "../LEVEL1.MAP", "C:LEVEL1.MAP", "\\LEVEL1.MAP"}) {
    EXPECT_FALSE(enter_level_map(name, FLOW_IN_GAME)) << name;
  }
  ASSERT_TRUE(enter_level_map("LEVEL1.MAP", FLOW_IN_GAME));
  ASSERT_GE(players[0].sprite, 0);
  ASSERT_GE(players[1].sprite, 0);
  EXPECT_NE(players[0].sprite, players[1].sprite);
  for (int16_t p : {0, 1}) {
    const SpriteRecord& s = sprites[players[p].sprite];
    EXPECT_EQ(s.picnum, PLAYER_PICTURE);
    EXPECT_EQ(s.statnum, 10);
    EXPECT_EQ(s.vel_y, p);
    EXPECT_EQ(s.z, players[p].z);
    EXPECT_EQ(players[p].x, players[0].x);
    EXPECT_EQ(players[p].current_sector, players[0].current_sector);
  }
  int32_t player_sprites = 0;
  for (int16_t i = status_list_head[10]; i >= 0; i = status_list_next[i]) ++player_sprites;
  EXPECT_EQ(player_sprites, 2) << "none for a player outside the chain";
  group_close_archives();
  group_archive_count = 0;
}

}  // namespace
