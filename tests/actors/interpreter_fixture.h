#pragma once
// Runs compiled scripts on actors in a small built world, with every call
// into the folders above recorded by fakes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "actors/actor_seams.h"
#include "actors/actor_services.h"
#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/input_record.h"
#include "actors/interpreter.h"
#include "actors/movement.h"
#include "actors/player_record.h"
#include "engine/engine_math.h"
#include "engine/world.h"
#include "script_fixture.h"
#include "sound_hearing_fake.h"
#include "test_world.h"

namespace interptest {

// Every call the fakes saw, as short texts ("spawn 3 1226").
inline std::vector<std::string>& calls() {
  static std::vector<std::string> list;
  return list;
}

inline void record(const std::string& text) { calls().push_back(text); }

// What the fakes answer.
struct FakeAnswers {
  int32_t last_save = -1;
  int32_t scan_distance = 0x7FFFFFFF;
  int16_t scan_sprite = -1;
};

inline FakeAnswers& answers() {
  static FakeAnswers a;
  return a;
}

// Every player's input for the tick holds the buttons.
inline void hold_buttons(uint32_t buttons) {
  for (tolmar::InputRecord& input : tolmar::current_inputs) input.buttons = buttons;
}

inline std::string str(int64_t v) { return std::to_string(v); }

inline tolmar::ActorServices recording_services() {
  tolmar::ActorServices s{};
  s.shoot_projectile = [](int16_t shooter, int16_t picture) { record("shoot " + str(shooter) + " " + str(picture)); };
  s.drop_current_weapon = [](int16_t player) { record("drop " + str(player)); };
  s.trigger_sector_by_tag = [](int16_t sector, int16_t actor) { record("operate " + str(sector) + " " + str(actor)); };
  s.trigger_respawns = [](int16_t tag) { record("respawn " + str(tag)); };
  s.hitscan_distance_ahead = [](int16_t, int16_t* hit) {
    *hit = answers().scan_sprite;
    return answers().scan_distance;
  };
  s.choose_player_palette = [](int16_t player) { record("palette " + str(player)); };
  s.choose_spawn_spot = [](int16_t player) {
    tolmar::players[player].x = 700;
    tolmar::players[player].y = 300;
    tolmar::players[player].z = -9728;
    record("spot " + str(player));
  };
  s.reset_player_inventory = [](int16_t player) { record("inventory " + str(player)); };
  s.reset_player_weapons = [](int16_t player) { record("weapons " + str(player)); };
  s.reset_third_person_view = []() { record("third person"); };
  s.last_save_slot = []() { return answers().last_save; };
  s.open_menu_page = [](int32_t page) { record("menu " + str(page)); };
  return s;
}

// The picture every test actor is defined for.
inline constexpr int16_t TEST_ACTOR = 4950;

class InterpreterTest : public scripttest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    testworld::fill_engine_tables();
    reset_world();
  }
  void TearDown() override {
    tolmar::set_actor_services(tolmar::ActorServices{});
    soundfake::hear_nothing();
    ScriptTest::TearDown();
  }

  // The world, players, settings, generator and fakes as each test starts.
  void reset_world() {
    using namespace tolmar;
    // One large room (sector 0) beside a deeper one (sector 1).
    testworld::clear_world();
    testworld::add_sector({{{0, 0}, {8192, 0}, {8192, 8192}, {0, 8192}}}, -16384, 0);
    testworld::add_sector({{{8192, 0}, {16384, 0}, {16384, 8192}, {8192, 8192}}}, -16384, 8192);
    testworld::join_portals();
    std::memset(actor_states, 0, sizeof actor_states);
    std::memset(actor_code_by_picture, 0, sizeof actor_code_by_picture);
    std::memset(actor_kind_by_picture, 0, sizeof actor_kind_by_picture);
    std::memset(players, 0, sizeof players);
    std::memset(&game_settings, 0, sizeof game_settings);
    start_player_chain(1);
    game_settings.player_count = 1;
    local_player = 0;
    viewed_player = 0;
    nearest_rival_player = -1;
    random_state = 17;
    set_rule_values();
    calls().clear();
    answers() = FakeAnswers{};
    std::memset(current_inputs, 0, sizeof current_inputs);
    set_actor_services(recording_services());
    soundfake::hear_through<record>();
  }

  // The rule values the tests count on; a compile starts from the start
  // values, so they are set again after it.
  static void set_rule_values() {
    using namespace tolmar;
    max_health = 100;
    start_armor = 0;
    gravity_constant = 176;
    movement_friction = 52224;
    for (int32_t w = 0; w < WEAPON_COUNT; ++w) ammo_limit[w] = 50;
  }

  // Compiles definitions and one actor of TEST_ACTOR with the given body.
  void compile_actor(const std::string& body, const std::string& definitions = "",
                     const std::string& header = "10") {
    std::string out = compile_text(definitions + "\nactor 4950 " + header + "\n" + body + "\nenda\n");
    ASSERT_EQ(tolmar::script_errors, 0) << out;
    set_rule_values();
  }

  // An awake actor of TEST_ACTOR in sector 0, as spawning leaves it.
  int16_t add_actor(int32_t x = 2048, int32_t y = 2048, int32_t z = 0, int16_t picture = TEST_ACTOR) {
    using namespace tolmar;
    int16_t i = create_sprite(0, x, y, z, picture, 0, 32, 32, 0, 0, 0, 0, STATUS_ACTORS);
    sprites[i].owner_sprite = i;
    actor_states[i].floor_under = 0;
    actor_states[i].ceiling_under = -16384;
    return i;
  }

  // Player 0 with its sprite, eye at (x, y, z).
  int16_t add_player(int32_t x = 1024, int32_t y = 2048, int32_t z = -9728) {
    using namespace tolmar;
    PlayerState& p = players[0];
    p.x = p.prev_x = x;
    p.y = p.prev_y = y;
    p.z = p.prev_z = z;
    p.current_sector = 0;
    p.camera_sprite = -1;
    p.holo_sprite = -1;
    p.stomped_actor = -1;
    int16_t own = create_sprite(0, x, y, z + PLAYER_EYE_HEIGHT, PLAYER_PICTURE, 0, 42, 36, 0, 0, 0, 0,
                                STATUS_PLAYERS);
    sprites[own].extra = 100;
    sprites[own].vel_y = 0;
    p.sprite = own;
    return own;
  }

  // A weak enemy (strength 1) running 'fall', about to land hard, with
  // player 0 beside it.
  int16_t add_hard_lander() {
    compile_actor("fall", "", "1");
    tolmar::actor_kind_by_picture[TEST_ACTOR] = 1;
    add_player(1024, 1024);
    int16_t a = add_actor(4096, 4096, -100);
    tolmar::sprites[a].vel_z = 3100;
    return a;
  }

  // Takes every free sprite slot.
  void fill_sprite_table() {
    while (tolmar::allocate_sprite(0, 0) >= 0) {
    }
  }

  // One run of the actor's script and move; what 'debug' printed.
  std::string tick(int16_t actor, int32_t distance = 4000) {
    testing::internal::CaptureStdout();
    tolmar::run_actor_script(actor, 0, distance);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
};

}  // namespace interptest
