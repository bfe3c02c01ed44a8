#pragma once
// The spawning, damage, debris and weapon routines on a small built world:
// the interpreter's world and fakes, with the hit reactions recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "actors/damage.h"
#include "actors/player_screen.h"
#include "actors/spawn.h"
#include "interpreter_fixture.h"

namespace routinetest {

using interptest::record;
using interptest::str;

class RoutinesTest : public interptest::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    reset_routines();
  }

  // The world, the fakes and the routines as each case starts.
  void reset_routines() {
    using namespace tolmar;
    reset_world();
    ActorServices s = interptest::recording_services();
    s.hit_sprite = [](uint16_t hit, int16_t hitter) { record("hit sprite " + str(hit) + " " + str(hitter)); };
    s.hit_wall = [](int16_t hitter, int16_t wall, int32_t x, int32_t y, int32_t z, int16_t picture) {
      record("hit wall " + str(hitter) + " " + str(wall) + " " + str(x) + " " + str(y) + " " + str(z) + " " +
             str(picture));
    };
    s.hit_ceiling = [](int16_t sector) {
      record("hit ceiling " + str(sector));
      return false;
    };
    set_actor_services(s);
    reset_dead_body_queue();
    dead_body_limit = 64;
    spawn_serial = 0;
    startup_values = 10;
    breakable_props = 1;
    display_mode_2567 = 1;
    game_settings.skill = 2;
    game_settings.show_messages = 1;
    redraw_border = redraw_status_bar = palette_changed = 0;
  }

  // A sprite as the map loader leaves it: linked, with the map's fields.
  int16_t add_map_sprite(int16_t picture, int32_t x = 2048, int32_t y = 2048, int32_t z = 0, uint16_t cstat = 0,
                         int16_t sector = 0, int16_t status = 0) {
    using namespace tolmar;
    int16_t i = testworld::add_sprite(sector, status, x, y, z, picture);
    SpriteRecord& s = sprites[i];
    s.cstat = cstat;
    s.xrepeat = s.yrepeat = 64;
    return i;
  }

  // A plain parent on list 0 in sector 0, facing 256.
  int16_t add_parent(int16_t picture = 4000, int32_t x = 2048, int32_t y = 2048, int32_t z = 0,
                     int16_t status = 0) {
    using namespace tolmar;
    int16_t i = create_sprite(0, x, y, z, picture, 0, 40, 40, 256, 0, 0, 0, static_cast<int8_t>(status));
    sprites[i].owner_sprite = i;
    actor_states[i].floor_under = 0;
    actor_states[i].ceiling_under = -16384;
    return i;
  }

  // One room whose floor has a raised square (sector 1, floor -512) at
  // (3000..3400, 3000..3400).
  void build_step_world() {
    testworld::clear_world();
    testworld::add_sector({{{0, 0}, {8192, 0}, {8192, 8192}, {0, 8192}},
                           {{3000, 3000}, {3000, 3400}, {3400, 3400}, {3400, 3000}}},
                          -16384, 0);
    testworld::add_sector({{{3000, 3000}, {3400, 3000}, {3400, 3400}, {3000, 3400}}}, -16384, -512);
    testworld::join_portals();
  }
};

// How many steps of the generator lead from one state to the other (-1
// beyond a thousand).
inline int32_t draws_between(uint32_t from, uint32_t to) {
  for (int32_t n = 0; n <= 1000; ++n) {
    if (from == to) return n;
    from = from * 27584621u + 1u;
  }
  return -1;
}

}  // namespace routinetest
