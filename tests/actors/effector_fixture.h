/*
 * Builds a small world for each effector test and turns outgoing calls into lines of text that a
 * test can look up. SetUp clears the shared state and installs the recording services; a test then
 * adds boxes, sprites and players, starts an effector by writing its script temporaries and
 * advances it with ticks(). Results are read from the global sectors, sprites and players or from
 * the call log. Because that state is global, SetUp must undo what an earlier test left, and some
 * tests call it again between cases. The random helpers foretell the generator, so draws can be
 * counted or chosen.
 */
#pragma once
// Sector effectors in small built worlds: map sprites put in as the level
// loads them, set up, and moved tick by tick, with every call into the
// folders above recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/actor_seams.h"
#include "actors/actor_services.h"
#include "actors/actors.h"
#include "actors/effector_services.h"
#include "actors/effectors.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/interpolation.h"
#include "actors/movement.h"
#include "actors/player_record.h"
#include "actors/spawn.h"
#include "actors/sprite_walk.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/world.h"
#include "runtime/util.h"
#include "call_log.h"
#include "sound_hearing_fake.h"
#include "test_world.h"

namespace effectortest {

using testsupport::calls;
using testsupport::record;
using testsupport::str;

struct Answers {
  int16_t sector_sound = -1;
};
inline Answers& answers() {
  static Answers a;
  return a;
}

// Fills the two entries below; the braces leave the rest value-initialised. The shot is logged
// with the shooter's angle at the moment of the call, which a later look at the sprite might no
// longer show.
inline tolmar::ActorServices recording_actor_services() {
  tolmar::ActorServices s{};
  s.shoot_projectile = [](int16_t shooter, int16_t picture) {
    record("shoot " + str(shooter) + " " + str(picture) + " " + str(tolmar::sprites[shooter].ang));
  };
  s.trigger_sector_by_tag = [](int16_t sector, int16_t actor) { record("operate " + str(sector) + " " + str(actor)); };
  return s;
}

inline tolmar::EffectorServices recording_effector_services() {
  tolmar::EffectorServices s{};
  s.trigger_sector_sounds = [](int16_t sector, int16_t actor) {
    record("cue " + str(sector) + " " + str(actor));
    return answers().sector_sound;
  };
  // Answers true for each call, so no test here sees a refused warp.
  s.operate_warp_elevator = [](int16_t effector, int16_t direction) {
    record("warp " + str(effector) + " " + str(direction));
    return true;
  };
  s.fire_activators_by_tag = [](int16_t tag, int16_t player) { record("fire " + str(tag) + " " + str(player)); };
  s.toggle_force_fields = [](int16_t sprite, int16_t tag) { record("fields " + str(sprite) + " " + str(tag)); };
  return s;
}

inline std::vector<std::string>& exits() {
  static std::vector<std::string> list;
  return list;
}

// A map sprite's fields, as the level file gives them.
struct MapSprite {
  // Tests fill this struct by position, so the field order matters: in {1, 2500, 1000, 0, 2, 7, 0,
  // 0, 0, 0, 0, 8} the 2 is the picture, the 7 the low tag and the 8 the status list. A field put
  // in the middle would shift the values after it.
  int16_t sector = 0;
  int32_t x = 0, y = 0, z = 0;
  int16_t picture = tolmar::EFFECTOR_PICTURE;
  int16_t lotag = 0, hitag = 0, ang = 0;
  int8_t shade = 0;
  uint8_t remap = 0;
  uint16_t cstat = 0;
  int16_t status = 0;
};

class EffectorTest : public testing::Test {
 protected:
  void SetUp() override {
    using namespace tolmar;
    testworld::fill_engine_tables();
    testworld::clear_world();
    std::memset(actor_states, 0, sizeof actor_states);
    std::memset(actor_kind_by_picture, 0, sizeof actor_kind_by_picture);
    std::memset(actor_code_by_picture, 0, sizeof actor_code_by_picture);
    std::memset(players, 0, sizeof players);
    for (PlayerState& p : players) p.sprite = -1;  // no player is in the world until added
    std::memset(&game_settings, 0, sizeof game_settings);
    std::memset(effector_wall_dx, 0, sizeof effector_wall_dx);
    std::memset(effector_wall_dy, 0, sizeof effector_wall_dy);
    std::memset(start_spots, 0, sizeof start_spots);
    start_player_chain(1);
    game_settings.player_count = 1;
    game_settings.active_camera = -1;
    local_player = viewed_player = 0;
    // A fixed seed: tests compare with 17 to prove that nothing was drawn, and with
    // after_draws(17, n) to count draws.
    random_state = 17;
    tic_random = 0;
    quake_timer = 0;
    spawn_serial = 0;
    interp_count = 0;
    sector_anim_count = 0;
    start_spot_count = 0;
    push_vel_x = push_vel_y = 0;
    calls().clear();
    exits().clear();
    answers() = Answers{};
    set_actor_services(recording_actor_services());
    set_effector_services(recording_effector_services());
    soundfake::hear_through<record>();
    set_game_exit_handler([](const char* text, GameExitCode) { exits().push_back(text); });
  }
  void TearDown() override {
    tolmar::set_actor_services(tolmar::ActorServices{});
    tolmar::set_effector_services(tolmar::EffectorServices{});
    soundfake::hear_nothing();
    tolmar::set_game_exit_handler(nullptr);
  }

