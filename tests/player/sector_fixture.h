#pragma once
// The sector module in small built worlds: sectors and sprites put straight
// into the engine's arrays, one player with his sprite, and every sound
// and hit that leaves the module recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/actor_seams.h"
#include "actors/actor_services.h"
#include "actors/actors.h"
#include "actors/effector_services.h"
#include "actors/game_settings.h"
#include "actors/game_sound_services.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/input_record.h"
#include "actors/interpolation.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "actors/shade_cyclers.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "engine/world.h"
#include "player/sector.h"
#include "player/sector_anims.h"
#include "call_log.h"
#include "sound_hearing_fake.h"
#include "test_world.h"

namespace sectortest {

using testsupport::calls;
using testsupport::count_calls;
using testsupport::record;
using testsupport::str;

// Sprites in use that show the picture.
inline int count_sprites_of(int16_t picture) {
  int n = 0;
  for (const tolmar::SpriteRecord& s : tolmar::sprites) n += s.statnum != tolmar::FREE_LIST && s.picnum == picture;
  return n;
}

struct Answers {
  int32_t ahead = 0x7FFFFFFF;  // hitscan_distance_ahead's distance
  int16_t ahead_sprite = -1;
};
inline Answers& answers() {
  static Answers a;
  return a;
}

inline tolmar::ActorServices recording_actor_services() {
  tolmar::ActorServices s{};
  s.choose_player_palette = [](int16_t player) {
    record("palette " + str(player) + " " + str(tolmar::players[player].current_sector));
  };
  s.hitscan_distance_ahead = [](int16_t, int16_t* hit) {
    *hit = answers().ahead_sprite;
    return answers().ahead;
  };
  s.hit_wall = [](int16_t hitter, int16_t wall, int32_t x, int32_t y, int32_t z, int16_t weapon) {
    record("hitwall " + str(hitter) + " " + str(wall) + " " + str(x) + " " + str(y) + " " + str(z) + " " +
           str(weapon));
  };
  return s;
}

// What is heard, through the game's own count of voices: a start at the
// sprite's own place reads "sound N SPRITE", one elsewhere "at N SPRITE X Y Z";
// a stopped voice "stop N"; a global one "global N".
inline void hear_sounds() {
  soundfake::clear_voices();
  tolmar::SoundHearing hearing{};
  hearing.start_voice = [](int32_t sound, int16_t sprite, int32_t x, int32_t y, int32_t z) {
    const tolmar::SpriteRecord& s = tolmar::sprites[sprite];
    if (s.x == x && s.y == y && s.z == z)
      record("sound " + str(sound) + " " + str(sprite));
    else
      record("at " + str(sound) + " " + str(sprite) + " " + str(x) + " " + str(y) + " " + str(z));
    return sound + 1;
  };
  hearing.start_global_voice = [](int32_t sound) {
    record("global " + str(sound));
    return sound + 1;
  };
  hearing.stop_voice = [](int32_t handle) { record("stop " + str(handle - 1)); };
  tolmar::set_sound_hearing(hearing);
}

class SectorTest : public testing::Test {
 protected:
  void SetUp() override {
    using namespace tolmar;
    testworld::fill_engine_tables();
    testworld::clear_world();
    std::memset(actor_states, 0, sizeof actor_states);
    std::memset(players, 0, sizeof players);
    for (PlayerState& p : players) p.sprite = p.camera_sprite = -1;
    std::memset(&game_settings, 0, sizeof game_settings);
    std::memset(current_inputs, 0, sizeof current_inputs);
    std::memset(sound_flags, 0, sizeof sound_flags);
    std::memset(actor_kind_by_picture, 0, sizeof actor_kind_by_picture);
    start_player_chain(1);
    game_settings.player_count = 1;
    game_settings.show_messages = 1;
    local_player = viewed_player = 0;
    max_health = 100;
    random_state = 17;
    interp_count = 0;
    sector_anim_count = 0;
    animated_wall_count = 0;
    shade_cycler_count = 0;
    mute_next_sector_sound = 0;
    current_camera_sprite = -1;
    calls().clear();
    answers() = Answers{};
    set_actor_services(recording_actor_services());
    set_effector_services(EffectorServices{});
    set_game_sound_services(GameSoundServices{});
    hear_sounds();
    set_sector_hooks({});
    install_sector_routines();
  }
  void TearDown() override {
    using namespace tolmar;
    set_actor_services(ActorServices{});
    set_effector_services(EffectorServices{});
    set_game_sound_services(GameSoundServices{});
    soundfake::hear_nothing();
    set_sector_hooks({});
  }

  // A box sector from (x0, y0) to (x1, y1), walls counter-clockwise from
  // (x0, y0); join() links the shared edges.
  static int16_t box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ceiling, int32_t floor) {
    return testworld::add_sector({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}, ceiling, floor);
  }
  static void join() { testworld::join_portals(); }

  // A sprite in a sector and on a status list, its actor record reset.
  static int16_t sprite(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t picture, int16_t lotag = 0,
                        int16_t hitag = 0, int16_t status = 0) {
    using namespace tolmar;
    int16_t i = testworld::add_sprite(sector, status, x, y, z, picture);
    SpriteRecord& s = sprites[i];
    s.lotag = lotag;
    s.hitag = hitag;
    actor_states[i] = ActorState{};
    return i;
  }
  static int16_t effector(int16_t sector, int16_t kind, int16_t hitag = 0, int32_t z = 0) {
    return sprite(sector, 0, 0, z, 1, kind, hitag, 3);
  }

  // Player n standing with his eye at z, facing the angle.
  static int16_t add_player(int16_t n, int32_t x, int32_t y, int32_t z, int16_t sector, int16_t yaw = 0) {
    using namespace tolmar;
    PlayerState& p = players[n];
    p.x = p.prev_x = x;
    p.y = p.prev_y = y;
    p.z = p.prev_z = z;
    p.yaw = p.prev_yaw = yaw;
    p.current_sector = sector;
    p.camera_sprite = -1;
    int16_t own = sprite(sector, x, y, z + PLAYER_EYE_HEIGHT, PLAYER_PICTURE, 0, 0, 10);
    sprites[own].extra = 100;
    sprites[own].vel_y = n;
    sprites[own].owner_sprite = own;
    sprites[own].ang = yaw;
    p.sprite = own;
    return own;
  }

  static int64_t& t(int16_t sprite, int n) { return tolmar::actor_states[sprite].script_temps[n]; }
  static bool called(const std::string& text) {
    for (const std::string& c : calls())
      if (c == text) return true;
    return false;
  }
  static int count_calls(const std::string& prefix) { return sectortest::count_calls(prefix); }
  static void ticks(int n) {
    for (int i = 0; i < n; ++i) tolmar::run_sector_animations();
  }
  // Fills the animation list with n entries that drive wall points far
  // from the tests' sectors.
  static void busy_anims(int32_t n) {
    using namespace tolmar;
    for (int32_t i = 0; i < n; ++i) {
      sector_anim_targets[i] = wall_x_of(static_cast<int16_t>(MAX_WALLS - 1 - i));
      sector_anim_sectors[i] = -1;
      sector_anim_goals[i] = 0;
      sector_anim_speeds[i] = 1;
    }
    sector_anim_count = n;
  }
};

}  // namespace sectortest
