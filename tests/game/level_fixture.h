#pragma once
// A one-player game before its level's map is scanned, in a world of boxes
// built straight into the engine's arrays, with the actors' routines and
// the game's resets in their slots.
#include <gtest/gtest.h>

#include <cstring>

#include "actors/actors.h"
#include "actors/gamedef.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/tiles.h"
#include "engine/world.h"
#include "game/player_resets.h"
#include "platform/input.h"
#include "test_world.h"

class LevelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace tolmar;
    testworld::fill_engine_tables();
    testworld::clear_world();
    game_settings = GameSettings{};
    game_settings.player_count = 1;
    std::memset(players, 0, sizeof players);
    for (PlayerState& p : players) p.sprite = -1;
    start_player_chain(1);
    local_player = viewed_player = 0;
    std::memset(actor_states, 0, sizeof actor_states);
    std::memset(tiles_drawn_bits, 0, sizeof tiles_drawn_bits);
    max_health = 100;
    install_player_resets();
  }

 public:
  // A square room of the side at (x, y), floor 0, ceiling -16384.
  static int16_t room(int32_t x, int32_t y, int32_t side = 1024) {
    return testworld::add_sector({{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}}, -16384, 0);
  }

  // A map sprite of the picture, as the map loader leaves it (status 0).
  static int16_t map_sprite(int16_t sector, int32_t x, int32_t y, int16_t picture, int16_t lotag = 0,
                            int16_t hitag = 0, int16_t status = 0) {
    using namespace tolmar;
    int16_t i = testworld::add_sprite(sector, status, x, y, sectors[sector].floor_height, picture);
    SpriteRecord& s = sprites[i];
    s.xrepeat = s.yrepeat = 32;
    s.lotag = lotag;
    s.hitag = hitag;
    return i;
  }
};

// The sample script compiled from the open archive (answering "no" to the
// compiler's offer to write its files), the resets installed, and a game
// of one player with fresh records.
inline void compile_sample_script_for_one_player() {
  using namespace tolmar;
  script_from_group_only = 1;
  set_platform_service_hook([](uint8_t) {
    if (input_state().key_chars.empty()) push_key_char('n');
  });
  compile_startup_script("GAME.CON");
  // Answered: a later test that reads typed characters must not get an
  // endless run of 'n'.
  set_platform_service_hook(nullptr);
  flush_key_chars();
  ASSERT_EQ(script_errors, 0);
  install_player_resets();
  game_settings = GameSettings{};
  std::memset(players, 0, sizeof players);
  start_player_chain(1);
  game_settings.player_count = 1;
  local_player = viewed_player = 0;
}