  // A box sector from (x0, y0) to (x1, y1), walls counter-clockwise from
  // (x0, y0); join_portals() links the shared edges.
  static int16_t box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ceiling, int32_t floor) {
    return testworld::add_sector({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}, ceiling, floor);
  }

  // A map sprite as loading leaves it, with the actor record reset as
  // spawning does before a picture's own set-up.
  static int16_t map_sprite(const MapSprite& m) {
    using namespace tolmar;
    int16_t i = testworld::add_sprite(m.sector, m.status, m.x, m.y, m.z, m.picture);
    SpriteRecord& s = sprites[i];
    s.lotag = m.lotag;
    s.hitag = m.hitag;
    s.ang = m.ang;
    s.shade = m.shade;
    s.remap = m.remap;
    s.cstat = m.cstat;
    s.xrepeat = s.yrepeat = 32;
    s.owner_sprite = i;
    ActorState& a = actor_states[i];
    a = ActorState{};
    a.hit_weapon_picture = s.picnum;
    a.hit_damage = -1;
    a.hit_owner = i;
    a.stay_sector = -1;
    a.prev_x = s.x;
    a.prev_y = s.y;
    a.prev_z = s.z;
    a.floor_under = tolmar::sectors[m.sector].floor_height;
    a.ceiling_under = tolmar::sectors[m.sector].ceiling_height;
    return i;
  }

  // An effector of the kind, set up.
  static int16_t effector(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t kind, int16_t hitag = 0,
                          int16_t ang = 0) {
    // The kind travels in the low tag. Set-up comes last because it works from the finished sprite
    // and may already move a surface: kind 13 at z -6000 leaves the floor at -6000.
    int16_t i = map_sprite({sector, x, y, z, tolmar::EFFECTOR_PICTURE, kind, hitag, ang});
    tolmar::setup_sector_effector(i);
    return i;
  }

  // Player n with his sprite, the eye at z, feet down.
  static int16_t add_player(int16_t n, int32_t x, int32_t y, int32_t z, int16_t sector) {
    using namespace tolmar;
    PlayerState& p = players[n];
    p.x = p.prev_x = p.last_x = x;
    p.y = p.prev_y = p.last_y = y;
    p.z = p.prev_z = z;
    p.current_sector = sector;
    p.feet_on_floor = 1;
    p.camera_sprite = -1;
    p.floor_z = z + PLAYER_EYE_HEIGHT;
    // The given z is the eye, so the sprite goes lower by the eye height; z grows downward. The
    // final 10 is its status list.
    int16_t own = map_sprite({sector, x, y, z + PLAYER_EYE_HEIGHT, PLAYER_PICTURE, 0, 0, 0, 0, 0, 0, 10});
    sprites[own].extra = 100;
    sprites[own].vel_y = n;
    p.sprite = own;
    return own;
  }

  // Returned by reference, so a test can read an effector's progress and also start or stop it by
  // assignment. What a slot means depends on the kind.
  static int64_t& t(int16_t sprite, int n) { return tolmar::actor_states[sprite].script_temps[n]; }
  static bool alive(int16_t sprite) { return tolmar::sprites[sprite].statnum != tolmar::FREE_LIST; }

  static void ticks(int n) {
    for (int i = 0; i < n; ++i) tolmar::move_sector_effectors();
  }

  // Sprites of the picture on the effects list (thrown pieces).
  static int pieces_of(int16_t picture) {
    int n = 0;
    for (int16_t j : testworld::status_list(tolmar::STATUS_EFFECTS)) n += tolmar::sprites[j].picnum == picture;
    return n;
  }
  // Sprites of the picture made from the parent (spawned by picture).
  static int spawned_from(int16_t parent, int16_t picture) {
    int n = 0;
    for (int16_t j = 0; j < tolmar::MAX_SPRITES; ++j) {
      const tolmar::SpriteRecord& s = tolmar::sprites[j];
      n += s.statnum != tolmar::FREE_LIST && s.picnum == picture && s.owner_sprite == parent;
    }
    return n;
  }
  static bool called(const std::string& text) {
    for (const std::string& c : calls())
      if (c == text) return true;
    return false;
  }
  static int count_calls(const std::string& prefix) {
    int n = 0;
    // A match counts only at the start of the text. A prefix ending in a number also takes in
    // longer numbers: "warp 1" would count "warp 12".
    for (const std::string& c : calls()) n += c.rfind(prefix, 0) == 0;
    return n;
  }
  // Unsigned wrap-around gives the modulo 2^32. This step must stay equal to the game's own
  // generator, or the draw counts in the tests mean nothing.
  static uint32_t after_draws(uint32_t state, int n) {
    while (n-- > 0) state = state * 27584621u + 1u;
    return state;
  }
  // Sets the generator so that its next draw (state >> 16) is the value.
  static void next_draw_is(uint16_t value) {
    // The multiplier is odd, so it has an inverse modulo 2^32. An odd number is its own inverse in
    // the low 3 bits, and each round doubles the correct bits: 3, 6, 12, 24, 48, so five rounds
    // are enough for 32.
    uint32_t a = 27584621u, inverse = a;
    for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
    // Solves state * multiplier + 1 = value << 16. After that draw the state is exactly value <<
    // 16, so the draw that follows can be foretold too.
    tolmar::random_state = ((static_cast<uint32_t>(value) << 16) - 1u) * inverse;
  }
};

}  // namespace effectortest
