#pragma once
// Player 0 standing in one wide square room built straight into the
// engine's arrays, his input record of the tick cleared.
#include <gtest/gtest.h>

#include <cstring>

#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/input_record.h"
#include "actors/player_record.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/world.h"
#include "player/player_internal.h"
#include "player/player_tick.h"
#include "test_world.h"

namespace tolmar {

constexpr int32_t FLOOR = 0;
constexpr int32_t STANDING_EYE = FLOOR - 40 * 256;

class PlayerFixture : public testing::Test {
 protected:
  void SetUp() override {
    testworld::fill_engine_tables();
    build(-32768);
    game_settings = GameSettings{};
    std::memset(current_inputs, 0, sizeof current_inputs);
    movement_friction = 52224;
    gravity_constant = 176;
    random_state = 7;
  }

  // One wide square room whose ceiling is at `ceiling`, and player 0 in it.
  void build(int32_t ceiling) {
    testworld::clear_world();
    testworld::add_sector({{{0, 0}, {65536, 0}, {65536, 65536}, {0, 65536}}}, ceiling, FLOOR);
    std::memset(players, 0, sizeof players);
    PlayerState& p = players[0];
    p.x = p.y = p.prev_x = p.prev_y = p.last_x = p.last_y = 32768;
    p.z = p.prev_z = STANDING_EYE;
    p.current_sector = 0;
    p.pitch = p.prev_pitch = 100;
    p.camera_sprite = p.crane_sprite = p.splash_sprite = p.killer_sprite = -1;
    p.feet_on_floor = 1;
    p.sprite = create_sprite(0, p.x, p.y, p.z + PLAYER_EYE_HEIGHT, 1405, 0, 42, 36, 0, 0, 0, 0, 10);
    sprites[p.sprite].owner_sprite = p.sprite;
    sprites[p.sprite].extra = 100;
    p.last_health = 100;
  }

  static void run(int32_t ticks) {
    for (int32_t i = 0; i < ticks; ++i) player_tick(0);
  }
};

}  // namespace tolmar
